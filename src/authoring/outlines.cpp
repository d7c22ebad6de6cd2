/*
 * Finds where one file of the skin lands in the view by walking the layout's visible windows and
 * their elements, without looking at the drawn pixels. ElementsDrawingFile gives a rectangle for
 * each element that uses the file, and PointsInView moves single pixels of it by the same offsets;
 * both cut to the window. Neither checks what is drawn on top, so an element hidden by a later one
 * is still reported.
 */
#include "authoring/outlines.h"

#include "compose/draw_mode.h"

#include <algorithm>

namespace {

// Rectangles that do not meet give crossed edges, not a zero rectangle: 0 to 10 and 20 to 30 give
// Left 20 and Right 10. Ask IsEmpty before using the result.
Rect Intersect(Rect a, Rect b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

bool IsEmpty(Rect r) {
    return r.Left >= r.Right || r.Top >= r.Bottom;
}

Rect WindowRect(const vWindow& w) {
    return {w.Left, w.Top, w.Left + w.Width, w.Top + w.Height};
}

// An image element that is shown and has the file as any of its looks.
bool DrawsImage(const Viewer& viewer, const Data& d, int fileIndex) {
    if (KindOfMode(d.Mode) != ModeKind::Image || !ModeShown(d.Mode, viewer.OptionalShown)) {
        return false;
    }
    return d.File == fileIndex || d.Arg1 == fileIndex || d.Arg2 == fileIndex;
}

bool FillsFromColorChip(const Viewer& viewer, const Data& d, int fileIndex) {
    return fileIndex == viewer.Layout.ColorChipIndex && IsFill(KindOfMode(d.Mode));
}

// The size of the file's pixels; for a file without pixels, the size setting.txt gives it.
QSize FileSize(const Viewer& viewer, int fileIndex, bool& absent) {
    // A file that could not be read leaves an empty bitmap.
    const QImage* bitmap = fileIndex < 0 || size_t(fileIndex) >= viewer.SkinFiles.size()
                               ? nullptr
                               : viewer.SkinFiles[size_t(fileIndex)].Bitmap();
    absent = !bitmap || bitmap->isNull();
    if (!absent) {
        return bitmap->size();
    }
    const std::optional<FileSlot> slot = SlotOfFile(viewer.Layout.FileList, fileIndex);
    if (!slot) {
        // A default QSize is -1 by -1, so an image rectangle built from it is empty and gets
        // dropped by the caller.
        return {};
    }
    const FileNameSize& entry = viewer.Layout.FileList[slot->list][slot->entry];
    return {entry.Width, entry.Height};
}

} // namespace

std::vector<ElementOutline> ElementsDrawingFile(const Viewer& viewer, int fileIndex) {
    std::vector<ElementOutline> out;
    bool absent = false;
    const QSize size = FileSize(viewer, fileIndex, absent);
    const auto& windows = viewer.Layout.Windows;
    for (size_t w = 0; w < windows.size(); ++w) {
        const vWindow& window = windows[w];
        if (!window.Visible) {
            continue;
        }
        for (size_t i = 0; i < window.DataList.size(); ++i) {
            const Data& d = window.DataList[i];
            Rect r;
            if (DrawsImage(viewer, d, fileIndex)) {
                r = {window.Left + d.X, window.Top + d.Y, window.Left + d.X + size.width(),
                     window.Top + d.Y + size.height()};
            } else if (FillsFromColorChip(viewer, d, fileIndex)) {
                // For a fill, Arg3 and Arg4 are the right and bottom edges within the window, not
                // a width and height: with the window at 100, X 10 and Arg3 50, it runs from 110
                // to 150.
                r = {window.Left + d.X, window.Top + d.Y, window.Left + d.Arg3,
                     window.Top + d.Arg4};
            } else {
                continue;
            }
            r = Intersect(r, WindowRect(window));
            if (!IsEmpty(r)) {
                // `i` counts the skipped elements too, so it stays a valid index into the window's
                // DataList.
                out.push_back({int(w), int(i), r, absent});
            }
        }
    }
    return out;
}

// The result follows windows, then elements, then `points`. A point appears once for each element
// that draws it, so the result can be longer than `points` and hold duplicates.
std::vector<Point> PointsInView(const Viewer& viewer, int fileIndex,
                                const std::vector<Point>& points) {
    std::vector<Point> out;
    for (const vWindow& window : viewer.Layout.Windows) {
        if (!window.Visible) {
            continue;
        }
        const Rect clip = WindowRect(window);
        for (const Data& d : window.DataList) {
            if (!DrawsImage(viewer, d, fileIndex)) {
                continue;
            }
            for (const Point& p : points) {
                const int32_t x = window.Left + d.X + p.x, y = window.Top + d.Y + p.y;
                // Right and bottom are exclusive: a window at 100 with width 50 takes x from 100
                // to 149.
                if (x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom) {
                    out.push_back({x, y});
                }
            }
        }
    }
    return out;
}
