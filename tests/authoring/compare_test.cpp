// Comparing two versions of a skin: both load through the form's one load path from folders on
// disk, and what changed is judged by the pixels the load made.
#include "../app/program_fixture.h"
#include "authoring/compare.h"
#include "authoring/compare_picture.h"
#include "authoring/version_compare.h"
#include "compose/drawing_copy.h"
#include "present/compare_format.h"
#include "skin/quantise.h"
#include "support/archive_writer.h"
#include "support/image_compare.h"
#include "support/viewer_fixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

std::string Box(const Rect& r) {
    // Right and Bottom lie one past the last pixel, so {10, 9, 11, 10} becomes "10,9 1x1".
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + " " +
           std::to_string(r.Right - r.Left) + "x" + std::to_string(r.Bottom - r.Top);
}

std::string Size(QSize s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

const char* Name(Change c) {
    return c == Change::Changed ? "changed" : c == Change::Added ? "added" : "removed";
}

// Appends only the parts that are set, so an expected string also says what must not be reported:
// "bpp 8->24" with nothing after it means the size and the pixels stayed the same. In each pair
// the older version comes first.
std::string Describe(const FileChange& f) {
    std::string d = std::string(Name(f.change)) + " " + f.file.toStdString() + " line " +
                    std::to_string(f.line) + " [";
    for (const QString& w : f.windows) {
        d += w.toStdString() + ";";
    }
    d += "]";
    if (f.bitsPerPixel) {
        d += " bpp " + std::to_string(f.bitsPerPixel->first) + "->" +
             std::to_string(f.bitsPerPixel->second);
    }
    if (f.size) {
        d += " size " + Size(f.size->first) + "->" + Size(f.size->second);
    }
    // An empty text on one side means that this version's file could be read.
    if (f.unreadable) {
        d += " unreadable '" + f.unreadable->first.toStdString() + "'->'" +
             f.unreadable->second.toStdString() + "'";
    }
    if (f.pixels) {
        d += " pixels " + std::to_string(f.pixels->count) + " in " + Box(f.pixels->box);
    }
    return d;
}

// A window that one version lacks has the size 0x0 on that side, as in "added Other 0x0->10x10".
std::string Describe(const WindowChange& w) {
    return std::string(Name(w.change)) + " " + w.window.toStdString() + " " + Size(w.olderSize) +
           "->" + Size(w.newerSize) + " pixels " + std::to_string(w.pixels.count) + " in " +
           Box(w.pixels.box);
}

// Keeps the order of the changes, so the expected lists fix that order too.
template <class T> std::vector<std::string> Described(const std::vector<T>& changes) {
    std::vector<std::string> out;
    for (const T& c : changes) {
        out.push_back(Describe(c));
    }
    return out;
}

// The fixture's skin as the newer version and a copy of it, made before the test changes
// either, as the older one.
struct TwoVersions : ProgramFixture {
    // Filled by Compare: the viewer of the staged load and, beside it, the load's record.
    // CompareVersions needs both.
    KeptVersion older;

    explicit TwoVersions(const std::string& layout = kFixtureLayout) : ProgramFixture(layout) {
        // Recursive, so that basic_interface with the colorchip is in both versions. The layout is
        // not copied: it belongs to the program folder and serves both.
        std::filesystem::copy(Skin(), Old(), std::filesystem::copy_options::recursive);
    }

    std::filesystem::path Old() const { return dir / "skins" / "Old"; }

    // Opens the newer version, stages the older one as the form stages another version.
    VersionChanges Compare() {
        Start();
        // Loads the files as they are now, so a test must have changed either folder before it
        // calls Compare.
        Open(Skin());
        EXPECT_TRUE(form->Session().Shown().Loaded);
        // A host of its own keeps messages about the older version out of the fixture's host.
        HeadlessHost quiet;
        // Fills older.viewer and leaves the form showing the newer version, which is read through
        // Shown() below.
        LoadOutcome outcome =
            form->Session().StageVersion(older.viewer, SkinPlace::Folder(Old()), quiet);
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns nothing.
        EXPECT_TRUE(outcome.loaded);
        older.load = std::move(outcome.record);
        return CompareVersions({&form->Session().Shown(), &form->Session().ShownLoad()},
                               {&older.viewer, &older.load});
    }
};

// A button of the same size as the fixture's btn.bmp, 6 x 4, and by default of the same colour.
QImage Button(uint32_t pixel = kBlue) {
    return ProgramFixture::Solid(6, 4, pixel);
}

} // namespace

TEST(CompareVersions, OneBitmapChangedInOnePixel) {
    TwoVersions f;
    QImage button = Button();
    button.setPixel(3, 1, 0xFF000000u | kRed);
    // Depth 8 is what the file had before; another depth would be listed as a change of its own.
    WriteBmp(f.Skin() / "btn.bmp", button, Depth(8));
    const VersionChanges c = f.Compare();
    EXPECT_EQ(Described(c.files),
              (std::vector<std::string>{"changed btn.bmp line 4 [Main;] pixels 1 in 3,1 1x1"}));
    // The button lies at 2,2 of Main, and Main at 5,6 of the view.
    EXPECT_EQ(Described(c.windows),
              (std::vector<std::string>{"changed Main 20x10->20x10 pixels 1 in 5,3 1x1"}));
    EXPECT_EQ(c.view.count, 1);
    // Pixel 3,1 of the button is 3+2, 1+2 = 5,3 of Main, and 5+5, 3+6 = 10,9 of the view.
    EXPECT_EQ(c.view.box, (Rect{10, 9, 11, 10}));
    EXPECT_EQ(ChangesSummary(c), "1 window changed, 1 pixel; 1 file changed");
    // The text names the first and last changed column and row, both included, while the boxes
    // above end one past the last.
    EXPECT_EQ(ChangesText(c), "Window Main\n"
                              "  picture: 1 pixel changed in x 5..5, y 3..3\n"
                              "  btn.bmp (setting.txt line 4): 1 pixel changed in x 3..3, y 1..1\n"
                              "View\n"
                              "  1 pixel changed in x 10..10, y 9..9\n"
                              "1 window changed, 1 pixel; 1 file changed\n");
}

TEST(CompareVersions, AFileSavedAgainWithTheSamePixelsIsNoChange) {
    struct Case {
        const char* name;
        std::function<void(TwoVersions&)> save;
    };
    const Case cases[] = {
        {"rows written top-down",
         [](TwoVersions& f) {
             BmpFormat format = Depth(24);
             format.topDown = true;
             WriteBmp(f.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, kRed), format);
         }},
        {"a version 5 header",
         [](TwoVersions& f) {
             BmpFormat format = Depth(24);
             format.header = BmpHeaderKind::V5;
             WriteBmp(f.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, kRed), format);
         }},
        {"a palette in another order",
         [](TwoVersions& f) {
             BmpFormat format = Depth(8);
             // The two colours swap places, so the pixels hold other indices but stand for the
             // same colours.
             format.palette = {kGreen, kBlue};
             WriteBmp(f.Skin() / "btn.bmp", Button(), format);
         }},
        {"a colour the reduction makes the same",
         [](TwoVersions& f) {
             // 0xFE0101 keeps the top five bits of red and blue and six of green of 0xFF0000.
             ASSERT_EQ(QuantisePixel(0xFE0101), QuantisePixel(kRed));
             // 0xFE and 0xFF both give 31 when cut to five bits, and 0x01 gives 0 in five bits as
             // in six.
             WriteBmp(f.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, 0xFE0101), Depth(24));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TwoVersions f;
        const std::string before = ReadAll(f.Skin() / "back.bmp") + ReadAll(f.Skin() / "btn.bmp");
        k.save(f);
        // The bytes must really differ, or "No changes" would prove nothing about how the pixels
        // are compared.
        ASSERT_NE(ReadAll(f.Skin() / "back.bmp") + ReadAll(f.Skin() / "btn.bmp"), before);
        const VersionChanges c = f.Compare();
        EXPECT_FALSE(c.Any()) << ChangesText(c);
        EXPECT_EQ(ChangesSummary(c), "No changes");
    }
}

TEST(CompareVersions, FilesAddedRemovedUnreadableAndOfAnotherSizeOrDepth) {
    struct Case {
        const char* name;
        std::function<void(TwoVersions&)> change;
        // Kept apart from the windows, because a file can change without any window's picture
        // changing, as the hover look does.
        std::vector<std::string> files;
        std::vector<std::string> windows;
    };
    const Case cases[] = {
        {"a file added",
         [](TwoVersions& f) { std::filesystem::remove(f.Old() / "btn_hover.bmp"); },
         // The hover look is not the window's normal look.
         {"added btn_hover.bmp line 5 [Main;]"},
         {}},
        {"a file removed",
         [](TwoVersions& f) { std::filesystem::remove(f.Skin() / "btn.bmp"); },
         {"removed btn.bmp line 4 [Main;]"},
         {"changed Main 20x10->20x10 pixels 24 in 2,2 6x4"}},
        {"a depth change with the same pixels",
         [](TwoVersions& f) { WriteBmp(f.Skin() / "btn.bmp", Button(), Depth(24)); },
         {"changed btn.bmp line 4 [Main;] bpp 8->24"},
         {}},
        {"a size change",
         [](TwoVersions& f) {
             // One column wider than before: column 6 of the button lands at 2 + 6 = 8 in Main and
             // is 4 pixels high, which makes the 4 window pixels expected below.
             WriteBmp(f.Skin() / "btn.bmp", ProgramFixture::Solid(7, 4, kBlue), Depth(8));
         },
         {"changed btn.bmp line 4 [Main;] size 6x4->7x4"},
         {"changed Main 20x10->20x10 pixels 4 in 8,2 1x4"}},
        {"a file cut short",
         [](TwoVersions& f) {
             // A BMP file header takes 14 bytes, so 20 bytes end inside the header that follows
             // it. The button is then not drawn, and its 6 x 4 = 24 pixels of Main change.
             const std::string bytes = ReadAll(f.Skin() / "btn.bmp");
             f.dir.Write("skins/Blue/btn.bmp", bytes.substr(0, 20));
         },
         {"changed btn.bmp line 4 [Main;] unreadable ''->'the BMP header is cut short'"},
         {"changed Main 20x10->20x10 pixels 24 in 2,2 6x4"}},
        {"the colorchip, which the fills draw from",
         [](TwoVersions& f) {
             // All white, yet only the 16 pixels at 12,0 count as changed, as the rest of the chip
             // was white already. The fill of Other repeats that part, so all of its 100 pixels
             // change.
             WriteBmp(f.Skin() / "basic_interface" / "chip.bmp",
                      ProgramFixture::Solid(32, 8, kWhite), Depth(24));
         },
         {"changed basic_interface/chip.bmp line 7 [Other;] pixels 16 in 12,0 4x4"},
         // Other is hidden in the usual set: its picture changed, the view did not.
         {"changed Other 10x10->10x10 pixels 100 in 0,0 10x10"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TwoVersions f;
        k.change(f);
        const VersionChanges c = f.Compare();
        EXPECT_EQ(Described(c.files), k.files);
        EXPECT_EQ(Described(c.windows), k.windows);
    }
}

// The hover look is not drawn at once, so the load looks only at the start of its entry; one
// damaged further on is told as a file that cannot be read, whichever version holds it, and a
// whole copy of the package compares with its folder as unchanged.
TEST(CompareVersions, AnEntryOfAPackageDamagedBehindItsHeaderCannotBeRead) {
    TwoVersions f;
    const auto whole = WriteArchive(f.dir / "whole.zip", FolderEntries(f.Old(), "Blue/"));
    const auto damaged = f.dir / "damaged.zip";
    const std::string why = "its data does not match its CRC: the package is damaged";
    // Staging goes through the form's session, so the program must be started; no skin has to be
    // opened, as both sides are staged here.
    f.Start();
    const auto stage = [&](const SkinPlace& place) {
        KeptVersion v;
        HeadlessHost quiet;
        LoadOutcome outcome = f.form->Session().StageVersion(v.viewer, place, quiet);
        EXPECT_TRUE(outcome.loaded);
        v.load = std::move(outcome.record);
        return v;
    };
    // The versions may be temporaries: they live until the whole expression ends, and what is
    // returned are strings of its own.
    const auto compare = [](const KeptVersion& newer, const KeptVersion& older) {
        return Described(
            CompareVersions({&newer.viewer, &newer.load}, {&older.viewer, &older.load}).files);
    };
    const KeptVersion folder = stage(SkinPlace::Folder(f.Old()));
    // The entries lie below Blue/ in the package and directly in the folder, and are still matched
    // with each other.
    EXPECT_EQ(compare(stage(SkinPlace::Package(whole)), folder), std::vector<std::string>{});
    // Stored and deflated data are unpacked in different ways; the damage must be noticed in both.
    for (const ArchiveFormat format : {ArchiveFormat::Zip, ArchiveFormat::ZipStored}) {
        SCOPED_TRACE(format == ArchiveFormat::Zip ? "deflated" : "stored");
        // Written anew in each round, so that only the damage done on the next line is in it.
        WriteArchive(damaged, FolderEntries(f.Old(), "Blue/"), format);
        DamageZipEntry(damaged, "Blue/btn_hover.bmp", ZipDamage::Crc);
        // The file is named as the newer version names it: with Blue/ when that is the package,
        // without it below, where the folder is the newer one.
        EXPECT_EQ(compare(stage(SkinPlace::Package(damaged)), folder),
                  std::vector<std::string>{"changed Blue/btn_hover.bmp line 5 [Main;] unreadable "
                                           "''->'" +
                                           why + "'"});
        // The same pair the other way round, so the reason moves to the older side of the arrow.
        EXPECT_EQ(compare(folder, stage(SkinPlace::Package(damaged))),
                  std::vector<std::string>{"changed btn_hover.bmp line 5 [Main;] unreadable '" +
                                           why + "'->''"});
    }
}

TEST(CompareVersions, AFileOfALookBehindTheWindowsOwnBufferIsListedUnderItsWindow) {
    // btn_hover is the pressed look of an element whose hover look is BUFFEREXPORT.
    std::string layout = kFixtureLayout;
    const std::string plain = "btn,2,2,0,btn_hover,NONFILE,";
    // If the fixture's layout no longer held this text, find would give npos and replace would
    // throw, so the test cannot go on with an unchanged layout.
    layout.replace(layout.find(plain), plain.size(), "btn,2,2,0,BUFFEREXPORT,btn_hover,");
    TwoVersions f(layout);
    // Only the newer folder gets the red look, so all 6 x 4 = 24 pixels differ from the copy.
    WriteBmp(f.Skin() / "btn_hover.bmp", Button(kRed), Depth(8));
    const VersionChanges c = f.Compare();
    EXPECT_EQ(
        Described(c.files),
        (std::vector<std::string>{"changed btn_hover.bmp line 5 [Main;] pixels 24 in 0,0 6x4"}));
}

TEST(CompareVersions, AWindowAddedBySettingTxt) {
    TwoVersions f;
    f.Start();
    f.Open(f.Skin());
    // The older version's description has no window Other.
    std::vector<AnsiString> lines = f.form->Session().Shown().Layout.Lines;
    std::erase_if(lines, [](const AnsiString& l) {
        return l.starts_with(".Other") || l.starts_with("*Other") || l.starts_with("NONFILE,0,0,5");
    });
    // Exactly three lines must have gone; a fixture whose layout reads differently fails here and
    // not in the comparison.
    ASSERT_EQ(lines.size() + 3, f.form->Session().Shown().Layout.Lines.size());
    Viewer older;
    // Both versions lie on the same background, so only the missing window can make the views
    // differ.
    older.BackBitmap = f.form->Session().Shown().BackBitmap;
    // Built by hand instead of through StageVersion, because this version needs other layout lines
    // than the ones in the program folder.
    LoadRequest request;
    request.programDir = f.Program();
    request.settingsFile = f.Program() / "kelvane.ini";
    request.msg = &f.form->Session().Messages();
    request.place = SkinPlace::Folder(f.Old());
    request.readLayout = true;
    // Only a pointer is handed over, so the lines must outlive the call of StageLoad.
    request.layoutLines = &lines;
    request.set = kPresetFried;
    HeadlessHost quiet;
    LoadOutcome outcome = StageLoad(older, request, quiet);
    ASSERT_TRUE(outcome.loaded);
    // Both in the set that shows Other.
    f.form->Item("N5").Click();
    // Were Other still hidden, its picture would be added but the view would show no change, and
    // the count of 100 below would fail.
    ASSERT_TRUE(f.form->Session().Shown().Layout.Windows[1].Visible);

    const VersionChanges c = CompareVersions(
        {&f.form->Session().Shown(), &f.form->Session().ShownLoad()}, {&older, &outcome.record});
    // The two folders hold the same files; a description that no longer names one of them does not
    // make it a changed file.
    EXPECT_TRUE(c.files.empty());
    EXPECT_EQ(Described(c.windows),
              (std::vector<std::string>{"added Other 0x0->10x10 pixels 100 in 0,0 10x10"}));
    // Other stands at 0,0 of the view and is not transparent anywhere.
    EXPECT_EQ(c.view.count, 100);
    EXPECT_EQ(ChangesSummary(c), "1 window changed, 100 pixels");
    // The other way round it was removed.
    const VersionChanges back = CompareVersions(
        {&older, &outcome.record}, {&f.form->Session().Shown(), &f.form->Session().ShownLoad()});
    EXPECT_EQ(Described(back.windows),
              (std::vector<std::string>{"removed Other 10x10->0x0 pixels 100 in 0,0 10x10"}));
}

TEST(ComparePictures, CountsAndBoxesTheDifferingPixelsAndWhatOnlyOneCovers) {
    const QImage a = ImageFromGrid(3, 2,
                                   {F, R, F, //
                                    B, B, B});
    const QImage b = ImageFromGrid(4, 2,
                                   {F, G, F, F, //
                                    B, B, R, F});
    const PixelDifference d = ComparePictures(a, b);
    // 1,0 and 2,1 differ; the column x = 3 only b covers.
    EXPECT_EQ(d.count, 4);
    // The box reaches over both kinds of difference: from column 1 to the end of column 3, which
    // lies beyond the narrower picture.
    EXPECT_EQ(d.box, (Rect{1, 0, 4, 2}));
    EXPECT_EQ(ComparePictures(a, a).count, 0);
    // Without a difference the box is the empty Rect, not one around the whole picture.
    EXPECT_EQ(ComparePictures(a, a).box, Rect{});
}

TEST(ChangedRegions, OneBoxPerGroupOfNearbyChanges) {
    QImage a = Solid(40, 20, Bg);
    QImage b = a.copy();
    // Two pixels two apart on one row: one group. One three rows below another: one group.
    // A pixel far away: a group of its own.
    for (const auto& [x, y] : {std::pair(2, 2), std::pair(5, 2), std::pair(20, 1), std::pair(20, 4),
                               std::pair(35, 18)}) {
        b.setPixel(x, y, 0xFF000000u | R);
    }
    // Columns 2 and 5 have two unchanged ones between them and share the box 2 to 6, whose end is
    // excluded. The boxes are expected by their top edges, 1, 2 and 18, not by their left ones.
    EXPECT_EQ(ChangedRegions(a, b),
              (std::vector<Rect>{{20, 1, 21, 5}, {2, 2, 6, 3}, {35, 18, 36, 19}}));
    // Three columns apart they are two groups.
    QImage c = a.copy();
    c.setPixel(2, 2, 0xFF000000u | R);
    c.setPixel(6, 2, 0xFF000000u | R);
    EXPECT_EQ(ChangedRegions(a, c), (std::vector<Rect>{{2, 2, 3, 3}, {6, 2, 7, 3}}));
    EXPECT_TRUE(ChangedRegions(a, a).empty());
}

TEST(ChangedRegions, ManyScatteredChangesAreBoxedByTiles) {
    QImage a = Solid(256, 256, Bg);
    QImage b = a.copy();
    // A pixel every fourth column and row: 4096 groups.
    for (int y = 0; y < 256; y += 4) {
        for (int x = 0; x < 256; x += 4) {
            b.setPixel(x, y, 0xFF000000u | R);
        }
    }
    const std::vector<Rect> boxes = ChangedRegions(a, b);
    // Tiles of 32 pixels: 256 / 32 = 8 each way makes 64 boxes in place of 4096.
    ASSERT_EQ(boxes.size(), 64u);
    // A box is drawn in to the changes of its tile: the last marked column below 32 is 28, so the
    // box ends at 29.
    EXPECT_EQ(boxes.front(), (Rect{0, 0, 29, 29}));
    for (const Rect& r : boxes) {
        EXPECT_EQ(r.Left % 32, 0);
        EXPECT_EQ(r.Top % 32, 0);
    }
}

TEST(MarkedChanges, MarksExactlyTheChangedPixelsInAColourNoDimmedPixelHas) {
    const QImage older = ImageFromGrid(3, 2,
                                       {F, R, 0xFFFFFF, //
                                        0x000000, B, 0xF80000});
    const QImage newer = ImageFromGrid(3, 2,
                                       {F, G, 0xFFFFFF, //
                                        0x000000, B, 0xF80000});
    const QImage marked = MarkedChanges(newer, older);
    ASSERT_EQ(marked.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Compares two truth values, so it fails both for a missing mark at 1,0 and for a mark
            // anywhere else.
            EXPECT_EQ(PixelAt(marked, x, y) == kChangeMark, x == 1 && y == 0) << x << "," << y;
        }
    }
    // White dims to a light grey, black to a dark one, fuchsia to a dull purple; a pixel that has
    // the mark's own colour in the view is dimmed like any other.
    EXPECT_TRUE(PixelsAre(marked, 0, 0, 3, 2,
                          {0xBD41BD, kChangeMark, 0xBDBEBD, //
                           0x424142, 0x4241A5, 0xBD4142}));
    // Every level of red dims below the mark's red, whatever the other channels are.
    QImage levels(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Red runs over x and green over y, so each pair of the two occurs once; blue is their
            // sum, wrapped at 256.
            levels.setPixel(x, y, qRgb(x, y, (x + y) & 0xFF));
        }
    }
    // A picture compared with itself has no changes, so here each pixel is dimmed and none may be
    // marked.
    const QImage dimmed = MarkedChanges(levels, levels);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // ASSERT stops at the first match instead of reporting up to 65536 of them.
            ASSERT_NE(PixelAt(dimmed, x, y), kChangeMark) << x << "," << y;
        }
    }
}

TEST(ComparisonPicture, OldNewAndTheMarkedViewSideBySide) {
    const QImage older = Solid(30, 20, Bg);
    QImage newer = older.copy();
    newer.setPixel(4, 5, 0xFF000000u | R);
    // The newer picture is passed first, but the older one is expected in the left panel.
    const QImage picture = ComparisonPicture(newer, older, "new skin", "old skin");
    // Three panels of 30 pixels with 8 around and between them.
    ASSERT_EQ(picture.width(), 8 + 30 + 8 + 30 + 8 + 30 + 8);
    // Measured from the bottom edge, so that the height of the labels need not be known.
    const int top = picture.height() - 8 - 20;
    EXPECT_TRUE(SameImage(picture.copy(8, top, 30, 20), older));
    // The second panel begins at 8 + 30 + 8 = 46 and the third at 46 + 30 + 8 = 84.
    EXPECT_TRUE(SameImage(picture.copy(46, top, 30, 20), newer));
    const QImage marked = picture.copy(84, top, 30, 20);
    EXPECT_TRUE(SameImage(marked, MarkedChanges(newer, older)));
    EXPECT_EQ(PixelAt(marked, 4, 5), kChangeMark);
    // The labels lie above the panels, in the label colour.
    bool labelled = false;
    for (int y = 0; y < top; ++y) {
        for (int x = 84; x < 114; ++x) {
            // One black pixel above the third panel is enough; which pixels the text covers
            // depends on the font.
            labelled |= PixelAt(picture, x, y) == 0x000000;
        }
    }
    EXPECT_TRUE(labelled);
}

TEST(CompareVersions, BitmapsThatNoLineNamesAreAddedOrRemovedAsTheFoldersHoldThem) {
    struct Case {
        const char* name;
        std::function<void(TwoVersions&)> change;
        std::vector<std::string> files;
    };
    const QImage extra = ProgramFixture::Solid(3, 3, kRed);
    const Case cases[] = {
        {"one added",
         [&](TwoVersions& f) { WriteBmp(f.Skin() / "extra.bmp", extra); },
         {"added extra.bmp line 0 []"}},
        {"one removed",
         [&](TwoVersions& f) { WriteBmp(f.Old() / "extra.bmp", extra); },
         {"removed extra.bmp line 0 []"}},
        {"one added to basic_interface",
         [&](TwoVersions& f) { WriteBmp(f.Skin() / "basic_interface" / "new.bmp", extra); },
         {"added basic_interface/new.bmp line 0 []"}},
        {"in both, in another letter case",
         [&](TwoVersions& f) {
             // The two names differ in letter case alone and must be taken for the same file, or
             // it would be listed once as added and once as removed.
             WriteBmp(f.Skin() / "Extra.bmp", extra);
             WriteBmp(f.Old() / "extra.BMP", extra);
         },
         {}},
        {"no bitmap", [](TwoVersions& f) { f.dir.Write("skins/Blue/notes.txt", "x"); }, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TwoVersions f;
        k.change(f);
        const VersionChanges c = f.Compare();
        EXPECT_EQ(Described(c.files), k.files);
        // A changed file alone counts as a change, even when no layout line names it and no window
        // shows it.
        EXPECT_EQ(c.Any(), !k.files.empty());
    }
}
