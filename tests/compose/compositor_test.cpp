/*
 * Drives the compositor on viewers a few pixels wide and compares whole pictures, so that a wrong
 * pixel shows up directly. A test adds images and palette colours, describes windows as lists of
 * elements and then rebuilds one window, redraws them all or updates one element's look. Elements
 * are drawn in list order into the window's buffer, where fuchsia means transparent, and that
 * buffer is laid over the view; grouped pieces pass through the viewer's shared scratch image
 * first. The headless host records messages, changed view rectangles and progress bars, and these
 * records accumulate, so a test clears them before it checks a later call.
 */
#include "base/headless_host.h"
#include "base/msg_table.h"
#include "compose/compositor.h"
#include "support/image_compare.h"
#include "support/viewer_fixture.h"

#include <gtest/gtest.h>

namespace {

const MsgTable& Msgs() {
    return BuiltInMessages();
}

// Rebuilds only the window with index w. Tests that depend on stacking or on the progress bar call
// RedrawAllWindows instead.
void FullRebuild(Viewer& v, Host& host, int w) {
    RebuildWindow(v, host, Msgs(), w);
}

// The palette holds colour values 0x00BBGGRR.
void SetPalette(Viewer& v, int index, uint32_t pixel) {
    // Takes a pixel word, red in the high byte, and stores it with red in the low byte. Tests that
    // write ColorChip directly must give the stored order themselves.
    v.ColorChip[size_t(index)] = PixelToColorValue(pixel);
}

} // namespace

// The 2 x 2 image lands at (1,1) of the blue window: its red and green corners are copied, while
// its two fuchsia corners leave the blue in place.
TEST(DrawWindow, ModeZeroDrawsTheImageWithFuchsiaTransparentAndNotesItsEdges) {
    Viewer v = MakeViewer(6, 4);
    SetPalette(v, 0, B);
    const int img = AddSkin(v, ImageFromGrid(2, 2, {R, F, F, G}));
    const int w = AddWindow(v, 1, 1, 4, 3, {Fill(6, 0, 0, 4, 3, 0), Image(img, 1, 1)});
    HeadlessHost host;
    FullRebuild(v, host, w);

    EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 4, 3, {B, B, B, B, B, R, B, B, B, B, G, B}));
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 6, 4, {Bg, Bg, Bg, Bg, Bg, Bg, //
                                               Bg, B,  B,  B,  B,  Bg, //
                                               Bg, B,  R,  B,  B,  Bg, //
                                               Bg, B,  B,  G,  B,  Bg}));
    // Drawing writes the image's right and bottom edges back into the element, relative to the
    // window: 1 + 2 = 3 in both directions. Pointer hit tests need these edges, so an image has to
    // be drawn before it can be hit.
    EXPECT_EQ(v.Layout.Windows[0].DataList[1].Arg3, 3);
    EXPECT_EQ(v.Layout.Windows[0].DataList[1].Arg4, 3);
    // The change is reported in view coordinates with exclusive right and bottom edges: a 4 x 3
    // window at (1,1) gives 1 + 4 = 5 and 1 + 3 = 4.
    EXPECT_EQ(host.viewChanges, (std::vector<Rect>{{1, 1, 5, 4}}));
}

// An empty element list and a list of images without a file must both end in an all-fuchsia
// buffer. The red put into the first buffer shows that a rebuild clears the old picture even when
// nothing is drawn afterwards.
TEST(DrawWindow, WindowWithoutDrawnElementsStaysTransparent) {
    Viewer v = MakeViewer(4, 2);
    AddSkin(v, Solid(1, 1, R));
    AddWindow(v, 0, 0, 4, 2, {});
    AddWindow(v, 0, 0, 4, 2, {Image(NONFILE, 0, 0), Image(NONFILE, 1, 0, 4)});
    FillRect(v.WindowBuffers[0], {0, 0, 4, 2}, R); // left over from an earlier skin
    HeadlessHost host;
    FullRebuild(v, host, 0);
    FullRebuild(v, host, 1);
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 4, 2, {F, F, F, F, F, F, F, F}));
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[1], 0, 0, 4, 2, {F, F, F, F, F, F, F, F}));
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 4, 2, {Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg}));
}

// Mode 1 starts a group, mode 2 adds a piece and mode 3 adds the last piece and lays the group
// down. Row 0 of the scratch image goes from R R R F to R F G F, because pieces are copied
// together with their fuchsia; only the final step onto the blue window treats fuchsia as
// transparent, which gives R B G B.
TEST(DrawWindow, PieceGroupCopiesPiecesWithFuchsiaAndLaysTheGroupOverTheWindow) {
    Viewer v = MakeViewer(4, 2);
    SetPalette(v, 0, B);
    const int p1 = AddSkin(v, ImageFromGrid(3, 1, {R, R, R}));
    const int p2 = AddSkin(v, ImageFromGrid(2, 1, {F, G}));
    AddWindow(v, 0, 0, 4, 2,
              {Fill(6, 0, 0, 4, 2, 0), Image(p1, 0, 0, 1), Image(p2, 1, 0, 2), Image(p2, 2, 1, 3)});
    HeadlessHost host;
    FullRebuild(v, host, 0);
    // The second piece's fuchsia replaced red in the scratch image, so blue shows through.
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 4, 2, {R, B, G, B, B, B, B, G}));
    // The group start gave the scratch image the size of the window. The last piece's edges come
    // from its own place and size, 2 + 2 and 1 + 1, not from those of the group.
    EXPECT_EQ(v.Scratch.size(), QSize(4, 2));
    const Data& last = v.Layout.Windows[0].DataList[3];
    EXPECT_EQ(last.Arg3, 4);
    EXPECT_EQ(last.Arg4, 2);
}

// Without a mode 1 element nothing clears or resizes the scratch image, so its content carries
// over from one window to the next. The order of the two rebuilds is therefore part of the test.
TEST(DrawWindow, PiecesWithoutGroupStartUseTheScratchImageAsTheLastGroupLeftIt) {
    Viewer v = MakeViewer(4, 2);
    SetPalette(v, 0, B);
    const int p1 = AddSkin(v, ImageFromGrid(3, 1, {R, R, R}));
    const int p2 = AddSkin(v, ImageFromGrid(2, 1, {F, G}));
    AddWindow(v, 0, 0, 4, 2, {Fill(6, 0, 0, 4, 2, 0), Image(p2, 0, 0, 3)});
    AddWindow(v, 0, 0, 4, 2, {Image(p1, 0, 1, 3)});
    HeadlessHost host;
    FullRebuild(v, host, 0);
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 4, 2, {B, G, B, B, B, B, B, B}));
    FullRebuild(v, host, 1);
    // The piece of the first window is still in the scratch image.
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[1], 0, 0, 4, 2, {F, G, F, F, R, R, R, F}));
    // Still larger than the 4 x 2 windows, since only a group start fits the scratch image to the
    // window.
    EXPECT_EQ(v.Scratch.size(), QSize(21, 20));
}

// Mode -7 acts like mode 2 here, turning the scratch row R R R F into R F G F. The closing piece
// at (9,9) lies wholly outside the window and adds no pixel, yet it still has to lay the group
// down.
TEST(DrawWindow, NegativeModeIsAPieceOfTheGroup) {
    Viewer v = MakeViewer(4, 1);
    SetPalette(v, 0, B);
    const int p1 = AddSkin(v, ImageFromGrid(3, 1, {R, R, R}));
    const int p2 = AddSkin(v, ImageFromGrid(2, 1, {F, G}));
    AddWindow(
        v, 0, 0, 4, 1,
        {Fill(6, 0, 0, 4, 1, 0), Image(p1, 0, 0, 1), Image(p2, 1, 0, -7), Image(p2, 9, 9, 3)});
    HeadlessHost host;
    FullRebuild(v, host, 0);
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 4, 1, {R, B, G, B}));
}

// Mode 5 treats a fuchsia colour as nothing to draw, so column 0 stays blue. Mode 6 writes it, so
// column 2 of the buffer becomes transparent and the view's background shows there.
TEST(DrawWindow, FuchsiaPaletteColourIsSkippedByModeFiveAndCutsAHoleWithModeSix) {
    Viewer v = MakeViewer(3, 1);
    SetPalette(v, 0, B);
    // Needs no conversion: red and blue are equal in fuchsia, so both byte orders give the same
    // number.
    v.ColorChip[3] = kFuchsia;
    AddWindow(v, 0, 0, 3, 1,
              {Fill(6, 0, 0, 3, 1, 0), Fill(5, 0, 0, 1, 1, 3), Fill(6, 2, 0, 3, 1, 3)});
    HeadlessHost host;
    FullRebuild(v, host, 0);
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 3, 1, {B, B, F}));
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 3, 1, {B, B, Bg}));
}

TEST(DrawWindow, FillsConvertColourValuesAndPixelWordsAsTheirModesSay) {
    Viewer v = MakeViewer(6, 1);
    v.ColorChip[1] = 0x332211; // colour value: red 0x11, green 0x22, blue 0x33
    // Modes 8 and 9 take their colour from this image, with the last two Fill arguments as column
    // and row: (1,0) is 0xAABBCC and (0,1) is 0x123456.
    v.Layout.ColorChipIndex = AddSkin(v, ImageFromGrid(2, 2, {0, 0xAABBCC, 0x123456, 0}));
    AddWindow(v, 0, 0, 6, 1,
              {Fill(5, 0, 0, 1, 1, 1), Fill(7, 1, 0, 2, 1, 1), Fill(8, 2, 0, 3, 1, 1, 0),
               Fill(9, 3, 0, 4, 1, 1, 0), Fill(8, 4, 0, 5, 1, 0, 1), Fill(6, 5, 0, 6, 1, 1)});
    HeadlessHost host;
    FullRebuild(v, host, 0);
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 6, 1,
                          {
                              0x112233, // mode 5: the palette colour
                              0x112222, // mode 7: blue takes green's value
                              0xAABBCC, // mode 8: the pixel's own colour
                              0xCCBBAA, // mode 9: red and blue exchanged
                              0x123456, // mode 8: column 0, row 1
                              0x112233, // mode 6
                          }));
}

TEST(DrawWindow, TextColoursOfModesTenAndEleven) {
    struct Case {
        int mode;
        uint32_t expectedPixel;
    };
    // Mode 10: the style's colour value 0x332211. Mode 11: the chip pixel 0xAABBCC read as red
    // from red, green from blue, blue from green.
    for (const Case& c : {Case{10, 0x112233}, Case{11, 0xAACCBB}}) {
        Viewer v = MakeViewer(40, 24);
        v.Layout.ColorChipIndex = AddSkin(v, ImageFromGrid(2, 1, {0, 0xAABBCC}));
        // The last two numbers are the column and row of the chip pixel that mode 11 reads, here
        // (1,0). Mode 10 uses the colour value before them.
        v.Layout.Fonts.push_back({"", "HX", 0x332211, 1, 0});
        AddWindow(v, 0, 0, 40, 24, {Text(c.mode, 2, 2, 12, 0)});
        HeadlessHost host;
        FullRebuild(v, host, 0);
        int ink = 0;
        const QImage& buf = v.WindowBuffers[0];
        for (int y = 0; y < buf.height(); ++y) {
            for (int x = 0; x < buf.width(); ++x) {
                const uint32_t p = PixelAt(buf, x, y);
                // Text may have no blended edge pixels: a mix of ink and fuchsia would no longer
                // match the transparent key and would show as a coloured fringe in the view.
                ASSERT_TRUE(p == F || p == c.expectedPixel)
                    << "mode " << c.mode << ": pixel " << x << "," << y << " is " << std::hex << p;
                ink += p == c.expectedPixel;
            }
        }
        // Only a lower bound, because the exact number of ink pixels depends on the font in use.
        // It rules out a test that passes on an empty picture.
        EXPECT_GT(ink, 10) << "mode " << c.mode;
    }
}

// The elements before the bad one stay in the buffer, so it is red; the green fill after it is not
// reached. The window is not laid over the view, no change is reported and the skin counts as no
// longer loaded.
TEST(DrawWindow, ModeAboveElevenShowsTheLayoutErrorAndStops) {
    Viewer v = MakeViewer(2, 1);
    SetPalette(v, 0, R);
    SetPalette(v, 1, G);
    AddWindow(v, 0, 0, 2, 1,
              {Fill(6, 0, 0, 2, 1, 0), Fill(12, 0, 0, 1, 1, 0), Fill(6, 0, 0, 2, 1, 1)});
    HeadlessHost host;
    FullRebuild(v, host, 0);
    EXPECT_EQ(host.Texts(),
              std::vector<AnsiString>{Sjis(u8"setting.txtｴﾗｰ　書き換えましたね？\n ﾓｰﾄﾞは0～8よ")});
    EXPECT_FALSE(v.Loaded);
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 2, 1, {R, R}));
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 2, 1, {Bg, Bg}));
    EXPECT_TRUE(host.viewChanges.empty());
}

// Windows 0 and 2 each hold a bad element, but the first error does not end the redraw: both are
// reported, and the progress bar still advances for all three windows.
TEST(DrawWindow, LayoutErrorIsShownOncePerWindowOfAFullRedraw) {
    Viewer v = MakeViewer(2, 1);
    AddWindow(v, 0, 0, 2, 1, {Fill(13, 0, 0, 1, 1, 0)});
    AddWindow(v, 0, 0, 2, 1, {});
    AddWindow(v, 0, 0, 2, 1, {Fill(99, 0, 0, 1, 1, 0)});
    HeadlessHost host;
    RedrawAllWindows(v, host, Msgs());
    EXPECT_EQ(host.Texts().size(), 2u);
    ASSERT_EQ(host.progress.size(), 1u);
    EXPECT_EQ(host.progress[0].steps, 3);
}

// An element update looks only at the element asked for, so the mode 12 fill beside it goes
// unnoticed, while a full rebuild of the same window would raise the layout error.
TEST(DrawWindow, UnselectedElementAboveModeElevenRaisesNoError) {
    Viewer v = MakeViewer(2, 1);
    const int n = AddSkin(v, Solid(1, 1, R));
    const int h = AddSkin(v, Solid(1, 1, G));
    AddWindow(v, 0, 0, 2, 1, {Image(n, 0, 0, 0, h), Fill(12, 0, 0, 1, 1, 0)});
    HeadlessHost host;
    DrawElementLook(v, host, Msgs(), 0, 0, kLookHover);
    EXPECT_TRUE(host.Texts().empty());
    EXPECT_TRUE(v.Loaded);
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 2, 1, {G, Bg}));
}

TEST(DrawWindow, OutOfRangeIndicesDrawNothing) {
    struct Case {
        const char* what;
        Data element;
    };
    // Indices are chosen just outside the tables set up below. Skin 0 is a red image, 1 the colour
    // chip and 2 an empty slot, so 3 is the first index beyond the table; the chip is 2 x 1, so
    // column 2 and row 1 are the first ones outside it.
    const Case cases[] = {
        {"snapshot code as normal image", Image(BUFFEREXPORT, 0, 0)},
        {"image index below the codes", Image(-9, 0, 0)},
        {"image index beyond the table", Image(3, 0, 0)},
        {"slot never loaded", Image(2, 0, 0)},
        {"piece beyond the table", Image(3, 0, 0, 3)},
        {"palette index -1", Fill(6, 0, 0, 2, 2, -1)},
        {"palette index 16", Fill(5, 0, 0, 2, 2, 16)},
        {"palette index 16, mode 7", Fill(7, 0, 0, 2, 2, 16)},
        {"chip column beyond", Fill(8, 0, 0, 2, 2, 2, 0)},
        {"chip row beyond", Fill(9, 0, 0, 2, 2, 0, 1)},
        {"chip column negative", Fill(8, 0, 0, 2, 2, -1, 0)},
        {"chip row negative", Fill(9, 0, 0, 2, 2, 0, -3)},
        {"style index -1", Text(10, 0, 0, 9, -1)},
        {"style index beyond", Text(10, 0, 0, 9, 1)},
        {"style chip pixel beyond", Text(11, 0, 0, 9, 0)},
    };
    for (const Case& c : cases) {
        Viewer v = MakeViewer(2, 2);
        // Every palette entry and loaded image has a visible colour, so an index that was clamped
        // or wrapped instead of rejected would leave a pixel other than fuchsia.
        v.ColorChip.fill(PixelToColorValue(R));
        AddSkin(v, Solid(2, 2, R));
        v.Layout.ColorChipIndex = AddSkin(v, Solid(2, 1, G));
        v.SkinFiles.emplace_back(); // a slot whose bitmap was never loaded
        v.Layout.Fonts.push_back({"", "X", 0, 5, 5});
        AddWindow(v, 0, 0, 2, 2, {c.element});
        HeadlessHost host;
        FullRebuild(v, host, 0);
        EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 2, 2, {F, F, F, F})) << c.what;
        EXPECT_TRUE(host.Texts().empty()) << c.what;
    }
}

TEST(DrawWindow, ChipFillsDrawNothingWhenTheColorchipIsNotInTheTable) {
    // The table holds one image, so 1 is the first index past its end; -1 and 7 lie further out on
    // either side.
    for (const int chipIndex : {-1, 1, 7}) {
        Viewer v = MakeViewer(2, 1);
        AddSkin(v, Solid(2, 2, R));
        v.Layout.ColorChipIndex = chipIndex;
        AddWindow(v, 0, 0, 2, 1, {Fill(8, 0, 0, 2, 1, 0, 0), Fill(9, 0, 0, 2, 1, 0, 0)});
        HeadlessHost host;
        FullRebuild(v, host, 0);
        EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 2, 1, {F, F})) << chipIndex;
    }
}

// Hover index 5 and pressed index -3 have no image. Asking for those looks must leave the normal
// red pixel in the view rather than erase it.
TEST(DrawWindow, HoverIndexOutOfRangeDrawsNothingForThatElement) {
    Viewer v = MakeViewer(2, 1);
    const int n = AddSkin(v, Solid(1, 1, R));
    AddWindow(v, 0, 0, 2, 1, {Image(n, 0, 0, 0, 5, -3)});
    HeadlessHost host;
    FullRebuild(v, host, 0);
    DrawElementLook(v, host, Msgs(), 0, 0, kLookHover);
    DrawElementLook(v, host, Msgs(), 0, 0, kLookPressed);
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 2, 1, {R, Bg}));
}

// The option governs both the mode 4 image and the text. While it is off the rebuilt buffer has to
// be entirely fuchsia.
TEST(DrawWindow, OptionalImagesAndTextsFollowTheOption) {
    Viewer v = MakeViewer(30, 20);
    const int img = AddSkin(v, Solid(2, 2, R));
    v.Layout.Fonts.push_back({"", "HH", 0x00C000, 0, 0});
    AddWindow(v, 0, 0, 30, 20, {Image(img, 0, 0, 4), Text(10, 4, 2, 12, 0)});
    const auto countNotFuchsia = [&] {
        int n = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 30; ++x) {
                n += PixelAt(v.WindowBuffers[0], x, y) != F;
            }
        }
        return n;
    };
    HeadlessHost host;
    v.OptionalShown = false;
    FullRebuild(v, host, 0);
    EXPECT_EQ(countNotFuchsia(), 0);
    v.OptionalShown = true;
    RedrawAllWindows(v, host, Msgs());
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 2, 2, {R, R, R, R}));
    // The image accounts for exactly 2 x 2 = 4 pixels, so anything above that is text; the margin
    // of 10 avoids relying on the font's exact shapes.
    EXPECT_GT(countNotFuchsia(), 4 + 10); // the image and some ink of the text
}

// The buffer is kept as it stood at the snapshot point, while the green image after it goes to the
// view alone. Such later elements act as overlays, so they can be drawn again over a changed look
// without being baked into the buffer.
TEST(DrawWindow, SnapshotPointKeepsOnlyTheElementsBeforeItInTheBuffer) {
    Viewer v = MakeViewer(3, 1);
    const int r = AddSkin(v, Solid(1, 1, R));
    const int g = AddSkin(v, Solid(1, 1, G));
    AddWindow(v, 0, 0, 3, 1, {Image(r, 0, 0), SnapshotPoint(), Image(g, 1, 0)});
    HeadlessHost host;
    FullRebuild(v, host, 0);
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 3, 1, {R, F, F}));
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 3, 1, {R, G, Bg}));
}

// The second snapshot takes in everything drawn before it, including the green image that followed
// the first one. Only the blue image remains outside the buffer.
TEST(DrawWindow, SecondSnapshotPointReplacesTheFirst) {
    Viewer v = MakeViewer(3, 1);
    const int r = AddSkin(v, Solid(1, 1, R));
    const int g = AddSkin(v, Solid(1, 1, G));
    const int b = AddSkin(v, Solid(1, 1, B));
    AddWindow(v, 0, 0, 3, 1,
              {Image(r, 0, 0), SnapshotPoint(), Image(g, 1, 0), SnapshotPoint(), Image(b, 2, 0)});
    HeadlessHost host;
    FullRebuild(v, host, 0);
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 3, 1, {R, G, F}));
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 3, 1, {R, G, B}));
}

TEST(DrawWindow, ElementUpdateDrawsTheLookAsked) {
    Viewer v = MakeViewer(3, 1);
    const int n = AddSkin(v, Solid(1, 1, R));
    const int h = AddSkin(v, Solid(2, 1, G));
    const int p = AddSkin(v, Solid(1, 1, B));
    const int other = AddSkin(v, Solid(1, 1, Y));
    AddWindow(v, 0, 0, 3, 1, {Image(n, 0, 0, 0, h, p), Image(other, 2, 0)});
    HeadlessHost host;
    FullRebuild(v, host, 0);
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 3, 1, {R, Bg, Y}));

    struct Step {
        int look;
        std::initializer_list<uint32_t> view;
        int right;
    };
    // The steps share one view, so their order matters. The hover image is two pixels wide and the
    // others one: after hover, column 1 stays green because the narrower looks do not cover it and
    // the buffer is transparent there.
    for (const Step& s : {Step{kLookHover, {G, G, Y}, 2}, Step{kLookPressed, {B, G, Y}, 1},
                          Step{kLookNormal, {R, G, Y}, 1}}) {
        host.viewChanges.clear();
        DrawElementLook(v, host, Msgs(), 0, 0, s.look);
        EXPECT_TRUE(PixelsAre(v.View, 0, 0, 3, 1, s.view)) << "look " << s.look;
        // The right edge follows the look drawn last, so the area that reacts to the pointer
        // changes with the image shown.
        EXPECT_EQ(v.Layout.Windows[0].DataList[0].Arg3, s.right) << "look " << s.look;
        // The whole window is reported as changed, not just the element's own rectangle.
        EXPECT_EQ(host.viewChanges, (std::vector<Rect>{{0, 0, 3, 1}}));
    }
}

// A snapshot code in the pressed slot does not split a full rebuild: the yellow overlay is in the
// buffer as well. It matters when the button's look is updated, where the overlay must be drawn
// again on top of the two-pixel hover image.
TEST(DrawWindow, ElementUpdateRedrawsOverlayElementsAndKeepsTheBufferAsItWas) {
    Viewer v = MakeViewer(3, 1);
    SetPalette(v, 0, C);
    const int n = AddSkin(v, Solid(2, 1, R));
    const int h = AddSkin(v, Solid(2, 1, G));
    const int overlay = AddSkin(v, Solid(1, 1, Y));
    // The button's pressed look is a snapshot point: what follows it is drawn over every look.
    AddWindow(v, 0, 0, 3, 1,
              {Fill(6, 2, 0, 3, 1, 0), Image(n, 0, 0, 0, h, BUFFEREXPORT), Image(overlay, 1, 0)});
    HeadlessHost host;
    FullRebuild(v, host, 0);
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 3, 1, {R, Y, C}));

    for (const int state : {kLookHover, kLookPressed}) { // pressed shows the hover look
        // Wiping the view makes every expected pixel come from this call. The cyan in column 2
        // must return too, although it belongs to another element.
        FillRect(v.View, {0, 0, 3, 1}, Bg);
        DrawElementLook(v, host, Msgs(), 0, 1, state);
        EXPECT_TRUE(PixelsAre(v.View, 0, 0, 3, 1, {G, Y, C})) << state;
        EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 3, 1, {R, Y, C})) << state;
    }
}

TEST(DrawWindow, ElementUpdateOfAnOptionalImageWhileHiddenStillShowsTheOverlays) {
    Viewer v = MakeViewer(2, 1);
    const int n = AddSkin(v, Solid(1, 1, R));
    const int h = AddSkin(v, Solid(1, 1, G));
    const int overlay = AddSkin(v, Solid(1, 1, Y));
    AddWindow(v, 0, 0, 2, 1, {SnapshotPoint(), Image(n, 0, 0, 4, h), Image(overlay, 1, 0)});
    v.OptionalShown = false;
    HeadlessHost host;
    FullRebuild(v, host, 0);
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 2, 1, {Bg, Y}));
    // Cyan tells the cases apart: a drawn hover image would make column 0 green, and a restored
    // background would make it Bg. It has to stay cyan, while the overlay is drawn and the window
    // is reported as changed.
    FillRect(v.View, {0, 0, 2, 1}, C);
    host.viewChanges.clear();
    DrawElementLook(v, host, Msgs(), 0, 1, kLookHover);
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 2, 1, {C, Y}));
    EXPECT_EQ(host.viewChanges, (std::vector<Rect>{{0, 0, 2, 1}}));
}

// The last AddWindow argument makes the window invisible. The element has a valid hover image, so
// the hidden window is the only reason for nothing to be drawn or reported.
TEST(DrawWindow, ElementUpdateOfAHiddenWindowDoesNothing) {
    Viewer v = MakeViewer(2, 1);
    const int n = AddSkin(v, Solid(1, 1, R));
    AddWindow(v, 0, 0, 2, 1, {Image(n, 0, 0, 0, n)}, false);
    HeadlessHost host;
    DrawElementLook(v, host, Msgs(), 0, 0, kLookHover);
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 2, 1, {Bg, Bg}));
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 2, 1, {F, F}));
    EXPECT_TRUE(host.viewChanges.empty());
}

// Two windows that share column 2, which shows who lies on top. They are drawn once beforehand and
// the recorded changes are then cleared, so the tests see only the changes of their own refresh.
class Refresh : public ::testing::Test {
protected:
    // Window 0 (front) red over columns 0-2, window 1 (back) green over columns 2-4.
    void SetUp() override {
        SetPalette(v, 0, R);
        SetPalette(v, 1, G);
        AddWindow(v, 0, 0, 3, 1, {Fill(6, 0, 0, 3, 1, 0)});
        AddWindow(v, 2, 0, 3, 1, {Fill(6, 0, 0, 3, 1, 1)});
        RedrawAllWindows(v, host, Msgs());
        host.viewChanges.clear();
    }

    Viewer v = MakeViewer(6, 1);
    HeadlessHost host;
};

TEST_F(Refresh, FullRedrawDrawsTheFrontWindowLast) {
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 6, 1, {R, R, R, G, G, Bg}));
}

// Column 2 turns green because the back window is drawn again where the front one was. The
// reported change covers columns 0 to 4, the extent of both windows, although only columns 0 to 2
// belonged to the hidden one.
TEST_F(Refresh, OfAHiddenWindowShowsWhatLiesUnderItAndKeepsItsBuffer) {
    v.Layout.Windows[0].Visible = false;
    RefreshWindow(v, host, Msgs(), 0);
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 6, 1, {Bg, Bg, G, G, G, Bg}));
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 3, 1, {R, R, R}));
    EXPECT_EQ(host.viewChanges, (std::vector<Rect>{{0, 0, 5, 1}}));
}

TEST_F(Refresh, OfAVisibleWindowRebuildsItAndPutsItOnTop) {
    // Blue occurs nowhere in the window's elements, so a refresh that merely copied the old buffer
    // would be noticed.
    FillRect(v.WindowBuffers[1], {0, 0, 3, 1}, B); // a look drawn over the buffer
    RefreshWindow(v, host, Msgs(), 1);
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 6, 1, {R, R, G, G, G, Bg}));
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[1], 0, 0, 3, 1, {G, G, G}));
    EXPECT_EQ(host.viewChanges, (std::vector<Rect>{{0, 0, 5, 1}}));
}

// The maximum counts the two visible windows, but the bar steps for hidden ones as well, which
// makes four steps against a maximum of two.
TEST(RedrawAllWindows, StepsOncePerWindowWithTheVisibleOnesAsMaximum) {
    Viewer v = MakeViewer(4, 1);
    SetPalette(v, 0, R);
    AddWindow(v, 0, 0, 1, 1, {Fill(6, 0, 0, 1, 1, 0)}, false);
    AddWindow(v, 1, 0, 1, 1, {Fill(6, 0, 0, 1, 1, 0)});
    AddWindow(v, 2, 0, 1, 1, {Fill(6, 0, 0, 1, 1, 0)}, false);
    AddWindow(v, 3, 0, 1, 1, {Fill(6, 0, 0, 1, 1, 0)});
    HeadlessHost host;
    RedrawAllWindows(v, host, Msgs());
    ASSERT_EQ(host.progress.size(), 1u);
    const auto& bar = host.progress[0];
    EXPECT_EQ((std::vector<int>{bar.top, bar.left, bar.width, bar.height}),
              (std::vector<int>{224, 156, 297, 21}));
    EXPECT_EQ(bar.max, 2);
    EXPECT_EQ(bar.steps, 4);
    EXPECT_FALSE(bar.open);
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 4, 1, {Bg, R, Bg, R}));
}

TEST(RedrawAllWindows, DrawsFromTheBackOfTheZOrderToItsFront) {
    Viewer v = MakeViewer(2, 1);
    SetPalette(v, 0, R);
    SetPalette(v, 1, G);
    SetPalette(v, 2, B);
    AddWindow(v, 0, 0, 1, 1, {Fill(6, 0, 0, 1, 1, 0)});
    AddWindow(v, 0, 0, 2, 1, {Fill(6, 0, 0, 2, 1, 1)});
    AddWindow(v, 0, 0, 2, 1, {Fill(6, 0, 0, 2, 1, 2)});
    // The front of the list is the topmost window, so the drawing order is 2, 0, 1 and green
    // covers everything. Drawing by window index instead, with 0 last, would leave red in column
    // 0.
    v.ZOrder = {1, 0, 2};
    HeadlessHost host;
    RedrawAllWindows(v, host, Msgs());
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 2, 1, {G, G}));
}
