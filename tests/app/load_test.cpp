/*
 * Checks the loads a person starts, by opening a folder or a package, dropping one, or reloading,
 * and what the program refuses to load. A test first prepares the fixture's files, then calls
 * Start and opens the skin through the form, while the headless host answers questions from its
 * queues and records progress bars and messages. The results are read from the session, the form's
 * captions and menus, and the host's records. The refusal tests also check that nothing half
 * loaded is left in the session.
 */
#include "program_fixture.h"
#include "support/archive_writer.h"
#include "support/bmp_writer.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

// Follows one plain load from the chosen folder to the pixels, including the captions, the enabled
// menus and the two progress bars.
TEST(Open, LoadsTheChosenFolderAndShowsTheUsualSet) {
    ProgramFixture f;
    f.Start();
    f.Open(f.Skin());
    const std::string skin = f.Skin().string();
    EXPECT_EQ(f.form->OpenDir1(), skin);
    EXPECT_EQ(f.form->Session().Place(), SkinPlace::Folder(skin));
    EXPECT_EQ(f.form->Caption, "Blue - Test Layout");
    EXPECT_EQ(f.form->Label2.Caption, "Blue");
    EXPECT_TRUE(f.form->Session().Shown().Loaded);
    EXPECT_FALSE(f.form->StartupPictureVisible);
    for (const char* enabled : {"H1", "M2", "Z1", "R1", "Show1", "S1"}) {
        EXPECT_TRUE(f.form->Item(enabled).Enabled) << enabled;
    }
    EXPECT_TRUE(f.host.events.empty());
    // The load's bar steps once per file; the redraw's once per window of the z-order.
    ASSERT_EQ(f.host.progress.size(), 2u);
    EXPECT_EQ(f.host.progress[0].max, 5);
    EXPECT_EQ(f.host.progress[0].steps, 5);
    EXPECT_EQ(f.host.progress[0].top, 224);
    EXPECT_EQ(f.host.progress[0].left, 156);
    EXPECT_EQ(f.host.progress[1].max, 1);
    EXPECT_EQ(f.host.progress[1].steps, 2);
    EXPECT_FALSE(f.host.progress[0].open);
    // Main stands at 5,6: red back, blue button at 2,2 inside it; the rest is background.
    EXPECT_TRUE(PixelsAre(f.form->Session().View(), 4, 8, 4, 1, {kFuchsia, kRed, kRed, kBlue}));
    EXPECT_TRUE(PixelsAre(f.form->Session().View(), 5, 5, 1, 2, {kFuchsia, kRed}));
    // The palette was sampled from the colorchip.
    EXPECT_EQ(f.form->Session().Shown().ColorChip[3], PixelToColorValue(kGrey));
    EXPECT_EQ(f.form->Session().Shown().ColorChip[0], PixelToColorValue(kWhite));
}

// The two open commands each remember a start folder of their own, so using one must leave the
// other's as it was.
TEST(Open, SecondOpenKeepsItsOwnStartFolder) {
    ProgramFixture f;
    f.Start();
    const std::string before = f.form->OpenDir1();
    f.host.folders.push_back(f.Skin().string());
    f.form->Item("W1").Click();
    EXPECT_EQ(f.form->OpenDir2(), f.Skin().string());
    EXPECT_EQ(f.form->OpenDir1(), before);
    EXPECT_TRUE(f.form->Session().Shown().Loaded);
}

// No folder was queued at the host, so the question counts as cancelled, and not even a progress
// bar may appear.
TEST(Open, CancellingChangesNothing) {
    ProgramFixture f;
    f.Start();
    const QString caption = f.form->Caption;
    f.form->Item("Open1").Click();
    EXPECT_EQ(f.form->Caption, caption);
    EXPECT_TRUE(f.form->Session().Place().empty());
    EXPECT_FALSE(f.form->Session().Shown().Loaded);
    EXPECT_TRUE(f.host.progress.empty());
}

TEST(Open, FilesAndSubFolderAreFoundWithAnyLetterCase) {
    ProgramFixture f;
    // On a file system that tells case apart these are names the layout does not contain, so a
    // plain lookup would miss them.
    std::filesystem::rename(f.Skin() / "back.bmp", f.Skin() / "BACK.BMP");
    std::filesystem::rename(f.Skin() / "basic_interface", f.Skin() / "Basic_Interface");
    std::filesystem::rename(f.Program() / "img", f.Program() / "IMG");
    f.Start();
    // With the check on, a file that is not found would raise a message, so an empty event list
    // means that all were found.
    f.form->SetFileCheck(true);
    f.Open(f.Skin());
    // The text after << is evaluated only when the check fails, and then there is a first event to
    // read.
    EXPECT_TRUE(f.host.events.empty()) << f.host.events[0].text.toStdString();
    EXPECT_TRUE(f.form->Session().Shown().Loaded);
}

TEST(Drop, AFolderLoadsWithoutChangingTheStartFolders) {
    ProgramFixture f;
    f.Start();
    f.form->WMDropFiles({f.Skin().string()});
    EXPECT_EQ(f.form->Caption, "Blue - Test Layout");
    EXPECT_EQ(f.form->Label2.Caption, "Blue");
    EXPECT_EQ(f.form->OpenDir1(), "C:\\Program Files\\Halvorn\\Duskmere\\skin");
    EXPECT_TRUE(f.form->Session().Shown().Loaded);
}

TEST(Drop, SeveralItemsAreIgnoredAndAFileReloads) {
    ProgramFixture f;
    f.Start();
    // Two items at once give no load at all, which the missing progress bar shows.
    f.form->WMDropFiles({f.Skin().string(), f.Skin().string()});
    EXPECT_TRUE(f.host.progress.empty());
    f.Open(f.Skin());
    const size_t bars = f.host.progress.size();
    f.form->WMDropFiles({(f.Skin() / "back.bmp").string()});
    // One load adds two bars, one for reading the files and one for the redraw. The place stays
    // the skin folder and does not become the dropped file.
    EXPECT_EQ(f.host.progress.size(), bars + 2);
    EXPECT_EQ(f.form->Session().Place(), SkinPlace::Folder(f.Skin()));
    EXPECT_TRUE(f.form->Session().Shown().Loaded);
}

TEST(Reload, LoadsTheSameFilesAgain) {
    ProgramFixture f;
    f.Start();
    f.Open(f.Skin());
    // The size stays the same and only the colour changes, so a green pixel proves that the file
    // was read again.
    WriteBmp(f.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, kGreen));
    f.form->Item("R1").Click();
    EXPECT_EQ(f.form->Session().Shown().SkinFiles.size(), 5u);
    EXPECT_TRUE(PixelsAre(f.form->Session().View(), 5, 6, 1, 1, {kGreen}));
}

// A file missing from the program's img folder is named without its extension in a single message,
// and the load still completes.
TEST(LoadPass, MissingImgFileIsReportedEvenWithTheCheckOff) {
    ProgramFixture f;
    std::filesystem::remove(f.Program() / "img" / "logo.bmp");
    f.Start();
    f.Open(f.Skin());
    ASSERT_EQ(f.host.Texts().size(), 1u);
    EXPECT_EQ(f.host.Texts()[0], f.form->Session().Messages()[kMsgImgFileUnreadable] + "\nlogo");
    EXPECT_TRUE(f.form->Session().Shown().Loaded);
}

TEST(LoadPass, BadLayoutLineIsReportedWithItsNumber) {
    std::string layout = kFixtureLayout;
    layout += "btn,1,2,zz,NONFILE,NONFILE, // a comment\r\n";
    ProgramFixture f(layout);
    f.Start();
    f.Open(f.Skin());
    ASSERT_EQ(f.host.Texts().size(), 1u);
    EXPECT_EQ(f.host.Texts()[0],
              Sjis(u8"setting.txtｴﾗｰ\n18行目\n") + "btn,1,2,zz,NONFILE,NONFILE, // a comment");
    EXPECT_FALSE(f.form->Session().Shown().Loaded);
    // The description is read before any bitmap, so a bad line leaves no skin files and no
    // progress bar.
    EXPECT_TRUE(f.form->Session().Shown().SkinFiles.empty());
    EXPECT_TRUE(f.host.progress.empty());
    EXPECT_EQ(f.form->Session().Shown().Layout.ColorChipIndex, -1);
    // The Show menu holds the windows read so far.
    EXPECT_EQ(f.form->Item("Show1").Count(), 2u);
}

TEST(LoadPass, MissingLayoutDescriptionIsAnError) {
    ProgramFixture f;
    f.Start();
    // Removed after Start, so it is the load that finds the description missing.
    std::filesystem::remove(f.Program() / "setting.txt");
    f.Open(f.Skin());
    ASSERT_EQ(f.host.events.size(), 1u);
    EXPECT_EQ(f.host.events[0].kind, HeadlessHost::Event::Kind::Error);
    EXPECT_FALSE(f.form->Session().Shown().Loaded);
}

// The limit applies to the sum over the windows and not just to each one, and it is checked before
// any buffer exists.
TEST(LoadPass, WindowsTooLargeToHoldAreRefusedAndReadAgainNextTime) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> replaced;
        std::string message;
    };
    // In the second case two windows of 8000 x 8000 hold 128000000 pixels, exactly the limit; the
    // 10 x 10 third one adds the 100 that go beyond it.
    const Case cases[] = {
        // The message names the description and the window.
        {"one window",
         {{".Other=10,10", ".Other=60000,60000"}},
         "setting.txt: the window Other: a bitmap of 60000 x 60000"},
        // Each window is within what one bitmap may hold; together they are not, and none is
        // made.
        {"the windows together",
         {{".Main=20,10", ".Main=8000,8000"},
          {".Other=10,10", ".Other=8000,8000"},
          {"@chip", ".Third=10,10,0,0,2\r\n@chip"}},
         "setting.txt: its windows hold 128000100 pixels together, more than this program "
         "accepts (128000000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string layout = kFixtureLayout;
        for (const auto& [from, to] : c.replaced) {
            // If the text to replace is missing from the fixture's layout, find gives npos and
            // replace throws, so a case cannot pass with an unchanged layout.
            layout.replace(layout.find(from), from.size(), to);
        }
        ProgramFixture f(layout);
        f.Start();
        f.Open(f.Skin());
        EXPECT_FALSE(f.form->Session().Shown().Loaded);
        // The same value as after a bad line, so the refused description does not count as read.
        EXPECT_EQ(f.form->Session().Shown().Layout.ColorChipIndex, -1);
        EXPECT_TRUE(f.form->Session().Shown().WindowBuffers.empty());
        ASSERT_FALSE(f.host.events.empty());
        const HeadlessHost::Event& error = f.host.events.back();
        EXPECT_EQ(error.kind, HeadlessHost::Event::Kind::Error);
        EXPECT_TRUE(error.text.contains(QString::fromStdString(c.message)))
            << error.text.toStdString();
    }
}

namespace {

// A BMP of 1 080 bytes that declares 8 000 x 8 000 pixels: a palette of 256 colours and an RLE8
// stream that ends at once.
std::string HugeRle8() {
    BmpFormat format;
    format.bitsPerPixel = 8;
    format.rle = true;
    // The 256 palette entries take 1024 of the 1080 bytes; headers of 54 bytes and the 2 bytes of
    // the stream make up the rest.
    format.palette.assign(256, 0);
    // The length is given because the first byte is zero, at which a string made from a plain
    // literal would end.
    return BmpBytesWithPixelData(8000, 8000, format, std::string("\x00\x01", 2));
}

} // namespace

// The sizes the files declare are added up before any is decoded, so a few small files cannot ask
// for more memory than allowed. Four times 64000000 and the logo's 16 make the 256000016 in the
// message.
TEST(LoadPass, ASkinWhoseBitmapsTogetherAreTooLargeIsRefusedBeforeAnyIsMade) {
    // Each bitmap is within the limit of one; four of them are beyond what a skin may hold (the
    // img folder's 4 x 4 logo counts too).
    const std::string huge = HugeRle8();
    ASSERT_EQ(huge.size(), 1080u);
    for (const bool packaged : {false, true}) {
        SCOPED_TRACE(packaged ? "package" : "folder");
        ProgramFixture f;
        for (const char* name :
             {"back.bmp", "btn.bmp", "btn_hover.bmp", "basic_interface/chip.bmp"}) {
            f.dir.Write("skins/Blue/" + std::string(name), huge);
        }
        f.Start();
        std::string skin = f.Skin().string();
        if (packaged) {
            // The archive is packed after the large files were written, so both runs load the same
            // bitmaps. Only the name at the head of the message differs: the zip's path with
            // "/Blue" after it.
            const auto zip = WriteArchive(f.dir / "Blue.zip", FolderEntries(f.Skin(), "Blue/"));
            skin = zip.string() + "/Blue";
            f.host.openFiles.push_back(zip.string());
            f.form->Item("OpenPackage").Click();
        } else {
            f.Open(f.Skin());
        }
        EXPECT_FALSE(f.form->Session().Current().Loaded);
        EXPECT_TRUE(f.form->Session().Current().SkinFiles.empty());
        ASSERT_FALSE(f.host.events.empty());
        const HeadlessHost::Event& error = f.host.events.back();
        EXPECT_EQ(error.kind, HeadlessHost::Event::Kind::Error);
        EXPECT_EQ(error.text.toStdString(),
                  skin + ": its bitmaps declare 256000016 pixels together, more than this program "
                         "loads for a skin (128000000)");
        // The session keeps the reason as data too, so the refusal can be told without reading the
        // message.
        ASSERT_TRUE(f.form->Session().CurrentLoad().stop);
        EXPECT_EQ(f.form->Session().CurrentLoad().stop->kind, LoadStop::Kind::Error);
    }
}

// The options belong to the session and the menu mirrors them, so a change from either side must
// reach the other.
TEST(Options, TheMenusCheckMarksFollowTheSessionsOptions) {
    ProgramFixture f;
    f.Start();
    f.Open(f.Skin());
    SkinSession& session = f.form->Session();
    session.SetOptionalShown(true);
    session.SetFileCheck(true);
    session.CheckSet(kPresetFried);
    f.form->Item("R1").Click();
    // The reload took the options, and the menu shows them.
    EXPECT_TRUE(session.Current().OptionalShown);
    // The second window, Other, is hidden in the usual set and visible here because the optional
    // windows were asked for before the reload.
    EXPECT_TRUE(session.Current().Layout.Windows[1].Visible);
    EXPECT_TRUE(f.form->Item("M2").Checked());
    EXPECT_TRUE(f.form->Item("N256C1").Checked());
    EXPECT_TRUE(f.form->Item("N5").Checked());
    EXPECT_FALSE(f.form->Item("N4").Checked());
    // A menu item changes the session's option, not only its own mark.
    f.form->Item("N256C1").Click();
    EXPECT_FALSE(session.FileCheck());
    EXPECT_FALSE(f.form->Item("N256C1").Checked());
}
