#include "base/headless_host.h"
#include "base/msg_table.h"
#include "compose/compositor.h"
#include "compose/interaction.h"
#include "compose/provenance.h"
#include "skin/load_pass.h"
#include "support/image_compare.h"
#include "support/viewer_fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const MsgTable& Msgs() {
    return BuiltInMessages();
}

QString At(int x, int y) {
    return QString("(%1,%2)").arg(x).arg(y);
}

// Every pixel of the view is explained: where a window shows, an element's source gives the
// pixel (the replay agrees with the compositor everywhere), else the background shows there.
::testing::AssertionResult ExplainsView(const Viewer& v) {
    for (int y = 0; y < v.View.height(); ++y) {
        for (int x = 0; x < v.View.width(); ++x) {
            const std::optional<PixelOrigin> o = FindPixelOrigin(v, x, y);
            const uint32_t shown = PixelAt(v.View, x, y);
            if (!o || o->Pixel != shown) {
                return ::testing::AssertionFailure()
                       << "no origin or wrong pixel at " << x << "," << y;
            }
            if (o->Window < 0) {
                if (shown != PixelAt(v.BackBitmap, x, y)) {
                    return ::testing::AssertionFailure()
                           << "background named at " << x << "," << y << " where a window shows";
                }
                continue;
            }
            if (o->Source == PixelSourceKind::None) {
                return ::testing::AssertionFailure()
                       << "window " << o->Window << " unexplained at " << x << "," << y;
            }
            // A bitmap's own pixel, and a colorchip pixel of modes 5, 6 and 8, is the pixel shown.
            const int mode =
                o->Element >= 0
                    ? v.Layout.Windows[size_t(o->Window)].DataList[size_t(o->Element)].Mode
                    : 0;
            const bool ownColour = o->Source == PixelSourceKind::Image ||
                                   (o->Source == PixelSourceKind::Palette && mode != 7) ||
                                   (o->Source == PixelSourceKind::ChipPixel && mode == 8);
            if (ownColour &&
                PixelAt(*v.SkinFiles[size_t(o->File)].Bitmap(), o->SourceX, o->SourceY) != shown) {
                return ::testing::AssertionFailure()
                       << "source " << o->SourceX << "," << o->SourceY << " of file " << o->File
                       << " is not the pixel at " << x << "," << y;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A view of 24 x 16 with three windows: "A" (1,1, 16 x 10) holds every element mode, with
// overlay elements after a snapshot point; "B" (10,10, 8 x 6) lies in front of A's bottom row
// and has a hole; a hidden window covers the whole view.
struct Scene {
    Viewer v = MakeViewer(24, 16);
    int chip = 0, image = 0, hover = 0, pressed = 0, piece1 = 0, piece2 = 0, overlay = 0, holed = 0;

    Scene() {
        // Palette cells of 4 x 4: 1 blue, 2 a grey, 3 fuchsia, 4 red, 5 yellow, 6 cyan; the
        // colorchip pixel (1, 5) is dark green.
        QImage chipImage = Solid(32, 8, 0xFFFFFF);
        const std::pair<int, uint32_t> cells[] = {{1, B}, {2, 0x808080}, {3, F},
                                                  {4, R}, {5, Y},        {6, C}};
        for (const auto& [cell, pixel] : cells) {
            FillRect(chipImage,
                     {(cell % 8) * 4, (cell / 8) * 4, (cell % 8) * 4 + 4, (cell / 8) * 4 + 4},
                     pixel);
        }
        chipImage.setPixel(1, 5, 0xFF006000);
        chip = AddSkin(v, chipImage);
        v.Layout.ColorChipIndex = chip;
        v.ColorChip = SampleColorChip(chipImage);
        image = AddSkin(v, ImageFromGrid(4, 4, {F, R, R, F, R, G, G, R, R, G, G, R, F, R, R, F}));
        hover = AddSkin(v, Solid(4, 4, Y));
        pressed = AddSkin(v, Solid(4, 4, C));
        piece1 = AddSkin(v, Solid(3, 2, Y));
        piece2 = AddSkin(v, ImageFromGrid(2, 2, {F, C, C, F}));
        overlay = AddSkin(v, Solid(2, 2, G));
        holed = AddSkin(v, ImageFromGrid(3, 1, {R, F, R}));
        v.Layout.Fonts.push_back({"", "I", int32_t(PixelToColorValue(0x101010)), 0, 0});
        v.Layout.Fonts.push_back({"", "I", 0, 1, 5});

        AddWindow(v, 1, 1, 16, 10,
                  {
                      Fill(6, 0, 0, 16, 10, 1),              // 0 background
                      Image(image, 1, 1, 0, hover, pressed), // 1 button
                      Image(piece1, 6, 1, 1),                // 2 group start
                      Image(piece2, 7, 1, 3),                // 3 group end, fuchsia over 2
                      Fill(8, 10, 1, 12, 3, 1, 5),           // 4 colorchip pixel
                      Fill(9, 12, 1, 14, 3, 1, 5),           // 5 the same, red and blue swapped
                      Fill(7, 10, 4, 12, 6, 4),              // 6 blue from green
                      Fill(5, 12, 4, 14, 6, 3),              // 7 fuchsia: draws nothing
                      Fill(5, 12, 4, 13, 5, 2),              // 8 grey
                      Text(10, 0, 5, 9, 0),                  // 9 text
                      SnapshotPoint(),                       // 10
                      Image(overlay, 14, 8, 0),              // 11 overlay, half under B
                      Text(11, 7, 5, 9, 1),                  // 12 overlay text, chip colour
                  });
        // B's fuchsia palette fill cuts a hole where its image is transparent.
        AddWindow(v, 10, 10, 8, 6,
                  {Fill(6, 0, 0, 8, 6, 5), Image(holed, 2, 0), Fill(6, 3, 0, 4, 1, 3)});
        AddWindow(v, 0, 0, 24, 16, {Fill(6, 0, 0, 24, 16, 6)}, false);
        v.ZOrder = {1, 0, 2};
        HeadlessHost host;
        RedrawAllWindows(v, host, Msgs());
    }

    PixelOrigin Probe(int x, int y) const { return FindPixelOrigin(v, x, y).value(); }
};

} // namespace

TEST(PixelOrigin, EveryPixelOfAComposedViewIsExplainedByItsElement) {
    const Scene s;
    EXPECT_TRUE(ExplainsView(s.v));
}

// One window with an element of every mode; its piece group is laid by modes 1, 2, a negative
// mode and 3, each piece's fuchsia cutting the one before. The replay explains every pixel with
// the optional images and texts shown and hidden.
TEST(PixelOrigin, EveryModeIsReplayedAsItIsDrawn) {
    for (const bool optionalShown : {true, false}) {
        SCOPED_TRACE(optionalShown ? "optional elements shown" : "optional elements hidden");
        Viewer v = MakeViewer(24, 8);
        v.OptionalShown = optionalShown;
        // Palette cell 0 grey, 1 blue, 2 fuchsia; the colorchip pixel (3, 6) a dark teal.
        QImage chipImage = Solid(32, 8, 0x808080);
        FillRect(chipImage, {4, 0, 8, 4}, B);
        FillRect(chipImage, {8, 0, 12, 4}, F);
        chipImage.setPixel(3, 6, 0xFF206050);
        const int chip = AddSkin(v, chipImage);
        v.Layout.ColorChipIndex = chip;
        v.ColorChip = SampleColorChip(chipImage);
        const int image = AddSkin(v, ImageFromGrid(2, 2, {R, F, F, R}));
        const int first = AddSkin(v, Solid(8, 2, Y));
        const int cut = AddSkin(v, ImageFromGrid(2, 2, {F, C, C, F}));
        v.Layout.Fonts.push_back({"", "I", int32_t(PixelToColorValue(0x101010)), 0, 0});
        v.Layout.Fonts.push_back({"", "I", 0, 3, 6});
        AddWindow(v, 1, 1, 22, 6,
                  {
                      Fill(6, 0, 0, 22, 6, 0), // grey
                      Image(image, 0, 0, 0),
                      Image(first, 2, 0, 1), // the group, columns 2 to 9
                      Image(cut, 2, 0, 2),
                      Image(cut, 4, 0, -1),
                      Image(cut, 6, 0, 3),
                      Image(image, 8, 0, 4),       // optional, over the group
                      Fill(5, 10, 0, 12, 2, 1),    // blue
                      Fill(5, 12, 0, 14, 2, 2),    // fuchsia: nothing
                      Fill(7, 14, 0, 16, 2, 1),    // blue from green
                      Fill(8, 16, 0, 18, 2, 3, 6), // colorchip pixel
                      Fill(9, 18, 0, 20, 2, 3, 6), // the same, red and blue swapped
                      Text(10, 0, 2, 9, 0),
                      Text(11, 10, 2, 9, 1),
                  });
        HeadlessHost host;
        RedrawAllWindows(v, host, Msgs());
        // Each piece's fuchsia cut the piece before it, and the grey fill shows there.
        constexpr uint32_t Gy = 0x808080;
        ASSERT_TRUE(PixelsAre(v.View, 3, 1, 6, 2, {Gy, C, Gy, C, Gy, C, C, Gy, C, Gy, C, Gy}));
        EXPECT_TRUE(ExplainsView(v));
    }
}

TEST(PixelOrigin, NamesTheElementThatWroteThePixelLast) {
    const Scene s;
    using K = PixelSourceKind;
    struct Case {
        const char* what;
        int x, y;
        int window, element;
        K source;
        int32_t file, sx, sy;
    };
    // View points; window A lies at 1,1, B at 10,10.
    const Case cases[] = {
        {"image pixel", 3, 2, 0, 1, K::Image, s.image, 1, 0},
        {"image's fuchsia corner shows the fill", 2, 2, 0, 0, K::Palette, s.chip, 6, 2},
        {"first piece of a group", 7, 3, 0, 2, K::Image, s.piece1, 0, 1},
        {"second piece's fuchsia cuts the first", 8, 2, 0, 0, K::Palette, s.chip, 6, 2},
        {"second piece", 9, 2, 0, 3, K::Image, s.piece2, 1, 0},
        {"colorchip pixel", 11, 2, 0, 4, K::ChipPixel, s.chip, 1, 5},
        {"colorchip pixel swapped", 13, 3, 0, 5, K::ChipPixel, s.chip, 1, 5},
        {"palette with blue from green", 11, 5, 0, 6, K::Palette, s.chip, 18, 2},
        {"later palette fill", 13, 5, 0, 8, K::Palette, s.chip, 10, 2},
        {"fuchsia palette draws nothing", 14, 6, 0, 0, K::Palette, s.chip, 6, 2},
        {"overlay after the snapshot point", 15, 9, 0, 11, K::Image, s.overlay, 0, 0},
        {"window in front", 11, 12, 1, 0, K::Palette, s.chip, 22, 2},
        {"front window's hole shows the one behind", 13, 10, 0, 0, K::Palette, s.chip, 6, 2},
        {"front window's image", 12, 10, 1, 1, K::Image, s.holed, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PixelOrigin o = s.Probe(c.x, c.y);
        EXPECT_EQ(o.Window, c.window);
        EXPECT_EQ(o.Element, c.element);
        EXPECT_EQ(o.Source, c.source);
        EXPECT_EQ(o.File, c.file);
        EXPECT_EQ(o.SourceX, c.sx);
        EXPECT_EQ(o.SourceY, c.sy);
        EXPECT_EQ(o.Pixel, PixelAt(s.v.View, c.x, c.y));
    }
}

TEST(PixelOrigin, TextsAreNamedWhereTheirGlyphsAreAndTheFillElsewhere) {
    const Scene s;
    int text = 0, chipText = 0;
    // The text elements' rows: window rows 5 to 9 of A, view rows 6 to 10.
    for (int y = 6; y < 11; ++y) {
        for (int x = 1; x < 17; ++x) {
            const PixelOrigin o = s.Probe(x, y);
            if (o.Window == 0 && o.Element == 9) {
                EXPECT_EQ(o.Source, PixelSourceKind::Text) << At(x, y).toStdString();
                EXPECT_EQ(o.Pixel, 0x101010u);
                ++text;
            } else if (o.Window == 0 && o.Element == 12) {
                EXPECT_EQ(o.Source, PixelSourceKind::ChipText);
                EXPECT_EQ(o.SourceX, 1);
                EXPECT_EQ(o.SourceY, 5);
                ++chipText;
            }
        }
    }
    EXPECT_GT(text, 0);
    EXPECT_GT(chipText, 0);
}

TEST(PixelOrigin, HiddenWindowsAndPointsOutsideAnyWindowGiveTheBackground) {
    const Scene s;
    // The hidden window covers the whole view, on top of the z-order's back.
    const PixelOrigin o = s.Probe(22, 2);
    EXPECT_EQ(o.Window, -1);
    EXPECT_EQ(o.Source, PixelSourceKind::None);
    EXPECT_EQ(o.Pixel, Bg);
    EXPECT_FALSE(FindPixelOrigin(s.v, 24, 0));
    EXPECT_FALSE(FindPixelOrigin(s.v, -1, 3));
}

TEST(PixelOrigin, HoverAndPressedLooksNameTheirImages) {
    Scene s;
    HeadlessHost host;
    TrackPointer(s.v, host, Msgs(), 4, 4, kPointerMove);
    EXPECT_EQ(s.Probe(2, 2).File, s.hover);
    EXPECT_EQ(s.Probe(2, 2).Element, 1);
    // The overlay elements are drawn again over the look.
    EXPECT_EQ(s.Probe(15, 9).Element, 11);
    EXPECT_TRUE(ExplainsView(s.v));

    TrackPointer(s.v, host, Msgs(), 4, 4, kPointerPress);
    EXPECT_EQ(s.Probe(2, 2).File, s.pressed);
    EXPECT_EQ(s.Probe(4, 4).SourceX, 2);
    EXPECT_TRUE(ExplainsView(s.v));
}

TEST(PixelOrigin, ALookLeftOverFromAnEarlierHoverNamesTheWindowButNoElement) {
    Scene s;
    HeadlessHost host;
    TrackPointer(s.v, host, Msgs(), 4, 4, kPointerMove);
    // Leaving draws the normal look over the hover look, which the buffer kept: the normal
    // image's fuchsia corners still show the hover colour.
    TrackPointer(s.v, host, Msgs(), 8, 9, kPointerMove);
    ASSERT_EQ(PixelAt(s.v.View, 2, 2), Y);
    const PixelOrigin o = s.Probe(2, 2);
    EXPECT_EQ(o.Window, 0);
    EXPECT_EQ(o.Element, -1);
    EXPECT_EQ(o.Source, PixelSourceKind::None);
    EXPECT_EQ(s.Probe(3, 2).Element, 1);
}

TEST(PixelOrigin, ADraggedWindowIsNamedAtItsNewPlaceAndWhatItLeftShowsAgain) {
    Scene s;
    HeadlessHost host;
    ASSERT_EQ(s.Probe(15, 10).Window, 1);
    // Drag B by its fill from 10,10 to 2,1: over A's button.
    ViewMouseDown(s.v, host, Msgs(), MouseButton::Left, 11, 12);
    ViewMouseMove(s.v, host, Msgs(), true, 3, 3);
    ViewMouseUp(s.v, host, Msgs(), MouseButton::Left, 3, 3);
    ASSERT_EQ(s.v.Layout.Windows[1].Left, 2);
    EXPECT_EQ(s.Probe(3, 3).Window, 1);
    EXPECT_EQ(s.Probe(11, 12).Window, -1);
    // Where B lay, the drag showed A's buffer, which lacks the overlay elements: the overlay's
    // lower half is gone, its upper half stays.
    EXPECT_EQ(s.Probe(15, 10).Element, 0);
    EXPECT_EQ(s.Probe(15, 9).Element, 11);
    EXPECT_TRUE(ExplainsView(s.v));
}

TEST(PixelOrigin, PiecesLeftInTheScratchImageByAnEarlierWindowNameTheirBitmap) {
    Viewer v = MakeViewer(6, 2);
    const int piece = AddSkin(v, Solid(2, 2, R));
    const int last = AddSkin(v, Solid(1, 1, G));
    // The front window ends a group it never started: the back window's piece is still there.
    AddWindow(v, 0, 0, 6, 2, {Image(last, 3, 0, 3)});
    AddWindow(v, 0, 0, 6, 2, {Image(piece, 0, 0, 1), Image(piece, 4, 0, 3)});
    HeadlessHost host;
    RedrawAllWindows(v, host, Msgs());
    ASSERT_TRUE(PixelsAre(v.View, 0, 0, 6, 1, {R, R, Bg, G, R, R}));

    const PixelOrigin carried = FindPixelOrigin(v, 0, 0).value();
    EXPECT_EQ(carried.Window, 0);
    EXPECT_EQ(carried.Element, -1);
    EXPECT_EQ(carried.File, piece);
    EXPECT_EQ(FindPixelOrigin(v, 3, 0)->Element, 0);
    EXPECT_TRUE(ExplainsView(v));
}
