// A viewer to draw on without touching the one it was copied from, and one window drawn alone
// on it: the contact sheet, the comparison of two versions and a version kept for later all
// draw windows anew on copies.
#pragma once

#include "base/host.h"
#include "base/msg_table.h"
#include "compose/compositor.h"
#include "compose/viewer.h"

#include <QImage>
#include <stdexcept>

// The loaded skin, the layout, the options, the view, the background, the window buffers and the
// z-order of `viewer`, without its pointer state (no hot element, no drag). The skin's bitmaps
// are the original's (decoded once for both), and the other images share their pixels with the
// original until either is drawn on, so a copy costs little memory.
Viewer DrawingCopy(const Viewer& viewer);

// A window's drawing stopped at an element whose drawing mode is out of range; what() names
// the line of setting.txt.
class WindowDrawingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Window `window` of `work` (a drawing copy) as the viewer draws it, shown or hidden, alone on a
// view of its own size over fuchsia (the view's background without a picture): its normal look
// (a full rebuild), or with `element` then drawn in `look` over it, as the pointer draws a hover
// or pressed look. The window stands at 0,0 of `work` afterwards and the view of `work` is the
// picture returned. Messages go to `host`; a drawing mode out of range raises
// WindowDrawingError.
QImage DrawWindowAlone(Viewer& work, Host& host, const MsgTable& msgs, int window,
                       int element = kAllElements, int look = kLookNormal);
