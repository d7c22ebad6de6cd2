// The window compositor: builds a window's buffer from its drawing elements and puts it on the
// view. Every picture of a skin on the view passes through DrawWindow.
#pragma once

#include "base/bitmap.h"
#include "base/host.h"
#include "base/msg_table.h"
#include "compose/viewer.h"

// The element argument that selects every element of a window.
constexpr int kAllElements = -2;
// The state argument that, together with kAllElements and restore on, selects the full rebuild.
constexpr int kFullRebuild = -2;

// Draws window `window` and puts it on the view. The three call shapes in use:
//   (w, kAllElements, kFullRebuild, true)  full rebuild: clear the buffer, draw every element
//   (w, kAllElements, 0, true)             refresh: also restore the view under the window and
//                                          redraw the other visible windows first
//   (w, i, s, false), s = 0, 1, 2          element i in its normal, hover or pressed look over
//                                          the existing buffer, with the overlay elements
// The changed part of the view is reported once through host.ViewChanged. A mode above 11
// shows the layout error, clears viewer.Loaded and stops the call.
void DrawWindow(Viewer& viewer, Host& host, const MsgTable& msgs, int window, int element,
                int state, bool restore);

// Draws every window in full from the back of the z-order to its front, under a progress bar
// that steps once per window. The view is expected to show the background already.
void RedrawAllWindows(Viewer& viewer, Host& host, const MsgTable& msgs);

// The view rectangle of a window; edges beyond the 32-bit range are held at its ends.
Rect WindowRect(const vWindow& window);

// The smallest rectangle holding both (an empty rectangle holds nothing).
Rect Union(Rect a, Rect b);

// Reports the part of `r` that lies on the view, if any, through host.ViewChanged.
void ReportViewChange(const Viewer& viewer, Host& host, Rect r);
