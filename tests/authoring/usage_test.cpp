// The usage of a skin bitmap: which rectangles each element reads, in which look and for what,
// cut to what its window can show; the map drawn from it; the starter skin made from it.
#include "authoring/contact_sheet.h"
#include "authoring/starter_skin.h"
#include "authoring/usage.h"
#include "authoring/usage_map.h"
#include "base/headless_host.h"
#include "compose/compositor.h"
#include "compose/provenance.h"
#include "session/session.h"
#include "skin/quantise.h"
#include "support/temp_dir.h"
#include "support/viewer_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace {

// The usage as a picture: '.' where nothing reads the pixel, the number of the one rectangle
// that does, '*' where several do.
std::vector<std::string> Grid(const BitmapUsage& usage) {
    const std::vector<uint16_t> counts = UseCounts(usage);
    std::vector<std::string> rows(size_t(usage.height), std::string(size_t(usage.width), '.'));
    for (const UsedRect& used : usage.rects) {
        for (int y = used.rect.Top; y < used.rect.Bottom; ++y) {
            for (int x = used.rect.Left; x < used.rect.Right; ++x) {
                const uint16_t n = counts[size_t(y) * size_t(usage.width) + size_t(x)];
                rows[size_t(y)][size_t(x)] = n > 1 ? '*' : char('0' + used.number);
            }
        }
    }
    return rows;
}

// One rectangle in words: "w1 element 0 hover image x0 y0 2x2".
std::string Describe(const UsedRect& u) {
    std::string text = "w" + std::to_string(u.window) + " element " + std::to_string(u.element) +
                       " " + LookName(u.look) + " " + ReaderName(u.reader);
    if (u.paletteIndex >= 0) {
        text += " " + std::to_string(u.paletteIndex);
    }
    text += " x" + std::to_string(u.rect.Left) + " y" + std::to_string(u.rect.Top) + " " +
            std::to_string(u.rect.Right - u.rect.Left) + "x" +
            std::to_string(u.rect.Bottom - u.rect.Top);
    if (!u.shown) {
        text += " hidden";
    }
    if (u.optional) {
        text += " optional";
    }
    return text;
}

std::vector<std::string> Described(const BitmapUsage& usage) {
    std::vector<std::string> out;
    for (const UsedRect& u : usage.rects) {
        out.push_back(Describe(u));
    }
    return out;
}

const LoadRecord kNoLoad;

} // namespace

// A bitmap read by two windows: once whole, once cut off by a window smaller than it, once from
// a point left of and above the window's corner. The pixels two rectangles hold say by which.
TEST(Usage, APieceReadTwiceIsCutToWhatEachWindowShows) {
    Viewer v = MakeViewer(40, 40);
    const int file = AddSkin(v, Solid(5, 4, R));
    AddWindow(v, 0, 0, 10, 10, {Image(file, 0, 0)});
    AddWindow(v, 20, 0, 3, 2, {Image(file, 1, 0)});
    AddWindow(v, 0, 20, 2, 2, {Image(file, -3, -2)});

    const BitmapUsage usage = UsageOfBitmap(v, kNoLoad, file);
    EXPECT_EQ(usage.width, 5);
    EXPECT_EQ(usage.height, 4);
    EXPECT_FALSE(usage.sizeFromLayout);
    EXPECT_EQ(Grid(usage), (std::vector<std::string>{
                               "**111",
                               "**111",
                               "111**",
                               "111**",
                           }));
    EXPECT_EQ(Described(usage), (std::vector<std::string>{
                                    "w0 element 0 normal image x0 y0 5x4",
                                    "w1 element 0 normal image x0 y0 2x2",
                                    "w2 element 0 normal image x3 y2 2x2",
                                }));
    EXPECT_EQ(usage.rects[0].sharedWith, (std::vector<int>{2, 3}));
    EXPECT_EQ(usage.rects[1].sharedWith, (std::vector<int>{1}));
    EXPECT_EQ(usage.unusedPixels, 0);
}

// The pieces of a group are laid in a window-sized scratch image: what lies beyond the window
// is read by nobody. An image wholly outside its window reads nothing.
TEST(Usage, AGroupOfPiecesIsCutToItsWindow) {
    Viewer v = MakeViewer(40, 40);
    const int top = AddSkin(v, Solid(6, 2, R));
    const int body = AddSkin(v, Solid(6, 3, G));
    const int corner = AddSkin(v, Solid(3, 3, B));
    AddWindow(v, 0, 0, 4, 4,
              {Image(top, 0, 0, 1), Image(body, 0, 2, 2), Image(corner, 2, 2, 3),
               Image(corner, 9, 9, -1)});

    EXPECT_EQ(Described(UsageOfBitmap(v, kNoLoad, top)),
              (std::vector<std::string>{"w0 element 0 normal piece x0 y0 4x2"}));
    EXPECT_EQ(Grid(UsageOfBitmap(v, kNoLoad, body)), (std::vector<std::string>{
                                                         "1111..",
                                                         "1111..",
                                                         "......",
                                                     }));
    const BitmapUsage cornerUsage = UsageOfBitmap(v, kNoLoad, corner);
    EXPECT_EQ(Grid(cornerUsage), (std::vector<std::string>{
                                     "11.",
                                     "11.",
                                     "...",
                                 }));
    EXPECT_EQ(cornerUsage.unusedPixels, 5);
}

// An element's hover and pressed looks read their own files at the element's point; where a
// look uses the normal look's file too, that file is read twice. An element whose pressed look
// is BUFFEREXPORT shows its hover look when pressed: it has no pressed look of its own. A
// snapshot point that draws a file reads it in the normal look.
TEST(Usage, HoverAndPressedLooksAndBufferExport) {
    Viewer v = MakeViewer(40, 40);
    const int normal = AddSkin(v, Solid(2, 2, R));
    const int hover = AddSkin(v, Solid(2, 2, G));
    const int pressed = AddSkin(v, Solid(2, 2, B));
    AddWindow(v, 0, 0, 10, 10,
              {Image(normal, 0, 0, 0, hover, pressed), Image(normal, 4, 0, 0, normal, NONFILE),
               Image(pressed, 0, 4, 0, hover, BUFFEREXPORT),
               Data{hover, 6, 6, 0, NONFILE, BUFFEREXPORT, 0, 0}});

    EXPECT_EQ(Described(UsageOfBitmap(v, kNoLoad, normal)),
              (std::vector<std::string>{"w0 element 0 normal image x0 y0 2x2",
                                        "w0 element 1 normal image x0 y0 2x2",
                                        "w0 element 1 hover image x0 y0 2x2"}));
    EXPECT_EQ(Described(UsageOfBitmap(v, kNoLoad, hover)),
              (std::vector<std::string>{"w0 element 0 hover image x0 y0 2x2",
                                        "w0 element 2 hover image x0 y0 2x2",
                                        "w0 element 3 normal image x0 y0 2x2"}));
    EXPECT_EQ(Described(UsageOfBitmap(v, kNoLoad, pressed)),
              (std::vector<std::string>{"w0 element 0 pressed image x0 y0 2x2",
                                        "w0 element 2 normal image x0 y0 2x2"}));
}

// The colorchip is read at one pixel per use: a palette fill at its cell's centre, where the
// load samples the colour; a colorchip pixel fill and a colorchip text at the pixel they name.
// A palette index outside the palette, a pixel outside the colorchip and a text in its style's
// own colour read nothing.
TEST(Usage, ColorChipCellsAndPixels) {
    Viewer v = MakeViewer(40, 40);
    const int chip = AddSkin(v, Solid(32, 8, R));
    v.Layout.ColorChipIndex = chip;
    v.Layout.Fonts = {{"font", "a", 0, 5, 6}, {"font", "b", 0xFF, 0, 0}};
    AddWindow(v, 0, 0, 10, 10,
              {Fill(5, 0, 0, 4, 4, 3), Fill(7, 0, 0, 4, 4, 11), Fill(6, 0, 0, 4, 4, 16),
               Fill(8, 0, 0, 4, 4, 31, 7), Fill(9, 0, 0, 4, 4, 32, 0), Text(11, 0, 0, 9, 0),
               Text(10, 0, 0, 9, 1)});
    AddWindow(v, 0, 0, 10, 10, {Fill(5, 0, 0, 4, 4, 3)}, false);

    const BitmapUsage usage = UsageOfBitmap(v, kNoLoad, chip);
    EXPECT_EQ(Described(usage), (std::vector<std::string>{
                                    "w0 element 0 normal palette-cell 3 x14 y2 1x1",
                                    "w0 element 1 normal palette-cell 11 x14 y6 1x1",
                                    "w0 element 3 normal chip-pixel x31 y7 1x1",
                                    "w0 element 5 normal chip-text x5 y6 1x1 optional",
                                    "w1 element 0 normal palette-cell 3 x14 y2 1x1 hidden",
                                }));
    EXPECT_EQ(usage.rects[0].sharedWith, (std::vector<int>{5}));
    EXPECT_EQ(usage.unusedPixels, 32 * 8 - 4);
}

// A window hidden in the checked set still reads its files, and says so; an optional image
// says it shows only with the optional images, also while they are shown.
TEST(Usage, HiddenWindowsAndOptionalImagesAreNamed) {
    Viewer v = MakeViewer(40, 40);
    const int file = AddSkin(v, Solid(2, 2, R));
    AddWindow(v, 0, 0, 10, 10, {Image(file, 0, 0, 4, file)}, false);
    v.OptionalShown = false;

    EXPECT_EQ(Described(UsageOfBitmap(v, kNoLoad, file)),
              (std::vector<std::string>{"w0 element 0 normal image x0 y0 2x2 hidden optional",
                                        "w0 element 0 hover image x0 y0 2x2 hidden optional"}));
}

// The size: the file's header as the load read it before its bitmap; a file without pixels
// takes the size setting.txt gives it, or where it gives none, as much as the layout shows.
TEST(Usage, TheSizeComesFromTheFileThenFromTheLayout) {
    Viewer v = MakeViewer(40, 40);
    v.Layout.FileList[kSkinList] = {{"read", 0, 0}, {"sized", 3, 2}, {"unsized", 0, 0}};
    AddSkin(v, Solid(2, 2, R));
    v.SkinFiles.resize(3);
    AddWindow(v, 0, 0, 6, 5, {Image(0, 0, 0), Image(1, 2, 2), Image(2, 1, 2), Image(2, 4, 1)});

    LoadRecord load;
    load.files.resize(3);
    load.files[0].width = 4;
    load.files[0].height = 3;
    const BitmapUsage read = UsageOfBitmap(v, load, 0);
    EXPECT_EQ(std::pair(read.width, read.height), std::pair(4, 3));
    EXPECT_FALSE(read.sizeFromLayout);

    const BitmapUsage sized = UsageOfBitmap(v, load, 1);
    EXPECT_EQ(std::pair(sized.width, sized.height), std::pair(3, 2));
    EXPECT_TRUE(sized.sizeFromLayout);

    // A colorchip without a size holds at least the grid of palette cells.
    v.Layout.ColorChipIndex = 1;
    const BitmapUsage chip = UsageOfBitmap(v, load, 1);
    EXPECT_EQ(std::pair(chip.width, chip.height), std::pair(3, 2));
    v.Layout.FileList[kSkinList][1] = {"sized", 0, 0};
    const BitmapUsage sizelessChip = UsageOfBitmap(v, load, 1);
    EXPECT_EQ(std::pair(sizelessChip.width, sizelessChip.height), std::pair(32, 8));

    const BitmapUsage unsized = UsageOfBitmap(v, load, 2);
    EXPECT_TRUE(unsized.sizeFromLayout);
    EXPECT_EQ(Grid(unsized), (std::vector<std::string>{
                                 "**111",
                                 "**111",
                                 "**111",
                                 "22...",
                             }));
}

// The map: the bitmap magnified, unused pixels dimmed and used ones as they are, each rectangle
// framed in black with white inside.
TEST(UsageMap, MagnifiesDimsAndFrames) {
    Viewer v = MakeViewer(40, 40);
    const int file = AddSkin(v, Solid(8, 4, 0x00C000));
    AddWindow(v, 0, 0, 4, 4, {Image(file, 0, 0)});
    const BitmapUsage usage = UsageOfBitmap(v, kNoLoad, file);
    const int scale = UsageMapScale(8, 4);
    ASSERT_EQ(scale, 16);
    EXPECT_EQ(UsageMapScale(600, 10), 1);
    EXPECT_EQ(UsageMapScale(1, 1), 16);

    const QImage map = UsageMapPicture(v, SkinBitmap(v, file), usage);
    ASSERT_GE(map.width(), 8 + 8 * scale);
    const int margin = 8;
    // The frame of the rectangle x 0..3 and the used pixels inside it.
    EXPECT_EQ(PixelAt(map, margin, margin + 40), 0x000000u);
    EXPECT_EQ(PixelAt(map, margin + 1, margin + 40), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(map, margin + 4 * scale - 1, margin + 40), 0x000000u);
    EXPECT_EQ(PixelAt(map, margin + 30, margin + 40), 0x00C000u);
    // An unused pixel, dimmed.
    EXPECT_EQ(PixelAt(map, margin + 6 * scale, margin + 40), 0x609060u);
    EXPECT_EQ(UsedRectLine(v, usage.rects[0]), "1: x 0..3, y 0..3: w0, normal look, image");
}

// The starter colours are distinct, kept by the colour reduction and never near fuchsia.
TEST(StarterSkin, ColoursAreDistinctStableAndFarFromTheKey) {
    std::set<uint32_t> seen;
    for (int n = 1; n <= 3000; ++n) {
        const uint32_t c = StarterColour(n);
        EXPECT_TRUE(seen.insert(c).second) << n;
        EXPECT_EQ(QuantisePixel(c) & 0xFFFFFF, c) << n;
        EXPECT_GT((c >> 8) & 0xFF, 0x20u) << n;
    }
}

// Every used rectangle in its own colour, counted through the whole skin, fuchsia where nothing
// reads, the colorchip's 16 cells
// laid out where the load samples them; 8 bits while the colours fit a palette.
TEST(StarterSkin, FilesFromTheLayoutAlone) {
    LayoutModel layout;
    layout.FileList[kSkinList] = {{"back", 6, 4}, {"chip", 32, 8}};
    layout.FileList[kImgList] = {{"logo", 4, 4}};
    layout.ColorChipIndex = 1;
    vWindow w;
    w.Name = "Main";
    w.Width = 4;
    w.Height = 4;
    w.DataList = {Image(0, 0, 0), Fill(8, 0, 0, 2, 2, 1, 1), Image(0, 0, 0)};
    w.DataLines = {10, 11, 12};
    layout.Windows = {w};

    const StarterSkin skin = MakeStarterSkin(layout);
    ASSERT_EQ(skin.files.size(), 2u);
    EXPECT_EQ(skin.files[0].relative, "back.bmp");
    EXPECT_EQ(skin.files[1].relative, "chip.bmp");
    const QImage& back = skin.files[0].image;
    EXPECT_EQ(back.size(), QSize(6, 4));
    EXPECT_EQ(PixelAt(back, 5, 0), kFuchsia);
    // The second read of the same pixels keeps the first one's colour.
    EXPECT_EQ(PixelAt(back, 3, 3), StarterColour(1));
    EXPECT_TRUE(RepeatsAnEarlierRect(skin.usages[0], skin.usages[0].rects[1]));
    EXPECT_FALSE(RepeatsAnEarlierRect(skin.usages[0], skin.usages[0].rects[0]));
    EXPECT_EQ(skin.files[0].bitsPerPixel, 8);

    // The colours go on counting from the first file's.
    const QImage& chip = skin.files[1].image;
    EXPECT_EQ(PixelAt(chip, 1, 1), StarterColour(3));
    for (int cell = 0; cell < 16; ++cell) {
        const ChipPoint p = PaletteCellCentre(cell);
        EXPECT_EQ(PixelAt(chip, p.X - 2, p.Y + 1), StarterColour(4 + cell)) << cell;
        EXPECT_EQ(PixelAt(chip, p.X, p.Y), StarterColour(4 + cell)) << cell;
    }
    EXPECT_EQ(skin.files[1].bytes.substr(0, 2), "BM");
}

// The usage and the pixel provenance follow the same drawing rules: wherever the demo skin's view
// shows a pixel of a skin file (an image's, a palette cell's, a colorchip pixel's), the usage of
// that file holds it in a rectangle of the same window and element.
TEST(Usage, HoldsEveryFilePixelTheViewShows) {
    TempDir dir;
    HeadlessHost host;
    SkinSession session(host, std::filesystem::path(KELVANE_SOURCE_DIR) / "data" / "program",
                        dir / "kelvane.ini");
    session.StartView(848, 564);
    session.SetOptionalShown(true);
    session.SetPlace(
        SkinPlace::Folder(std::filesystem::path(KELVANE_SOURCE_DIR) / "skins" / "demo"));
    session.Load();
    const Viewer& viewer = session.Current();
    ASSERT_TRUE(viewer.Loaded);

    std::map<int32_t, BitmapUsage> usages;
    int checked = 0;
    for (int y = 0; y < viewer.View.height(); y += 5) {
        for (int x = 0; x < viewer.View.width(); x += 5) {
            const std::optional<PixelOrigin> origin = FindPixelOrigin(viewer, x, y);
            if (!origin || origin->File < 0 || origin->Element < 0) {
                continue;
            }
            if (!usages.contains(origin->File)) {
                usages[origin->File] = UsageOfBitmap(viewer, session.CurrentLoad(), origin->File);
            }
            const BitmapUsage& usage = usages[origin->File];
            const bool held =
                std::any_of(usage.rects.begin(), usage.rects.end(), [&](const UsedRect& u) {
                    return u.window == origin->Window && u.element == origin->Element &&
                           u.look == kLookNormal && u.rect.Left <= origin->SourceX &&
                           origin->SourceX < u.rect.Right && u.rect.Top <= origin->SourceY &&
                           origin->SourceY < u.rect.Bottom;
                });
            EXPECT_TRUE(held) << "view " << x << "," << y << ": file " << origin->File << " at "
                              << origin->SourceX << "," << origin->SourceY;
            ++checked;
        }
    }
    EXPECT_GT(checked, 3000);
}
