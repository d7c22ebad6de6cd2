/*
 * Copies a viewer field by field, and draws one window of such a copy alone. DrawWindowAlone
 * changes the copy it is given: it moves the window, replaces the images, rebuilds the window in
 * full and then lays the wanted look over that buffer. A failed drawing shows as Loaded being
 * false afterwards, with BadMode naming the window and element.
 */
#include "compose/drawing_copy.h"

#include <string>

Viewer DrawingCopy(const Viewer& viewer) {
    // Fields not assigned here keep their defaults, so a new Viewer field that drawing reads must
    // be added.
    Viewer copy;
    copy.Layout = viewer.Layout;
    copy.SkinFiles = viewer.SkinFiles;
    copy.ColorChip = viewer.ColorChip;
    copy.Loaded = viewer.Loaded;
    copy.OptionalShown = viewer.OptionalShown;
    copy.View = viewer.View;
    copy.BackBitmap = viewer.BackBitmap;
    copy.WindowBuffers = viewer.WindowBuffers;
    copy.ZOrder = viewer.ZOrder;
    copy.BadMode = viewer.BadMode;
    return copy;
}

QImage DrawWindowAlone(Viewer& work, Host& host, const MsgTable& msgs, int window, int element,
                       int look) {
    vWindow& win = work.Layout.Windows.at(size_t(window));
    win.Left = 0;
    win.Top = 0;
    win.Visible = true;
    // Each image drawn into is made anew here rather than copied: a copy or a detach whose
    // memory could not be had is a null image, and drawing into it would write nowhere.
    work.BackBitmap = NewBitmap(win.Width, win.Height, kFuchsia);
    work.View = NewBitmap(win.Width, win.Height, kFuchsia);
    if (size_t(window) < work.WindowBuffers.size()) {
        QImage& buffer = work.WindowBuffers[size_t(window)];
        // Left unfilled because the full rebuild clears the buffer before drawing.
        buffer = NewUnfilledBitmap(buffer.width(), buffer.height());
    }
    // Set first, so that a false value below can only come from this drawing.
    work.Loaded = true;
    RebuildWindow(work, host, msgs, window);
    if (work.Loaded && element != kAllElements) {
        DrawElementLook(work, host, msgs, window, element, look);
    }
    if (!work.Loaded) {
        const auto [w, e] = work.BadMode;
        const vWindow& bad = work.Layout.Windows.at(size_t(w));
        std::string where = "setting.txt";
        if (e >= 0 && size_t(e) < bad.DataLines.size()) {
            where += " line " + std::to_string(bad.DataLines[size_t(e)]);
        }
        throw WindowDrawingError(where + ": drawing mode " +
                                 std::to_string(bad.DataList.at(size_t(e)).Mode) + " is beyond " +
                                 std::to_string(kHighestMode));
    }
    return work.View;
}
