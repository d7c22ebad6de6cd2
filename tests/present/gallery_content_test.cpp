// The gallery's thumbnail: the part of the view that the shown windows cover, shrunk by an
// integer step with no key colour in it.
#include "base/bitmap.h"
#include "present/gallery_content.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kNeutral = 0xD8D8D8;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;

void Fill(QImage& image, int x, int y, int w, int h, uint32_t pixel) {
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            image.setPixel(column, row, 0xFF000000u | pixel);
        }
    }
}

vWindow Window(int x, int y, int w, int h, bool visible) {
    vWindow window;
    window.Left = x;
    window.Top = y;
    window.Width = w;
    window.Height = h;
    window.Visible = visible;
    return window;
}

uint32_t Pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

} // namespace

TEST(GalleryThumbnail, IsTheShownWindowsBoxShrunkByAnIntegerStepWithoutTheKeyColour) {
    Viewer viewer;
    viewer.View = NewBitmap(1000, 100);
    // A red window with a hole of key colour at its corner, a blue one, and a hidden green one
    // far off that the box leaves out.
    Fill(viewer.View, 100, 10, 300, 20, kRed);
    Fill(viewer.View, 100, 10, 3, 3, kFuchsia);
    Fill(viewer.View, 500, 40, 60, 10, kBlue);
    Fill(viewer.View, 900, 0, 50, 50, kGreen);
    viewer.Layout.Windows = {Window(100, 10, 300, 20, true), Window(500, 40, 60, 10, true),
                             Window(900, 0, 50, 50, false)};
    viewer.Loaded = true;

    // The box is 460 x 40: the step that makes it at most 240 wide is 2.
    const QImage thumb = GalleryThumbnail(viewer);
    ASSERT_EQ(thumb.size(), QSize(230, 20));
    // Inside the hole: grey; where the hole meets the red window, the two mixed, never fuchsia.
    EXPECT_EQ(Pixel(thumb, 0, 0), kNeutral);
    EXPECT_EQ(Pixel(thumb, 1, 1), ((0xD8 + 3 * 0xFF) / 4) << 16 | (0xD8 / 4) << 8 | (0xD8 / 4));
    EXPECT_EQ(Pixel(thumb, 10, 5), kRed);
    EXPECT_EQ(Pixel(thumb, 200, 15), kBlue);
    // The view's background between the windows: grey.
    EXPECT_EQ(Pixel(thumb, 200, 5), kNeutral);
    for (int y = 0; y < thumb.height(); ++y) {
        for (int x = 0; x < thumb.width(); ++x) {
            ASSERT_NE(Pixel(thumb, x, y), kGreen) << x << "," << y;
            ASSERT_NE(Pixel(thumb, x, y), kFuchsia) << x << "," << y;
        }
    }
}

TEST(GalleryThumbnail, ANarrowBoxIsKeptPixelForPixelAndNoWindowGivesTheWholeView) {
    Viewer viewer;
    viewer.View = NewBitmap(240, 200);
    Fill(viewer.View, 10, 20, 40, 30, kBlue);
    // A window that reaches out of the view counts only where it lies in it.
    viewer.Layout.Windows = {Window(10, 20, 40, 30, true), Window(200, 150, 100, 100, true)};
    const QImage thumb = GalleryThumbnail(viewer);
    ASSERT_EQ(thumb.size(), QSize(230, 180));
    EXPECT_EQ(Pixel(thumb, 0, 0), kBlue);
    EXPECT_EQ(Pixel(thumb, 39, 29), kBlue);
    EXPECT_EQ(Pixel(thumb, 45, 5), kNeutral);
    EXPECT_EQ(Pixel(thumb, 229, 179), kNeutral);

    viewer.Layout.Windows = {Window(10, 20, 40, 30, false)};
    const QImage whole = GalleryThumbnail(viewer);
    ASSERT_EQ(whole.size(), QSize(240, 200));
    EXPECT_EQ(Pixel(whole, 0, 0), kNeutral);
    EXPECT_EQ(Pixel(whole, 10, 20), kBlue);
}
