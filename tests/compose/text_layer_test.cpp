/*
 * Checks the path from a point size and a face name to a finished picture of text: the scaling
 * arithmetic, the choice of font, then the drawn layer. The layer tests draw short strings and
 * pass the picture to a shared scan, which accepts two pixel values and measures the box around
 * the text pixels. Tests that name Japanese faces need the IPA fonts installed. The last test
 * counts how often a registered callback runs, and registers it anew for each function it covers.
 */
#include "base/bitmap.h"
#include "base/limits.h"
#include "compose/text_layer.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// The box starts inside out, so the first text pixel sets all four sides through min and max. The
// sides mean something only when pixels is above 0, and right and bottom name the last text pixel
// itself, not the one after it.
struct Ink {
    int pixels = 0;
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;
    int bottom = INT_MIN;
};

// Counts the pixels of the text colour; fails when a pixel is neither text nor key colour.
::testing::AssertionResult OnlyTextAndKey(const QImage& layer, uint32_t colour, Ink* ink) {
    // Both colours are turned into pixel values first, because PixelAt is compared with them
    // directly.
    const uint32_t c = ColorValueToPixel(colour);
    const uint32_t k = ColorValueToPixel(TextKeyColour(colour));
    for (int y = 0; y < layer.height(); ++y) {
        for (int x = 0; x < layer.width(); ++x) {
            const uint32_t p = PixelAt(layer, x, y);
            // The first stray pixel ends the scan, so ink is then only partly filled. Smoothed
            // glyph edges would be caught here, being a blend of both colours.
            if (p != c && p != k) {
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << p << ", neither " << c
                       << " nor " << k;
            }
            if (p == c) {
                // Counts add to what ink already holds, so callers pass a fresh one for each
                // layer.
                ++ink->pixels;
                ink->left = std::min(ink->left, x);
                ink->top = std::min(ink->top, y);
                ink->right = std::max(ink->right, x);
                ink->bottom = std::max(ink->bottom, y);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// Halves round away from zero: 1 * 1 / 2 is 0.5 and gives 1, and -0.5 gives -1. Failure is
// reported as -1, for a zero divisor as for a result too large. INT_MAX * 72 / 96 must still give
// 1610612735, so the product needs more than 32 bits before the division.
TEST(MulDiv, RoundsHalfAwayFromZeroAndFailsAsWindowsDoes) {
    struct Case {
        int32_t a, b, c, expected;
    };
    const Case cases[] = {
        {9, 96, 72, 12},     {10, 96, 72, 13},      {11, 96, 72, 15},
        {-10, 96, 72, -13},  {-11, 96, 72, -15},    {1, 1, 2, 1},
        {-1, 1, 2, -1},      {3, 1, 2, 2},          {-3, 1, 2, -2},
        {5, -1, -2, 3},      {7, 1, 0, -1},         {INT_MAX, 2, 1, -1},
        {INT_MIN, 1, 1, -1}, {INT_MAX, 96, 72, -1}, {INT_MAX, 72, 96, 1610612735},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
    }
}

// Letter case and missing blanks must not matter, so "ms gothic" and "MSUIGothic" are both found.
// An unknown face and an empty one both give an empty family.
TEST(SubstituteFace, MapsJapaneseWindowsFacesToTheirFreeCounterparts) {
    struct Case {
        AnsiString face;
        const char* family;
    };
    const Case cases[] = {
        {Sjis(u8"ＭＳ Ｐゴシック"), "IPAPGothic"},
        {Sjis(u8"ＭＳ ゴシック"), "IPAGothic"},
        {Sjis(u8"ＭＳ 明朝"), "IPAMincho"},
        {Sjis(u8"ＭＳ Ｐ明朝"), "IPAPMincho"},
        {"MS UI Gothic", "IPAPGothic"},
        {"MS PGothic", "IPAPGothic"},
        {"ms gothic", "IPAGothic"},
        {"MS Mincho", "IPAMincho"},
        {"MS PMINCHO", "IPAPMincho"},
        // As element lines deliver them, without their blanks.
        {Sjis(u8"ＭＳＰゴシック"), "IPAPGothic"},
        {"MSUIGothic", "IPAPGothic"},
        {"IPAGothic", "IPAGothic"}, // a face the system has stays
        {"", ""},
        {"No Such Face 4711", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubstituteFace(c.face).toStdString(), c.family)
            << DecodeSjis(c.face).toStdString();
    }
}

// Positive points become pixels at 96 to the inch: 9 * 96 / 72 is 12, and 10 gives 13.33, rounded
// to 13. Zero points give the same 12 pixels as 9 points, and huge sizes stop at the limit.
TEST(TextFont, SizeFollowsWindowsHeightRules) {
    EXPECT_EQ(TextFont("", 9).pixelSize(), 12);
    EXPECT_EQ(TextFont("", 10).pixelSize(), 13);
    EXPECT_EQ(TextFont("", 0).pixelSize(), 12);
    EXPECT_EQ(TextFont("", 100000).pixelSize(), limits::kMaxTextPixelSize);
    EXPECT_EQ(TextFont("", INT_MIN).pixelSize(), 1); // MulDiv fails: a cell of one pixel
    // Negative points ask for a cell height: ascent plus descent of 16 pixels.
    const QFont cell = TextFont(Sjis(u8"ＭＳ ゴシック"), -12);
    // 12 points are 16 pixels, here for the whole cell, so the pixel size must come out below 16.
    // One pixel of slack is left because whole pixel sizes may not hit the height exactly.
    EXPECT_NEAR(QFontMetrics(cell).height(), 16, 1);
    EXPECT_LT(cell.pixelSize(), 16);
    // Smoothing would put blended pixels into a layer that may hold only text and key colour.
    EXPECT_EQ(TextFont("", 9).styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
}

TEST(TextFont, JapaneseFacesResolveToInstalledJapaneseFonts) {
    // QFontInfo tells the font really matched, while QFont::family would only repeat the name
    // asked for.
    EXPECT_EQ(QFontInfo(TextFont(Sjis(u8"ＭＳ Ｐゴシック"), 9)).family(), "IPAPGothic");
    EXPECT_EQ(QFontInfo(TextFont(Sjis(u8"ＭＳ 明朝"), 9)).family(), "IPAMincho");
}

TEST(TextLayer, EveryPixelIsTextOrKeyColour) {
    struct Case {
        uint32_t colour;
        uint32_t keyPixel;
    };
    // Black text gets a white key and white text a black one.
    const Case cases[] = {{0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000}, {0x332211, 0xEEDDCC}};
    for (const Case& c : cases) {
        const QImage layer = TextLayer(60, 24, 2, 2, TextFont("", 12), "Kelvane 123", c.colour);
        // The third case shows the byte order as well: 0x332211 is the pixel 0x112233, whose
        // complement is 0xEEDDCC. Without the swap the key would be 0xCCDDEE.
        EXPECT_EQ(PixelAt(layer, 0, 0), c.keyPixel) << std::hex << c.colour;
        Ink ink;
        EXPECT_TRUE(OnlyTextAndKey(layer, c.colour, &ink));
        // A layer without any text would pass the colour check, so a minimum of ink is asked for
        // too.
        EXPECT_GT(ink.pixels, 30) << std::hex << c.colour;
    }
}

TEST(TextLayer, TextCellTopLeftIsAtThePoint) {
    const QFont font = TextFont("", 15); // 20 pixels
    const QImage layer = TextLayer(80, 60, 7, 11, font, "HH", 0);
    Ink ink;
    ASSERT_TRUE(OnlyTextAndKey(layer, 0, &ink));
    // The point is the top of the cell, not the baseline. The baseline lies at 11 + ascent, so the
    // lowest row of "H" is the one just above it.
    const int ascent = QFontMetrics(font).ascent();
    // "H" stands on the baseline and reaches nearly the cap height above it.
    EXPECT_EQ(ink.bottom, 11 + ascent - 1);
    EXPECT_GE(ink.top, 11);
    EXPECT_LT(ink.top, 11 + ascent / 2);
    EXPECT_GE(ink.left, 7);
    // Up to three pixels are allowed for the blank that a glyph may have at its left.
    EXPECT_LE(ink.left, 7 + 3);
}

TEST(TextLayer, JapaneseTextDrawsItsOwnGlyphs) {
    const QFont font = TextFont(Sjis(u8"ＭＳ ゴシック"), 12);
    const QImage nichi = TextLayer(24, 24, 0, 0, font, Sjis(u8"日"), 0);
    const QImage hon = TextLayer(24, 24, 0, 0, font, Sjis(u8"本"), 0);
    Ink a, b;
    ASSERT_TRUE(OnlyTextAndKey(nichi, 0, &a));
    ASSERT_TRUE(OnlyTextAndKey(hon, 0, &b));
    EXPECT_GT(a.pixels, 10);
    EXPECT_GT(b.pixels, 10);
    // Two different characters give two different pictures (missing glyphs would all be boxes).
    EXPECT_NE(nichi, hon);
}

TEST(TextLayer, FarAwayOrEmptyTextLeavesOnlyTheKey) {
    const QFont font = TextFont("", 12);
    // The extreme places would overflow an int as soon as a text size or ascent were added in the
    // wrong direction. At -5000 nothing overflows; the text simply ends long before the left edge.
    for (const auto& [x, y] : {std::pair{INT_MIN, 0}, std::pair{0, INT_MIN}, std::pair{INT_MAX, 0},
                               std::pair{0, INT_MAX}, std::pair{-5000, 2}}) {
        Ink ink;
        EXPECT_TRUE(OnlyTextAndKey(TextLayer(20, 20, x, y, font, "Kelvane", 0), 0, &ink));
        EXPECT_EQ(ink.pixels, 0) << x << "," << y;
    }
    Ink ink;
    EXPECT_TRUE(OnlyTextAndKey(TextLayer(20, 20, 0, 0, font, "", 0), 0, &ink));
    EXPECT_EQ(ink.pixels, 0);
    // A layer without width is a null image, not a picture of key colour.
    EXPECT_TRUE(TextLayer(0, 5, 0, 0, font, "X", 0).isNull());
}

// A program that makes its application only for texts must get it before each function's
// first use of a font, once, and never for work without fonts.
TEST(SetTextSupport, RunsOnceBeforeTheFirstUseOfAFont) {
    // TextLayer gets a plain QFont, so that no call of TextFont can run the callback on its
    // behalf.
    const std::vector<std::pair<const char*, std::function<void()>>> uses = {
        {"SubstituteFace", [] { SubstituteFace("Arial"); }},
        {"TextFont", [] { TextFont("", 9); }},
        {"TextLayer", [] { TextLayer(20, 10, 0, 0, QFont(), "A", 0); }},
    };
    for (const auto& [name, use] : uses) {
        int made = 0;
        // Registering a callback makes it due again; otherwise the second and third function would
        // find it already used and count 0.
        SetTextSupport([&] { ++made; });
        EXPECT_EQ(MulDiv(9, 96, 72), 12);
        EXPECT_EQ(made, 0) << name;
        use();
        EXPECT_EQ(made, 1) << name;
        use();
        EXPECT_EQ(made, 1) << name;
    }
}
