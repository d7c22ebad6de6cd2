// Row operations of the bitmaps that the compositor relies on.
#include "base/bitmap.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

// The keyed copy works on blocks of pixels; widths and offsets around the block size and key
// pixels at every place of a block must give the same picture as a pixel-by-pixel copy.
TEST(DrawTransparent, MatchesAPixelByPixelCopyForEveryWidthAndPlace) {
    for (int w = 1; w <= 13; ++w) {
        for (int dx = -3; dx <= 3; ++dx) {
            QImage src = NewBitmap(w, 3, 0);
            for (int y = 0; y < 3; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(src.scanLine(y));
                for (int x = 0; x < w; ++x) {
                    const bool key = (x * 7 + y * 3 + w) % 5 < 2;
                    // The top byte never counts: a key pixel with any top byte is transparent.
                    row[x] =
                        key ? (uint32_t(x) << 24 | kFuchsia) : 0xFF000000u | uint32_t(x * 40 + y);
                }
            }
            QImage dst = NewBitmap(16, 3, 0x123456);
            QImage expected = dst.copy();
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < w; ++x) {
                    const uint32_t p = reinterpret_cast<const uint32_t*>(src.constScanLine(y))[x];
                    if ((p & 0xFFFFFF) != kFuchsia && x + dx >= 0 && x + dx < 16) {
                        reinterpret_cast<uint32_t*>(expected.scanLine(y))[x + dx] = p;
                    }
                }
            }
            DrawTransparent(dst, dx, 0, src);
            EXPECT_TRUE(SameImage(dst, expected)) << "width " << w << " at " << dx;
        }
    }
}

TEST(FillRect, FillsExactlyTheRectangleLeftOnTheBitmap) {
    QImage img = NewBitmap(5, 4, 0);
    FillRect(img, {1, 1, 3, 9}, 0xABCDEF);
    FillRect(img, {-2, -2, 1, 1}, 0x123456);
    FillRect(img, {4, 0, 4, 4}, 0xFFFFFF);                                      // empty
    EXPECT_TRUE(PixelsAre(img, 0, 0, 5, 4, {0x123456, 0,        0,        0, 0, //
                                            0,        0xABCDEF, 0xABCDEF, 0, 0, //
                                            0,        0xABCDEF, 0xABCDEF, 0, 0, //
                                            0,        0xABCDEF, 0xABCDEF, 0, 0}));
}
