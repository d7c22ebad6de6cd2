#include "app/handout_report.h"
#include "app/live_reload.h"
#include "base/text_file.h"
#include "program_fixture.h"
#include "support/image_compare.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// The fixture's program with the skin loaded and live reload at hand.
struct Loaded : ProgramFixture {
    std::unique_ptr<LiveReload> reload;

    Loaded() {
        Start();
        Open(Skin());
        reload = std::make_unique<LiveReload>(*form, host);
    }

    std::filesystem::path Setting() const { return Program() / "setting.txt"; }

    // Writes the file as an editor that saves into a new file and renames it over the old one.
    void SaveByRename(const std::filesystem::path& path, const std::string& bytes) {
        const std::filesystem::path temp = path.string() + ".tmp";
        std::ofstream(temp, std::ios::binary) << bytes;
        std::filesystem::rename(temp, path);
    }

    // Where the windows stand: place, visibility, and the z-order.
    std::string Arrangement() const {
        std::string text;
        for (const vWindow& w : form->V.Layout.Windows) {
            text += w.Name + "@" + std::to_string(w.Left) + "," + std::to_string(w.Top) +
                    (w.Visible ? " shown; " : " hidden; ");
        }
        for (const unsigned u : form->V.ZOrder) {
            text += form->V.Layout.Windows[u].Name + " ";
        }
        return text;
    }
};

} // namespace

TEST(LiveReload, WatchesTheDescriptionTheThreeFoldersAndEveryBitmapWhileASkinIsLoaded) {
    ProgramFixture f;
    f.Start();
    LiveReload reload(*f.form, f.host);
    EXPECT_TRUE(f.form->Item("LiveReload").Checked());
    EXPECT_TRUE(reload.WatchedPaths().empty());
    f.Open(f.Skin());
    const std::vector<std::filesystem::path> paths = reload.WatchedPaths();
    for (const std::filesystem::path& p :
         {f.Program() / "setting.txt", f.Skin(), f.Skin() / "basic_interface", f.Program() / "img",
          f.Skin() / "back.bmp", f.Skin() / "btn_hover.bmp",
          f.Skin() / "basic_interface" / "chip.bmp", f.Program() / "img" / "logo.bmp"}) {
        EXPECT_NE(std::find(paths.begin(), paths.end(), p), paths.end()) << p;
    }
    f.form->Item("LiveReload").Click();
    EXPECT_TRUE(reload.WatchedPaths().empty());
}

TEST(LiveReload, AChangedBitmapShowsAtOnceAndTheArrangementStays) {
    Loaded f;
    // Arrange: Other shown in front, Main dragged to 30,20, the magnifier on Main.
    f.form->Item("Show1")[1].Click();
    f.form->ImageBackMouseDown(MouseButton::Left, 20, 7);
    f.form->ImageBackMouseMove(true, 45, 21);
    f.form->ImageBackMouseUp(MouseButton::Left, 45, 21);
    f.form->ImageBackMouseDown(MouseButton::Left, 1, 1);
    f.form->ImageBackMouseUp(MouseButton::Left, 1, 1);
    f.zoom->FormResize(20, 20);
    f.zoom->Show();
    f.zoom->ZoomAt(40, 28);
    const std::string arranged = f.Arrangement();
    ASSERT_EQ(arranged, "Main@30,20 shown; Other@0,0 shown; Other Main ");
    ASSERT_EQ(PixelAt(f.zoom->Picture, 10, 10), kRed);
    f.host.events.clear();

    f.SaveByRename(f.Skin() / "back.bmp", BmpBytes(ProgramFixture::Solid(20, 10, kWhite)));
    f.reload->FilesChanged({f.Skin() / "back.bmp"});

    EXPECT_EQ(f.reload->Status(), "");
    EXPECT_TRUE(f.host.events.empty());
    EXPECT_EQ(f.Arrangement(), arranged);
    EXPECT_TRUE(f.form->Item("N4").Checked());
    EXPECT_TRUE(f.form->Item("Show1")[1].Checked());
    EXPECT_EQ(PixelAt(f.form->V.View, 31, 21), kWhite);
    EXPECT_EQ(PixelAt(f.form->V.View, 33, 23), kBlue);
    EXPECT_TRUE(f.zoom->Visible());
    EXPECT_EQ(PixelAt(f.zoom->Picture, 10, 10), kWhite);
}

TEST(LiveReload, AHalfWrittenFileKeepsTheLastGoodViewAndAsksNothing) {
    Loaded f;
    // The file check is on: a load the person starts would ask about the file.
    f.form->Item("N256C1").SetChecked(true);
    const QImage before = f.form->V.View.copy();
    f.host.events.clear();
    const std::string whole = BmpBytes(ProgramFixture::Solid(20, 10, kGreen), Depth(24));

    std::ofstream(f.Skin() / "back.bmp", std::ios::binary) << whole.substr(0, whole.size() / 2);
    f.reload->FilesChanged({f.Skin() / "back.bmp"});
    EXPECT_TRUE(SameImage(f.form->V.View, before));
    EXPECT_TRUE(f.form->V.Loaded);
    EXPECT_EQ(f.reload->Status(), "Live reload failed: cannot read back.bmp");
    EXPECT_TRUE(f.host.events.empty());
    // The hover look still works on what is shown.
    f.form->ImageBackMouseMove(false, 10, 10);
    EXPECT_EQ(PixelAt(f.form->V.View, 10, 10), kGreen);

    std::ofstream(f.Skin() / "back.bmp", std::ios::binary) << whole;
    f.reload->FilesChanged({f.Skin() / "back.bmp"});
    EXPECT_EQ(f.reload->Status(), "");
    EXPECT_EQ(PixelAt(f.form->V.View, 6, 7), kGreen);
    EXPECT_TRUE(f.host.events.empty());
    EXPECT_TRUE(f.form->Item("N256C1").Checked());
}

TEST(LiveReload, AFileThatGoesAwayFailsAndAFileTheSkinNeverHadDoesNot) {
    Loaded f;
    std::filesystem::remove(f.Skin() / "btn_hover.bmp");
    f.reload->FilesChanged({f.Skin()});
    EXPECT_EQ(f.reload->Status(), "Live reload failed: cannot read btn_hover.bmp");

    // Loaded by a person without it, the skin reloads without it.
    f.form->Item("R1").Click();
    ASSERT_TRUE(f.form->V.Loaded);
    std::filesystem::remove(f.Skin() / "basic_interface" / "chip.bmp");
    WriteBmp(f.Skin() / "btn.bmp", ProgramFixture::Solid(6, 4, kWhite), Depth(8));
    f.reload->FilesChanged({f.Skin()});
    EXPECT_EQ(f.reload->Status(), "Live reload failed: cannot read basic_interface/chip.bmp");
    WriteBmp(f.Skin() / "basic_interface" / "chip.bmp", ProgramFixture::Solid(32, 8, kWhite));
    f.reload->FilesChanged({f.Skin() / "btn.bmp"});
    EXPECT_EQ(f.reload->Status(), "");
    EXPECT_EQ(PixelAt(f.form->V.View, 8, 9), kWhite);
}

TEST(LiveReload, TheDescriptionIsReadAgainOnlyWhenItChanged) {
    Loaded f;
    f.form->ImageBackMouseDown(MouseButton::Left, 20, 7);
    f.form->ImageBackMouseMove(true, 25, 8);
    f.form->ImageBackMouseUp(MouseButton::Left, 25, 8);
    // A grey strip over Main's top row, and a new window that the usual set shows.
    const std::string changed = std::string(kFixtureLayout) +
                                "*Main\r\nNONFILE,0,0,5,3,NONFILE,20,1,\r\n" +
                                ".New=4,4,40,40,1\r\n*New\r\nNONFILE,0,0,6,3,NONFILE,4,4,\r\n";
    f.SaveByRename(f.Setting(), changed);

    f.reload->FilesChanged({f.Skin() / "back.bmp"});
    EXPECT_EQ(PixelAt(f.form->V.View, 10, 7), kRed);
    EXPECT_EQ(f.form->V.Layout.Windows.size(), 2u);

    f.reload->FilesChanged({f.Setting()});
    EXPECT_EQ(f.reload->Status(), "");
    ASSERT_EQ(f.form->V.Layout.Windows.size(), 3u);
    EXPECT_EQ(f.form->V.Layout.Windows[0].Left, 10);
    EXPECT_EQ(PixelAt(f.form->V.View, 15, 7), kGrey);
    EXPECT_EQ(PixelAt(f.form->V.View, 41, 41), kGrey);
    EXPECT_EQ(f.Arrangement(),
              "Main@10,7 shown; Other@0,0 hidden; New@40,40 shown; Main Other New ");
    ASSERT_EQ(f.form->Item("Show1").Count(), 3u);
    EXPECT_TRUE(f.form->Item("Show1")[2].Checked());
    EXPECT_TRUE(f.host.events.empty());
}

TEST(LiveReload, ALayoutErrorKeepsTheLastGoodViewAndNamesTheLine) {
    Loaded f;
    const QImage before = f.form->V.View.copy();
    f.host.events.clear();
    struct Case {
        const char* what;
        std::string layout;
        QString status;
    };
    const Case cases[] = {
        {"bad line", std::string(kFixtureLayout) + "*Nowhere\r\n",
         "Live reload failed: setting.txt line 18: *Nowhere"},
        {"no colorchip", "//T\r\n-A\r\nback,20,10\r\n.Main=20,10,5,6,1\r\n",
         "Live reload failed: setting.txt names no colorchip with @"},
        {"mode beyond 11",
         std::string(kFixtureLayout) + "*Main\r\nNONFILE,0,0,12,0,NONFILE,1,1,\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.SaveByRename(f.Setting(), c.layout);
        f.reload->FilesChanged({f.Setting()});
        if (!c.status.isEmpty()) {
            EXPECT_EQ(f.reload->Status(), c.status);
        } else {
            EXPECT_TRUE(f.reload->Status().startsWith("Live reload failed: setting.txt: "))
                << f.reload->Status().toStdString();
        }
        EXPECT_TRUE(SameImage(f.form->V.View, before));
        EXPECT_TRUE(f.form->V.Loaded);
        EXPECT_EQ(f.form->V.Layout.Windows.size(), 2u);
        EXPECT_TRUE(f.host.events.empty());
    }
    // The next change tries again.
    f.SaveByRename(f.Setting(), kFixtureLayout);
    f.reload->FilesChanged({f.Setting()});
    EXPECT_EQ(f.reload->Status(), "");
}

TEST(LiveReload, DoesNothingWhileTheOptionIsOffOrNoSkinIsLoaded) {
    Loaded f;
    f.form->Item("LiveReload").Click();
    EXPECT_FALSE(f.form->Item("LiveReload").Checked());
    WriteBmp(f.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, kWhite));
    f.reload->FilesChanged({f.Skin() / "back.bmp"});
    EXPECT_EQ(PixelAt(f.form->V.View, 6, 7), kRed);

    ProgramFixture empty;
    empty.Start();
    LiveReload idle(*empty.form, empty.host);
    idle.FilesChanged({empty.Program() / "setting.txt"});
    EXPECT_FALSE(empty.form->V.Loaded);
    EXPECT_TRUE(empty.host.events.empty());
}

TEST(LiveReload, TheOptionsAreStoredInTheSettingsFile) {
    ProgramFixture f;
    f.Start();
    EXPECT_TRUE(f.form->Item("LiveReload").Checked());
    EXPECT_FALSE(f.form->Item("PixelInfo").Checked());
    f.form->Item("LiveReload").Click();
    f.form->Item("PixelInfo").Click();
    f.form->FormClose();
    ProgramFixture again;
    again.dir.Write("program/kelvane.ini", ReadFileBytes(f.Program() / "kelvane.ini", 1 << 20));
    again.Start();
    EXPECT_FALSE(again.form->Item("LiveReload").Checked());
    EXPECT_TRUE(again.form->Item("PixelInfo").Checked());

    // Back to the defaults: the keys stay and say so.
    again.form->Item("LiveReload").Click();
    again.form->Item("PixelInfo").Click();
    again.form->FormClose();
    const std::string ini = ReadFileBytes(again.Program() / "kelvane.ini", 1 << 20);
    EXPECT_NE(ini.find("LiveReload=1\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("PixelInfo=0\r\n"), std::string::npos) << ini;
}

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
        f.dir.Write(c.file, "BM");
        f.Start();
        f.Open(f.Skin());
        ASSERT_TRUE(f.form->V.Loaded);
        LiveReload reload(*f.form, f.host);

        WriteBmp(f.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, kWhite), Depth(24));
        reload.FilesChanged({f.Skin() / "back.bmp"});
        EXPECT_EQ(reload.Status(), "");
        EXPECT_EQ(PixelAt(f.form->V.View, 6, 7), kWhite);
    }
}

TEST(LiveReload, EveryCommittedLoadIsAnnouncedOnceAndTheReportFollowsIt) {
    Loaded f;
    auto announced = [&] {
        return std::count(f.host.stateChanges.begin(), f.host.stateChanges.end(),
                          Aspect::SkinLoaded);
    };
    ASSERT_EQ(announced(), 1);
    ASSERT_TRUE(HandOutReport(*f.form).empty());
    const uint64_t loads = f.form->LoadCount();

    // A button cut to the wrong size: the view and the report both show it.
    WriteBmp(f.Skin() / "btn.bmp", ProgramFixture::Solid(7, 4, kWhite), Depth(8));
    f.reload->FilesChanged({f.Skin() / "btn.bmp"});
    EXPECT_EQ(announced(), 2);
    EXPECT_EQ(f.form->LoadCount(), loads + 1);
    EXPECT_EQ(PixelAt(f.form->V.View, 13, 9), kWhite);
    std::vector<Finding> findings = HandOutReport(*f.form);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].kind, FindingKind::Size);
    EXPECT_EQ(findings[0].width, 7);

    // A failed reload commits nothing and announces nothing.
    f.dir.Write("skins/Blue/btn.bmp", "BM");
    f.reload->FilesChanged({f.Skin() / "btn.bmp"});
    EXPECT_EQ(f.reload->Status(), "Live reload failed: cannot read btn.bmp");
    EXPECT_EQ(announced(), 2);
    EXPECT_EQ(HandOutReport(*f.form).size(), 1u);

    // Mended, the finding goes.
    WriteBmp(f.Skin() / "btn.bmp", ProgramFixture::Solid(6, 4, kWhite), Depth(8));
    f.reload->FilesChanged({f.Skin() / "btn.bmp"});
    EXPECT_EQ(announced(), 3);
    EXPECT_TRUE(HandOutReport(*f.form).empty());
    EXPECT_TRUE(f.host.events.empty());
}
