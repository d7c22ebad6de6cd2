// The pointer on the view: hit test through the z-order, hover and pressed looks of image
// elements, bringing windows to the front, and dragging a window across the view.
#pragma once

#include "base/host.h"
#include "base/msg_table.h"
#include "compose/viewer.h"

enum class MouseButton { Left, Right, Middle };

// Actions of TrackPointer.
constexpr int kPointerMove = 1;
constexpr int kPointerPress = 2;
constexpr int kPointerReset = 3;

// Follows the pointer at view point (x, y): shows the hover (move) or pressed (press) look of
// the element under it, brings its window to the front, or redraws the window under it in full
// (reset). Returns the window on which a drag may begin, or -1.
int TrackPointer(Viewer& viewer, Host& host, const MsgTable& msgs, int x, int y, int action);

// Moves window w to the front of the z-order; nothing when it is already first.
void BringToFront(Viewer& viewer, unsigned w);

// Makes viewer.DragBackground the background with every visible window but w drawn over it,
// back to front: the view as it would be without w.
void BuildDragComposite(Viewer& viewer, unsigned w);

// The view's mouse handlers, without the magnifier (the main form calls it after them).
void ViewMouseDown(Viewer& viewer, Host& host, const MsgTable& msgs, MouseButton button, int x,
                   int y);
void ViewMouseMove(Viewer& viewer, Host& host, const MsgTable& msgs, bool leftHeld, int x, int y);
void ViewMouseUp(Viewer& viewer, Host& host, const MsgTable& msgs, MouseButton button, int x,
                 int y);
