/*
 * Turns mouse events on the view into hover and pressed looks, window stacking and window drags.
 * TrackPointer finds the window and element under the pointer, gives the previous hot element its
 * normal look again and draws the new one. When it returns a window index, the pointer is on that
 * window but on no element with a look for the action, and there a left press starts a drag. Until
 * the release, moves then skip TrackPointer and work from DragWindow, the offsets, DragRect and
 * DragBackground.
 */
#include "compose/interaction.h"

#include "compose/compositor.h"

#include <algorithm>

// The action doubles as the look it shows: a move shows the hover look, a press the pressed one.
static_assert(kPointerMove == kLookHover && kPointerPress == kLookPressed);

namespace {

bool Inside(const vWindow& w, int x, int y) {
    // The far edges are exclusive and summed in 64 bits, so they cannot overflow: Left 100 and
    // Width 50 hold x 100 to 149.
    return w.Left <= x && x < int64_t(w.Left) + w.Width && w.Top <= y &&
           y < int64_t(w.Top) + w.Height;
}

// The topmost visible window whose rectangle holds (x, y), or -1.
int HitWindow(const Viewer& viewer, int x, int y) {
    for (const unsigned u : viewer.ZOrder) {
        if (u < viewer.Layout.Windows.size() && u < viewer.WindowBuffers.size() &&
            viewer.Layout.Windows[u].Visible && Inside(viewer.Layout.Windows[u], x, y)) {
            return int(u);
        }
    }
    return -1;
}

// The first image element strictly inside whose rectangle (x, y) lies (window coordinates) and
// that has a look for the action; a press on an element with only a hover image turns the
// action into a move. Returns the element's index, or the number of elements.
size_t FindElement(const vWindow& w, int x, int y, int& action) {
    for (size_t i = 0; i < w.DataList.size(); ++i) {
        const Data& e = w.DataList[i];
        // Arg3 and Arg4 are the right and bottom edges here: X 10 and Arg3 20 answer to x 11 to
        // 19.
        if (KindOfMode(e.Mode) != ModeKind::Image ||
            !(e.X < x && x < e.Arg3 && e.Y < y && y < e.Arg4)) {
            continue;
        }
        if ((action == kPointerMove && HasHoverLook(e)) ||
            (action == kPointerPress && HasPressedLook(e))) {
            return i;
        }
        if (action == kPointerPress && HasHoverLook(e)) {
            // This changes the caller's action too, so TrackPointer then draws the hover look.
            action = kPointerMove;
            return i;
        }
    }
    return w.DataList.size();
}

} // namespace

void BringToFront(Viewer& viewer, unsigned w) {
    const auto it = std::find(viewer.ZOrder.begin(), viewer.ZOrder.end(), w);
    if (it != viewer.ZOrder.end() && it != viewer.ZOrder.begin()) {
        viewer.ZOrder.splice(viewer.ZOrder.begin(), viewer.ZOrder, it);
    }
}

void BuildDragComposite(Viewer& viewer, unsigned w) {
    viewer.DragBackground = std::make_unique<QImage>(viewer.BackBitmap.copy());
    // Goes from back to front, so that nearer windows cover farther ones.
    for (auto it = viewer.ZOrder.rbegin(); it != viewer.ZOrder.rend(); ++it) {
        const unsigned u = *it;
        if (u == w || u >= viewer.Layout.Windows.size() || u >= viewer.WindowBuffers.size() ||
            !viewer.Layout.Windows[u].Visible) {
            continue;
        }
        const vWindow& other = viewer.Layout.Windows[u];
        DrawTransparent(*viewer.DragBackground, other.Left, other.Top, viewer.WindowBuffers[u]);
    }
}

int TrackPointer(Viewer& viewer, Host& host, const MsgTable& msgs, int x, int y, int action) {
    if (!viewer.Loaded) {
        return -1;
    }
    const int w = HitWindow(viewer, x, y);
    if (w < 0) {
        return -1;
    }
    if (action == kPointerPress) {
        BringToFront(viewer, unsigned(w));
    }
    const vWindow& win = viewer.Layout.Windows[size_t(w)];
    x -= win.Left;
    y -= win.Top;
    if (action == kPointerReset) {
        RefreshWindow(viewer, host, msgs, w);
        return -1;
    }

    const size_t i = FindElement(win, x, y, action);
    const bool found = i < win.DataList.size();
    // When nothing was found, i is the element count and matches no hot element, so the old look
    // is taken back then too.
    if (viewer.HotActive && (w != viewer.HotWindow || int64_t(i) != viewer.HotElement)) {
        DrawElementLook(viewer, host, msgs, viewer.HotWindow, viewer.HotElement, kLookNormal);
    }
    viewer.HotWindow = w;
    viewer.HotElement = int(i);
    viewer.HotActive = found;
    if (!found) {
        return w;
    }
    BringToFront(viewer, unsigned(w));
    // FindElement may have turned a press into a move, so this can differ from the action passed
    // in.
    viewer.HotLook = action;
    DrawElementLook(viewer, host, msgs, w, int(i), action);
    return -1;
}

void ViewMouseDown(Viewer& viewer, Host& host, const MsgTable& msgs, MouseButton button, int x,
                   int y) {
    viewer.DragWindow = TrackPointer(viewer, host, msgs, x, y, kPointerPress);
    if (button == MouseButton::Right) {
        viewer.DragWindow = -1;
        return;
    }
    if (viewer.DragWindow == -1) {
        return;
    }
    const unsigned w = unsigned(viewer.DragWindow);
    const vWindow& win = viewer.Layout.Windows[w];
    viewer.DragOffsetX = x - win.Left;
    viewer.DragOffsetY = y - win.Top;
    viewer.DragRect = WindowRect(win);

    // The view without the dragged window is built once; every move then costs one rectangle
    // copy and one transparent draw, whatever the number of windows.
    BuildDragComposite(viewer, w);
    // TrackPointer raised the window in the z-order without drawing it, so others may still cover
    // it on the view until this redraw.
    CopyRect(viewer.View, viewer.DragRect.Left, viewer.DragRect.Top, *viewer.DragBackground,
             viewer.DragRect);
    DrawTransparent(viewer.View, win.Left, win.Top, viewer.WindowBuffers[w]);
    ReportViewChange(viewer, host, viewer.DragRect);
}

void ViewMouseMove(Viewer& viewer, Host& host, const MsgTable& msgs, bool leftHeld, int x, int y) {
    if (viewer.DragWindow == -1 || !viewer.DragBackground) {
        TrackPointer(viewer, host, msgs, x, y, leftHeld ? kPointerPress : kPointerMove);
        return;
    }
    const unsigned w = unsigned(viewer.DragWindow);
    vWindow& win = viewer.Layout.Windows[w];
    // A press at x 130 on a window at Left 100 keeps offset 30, so a move to 150 puts Left at 120.
    win.Left = int32_t(int64_t(x) - viewer.DragOffsetX);
    win.Top = int32_t(int64_t(y) - viewer.DragOffsetY);
    const Rect old = viewer.DragRect;
    // The old place is restored before the window is drawn at the new one; where the two overlap,
    // the other order would wipe part of it.
    CopyRect(viewer.View, old.Left, old.Top, *viewer.DragBackground, old);
    DrawTransparent(viewer.View, win.Left, win.Top, viewer.WindowBuffers[w]);
    viewer.DragRect = WindowRect(win);
    ReportViewChange(viewer, host, old);
    ReportViewChange(viewer, host, viewer.DragRect);
}

void ViewMouseUp(Viewer& viewer, Host& host, const MsgTable& msgs, MouseButton button, int x,
                 int y) {
    // A left release counts as a move, so a pressed element still under the pointer can fall back
    // to its hover look, or to its normal one if it has no hover look.
    TrackPointer(viewer, host, msgs, x, y,
                 button == MouseButton::Right ? kPointerReset : kPointerMove);
    viewer.DragWindow = -1;
    viewer.DragBackground.reset();
}
