/*
 * Exercises live reload without a file watcher or a timer: a test changes files on disk, hands the
 * changed paths to FilesChanged itself, and calls WaitEnded where the waiting time would run out.
 * What a call did is read from its Outcome, from the session's view and layout, from the failure
 * text, and from what the host recorded. Loaded sets up the common start, a fixture with an open
 * skin and a LiveReload on the same session. Most tests then go through a failing and a mended
 * state in turn, so the steps inside a test depend on the files the earlier steps left behind.
 */
#include "authoring/handout_report.h"
#include "authoring/live_reload.h"
#include "io/text_file.h"
#include "present/tool_lines.h"
#include "program_fixture.h"
#include "support/archive_writer.h"
#include "support/image_compare.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// The fixture's program with the skin loaded and live reload at hand.
struct Loaded : ProgramFixture {
    // A pointer because it can be made only once the constructor body has run Start and Open. As a
    // member of the derived struct it is destroyed before the base's form and host, from which it
    // was built.
    std::unique_ptr<LiveReload> reload;

    // The order matters: the session is reached through the form that Start brings up, and the
    // skin is opened first so that the reload begins with a loaded skin.
    Loaded() {
        Start();
        Open(Skin());
        reload = std::make_unique<LiveReload>(form->Session(), host);
    }

    std::filesystem::path Setting() const { return Program() / "setting.txt"; }

    // What the status line says, in English; empty when it says nothing.
    std::string Said() const {
        // The failure is kept as data and put into words on request, so the same failure can be
        // asked for in either language.
        const std::optional<QuietFailure>& failure = reload->Failure();
        return failure ? QuietFailureText(*failure, ToolLanguage::English).toStdString() : "";
    }

    // Writes the file as an editor that saves into a new file and renames it over the old one.
    void SaveByRename(const std::filesystem::path& path, const std::string& bytes) {
        // The temporary file lies beside the target, so the rename stays within one file system
        // and replaces the old file in one step.
        const std::filesystem::path temp = path.string() + ".tmp";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is renamed.
        std::ofstream(temp, std::ios::binary) << bytes;
        std::filesystem::rename(temp, path);
    }

    // Where the windows stand: place, visibility, and the z-order.
    std::string Arrangement() const {
        // Builds one string so that a whole arrangement can be compared at once, for example
        // "Main@30,20 shown; Other@0,0 shown; Other Main ".
        std::string text;
        for (const vWindow& w : form->Session().Shown().Layout.Windows) {
            text += w.Name + "@" + std::to_string(w.Left) + "," + std::to_string(w.Top) +
                    (w.Visible ? " shown; " : " hidden; ");
        }
        // The z-order holds indices into Layout.Windows, so they are turned into names here.
        // Hidden windows are listed as well.
        for (const unsigned u : form->Session().Shown().ZOrder) {
            text += form->Session().Shown().Layout.Windows[u].Name + " ";
        }
        return text;
    }
};

} // namespace

// The reload is made before a skin is open, and its list must follow the session from then on:
// empty without a skin, filled by opening one, and empty again once the option is off, although
// the skin stays loaded.
TEST(LiveReload, WatchesTheDescriptionTheThreeFoldersAndEveryBitmapWhileASkinIsLoaded) {
    ProgramFixture f;
    f.Start();
    LiveReload reload(f.form->Session(), f.host);
    EXPECT_TRUE(f.form->Item("LiveReload").Checked());
    EXPECT_TRUE(reload.WatchedPaths().empty());
    f.Open(f.Skin());
    const std::vector<std::filesystem::path> paths = reload.WatchedPaths();
    // The program folder and the skins' folder too, so that what goes away and comes back there
    // is noticed.
    for (const std::filesystem::path& p :
         {f.Program() / "setting.txt", f.Program(), f.Skin(), f.Skin().parent_path(),
          f.Skin() / "basic_interface", f.Program() / "img", f.Skin() / "back.bmp",
          f.Skin() / "btn_hover.bmp", f.Skin() / "basic_interface" / "chip.bmp",
          f.Program() / "img" / "logo.bmp"}) {
        // Checks only that each path is present; further entries in the list do not fail the test.
        EXPECT_NE(std::find(paths.begin(), paths.end(), p), paths.end()) << p;
    }
    // The option starts out checked, so one click switches it off.
    f.form->Item("LiveReload").Click();
    EXPECT_TRUE(reload.WatchedPaths().empty());
}

TEST(LiveReload, AChangedBitmapShowsAtOnceAndTheArrangementStays) {
    Loaded f;
    // Arrange: Other shown in front, Main dragged to 30,20, the magnifier on Main.
    f.form->Item("Show1")[1].Click();
    // Main starts at 5,6 and is 20 x 10, so the press at 20,7 takes hold of it. The move to 45,21
    // is 25 right and 14 down, which puts it at 30,20.
    f.form->ImageBackMouseDown(MouseButton::Left, 20, 7);
    f.form->ImageBackMouseMove(true, 45, 21);
    f.form->ImageBackMouseUp(MouseButton::Left, 45, 21);
    // This press lands on Other, which stands at 0,0, and leaves it ahead of Main in the z-order
    // after the drag. A reload that rebuilt the default order would therefore be noticed.
    f.form->ImageBackMouseDown(MouseButton::Left, 1, 1);
    f.form->ImageBackMouseUp(MouseButton::Left, 1, 1);
    f.zoom->FormResize(20, 20);
    f.zoom->Show();
    // The point 40,28 lies inside Main, which now covers 30,20 to 49,29, so the magnifier shows
    // the back bitmap that is about to change.
    f.zoom->ZoomAt(40, 28);
    const std::string arranged = f.Arrangement();
    ASSERT_EQ(arranged, "Main@30,20 shown; Other@0,0 shown; Other Main ");
    ASSERT_EQ(PixelAt(f.zoom->Picture, 10, 10), kRed);
    // Drops what the setup recorded, so that the check for no events below covers the reload
    // alone.
    f.host.events.clear();

    f.SaveByRename(f.Skin() / "back.bmp", BmpBytes(ProgramFixture::Solid(20, 10, kWhite)));
    f.reload->FilesChanged({f.Skin() / "back.bmp"});

    EXPECT_EQ(f.Said(), "");
    EXPECT_TRUE(f.host.events.empty());
    EXPECT_EQ(f.Arrangement(), arranged);
    EXPECT_TRUE(f.form->Item("N4").Checked());
    EXPECT_TRUE(f.form->Item("Show1")[1].Checked());
    // The point 31,21 is 1,1 inside Main and shows the new back; 33,23 is 3,3 inside it, on the
    // button at 2,2, whose bitmap did not change.
    EXPECT_EQ(PixelAt(f.form->Session().View(), 31, 21), kWhite);
    EXPECT_EQ(PixelAt(f.form->Session().View(), 33, 23), kBlue);
    EXPECT_TRUE(f.zoom->Visible());
    // The magnifier got no new ZoomAt call, so its picture must have been refreshed by the reload.
    EXPECT_EQ(PixelAt(f.zoom->Picture, 10, 10), kWhite);
}

// Follows one save through its stages: half the file gives Waiting, the end of the wait turns that
// into Failed, and the whole file then commits and clears the failure. The view stays as it was
// until the commit.
TEST(LiveReload, AHalfWrittenFileKeepsTheLastGoodViewAndAsksNothing) {
    Loaded f;
    // The file check is on: a load the person starts would ask about the file.
    f.form->SetFileCheck(true);
    // A deep copy, so that what is drawn into the view later cannot reach the image it is compared
    // with.
    const QImage before = f.form->Session().View().copy();
    f.host.events.clear();
    const std::string whole = BmpBytes(ProgramFixture::Solid(20, 10, kGreen), Depth(24));

    std::ofstream(f.Skin() / "back.bmp", std::ios::binary) << whole.substr(0, whole.size() / 2);
    // A file cut short may be a save under way: nothing is said until the rest had its time.
    EXPECT_EQ(f.reload->FilesChanged({f.Skin() / "back.bmp"}), LiveReload::Outcome::Waiting);
    EXPECT_TRUE(f.reload->Waiting());
    EXPECT_EQ(f.Said(), "");
    // WaitEnded stands for the waiting time running out. The file is still short, so the failure
    // is now told, with the bytes present and the bytes expected.
    EXPECT_EQ(f.reload->WaitEnded(), LiveReload::Outcome::Failed);
    EXPECT_FALSE(f.reload->Waiting());
    EXPECT_TRUE(SameImage(f.form->Session().View(), before));
    EXPECT_TRUE(f.form->Session().Shown().Loaded);
    EXPECT_EQ(f.Said(), "Live reload failed: back.bmp is cut short (" +
                            std::to_string(whole.size() / 2) + " of " +
                            std::to_string(whole.size()) + " bytes)");
    EXPECT_TRUE(f.host.events.empty());
    // The hover look still works on what is shown.
    f.form->ImageBackMouseMove(false, 10, 10);
    // The point 10,10 is 5,4 inside Main and so on the 6 x 4 button at 2,2; green here is its
    // hover look. The failed reload must not have dropped the bitmaps the shown skin still draws
    // from.
    EXPECT_EQ(PixelAt(f.form->Session().View(), 10, 10), kGreen);

    std::ofstream(f.Skin() / "back.bmp", std::ios::binary) << whole;
    // A readable file commits at once, even straight after a failure.
    EXPECT_EQ(f.reload->FilesChanged({f.Skin() / "back.bmp"}), LiveReload::Outcome::Committed);
    EXPECT_EQ(f.Said(), "");
    // The point 6,7 is 1,1 inside Main, outside the button, so this green comes from the new
    // back.bmp.
    EXPECT_EQ(PixelAt(f.form->Session().View(), 6, 7), kGreen);
    EXPECT_TRUE(f.host.events.empty());
    // The reload raises no question, yet it must leave the person's file check option switched on.
    EXPECT_TRUE(f.form->Item("N256C1").Checked());
}

// A missing file counts as gone only when the loaded skin had it, so what the last load found
// decides what is an error.
TEST(LiveReload, AFileThatGoesAwayFailsAndAFileTheSkinNeverHadDoesNot) {
    Loaded f;
    std::filesystem::remove(f.Skin() / "btn_hover.bmp");
    // Only the folder is reported here, not the file, so the reload has to find out for itself
    // which file is missing.
    EXPECT_EQ(f.reload->FilesChanged({f.Skin()}), LiveReload::Outcome::Waiting);
    f.reload->WaitEnded();
    EXPECT_EQ(f.Said(), "Live reload failed: btn_hover.bmp is gone");

    // Loaded by a person without it, the skin reloads without it.
    f.form->Item("R1").Click();
    ASSERT_TRUE(f.form->Session().Shown().Loaded);
    std::filesystem::remove(f.Skin() / "basic_interface" / "chip.bmp");
    // This good save arrives together with a missing file. It is not shown by itself: the load is
    // refused as a whole.
    WriteBmp(f.Skin() / "btn.bmp", ProgramFixture::Solid(6, 4, kWhite), Depth(8));
    f.reload->FilesChanged({f.Skin()});
    f.reload->WaitEnded();
    EXPECT_EQ(f.Said(), "Live reload failed: basic_interface/chip.bmp is gone");
    WriteBmp(f.Skin() / "basic_interface" / "chip.bmp", ProgramFixture::Solid(32, 8, kWhite));
    // The restored chip.bmp is not among the reported paths, yet the failure clears, because what
    // was missing is looked for again.
    f.reload->FilesChanged({f.Skin() / "btn.bmp"});
    EXPECT_EQ(f.Said(), "");
    // The point 8,9 is 3,3 inside Main, on the button. It shows the btn.bmp that was saved while
    // the reload was failing.
    EXPECT_EQ(PixelAt(f.form->Session().View(), 8, 9), kWhite);
}

// A bitmap change alone leaves a changed description unread. Once the description itself is
// reported, new windows and drawing lines appear while a window the person moved keeps its place.
TEST(LiveReload, TheDescriptionIsReadAgainOnlyWhenItChanged) {
    Loaded f;
    // Drags Main by 5,1, from 5,6 to 10,7, so that its place differs from the one in the
    // description.
    f.form->ImageBackMouseDown(MouseButton::Left, 20, 7);
    f.form->ImageBackMouseMove(true, 25, 8);
    f.form->ImageBackMouseUp(MouseButton::Left, 25, 8);
    // A grey strip over Main's top row, and a new window that the usual set shows.
    const std::string changed = std::string(kFixtureLayout) +
                                "*Main\r\nNONFILE,0,0,5,3,NONFILE,20,1,\r\n" +
                                ".New=4,4,40,40,1\r\n*New\r\nNONFILE,0,0,6,3,NONFILE,4,4,\r\n";
    f.SaveByRename(f.Setting(), changed);

    // The new description is already on disk, but only the bitmap is reported. Main's top left
    // pixel at 10,7 therefore stays red and there are still two windows.
    f.reload->FilesChanged({f.Skin() / "back.bmp"});
    EXPECT_EQ(PixelAt(f.form->Session().View(), 10, 7), kRed);
    EXPECT_EQ(f.form->Session().Shown().Layout.Windows.size(), 2u);

    f.reload->FilesChanged({f.Setting()});
    EXPECT_EQ(f.Said(), "");
    ASSERT_EQ(f.form->Session().Shown().Layout.Windows.size(), 3u);
    // The dragged place wins over the description's 5 for a window that was there before.
    EXPECT_EQ(f.form->Session().Shown().Layout.Windows[0].Left, 10);
    // The point 15,7 is 5,0 inside Main, on the new strip; 41,41 is 1,1 inside New, which had no
    // earlier place and so takes 40,40 from the description.
    EXPECT_EQ(PixelAt(f.form->Session().View(), 15, 7), kGrey);
    EXPECT_EQ(PixelAt(f.form->Session().View(), 41, 41), kGrey);
    EXPECT_EQ(f.Arrangement(),
              "Main@10,7 shown; Other@0,0 hidden; New@40,40 shown; Main Other New ");
    // The Show menu must grow with the windows, and the new item must carry its mark.
    ASSERT_EQ(f.form->Item("Show1").Count(), 3u);
    EXPECT_TRUE(f.form->Item("Show1")[2].Checked());
    EXPECT_TRUE(f.host.events.empty());
}

// The cases share one loaded skin and run one after the other, so each starts from the failure
// before it and is still compared with the view from before the first.
TEST(LiveReload, ALayoutErrorKeepsTheLastGoodViewAndNamesTheLine) {
    Loaded f;
    const QImage before = f.form->Session().View().copy();
    f.host.events.clear();
    struct Case {
        const char* what;
        std::string layout;
        std::string status;
        const char8_t* japanese; // the same in Japanese
        // A description that ends at its bad line or lacks its colorchip may be a save under
        // way: it is told only once the rest of the save had its time.
        LiveReload::Outcome first;
    };
    std::string middle = kFixtureLayout;
    // Replacing zero characters inserts the bad line in front of "*Other", so further lines follow
    // it.
    middle.replace(middle.find("*Other"), 0, "*Nowhere\r\n");
    const Case cases[] = {
        {"bad last line", std::string(kFixtureLayout) + "*Nowhere\r\n",
         "Live reload failed: setting.txt line 18: no window of this name above",
         u8"自動再読込に失敗: setting.txt 18 行目: この名前のウィンドウは上にありません",
         LiveReload::Outcome::Waiting},
        {"bad line within", middle,
         "Live reload failed: setting.txt line 16: no window of this name above",
         u8"自動再読込に失敗: setting.txt 16 行目: この名前のウィンドウは上にありません",
         LiveReload::Outcome::Failed},
        {"no colorchip", "//T\r\n-A\r\nback,20,10\r\n.Main=20,10,5,6,1\r\n",
         "Live reload failed: setting.txt names no colorchip with @",
         u8"自動再読込に失敗: setting.txt に @ のカラーチップがありません",
         LiveReload::Outcome::Waiting},
        {"mode beyond 11",
         std::string(kFixtureLayout) + "*Main\r\nNONFILE,0,0,12,0,NONFILE,1,1,\r\n",
         "Live reload failed: setting.txt line 19: drawing mode 12 is beyond 11",
         u8"自動再読込に失敗: setting.txt 19 行目: 描画モード 12 は最大の 11 を超えています",
         LiveReload::Outcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.SaveByRename(f.Setting(), c.layout);
        EXPECT_EQ(f.reload->FilesChanged({f.Setting()}), c.first);
        // Only a case that began with Waiting needs the wait to end; the others have failed
        // already.
        if (c.first == LiveReload::Outcome::Waiting) {
            EXPECT_EQ(f.reload->WaitEnded(), LiveReload::Outcome::Failed);
        }
        EXPECT_EQ(f.Said(), c.status);
        // Stops the test here if there is no failure, since the next line dereferences it.
        ASSERT_TRUE(f.reload->Failure());
        EXPECT_EQ(QuietFailureText(*f.reload->Failure(), ToolLanguage::Japanese),
                  QString::fromUtf8(reinterpret_cast<const char*>(c.japanese)));
        EXPECT_TRUE(SameImage(f.form->Session().View(), before));
        EXPECT_TRUE(f.form->Session().Shown().Loaded);
        EXPECT_EQ(f.form->Session().Shown().Layout.Windows.size(), 2u);
        EXPECT_TRUE(f.host.events.empty());
    }
    // A bitmap saved while the description is wrong does not hide that it is.
    WriteBmp(f.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, kWhite), Depth(24));
    // The description was not reported this time, but it failed last time and so is still judged.
    // The text is that of the last case, whose layout is the one left on disk; a case added after
    // it would change the index needed here.
    EXPECT_EQ(f.reload->FilesChanged({f.Skin() / "back.bmp"}), LiveReload::Outcome::Failed);
    EXPECT_EQ(f.Said(), cases[3].status);
    // The next change tries again.
    f.SaveByRename(f.Setting(), kFixtureLayout);
    f.reload->FilesChanged({f.Setting()});
    EXPECT_EQ(f.Said(), "");
    // White comes from the back.bmp saved during the failure, so the commit reads more than the
    // one reported file.
    EXPECT_EQ(PixelAt(f.form->Session().View(), 6, 7), kWhite);
}

// Covers the two states in which a reported change must be ignored: the option switched off with a
// skin loaded, and the option on without a skin.
TEST(LiveReload, DoesNothingWhileTheOptionIsOffOrNoSkinIsLoaded) {
    Loaded f;
    f.form->Item("LiveReload").Click();
    EXPECT_FALSE(f.form->Item("LiveReload").Checked());
    WriteBmp(f.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, kWhite));
    f.reload->FilesChanged({f.Skin() / "back.bmp"});
    EXPECT_EQ(PixelAt(f.form->Session().View(), 6, 7), kRed);

    ProgramFixture empty;
    empty.Start();
    LiveReload idle(empty.form->Session(), empty.host);
    // The description exists and is reported, but with no skin open it must not start a load.
    idle.FilesChanged({empty.Program() / "setting.txt"});
    EXPECT_FALSE(empty.form->Session().Shown().Loaded);
    EXPECT_TRUE(empty.host.events.empty());
}

// Closing the form writes the options to the settings file and Start reads them, so the test
// carries the file from one fixture to a second one with a folder of its own.
TEST(LiveReload, TheOptionsAreStoredInTheSettingsFile) {
    ProgramFixture f;
    f.Start();
    EXPECT_TRUE(f.form->Item("LiveReload").Checked());
    EXPECT_FALSE(f.form->Item("PixelInfo").Checked());
    // Both clicks move an option away from its default, on to off and off to on. A second program
    // that ignored the file would show the defaults and fail.
    f.form->Item("LiveReload").Click();
    f.form->Item("PixelInfo").Click();
    f.form->FormClose();
    ProgramFixture again;
    // The file has to be in place before Start, which is when the options are read.
    again.dir.Write("program/kelvane.ini", ReadFileBytes(f.Program() / "kelvane.ini", 1 << 20));
    again.Start();
    EXPECT_FALSE(again.form->Item("LiveReload").Checked());
    EXPECT_TRUE(again.form->Item("PixelInfo").Checked());

    // Back to the defaults: the keys stay and say so.
    again.form->Item("LiveReload").Click();
    again.form->Item("PixelInfo").Click();
    again.form->FormClose();
    const std::string ini = ReadFileBytes(again.Program() / "kelvane.ini", 1 << 20);
    // A value equal to the default is still written out, so the file says which state was chosen.
    EXPECT_NE(ini.find("LiveReload=1\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("PixelInfo=0\r\n"), std::string::npos) << ini;
}

// A file that was already unreadable when the person opened the skin must not block later reloads.
// This differs from a file that becomes unreadable afterwards, which makes the reload fail.
TEST(LiveReload, ASkinOpenedWithAnUnreadableFileStillReloadsAChangedBitmap) {
    struct Case {
        const char* what;
        std::string file; // relative to the fixture's folder
    };
    const Case cases[] = {
        {"a file of the program's img folder", "program/img/logo.bmp"},
        {"a file of the skin", "skins/Blue/btn_hover.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFixture f;
        // Two bytes are too few for a BMP file. They are written before the skin is opened, so the
        // loaded skin already lacks this bitmap.
        f.dir.Write(c.file, "BM");
        f.Start();
        f.Open(f.Skin());
        ASSERT_TRUE(f.form->Session().Shown().Loaded);
        LiveReload reload(f.form->Session(), f.host);

        WriteBmp(f.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, kWhite), Depth(24));
        EXPECT_EQ(reload.FilesChanged({f.Skin() / "back.bmp"}), LiveReload::Outcome::Committed);
        // The status is empty when there is no failure to tell.
        EXPECT_EQ(LiveReloadStatus(reload, ToolLanguageFor(f.form->LanguageName())), "");
        EXPECT_EQ(PixelAt(f.form->Session().View(), 6, 7), kWhite);
    }
}

TEST(LiveReload, EveryCommittedLoadIsAnnouncedOnceAndTheReportFollowsIt) {
    Loaded f;
    // Counts afresh on each call, since it refers to the host's list of state changes, which grows
    // with each announcement.
    auto announced = [&] {
        return std::count(f.host.stateChanges.begin(), f.host.stateChanges.end(),
                          Aspect::SkinLoaded);
    };
    ASSERT_EQ(announced(), 1);
    ASSERT_TRUE(HandOutReport(f.form->Session()).empty());
    // Taken after the first load, so that the check below sees exactly one more.
    const uint64_t loads = f.form->LoadCount();

    // A button cut to the wrong size: the view and the report both show it.
    WriteBmp(f.Skin() / "btn.bmp", ProgramFixture::Solid(7, 4, kWhite), Depth(8));
    f.reload->FilesChanged({f.Skin() / "btn.bmp"});
    EXPECT_EQ(announced(), 2);
    EXPECT_EQ(f.form->LoadCount(), loads + 1);
    // The button starts at 2,2 inside Main, so 13,9 is its column 6 and row 1. A button of the
    // right width, 6, ends at column 5 and would leave this pixel to the back.
    EXPECT_EQ(PixelAt(f.form->Session().View(), 13, 9), kWhite);
    std::vector<Finding> findings = HandOutReport(f.form->Session());
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].kind, FindingKind::Size);
    EXPECT_EQ(findings[0].width, 7);

    // A failed reload commits nothing and announces nothing.
    f.dir.Write("skins/Blue/btn.bmp", "BM");
    f.reload->FilesChanged({f.Skin() / "btn.bmp"});
    f.reload->WaitEnded();
    EXPECT_EQ(f.Said(), "Live reload failed: cannot read btn.bmp: too short for a BMP file (2 "
                        "bytes)");
    EXPECT_EQ(announced(), 2);
    // The report still describes the last committed load, with the button 7 wide, and not the
    // unreadable file now on disk.
    EXPECT_EQ(HandOutReport(f.form->Session()).size(), 1u);

    // Mended, the finding goes.
    WriteBmp(f.Skin() / "btn.bmp", ProgramFixture::Solid(6, 4, kWhite), Depth(8));
    f.reload->FilesChanged({f.Skin() / "btn.bmp"});
    EXPECT_EQ(announced(), 3);
    EXPECT_TRUE(HandOutReport(f.form->Session()).empty());
    EXPECT_TRUE(f.host.events.empty());
}

// A missing folder fails at once, without the wait a missing file gets, and is named itself
// instead of the files in it. The return of the folder is enough for the next load to commit.
TEST(LiveReload, AFolderThatGoesAwayIsNamedAndTheFirstLoadOnceItIsBackShowsWhatChanged) {
    struct Case {
        const char* what;
        std::string folder; // relative to the skin folder
        std::string said;
        // Replace the folder by a file while it is away.
        bool fileInItsPlace;
    };
    const Case cases[] = {
        {"the skin folder renamed away and back", "", "Live reload failed: the skin folder is gone",
         false},
        {"the skin folder replaced by a file", "", "Live reload failed: the skin folder is gone",
         true},
        {"basic_interface renamed away and back", "basic_interface",
         "Live reload failed: the basic_interface folder is gone", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded f;
        // Appending an empty name to a path would leave a separator at its end, so the skin folder
        // is taken as it is.
        const std::filesystem::path folder = c.folder.empty() ? f.Skin() : f.Skin() / c.folder;
        const std::filesystem::path away = f.dir / "away";
        std::filesystem::rename(folder, away);
        if (c.fileInItsPlace) {
            f.dir.Write("skins/Blue", "not a folder");
        }
        // The folder above the skin is what is reported, also when it is basic_interface that went
        // away, so the reload has to check the skin's folders itself.
        EXPECT_EQ(f.reload->FilesChanged({f.Skin().parent_path()}), LiveReload::Outcome::Failed);
        EXPECT_EQ(f.Said(), c.said);
        EXPECT_EQ(PixelAt(f.form->Session().View(), 6, 7), kRed);

        // Saved while the folder is away: still gone, and no file is blamed.
        if (c.folder.empty()) {
            // Writes into the folder under its new name, while the change is reported under the
            // old one, where nothing can be read.
            WriteBmp(away / "back.bmp", ProgramFixture::Solid(20, 10, kWhite), Depth(24));
            EXPECT_EQ(f.reload->FilesChanged({f.Skin() / "back.bmp"}), LiveReload::Outcome::Failed);
            EXPECT_EQ(f.Said(), c.said);
        }
        if (c.fileInItsPlace) {
            // The file has to go first, because a folder cannot be renamed onto a file.
            std::filesystem::remove(f.Skin());
        }
        std::filesystem::rename(away, folder);
        EXPECT_EQ(f.reload->FilesChanged({f.Skin().parent_path()}), LiveReload::Outcome::Committed);
        EXPECT_EQ(f.Said(), "");
        // In the skin folder cases back.bmp was changed while away and must show white. In the
        // basic_interface case no bitmap changed, so red is right.
        EXPECT_EQ(PixelAt(f.form->Session().View(), 6, 7), c.folder.empty() ? kWhite : kRed);
    }
}

// The file comes back with other content, green instead of red, so the last check proves that it
// was read again.
TEST(LiveReload, AFileDeletedAndRestoredShowsAgain) {
    Loaded f;
    const std::string saved = BmpBytes(ProgramFixture::Solid(20, 10, kGreen), Depth(24));
    std::filesystem::remove(f.Skin() / "back.bmp");
    EXPECT_EQ(f.reload->FilesChanged({f.Skin(), f.Skin() / "back.bmp"}),
              LiveReload::Outcome::Waiting);
    EXPECT_EQ(f.reload->WaitEnded(), LiveReload::Outcome::Failed);
    EXPECT_EQ(f.Said(), "Live reload failed: back.bmp is gone");
    f.dir.Write("skins/Blue/back.bmp", saved);
    // Only the folder is reported when the file returns; that has to be enough to retry the load.
    EXPECT_EQ(f.reload->FilesChanged({f.Skin()}), LiveReload::Outcome::Committed);
    EXPECT_EQ(f.Said(), "");
    EXPECT_EQ(PixelAt(f.form->Session().View(), 6, 7), kGreen);
}

// Some editors delete a file before they write it again, so a missing description is given time
// like a bitmap cut short.
TEST(LiveReload, ASettingTxtDeletedBeforeItIsWrittenAgainIsWaitedFor) {
    Loaded f;
    std::filesystem::remove(f.Setting());
    EXPECT_EQ(f.reload->FilesChanged({f.Setting()}), LiveReload::Outcome::Waiting);
    EXPECT_EQ(f.reload->WaitEnded(), LiveReload::Outcome::Failed);
    EXPECT_EQ(f.Said(), "Live reload failed: setting.txt is gone");
    f.dir.Write("program/setting.txt", kFixtureLayout);
    // The text is the same as before the deletion, yet the outcome is Committed, not Unchanged: a
    // load after a failure must go through to clear it.
    EXPECT_EQ(f.reload->FilesChanged({f.Program()}), LiveReload::Outcome::Committed);
    EXPECT_EQ(f.Said(), "");
}

// One stream stays open over three writes, and the reload is told after each. The first two find a
// file cut short and wait; the third finds it whole and commits, with no failure text at any
// point.
TEST(LiveReload, AFileWrittenInChunksIsWaitedForAndNeverTold) {
    Loaded f;
    const std::string whole = BmpBytes(ProgramFixture::Solid(20, 10, kGreen), Depth(24));
    const size_t third = whole.size() / 3;
    std::ofstream file(f.Skin() / "back.bmp", std::ios::binary);
    std::vector<LiveReload::Outcome> outcomes;
    for (const size_t end : {third, 2 * third, whole.size()}) {
        // The last part takes the remainder of the division: 100 bytes would be written as 0 to
        // 33, 33 to 66 and 66 to 100.
        const size_t begin = end == third ? 0 : end == 2 * third ? third : 2 * third;
        file.write(whole.data() + begin, std::streamsize(end - begin));
        // Without the flush the bytes could still sit in the stream's buffer, and the reload would
        // see a shorter file than the loop means it to.
        file.flush();
        outcomes.push_back(f.reload->FilesChanged({f.Skin() / "back.bmp"}));
        EXPECT_EQ(f.Said(), "");
    }
    EXPECT_EQ(outcomes, (std::vector{LiveReload::Outcome::Waiting, LiveReload::Outcome::Waiting,
                                     LiveReload::Outcome::Committed}));
    EXPECT_EQ(PixelAt(f.form->Session().View(), 6, 7), kGreen);
    // Nothing is left waiting.
    EXPECT_EQ(f.reload->WaitEnded(), LiveReload::Outcome::Idle);
}

TEST(LiveReload, ChangesAroundTheSkinLoadNothingUnlessAFolderOfItCameOrWent) {
    Loaded f;
    // The first change around the skin takes the stamps of what the skin is read from.
    f.reload->FilesChanged({f.Program()});
    const uint64_t loads = f.form->LoadCount();
    f.dir.Write("skins/Other/readme.txt", "another skin beside this one");
    // Unchanged means that the change was looked at and none of the skin's sources had moved; the
    // load count below confirms that nothing was loaded.
    EXPECT_EQ(f.reload->FilesChanged({f.Skin().parent_path()}), LiveReload::Outcome::Unchanged);
    f.dir.Write("program/kelvane.ini", "[Main]\r\nTop=30\r\n");
    EXPECT_EQ(f.reload->FilesChanged({f.Program()}), LiveReload::Outcome::Unchanged);
    EXPECT_EQ(f.form->LoadCount(), loads);
    // The img folder replaced by another one is no longer the same folder.
    std::filesystem::rename(f.Program() / "img", f.dir / "old-img");
    // Puts a new img folder under the old name, so the path exists again by the time the reload
    // looks.
    WriteBmp(f.Program() / "img" / "logo.bmp", ProgramFixture::Solid(4, 4, kWhite));
    EXPECT_EQ(f.reload->FilesChanged({f.Program()}), LiveReload::Outcome::Committed);
    EXPECT_EQ(f.form->LoadCount(), loads + 1);
}

// CatchUp is given no paths, so it has to find out by itself what changed while the option was
// off.
TEST(LiveReload, SwitchedOnAgainItCatchesUpWithWhatChangedMeanwhile) {
    Loaded f;
    f.form->Item("LiveReload").Click();
    WriteBmp(f.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, kWhite), Depth(24));
    // While the option is off there is nothing to do, and the change must stay to be found after
    // the next click.
    EXPECT_EQ(f.reload->CatchUp(), LiveReload::Outcome::Idle);
    EXPECT_EQ(PixelAt(f.form->Session().View(), 6, 7), kRed);
    f.form->Item("LiveReload").Click();
    EXPECT_EQ(f.reload->CatchUp(), LiveReload::Outcome::Committed);
    EXPECT_EQ(PixelAt(f.form->Session().View(), 6, 7), kWhite);
}

// The words are chosen when the status is asked for, so one failure can be told in both languages
// without another reload.
TEST(LiveReload, TheStatusFollowsTheChosenLanguage) {
    Loaded f;
    ASSERT_EQ(f.form->LanguageName(), "Japanese");
    std::filesystem::rename(f.Skin(), f.dir / "away");
    f.reload->FilesChanged({f.Skin().parent_path()});
    EXPECT_EQ(LiveReloadStatus(*f.reload, ToolLanguageFor(f.form->LanguageName())),
              QString::fromUtf8(u8"自動再読込に失敗: スキンフォルダがありません"));
    EXPECT_EQ(LiveReloadStatus(*f.reload, ToolLanguageFor("English")),
              "Live reload failed: the skin folder is gone");
}

// Checks the wording alone, with failures made by hand and no files or session involved.
TEST(QuietFailure, EveryKindIsToldInBothLanguages) {
    using Kind = QuietFailure::Kind;
    struct Case {
        QuietFailure failure;
        const char* english;
        const char8_t* japanese;
    };
    // The defaults let a case give only the fields its kind puts into words.
    auto failure = [](Kind kind, const char* name, const char* detail = "", int line = 0,
                      int64_t bytes = 0, int64_t declared = 0) {
        QuietFailure f;
        f.kind = kind;
        f.name = name;
        f.detail = detail;
        f.line = line;
        f.bytes = bytes;
        f.declaredBytes = declared;
        return f;
    };
    // The detail with "%1" must come out unchanged: QString::arg would take it for a placeholder
    // if the detail were filled in before another argument. Details given in English stay English
    // within the Japanese text.
    const Case cases[] = {
        {failure(Kind::FolderGone, ""), "the skin folder is gone", u8"スキンフォルダがありません"},
        {failure(Kind::FolderGone, "img"), "the img folder is gone", u8"img フォルダがありません"},
        {failure(Kind::FileGone, "a.bmp"), "a.bmp is gone", u8"a.bmp がありません"},
        {failure(Kind::FileEmpty, "a.bmp"), "a.bmp is empty", u8"a.bmp が空です"},
        {failure(Kind::FileCutShort, "btn_use.bmp", "", 0, 100, 1078),
         "btn_use.bmp is cut short (100 of 1078 bytes)",
         u8"btn_use.bmp が途中で切れています（1078 バイトのうち 100 バイト）"},
        {failure(Kind::FileUnreadable, "a.bmp", "not a BMP file"),
         "cannot read a.bmp: not a BMP file", u8"a.bmp を読めません: not a BMP file"},
        {failure(Kind::Line, "", "not an integer: \"%1\"", 42),
         "setting.txt line 42: not an integer: \"%1\"",
         u8"setting.txt 42 行目: not an integer: \"%1\""},
        {failure(Kind::NoColorChip, ""), "setting.txt names no colorchip with @",
         u8"setting.txt に @ のカラーチップがありません"},
        {failure(Kind::Drawing, "", "mode"), "setting.txt: mode", u8"setting.txt: mode"},
        {failure(Kind::PackageCutShort, "Blue.zip", "its end record is missing"),
         "Blue.zip is cut short: its end record is missing",
         u8"Blue.zip が途中で切れています: its end record is missing"},
        {failure(Kind::Error, "", "disk on fire"), "disk on fire", u8"disk on fire"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuietFailureText(c.failure, ToolLanguage::English),
                  QString("Live reload failed: ") + c.english);
        EXPECT_EQ(QuietFailureText(c.failure, ToolLanguage::Japanese),
                  QString::fromUtf8(u8"自動再読込に失敗: ") +
                      QString::fromUtf8(reinterpret_cast<const char*>(c.japanese)));
    }
}

// For a packaged skin the zip is the file to wait for. Cut short it goes through the same stages
// as a bitmap: Waiting, then Failed, then Committed once it is whole.
TEST(LiveReload, AZipCutShortIsWaitedForAndThenToldAsAFailure) {
    ProgramFixture f;
    const auto zip = WriteArchive(f.dir / "Blue.zip", FolderEntries(f.Skin(), "Blue/"));
    const std::string whole = ReadAll(zip);
    f.Start();
    // Queues the answer to the file question that the next click raises.
    f.host.openFiles.push_back(zip.string());
    f.form->Item("OpenPackage").Click();
    ASSERT_TRUE(f.form->Session().Current().Loaded);
    LiveReload reload(f.form->Session(), f.host);

    // Every entry is still there: only the end record, which a zip writer writes last, is not.
    f.dir.Write("Blue.zip", whole.substr(0, whole.size() * 99 / 100));
    EXPECT_EQ(reload.FilesChanged({zip}), LiveReload::Outcome::Waiting);
    EXPECT_EQ(reload.WaitEnded(), LiveReload::Outcome::Failed);
    ASSERT_TRUE(reload.Failure());
    EXPECT_EQ(QuietFailureText(*reload.Failure(), ToolLanguage::English).toStdString(),
              "Live reload failed: Blue.zip is cut short: its end record is missing");
    // The detail is in Japanese here as well, because this failure comes from reading the archive
    // and not from a text given by the test.
    EXPECT_EQ(QuietFailureText(*reload.Failure(), ToolLanguage::Japanese),
              QString::fromUtf8(u8"自動再読込に失敗: Blue.zip が途中で切れています: "
                                u8"終端レコードがありません"));

    f.dir.Write("Blue.zip", whole);
    EXPECT_EQ(reload.FilesChanged({zip}), LiveReload::Outcome::Committed);
    EXPECT_FALSE(reload.Failure());
}
