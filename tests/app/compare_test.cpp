// Comparing versions in the viewer: the version at open kept through live reloads, another
// folder, the blink between the two, and the contact sheet saved where the author chooses.
#include "authoring/contact_sheet.h"
#include "authoring/pixel_info.h"
#include "present/tool_texts.h"
#include "program_fixture.h"
#include "support/archive_writer.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The fixture's program with the skin opened.
struct Opened : ProgramFixture {
    // Each test builds its own program, so edits to the skin and the comparison's state do not
    // pass from one test to the next.
    Opened() {
        Start();
        Open(Skin());
    }

    // Saves the button with one pixel changed and lets live reload load it.
    void EditButton(int x, int y, uint32_t pixel) {
        QImage button = Solid(6, 4, kBlue);
        button.setPixel(x, y, 0xFF000000u | pixel);
        WriteBmp(Skin() / "btn.bmp", button, Depth(8));
        // The reload is called directly, so no test waits for a file watcher. An ASSERT in a
        // helper leaves only the helper; the calling test goes on after a failure.
        ASSERT_EQ(form->Session().ReloadQuietly(false), std::nullopt);
    }

    // Reads one line of the pixel info for the version on show. The stored colours are set up anew
    // at each call, so an answer does not depend on an earlier one. An empty result means either
    // that the field is not listed or that it has no text.
    std::string Field(int x, int y, const std::string& name) {
        StoredColours stored;
        stored.Reset(&form->Session().ShownLoad(), &form->Session().Shown().Layout.FileList);
        for (const PixelField& f :
             DescribePixel(form->Session().Shown(), form->Session().ShownLoad(), stored, x, y)) {
            if (f.Name == name) {
                return f.Value.toStdString();
            }
        }
        return {};
    }

    // Counts since the program was built, as nothing here clears the host's list.
    size_t Announced(Aspect aspect) const {
        return size_t(std::count(host.stateChanges.begin(), host.stateChanges.end(), aspect));
    }
};

// The button's pixel 3,1 on the view: Main stands at 5,6 and the button at 2,2 of it.
constexpr int kX = 10;
// Down the view 6 + 2 + 1 = 9, and across it 5 + 2 + 3 = 10.
constexpr int kY = 9;

} // namespace

TEST(CompareInViewer, TheVersionAtOpenShowsWhatLiveReloadedEditsChanged) {
    Opened f;
    const VersionComparison& compare = f.form->Comparison();
    EXPECT_TRUE(f.form->Item("CompareWithOpened").Enabled);
    // The exchange has nothing to show until a comparison is active, so its item starts disabled.
    EXPECT_FALSE(f.form->Item("OtherVersion").Enabled);
    f.EditButton(3, 1, kRed);
    ASSERT_EQ(PixelAt(f.form->Session().View(), kX, kY), kRed);

    f.form->Item("CompareWithOpened").Click();
    ASSERT_TRUE(compare.Active());
    // Starting a comparison leaves the current version on the view; only OtherVersion exchanges
    // them.
    EXPECT_FALSE(compare.OtherShown());
    EXPECT_TRUE(f.form->Item("OtherVersion").Enabled);
    EXPECT_EQ(ChangesSummary(compare.Changes()), "1 window changed, 1 pixel; 1 file changed");
    // The right and bottom edges lie one past the last pixel, so a single pixel at 10,9 gives
    // 10,9,11,10.
    EXPECT_EQ(compare.Outlines(), (std::vector<Rect>{{kX, kY, kX + 1, kY + 1}}));
    EXPECT_EQ(f.Announced(Aspect::ShownVersion), 1u);

    // The next save shows at once, and the comparison follows it.
    QImage button = ProgramFixture::Solid(6, 4, kBlue);
    button.setPixel(3, 1, 0xFF000000u | kRed);
    // Pixel 0,3 of the button lies at 7,11 on the view. Together with 10,9 the outline runs from
    // 7,9 to 11,12.
    button.setPixel(0, 3, 0xFF000000u | kGreen);
    WriteBmp(f.Skin() / "btn.bmp", button, Depth(8));
    ASSERT_EQ(f.form->Session().ReloadQuietly(false), std::nullopt);
    EXPECT_EQ(ChangesSummary(compare.Changes()), "1 window changed, 2 pixels; 1 file changed");
    // Changed pixels this close are outlined together.
    EXPECT_EQ(compare.Outlines(), (std::vector<Rect>{{7, kY, kX + 1, 12}}));
    // The version at open is still the skin as it was opened.
    WriteBmp(f.Skin() / "btn.bmp", ProgramFixture::Solid(6, 4, kBlue), Depth(8));
    ASSERT_EQ(f.form->Session().ReloadQuietly(false), std::nullopt);
    // Three reloads have passed by now. Had any of them replaced the version kept at open, the
    // blue button would count as a change against the red one.
    EXPECT_EQ(ChangesSummary(compare.Changes()), "No changes");
    EXPECT_TRUE(compare.Outlines().empty());
}

TEST(CompareInViewer, TheKeyExchangesTheVersionsForTheViewMagnifierAndPixelInfo) {
    Opened f;
    f.EditButton(3, 1, kRed);
    f.form->Item("CompareWithOpened").Click();
    // The size comes first, while the window is hidden, so this only makes a white 20 x 20
    // picture. The fill has to wait for Show and ZoomAt.
    f.zoom->FormResize(20, 20);
    f.zoom->Show();
    f.zoom->ZoomAt(kX, kY);
    // At factor 2 the picture shows 10 x 10 view pixels from 5,4 on. Picture pixel 10,10 is
    // therefore view pixel 5 + 5, 4 + 5, which is kX, kY.
    ASSERT_EQ(PixelAt(f.zoom->Picture, 10, 10), kRed);
    EXPECT_EQ(f.Field(kX, kY, "colour"), "#FF0000");
    const std::vector<Rect> outlines = f.form->Comparison().Outlines();

    f.form->Item("OtherVersion").Click();
    EXPECT_TRUE(f.form->Comparison().OtherShown());
    EXPECT_TRUE(f.form->Item("OtherVersion").Checked());
    // The view, which the magnifier follows, shows the version at open.
    EXPECT_EQ(PixelAt(f.form->Session().View(), kX, kY), kBlue);
    // The test does not call ZoomAt again: exchanging the versions has to refill the magnifier by
    // itself, around the point it had.
    EXPECT_EQ(PixelAt(f.zoom->Picture, 10, 10), kBlue);
    EXPECT_EQ(f.Field(kX, kY, "reduced"), "#0000FF");
    EXPECT_EQ(f.Field(kX, kY, "file"), "btn.bmp");
    EXPECT_EQ(f.Field(kX, kY, "source"), "3,1");
    // The file on disk holds the edit now, not the colour this version was drawn from.
    EXPECT_EQ(f.Field(kX, kY, "colour"), "");
    // The next pixel was not edited, so the file still agrees with what this version was drawn
    // from and the stored colour is given.
    EXPECT_EQ(f.Field(kX + 1, kY, "colour"), "#0000FF");
    // The same pixels differ whichever version is on show, so the outlines must not move or
    // flicker during the blink.
    EXPECT_EQ(f.form->Comparison().Outlines(), outlines);
    // The whole view is announced as changed, not just the outlined pixel.
    EXPECT_EQ(f.host.viewChanges.back(), (Rect{0, 0, 848, 564}));
    // The pointer shows the other version's hover look.
    f.form->ImageBackMouseMove(false, kX, kY);
    EXPECT_EQ(PixelAt(f.form->Session().View(), kX, kY), kGreen);

    f.form->Item("OtherVersion").Click();
    EXPECT_FALSE(f.form->Comparison().OtherShown());
    // The pointer has not moved since the hover look appeared, yet the current version comes back
    // with its plain edited pixel.
    EXPECT_EQ(PixelAt(f.form->Session().View(), kX, kY), kRed);
    EXPECT_EQ(f.Field(kX, kY, "colour"), "#FF0000");
}

TEST(CompareInViewer, TheArrangementIsSharedAndTheOutlinesFollowIt) {
    Opened f;
    f.EditButton(3, 1, kRed);
    f.form->Item("CompareWithOpened").Click();
    // Drag Main by 100 pixels.
    f.form->ImageBackMouseDown(MouseButton::Left, 6, 7);
    // The press at 6,7 is 1,1 inside Main and misses the button, which starts at 2,2. Moving to
    // 106,107 shifts the window by 100 both ways, from 5,6 to 105,106.
    f.form->ImageBackMouseMove(true, 106, 107);
    f.form->ImageBackMouseUp(MouseButton::Left, 106, 107);
    EXPECT_EQ(f.form->Comparison().Outlines(),
              (std::vector<Rect>{{kX + 100, kY + 100, kX + 101, kY + 101}}));
    // The other version stands where the current one does, and the other way round.
    f.form->Item("OtherVersion").Click();
    // The drag was made on the current version, so 5 + 100 here proves that the other one took
    // over the place.
    EXPECT_EQ(f.form->Session().Shown().Layout.Windows[0].Left, 105);
    EXPECT_EQ(PixelAt(f.form->Session().View(), kX + 100, kY + 100), kBlue);
    // Now the drag back is made on the other version, with the same grip 1,1 inside Main, to test
    // sharing in the opposite direction.
    f.form->ImageBackMouseDown(MouseButton::Left, 106, 107);
    f.form->ImageBackMouseMove(true, 6, 7);
    f.form->ImageBackMouseUp(MouseButton::Left, 6, 7);
    f.form->Item("OtherVersion").Click();
    EXPECT_EQ(f.form->Session().Shown().Layout.Windows[0].Left, 5);
    EXPECT_EQ(PixelAt(f.form->Session().View(), kX, kY), kRed);
    EXPECT_EQ(f.form->Comparison().Outlines(), (std::vector<Rect>{{kX, kY, kX + 1, kY + 1}}));
}

TEST(CompareInViewer, CommandsThatChangeTheSkinPutTheCurrentVersionBackFirst) {
    struct Case {
        const char* name;
        std::function<void(Opened&)> command;
    };
    // Each command is run while the version at open is on show. What they have in common is
    // checked below: the current version returns, and the comparison stays active with the same
    // result.
    const Case cases[] = {
        {"Reload", [](Opened& f) { f.form->Item("R1").Click(); }},
        {"live reload",
         [](Opened& f) { EXPECT_EQ(f.form->Session().ReloadQuietly(false), std::nullopt); }},
        {"a Show-menu item", [](Opened& f) { f.form->Item("Show1")[1].Click(); }},
        {"a layout set", [](Opened& f) { f.form->Item("N4").Click(); }},
        {"the optional images", [](Opened& f) { f.form->Item("M2").Click(); }},
        {"live reload switched off", [](Opened& f) { f.form->Item("LiveReload").Click(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh program for each case keeps a changed layout or a switched setting from reaching
        // the next one.
        Opened f;
        f.EditButton(3, 1, kRed);
        f.form->Item("CompareWithOpened").Click();
        f.form->Item("OtherVersion").Click();
        // Without this check a case could pass although the versions were never exchanged. A
        // failure here ends the whole test, later cases included.
        ASSERT_EQ(PixelAt(f.form->Session().View(), kX, kY), kBlue);
        k.command(f);
        EXPECT_FALSE(f.form->Comparison().OtherShown());
        EXPECT_TRUE(f.form->Comparison().Active());
        EXPECT_EQ(PixelAt(f.form->Session().View(), kX, kY), kRed);
        EXPECT_EQ(f.Field(kX, kY, "colour"), "#FF0000");
        EXPECT_EQ(ChangesSummary(f.form->Comparison().Changes()),
                  "1 window changed, 1 pixel; 1 file changed");
    }
}

TEST(CompareInViewer, AWindowAddedToSettingTxtSinceTheSkinWasOpened) {
    Opened f;
    std::string layout = kFixtureLayout;
    // The window's line has to stand before the "@chip" part. If the fixture's layout lost that
    // mark, find would give npos and insert would throw.
    layout.insert(layout.find("@chip"), ".Badge=4,4,40,40,1\r\n");
    // The window's own section follows at the end and gives it an image to draw.
    layout += "*Badge\r\nlogo,0,0,0,NONFILE,NONFILE,\r\n";
    f.dir.Write("program/setting.txt", layout);
    // The layout changed here, not a skin file, and the call passes true where the button edits
    // pass false.
    ASSERT_EQ(f.form->Session().ReloadQuietly(true), std::nullopt);
    ASSERT_EQ(f.form->Session().Shown().Layout.Windows.size(), 3u);
    f.form->Item("CompareWithOpened").Click();
    const VersionChanges& c = f.form->Comparison().Changes();
    ASSERT_EQ(c.windows.size(), 1u);
    // The change is told from the current version's side: a window that only the current version
    // has is Added, not removed.
    EXPECT_EQ(c.windows[0].change, Change::Added);
    EXPECT_EQ(c.windows[0].window, "Badge");
    // The window is 4 x 4 and stands clear of Main, so all its 16 pixels differ.
    EXPECT_EQ(c.view.count, 16);
    EXPECT_EQ(f.form->Comparison().Outlines(), (std::vector<Rect>{{40, 40, 44, 44}}));
    // The version at open has no such window: on the view, nothing stands there.
    f.form->Item("OtherVersion").Click();
    EXPECT_EQ(f.form->Session().Shown().Layout.Windows.size(), 2u);
    EXPECT_EQ(PixelAt(f.form->Session().View(), 41, 41), kFuchsia);
}

TEST(CompareInViewer, AnotherFolderIsLoadedAsTheSkinIs) {
    Opened f;
    const std::filesystem::path old = f.dir / "skins" / "Old";
    std::filesystem::copy(f.Skin(), old, std::filesystem::copy_options::recursive);
    // Only the back differs from the skin, so the comparison must report a single file.
    WriteBmp(old / "back.bmp", ProgramFixture::Solid(20, 10, kGreen), Depth(24));
    // The host hands this path to the next folder browser. With the list empty the browser counts
    // as cancelled, which the second click below uses.
    f.host.folders.push_back(old.string());
    f.form->Item("CompareWith").Click();
    ASSERT_TRUE(f.form->Comparison().Active());
    EXPECT_EQ(f.form->Comparison().OtherName(), "Old");
    // Nothing asked, nothing said.
    EXPECT_TRUE(f.host.events.empty());
    // The back shows everywhere the button does not.
    EXPECT_EQ(ChangesSummary(f.form->Comparison().Changes()),
              "1 window changed, 176 pixels; 1 file changed");
    // The back has 20 x 10 = 200 pixels, of which the button covers 6 x 4 = 24, leaving 176. The
    // outline is still one rectangle around Main, with no hole for the button.
    EXPECT_EQ(f.form->Comparison().Outlines(), (std::vector<Rect>{{5, 6, 25, 16}}));
    // Cancelling the folder browser keeps the comparison.
    f.form->Item("CompareWith").Click();
    EXPECT_TRUE(f.form->Comparison().Active());
    // A file is no version of a skin.
    const std::string file = (f.Program() / "setting.txt").string();
    f.host.folders.push_back(file);
    f.form->Item("CompareWith").Click();
    ASSERT_EQ(f.host.events.size(), 1u);
    EXPECT_EQ(f.host.events[0].text,
              QString::fromUtf8(u8"setting.txt と比較できません: ") + QString::fromStdString(file) +
                  QString::fromUtf8(u8" はフォルダでもパッケージでもありません"));
    // A choice that cannot be loaded leaves the comparison that was running.
    EXPECT_EQ(f.form->Comparison().OtherName(), "Old");

    f.form->Item("OtherVersion").Click();
    EXPECT_EQ(PixelAt(f.form->Session().View(), 5, 6), kGreen);
    // Ended while the other version is on show, so the command also has to bring the current one
    // back to the view.
    f.form->Item("EndComparison").Click();
    EXPECT_FALSE(f.form->Comparison().Active());
    EXPECT_EQ(PixelAt(f.form->Session().View(), 5, 6), kRed);
    EXPECT_FALSE(f.form->Item("OtherVersion").Enabled);
    EXPECT_TRUE(f.form->Comparison().Outlines().empty());
}

TEST(CompareInViewer, AVersionInAPackageIsComparedAsItsFolderIs) {
    Opened f;
    const std::filesystem::path old = f.dir / "Old";
    std::filesystem::copy(f.Skin(), old, std::filesystem::copy_options::recursive);
    WriteBmp(old / "back.bmp", ProgramFixture::Solid(20, 10, kGreen), Depth(24));
    const std::filesystem::path package = f.dir / "Old.zip";
    // The entries are put under "Old/", so the skin lies one folder deep and has to be found
    // inside the package.
    WriteArchive(package, FolderEntries(old, "Old/"));
    // With the folder gone, the green back can only come from the package.
    std::filesystem::remove_all(old);
    EXPECT_TRUE(f.form->Item("CompareWithPackage").Enabled);
    f.host.openFiles.push_back(package.string());
    f.form->Item("CompareWithPackage").Click();
    ASSERT_TRUE(f.form->Comparison().Active());
    EXPECT_TRUE(f.host.events.empty());
    // A package goes by its file name, extension included.
    EXPECT_EQ(f.form->Comparison().OtherName(), "Old.zip");
    EXPECT_EQ(ChangesSummary(f.form->Comparison().Changes()),
              "1 window changed, 176 pixels; 1 file changed");
    f.form->Item("OtherVersion").Click();
    EXPECT_EQ(PixelAt(f.form->Session().View(), 5, 6), kGreen);
}

TEST(CompareInViewer, OpeningAFolderEndsTheComparisonAndKeepsTheNewVersionAtOpen) {
    Opened f;
    f.EditButton(3, 1, kRed);
    f.form->Item("CompareWithOpened").Click();
    f.form->Item("OtherVersion").Click();
    // Opened while the other version is on show: the view must end with the folder's files, red
    // pixel included, not with the version that was exchanged in.
    f.Open(f.Skin());
    EXPECT_FALSE(f.form->Comparison().Active());
    EXPECT_EQ(PixelAt(f.form->Session().View(), kX, kY), kRed);
    // The folder opened again is the version at open now.
    f.form->Item("CompareWithOpened").Click();
    EXPECT_EQ(ChangesSummary(f.form->Comparison().Changes()), "No changes");
    // A reload is no opening: the version at open stays.
    f.EditButton(0, 0, kGreen);
    f.form->Item("R1").Click();
    // EditButton starts from a plain blue button, so painting 0,0 green also turns the red 3,1
    // back to blue. Against the version opened last, both pixels differ.
    EXPECT_EQ(ChangesSummary(f.form->Comparison().Changes()),
              "1 window changed, 2 pixels; 1 file changed");
}

TEST(CompareInViewer, TheContactSheetIsSavedWhereTheAuthorChooses) {
    Opened f;
    EXPECT_TRUE(f.form->Item("ContactSheet").Enabled);
    const std::filesystem::path file = f.dir / "sheet.png";
    f.host.saveFiles.push_back(file.string());
    f.form->Item("ContactSheet").Click();
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(f.host.events.empty());
    const QImage saved(QString::fromStdString(file.string()));
    // Without language.txt the tools speak Japanese, and so do the panels' labels.
    const ContactSheet japanese =
        MakeContactSheet(f.form->Session().Shown(), [](const SheetPanel& p) {
            return PanelLabelIn(p, ToolLanguage::Japanese);
        });
    // A PNG may load in another pixel format, so the saved picture is converted before the
    // comparison.
    EXPECT_TRUE(SameImage(saved.convertToFormat(QImage::Format_RGB32), japanese.image));
    // The sheet with default labels must differ, or the check above would pass whatever language
    // was used.
    EXPECT_FALSE(SameImage(japanese.image, MakeContactSheet(f.form->Session().Shown()).image));

    // Cancelled: nothing written.
    std::filesystem::remove(file);
    // No path is queued this time, which counts as cancelling. The file was removed first so that
    // its absence proves that nothing was written.
    f.form->Item("ContactSheet").Click();
    EXPECT_FALSE(std::filesystem::exists(file));

    // A FIFO is refused without waiting for a reader.
    const std::filesystem::path fifo = f.dir / "fifo";
    // Opening a FIFO for writing blocks until something reads from it, so a plain open would hang
    // here. The refusal has to come from the file's type.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    f.host.saveFiles.push_back(fifo.string());
    f.form->Item("ContactSheet").Click();
    ASSERT_EQ(f.host.events.size(), 1u);
    EXPECT_EQ(f.host.events[0].text,
              QString::fromStdString(fifo.string()) +
                  QString::fromUtf8(u8" に書き込めません: 通常のファイルではありません"));
}
