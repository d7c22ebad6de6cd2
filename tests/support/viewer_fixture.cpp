/*
 * Builds a Viewer in memory: MakeViewer starts it, AddSkin and AddWindow append to its lists and
 * return positions in them, and the element helpers fill one Data each.
 */
#include "viewer_fixture.h"

Viewer MakeViewer(int w, int h) {
    Viewer v;
    v.View = NewBitmap(w, h, Bg);
    v.BackBitmap = NewBitmap(w, h, Bg);
    v.Loaded = true;
    v.OptionalShown = true;
    return v;
}

int AddSkin(Viewer& viewer, const QImage& image) {
    SkinFile file;
    file.Hold(image);
    file.Bounds = {0, 0, image.width(), image.height()};
    viewer.SkinFiles.push_back(std::move(file));
    return int(viewer.SkinFiles.size()) - 1;
}

int AddWindow(Viewer& viewer, int left, int top, int w, int h, std::vector<Data> elements,
              bool visible) {
    vWindow win;
    // Taken before the push, so the number is the window's own index: the first is "w0".
    win.Name = "w" + std::to_string(viewer.Layout.Windows.size());
    win.Left = left;
    win.Top = top;
    win.Width = w;
    win.Height = h;
    win.Visible = visible;
    win.DataList = std::move(elements);
    viewer.Layout.Windows.push_back(std::move(win));
    // Pushed in step with Layout.Windows, so one index serves both lists.
    viewer.WindowBuffers.push_back(NewBitmap(w, h));
    const unsigned index = unsigned(viewer.Layout.Windows.size() - 1);
    viewer.ZOrder.push_back(index);
    return int(index);
}

Data Image(int file, int x, int y, int mode, int hover, int pressed) {
    return {file, x, y, mode, hover, pressed, 0, 0};
}

Data Fill(int mode, int x, int y, int right, int bottom, int arg1, int arg2) {
    // Not in parameter order: arg1 and arg2 take the slots where Image puts hover and pressed, and
    // right and bottom go last.
    return {NONFILE, x, y, mode, arg1, arg2, right, bottom};
}

Data Text(int mode, int x, int y, int points, int style) {
    return {STRING, x, y, mode, 0, 0, points, style};
}

Data SnapshotPoint() {
    // BUFFEREXPORT sits in the slot that Image uses for pressed.
    return {NONFILE, 0, 0, 0, NONFILE, BUFFEREXPORT, 0, 0};
}

QImage Solid(int w, int h, uint32_t pixel) {
    return NewBitmap(w, h, pixel);
}
