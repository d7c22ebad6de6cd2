// The place of a top-level window is that of its outer frame, as the settings file keeps it.
#pragma once

#include <QPoint>

class QWidget;

// Puts the window's frame, not its client area, at left, top: before the first show the window
// manager then places the frame there, and later calls move the frame.
void PlaceFrame(QWidget* window, int left, int top);

// Where the window's frame lies now, with the frame as the window manager last reported it.
QPoint FramePosition(const QWidget* window);
