/*
 * Tests ZoomAt with a view whose pixels encode their own coordinates, so a magnified pixel tells
 * which view pixel it came from. PlaceView builds that view, and ShowsRegion recomputes the
 * expected source of each picture pixel by integer division. The tests cover where the region
 * starts, a partly cut last column, a region larger than the view, and empty images.
 */
#include "base/bitmap.h"
#include "zoom/magnify.h"

#include <gtest/gtest.h>

namespace {

// A view whose every pixel names its place: 0x00XXYY.
QImage PlaceView(int w, int h) {
    QImage view = NewBitmap(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(view.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // y has only the low 8 bits, so views must stay at most 256 rows high; x may pass 255,
            // as it grows into the bits above.
            row[x] = 0xFF000000u | uint32_t(x) << 8 | uint32_t(y);
        }
    }
    return view;
}

// Checks that every picture pixel (px, py) shows view pixel (sx + px / z, sy + py / z).
::testing::AssertionResult ShowsRegion(const QImage& picture, int sx, int sy, int z) {
    for (int py = 0; py < picture.height(); ++py) {
        for (int px = 0; px < picture.width(); ++px) {
            // Carries no alpha, though PlaceView sets it: the comparison relies on PixelAt leaving
            // it out.
            const uint32_t expected = uint32_t(sx + px / z) << 8 | uint32_t(sy + py / z);
            if (PixelAt(picture, px, py) != expected) {
                return ::testing::AssertionFailure()
                       << "picture pixel " << px << "," << py << " shows view pixel "
                       << (PixelAt(picture, px, py) >> 8) << ","
                       << (PixelAt(picture, px, py) & 0xFF) << ", expected " << sx + px / z << ","
                       << sy + py / z;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ZoomAt, CentresTheRegionOnThePointAndStopsAtTheViewsEdges) {
    struct Case {
        const char* what;
        int pictureW, pictureH, x, y, factor;
        int sx, sy;
    };
    const QImage view = PlaceView(200, 150);
    // The region's size is the picture's divided by the factor, rounded up, and its start is the
    // point less half that size, rounded down. At factor 3, 10 px take 4 columns, so x starts at
    // 100 - 2 = 98. At the far edge with factor 8, 30 rows take 4, giving 150 - 4 = 146.
    const Case cases[] = {
        {"centred", 40, 30, 100, 70, 2, 90, 63},
        {"near the left and top edges", 40, 30, 5, 3, 2, 0, 0},
        {"beyond the left and top edges", 40, 30, -50, -9, 4, 0, 0},
        {"near the right and bottom edges", 40, 30, 195, 148, 2, 180, 135},
        {"beyond the right and bottom edges", 40, 30, 999, 999, 8, 195, 146},
        {"width not a multiple of the factor: 363 px at 2x take 182 columns", 363, 20, 100, 70, 2,
         9, 65},
        {"factor 3", 10, 10, 100, 70, 3, 98, 68},
        {"factor 5", 12, 7, 100, 70, 5, 99, 69},
        {"factor 0 counts as 1", 10, 6, 100, 70, 0, 95, 67},
        {"negative factor counts as 1", 10, 6, 100, 70, -4, 95, 67},
    };
    for (const Case& c : cases) {
        QImage picture = NewBitmap(c.pictureW, c.pictureH, 0);
        ZoomAt(picture, view, c.x, c.y, c.factor);
        // The same clamp as the cases expect of ZoomAt; it also keeps ShowsRegion from dividing by
        // zero.
        EXPECT_TRUE(ShowsRegion(picture, c.sx, c.sy, std::max(c.factor, 1))) << c.what;
    }
}

TEST(ZoomAt, LastEnlargedColumnIsCutInHalf) {
    const QImage view = PlaceView(400, 10);
    QImage picture = NewBitmap(363, 4, 0);
    ZoomAt(picture, view, 200, 5, 2);
    // 182 source columns from 200 - 91 = 109; the last one, 290, keeps one of its two columns.
    EXPECT_EQ(PixelAt(picture, 0, 0) >> 8, 109u);
    EXPECT_EQ(PixelAt(picture, 360, 0) >> 8, 289u);
    EXPECT_EQ(PixelAt(picture, 361, 0) >> 8, 289u);
    EXPECT_EQ(PixelAt(picture, 362, 0) >> 8, 290u);
}

TEST(ZoomAt, RegionLargerThanTheViewShowsFuchsiaOutsideIt) {
    const QImage view = PlaceView(3, 2);
    QImage picture = NewBitmap(10, 6, 0);
    ZoomAt(picture, view, 1, 1, 2);
    // Source 5 x 3, held at the left edge and then at the right one: it starts at (-2, -1).
    EXPECT_EQ(PixelAt(picture, 0, 0), kFuchsia);
    EXPECT_EQ(PixelAt(picture, 9, 0), kFuchsia);
    // Picture pixel (4, 2) is source offset (2, 1), which from (-2, -1) lands on view pixel (0,
    // 0).
    EXPECT_EQ(PixelAt(picture, 4, 2), 0x0000u);
    EXPECT_EQ(PixelAt(picture, 9, 5), 0x0201u);
}

TEST(ZoomAt, EmptyPictureOrViewIsHarmless) {
    QImage empty;
    ZoomAt(empty, PlaceView(10, 10), 5, 5, 2);
    QImage picture = NewBitmap(4, 4, 0);
    ZoomAt(picture, QImage(), 5, 5, 2);
    // The picture began as 0, so fuchsia here proves that it was painted even with no view to
    // read.
    EXPECT_EQ(PixelAt(picture, 0, 0), kFuchsia);
}
