// Row operations of the bitmaps that the compositor relies on.
#include "base/bitmap.h"
#include "support/image_compare.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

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

// Bitmaps carved from one arena must never share a pixel, keep their pixels after the arena is
// gone, and behave as values: a copy that is written leaves the original as it was.
TEST(BitmapArena, BitmapsStayApartAndOutliveTheArena) {
    std::vector<QImage> bitmaps;
    const int sides[][2] = {{1, 1}, {3, 5}, {200, 140}, {17, 1}, {640, 480}, {2900, 2900}, {9, 9}};
    {
        BitmapArena arena;
        for (const auto& side : sides) {
            // Unfilled first, then filled by hand, as the decoder does.
            QImage img = NewUnfilledBitmap(side[0], side[1], &arena);
            ASSERT_EQ(img.size(), QSize(side[0], side[1]));
            ASSERT_EQ(img.format(), QImage::Format_RGB32);
            FillRect(img, {0, 0, side[0], side[1]}, uint32_t(bitmaps.size() * 0x111111));
            bitmaps.push_back(img);
        }
        bitmaps.push_back(NewBitmap(5, 4, 0xABCDEF, &arena));
    }
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const QImage& img = bitmaps[i];
        const uint32_t colour = i + 1 < bitmaps.size() ? uint32_t(i * 0x111111) : 0xABCDEF;
        QImage expected(img.size(), QImage::Format_RGB32);
        expected.fill(0xFF000000u | colour);
        EXPECT_TRUE(SameImage(img, expected)) << "bitmap " << i;
    }

    QImage copy = bitmaps[1];
    FillRect(copy, {0, 0, 1, 1}, 0x123456);
    EXPECT_TRUE(PixelsAre(copy, 0, 0, 2, 1, {0x123456, 0x111111}));
    EXPECT_TRUE(PixelsAre(bitmaps[1], 0, 0, 2, 1, {0x111111, 0x111111}));
}

// Large bitmaps get memory of their own; small and empty ones as before.
TEST(NewBitmap, FillsBitmapsOfEverySize) {
    for (const auto& [w, h] : {std::pair{0, 5}, {-3, 2}, {1, 1}, {848, 564}, {1024, 1024}}) {
        const QImage img = NewBitmap(w, h, 0x345678);
        if (w <= 0 || h <= 0) {
            EXPECT_TRUE(img.isNull());
            continue;
        }
        QImage expected(w, h, QImage::Format_RGB32);
        expected.fill(0xFF345678u);
        EXPECT_TRUE(SameImage(img, expected)) << w << " x " << h;
    }
}

// Memory that a later arena reuses must be free of every bitmap: one bitmap that outlives the
// others of its arena keeps its pixels while later arenas fill theirs.
TEST(BitmapArena, LaterArenasNeverWriteOverALivingBitmap) {
    QImage survivor;
    {
        BitmapArena first;
        std::vector<QImage> others;
        for (int i = 0; i < 8; ++i) {
            others.push_back(NewBitmap(300, 200, 0x010101 * uint32_t(i), &first));
        }
        survivor = NewBitmap(300, 200, 0xABCDEF, &first);
    }
    for (int round = 0; round < 3; ++round) {
        BitmapArena later;
        std::vector<QImage> bitmaps;
        for (int i = 0; i < 9; ++i) {
            bitmaps.push_back(NewBitmap(300, 200, 0x123456, &later));
        }
    }
    QImage expected(300, 200, QImage::Format_RGB32);
    expected.fill(0xFFABCDEFu);
    EXPECT_TRUE(SameImage(survivor, expected));
}

// Memory handed back to an arena goes only to later allocations: what an allocation keeps, and
// any allocation but the newest, stays as it was.
TEST(BitmapArena, OnlyTheNewestAllocationGivesMemoryBack) {
    BitmapArena arena;
    void* block = nullptr;
    uchar* first = arena.Allocate(1000, block);
    std::fill(first, first + 1000, uchar(0x11));
    arena.Shrink(first, 1000, 100);
    uchar* second = arena.Allocate(900, block);
    std::fill(second, second + 900, uchar(0x22));
    uchar* third = arena.Allocate(500, block);
    std::fill(third, third + 500, uchar(0x33));
    // Not the newest: nothing is handed back.
    arena.Shrink(second, 900, 0);
    uchar* fourth = arena.Allocate(500, block);
    std::fill(fourth, fourth + 500, uchar(0x44));

    EXPECT_LT(second, first + 1000);
    EXPECT_TRUE(std::all_of(first, first + 100, [](uchar b) { return b == 0x11; }));
    EXPECT_TRUE(std::all_of(second, second + 900, [](uchar b) { return b == 0x22; }));
    EXPECT_TRUE(std::all_of(third, third + 500, [](uchar b) { return b == 0x33; }));
    for (int i = 0; i < 4; ++i) {
        ReleaseBitmapPixels(block);
    }
}

// An expected size is a hint: bitmaps beyond it, past a huge page made of small pages or into a
// block made larger for it, stay apart as any others do.
TEST(BitmapArena, BitmapsBeyondTheExpectedSizeStayApart) {
    constexpr size_t kMiB = size_t(1) << 20;
    for (const size_t expected : {kMiB / 2, 2 * kMiB + kMiB / 3, 3 * kMiB, 40 * kMiB}) {
        SCOPED_TRACE(std::to_string(expected) + " bytes expected");
        BitmapArena arena;
        // Something before, so that the expected bytes start inside a huge page.
        const QImage before = NewBitmap(100, 100, 0x010203, &arena);
        arena.Expect(expected);
        std::vector<QImage> bitmaps;
        for (size_t bytes = 0; bytes < expected + expected / 4; bytes += 300 * 200 * 4) {
            bitmaps.push_back(NewBitmap(300, 200, uint32_t(bitmaps.size() * 0x010101), &arena));
        }
        EXPECT_TRUE(PixelsAre(before, 99, 99, 1, 1, {0x010203}));
        for (size_t i = 0; i < bitmaps.size(); ++i) {
            QImage colour(300, 200, QImage::Format_RGB32);
            colour.fill(0xFF000000u | uint32_t(i * 0x010101));
            ASSERT_TRUE(SameImage(bitmaps[i], colour)) << "bitmap " << i;
        }
    }
}
