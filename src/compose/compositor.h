// The window compositor: builds a window's buffer from its drawing elements and puts it on the
// view. Every picture of a skin on the view passes through DrawWindow.
#pragma once

#include "base/bitmap.h"
#include "base/host.h"
#include "base/msg_table.h"
#include "compose/draw_mode.h"
#include "compose/viewer.h"

#include <vector>

// The element argument that selects every element of a window.
constexpr int kAllElements = -2;
// The state argument that, together with kAllElements and restore on, selects the full rebuild.
constexpr int kFullRebuild = -2;
// The looks of an image element, as the state argument: its File, Arg1 and Arg2 images.
constexpr int kLookNormal = 0;
constexpr int kLookHover = 1;
constexpr int kLookPressed = 2;

// The image an element is drawn from in `look`: its File, Arg1 or Arg2.
constexpr int32_t LookSource(const Data& e, int look) {
    return look == kLookHover ? e.Arg1 : look == kLookPressed ? e.Arg2 : e.File;
}

// The looks the pointer shows of an element besides its normal one (draw_mode.h), while the
// element is shown at all: a press that shows the hover look again is no look of its own.
inline std::vector<int> ElementLooks(const Data& e, bool optionalShown) {
    if (!ModeShown(e.Mode, optionalShown)) {
        return {};
    }
    std::vector<int> looks;
    if (HasHoverLook(e)) {
        looks.push_back(kLookHover);
    }
    if (HasOwnPressedLook(e)) {
        looks.push_back(kLookPressed);
    }
    return looks;
}

// The elements one DrawWindow call draws, in their order, and the image each is drawn from.
// `snapshotPoint()` is called where the call keeps the buffer for after it; `draw(i, e, src)`
// for each element drawn. Stops at an element whose mode is out of range and returns its index;
// -1 when every element was walked. The drawing and its replay share it, so they cannot differ.
template <class Elements, class SnapshotPoint, class DrawFn>
int64_t WalkDrawCall(Elements& elements, int64_t element, int state, bool optionalShown,
                     SnapshotPoint&& snapshotPoint, DrawFn&& draw) {
    bool snapshotTaken = false;
    for (size_t i = 0; i < elements.size(); ++i) {
        auto& e = elements[i];
        const bool target = int64_t(i) == element;
        if (IsSnapshotPoint(e, target)) {
            snapshotPoint();
            snapshotTaken = true;
            if (target && state == kLookPressed) {
                state = kLookHover;
            }
        }
        const int32_t src = target ? LookSource(e, state) : e.File;
        const ModeKind kind = KindOfMode(e.Mode);
        if (!ModeShown(e.Mode, optionalShown) || (kind == ModeKind::Image && src == NONFILE)) {
            continue;
        }
        if (!snapshotTaken && element != kAllElements && !(target && kind == ModeKind::Image)) {
            continue;
        }
        if (kind == ModeKind::OutOfRange) {
            return int64_t(i);
        }
        draw(i, e, src);
    }
    return -1;
}

// The message of an element whose drawing mode is above kHighestMode.
AnsiString ModeRangeMessage(const MsgTable& msgs);

// Draws window `window` and puts it on the view. Its callers use it in the three shapes below.
// The changed part of the view is reported once through host.ViewChanged. A mode above 11
// shows the layout error, clears viewer.Loaded, notes the element in viewer.BadMode and stops
// the call.
void DrawWindow(Viewer& viewer, Host& host, const MsgTable& msgs, int window, int element,
                int state, bool restore);

// Full rebuild: clears the buffer and draws every element; nothing else on the view is touched.
inline void RebuildWindow(Viewer& viewer, Host& host, const MsgTable& msgs, int window) {
    DrawWindow(viewer, host, msgs, window, kAllElements, kFullRebuild, true);
}

// Refresh: also restores the view under the window and redraws the other visible windows first.
inline void RefreshWindow(Viewer& viewer, Host& host, const MsgTable& msgs, int window) {
    DrawWindow(viewer, host, msgs, window, kAllElements, kLookNormal, true);
}

// Element update: element `element` in look `look` over the existing buffer, with the overlay
// elements.
inline void DrawElementLook(Viewer& viewer, Host& host, const MsgTable& msgs, int window,
                            int element, int look) {
    DrawWindow(viewer, host, msgs, window, element, look, false);
}

// Draws every window in full from the back of the z-order to its front, under a progress bar
// that steps once per window. The view is expected to show the background already.
void RedrawAllWindows(Viewer& viewer, Host& host, const MsgTable& msgs);

// The view rectangle of a window; edges beyond the 32-bit range are held at its ends.
Rect WindowRect(const vWindow& window);

// The smallest rectangle holding both (an empty rectangle holds nothing).
Rect Union(Rect a, Rect b);

// Reports the part of `r` that lies on the view, if any, through host.ViewChanged.
void ReportViewChange(const Viewer& viewer, Host& host, Rect r);
