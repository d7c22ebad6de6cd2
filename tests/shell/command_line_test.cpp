// The folder named on the viewer's command line, as bytes.
#include "../app/program_fixture.h"
#include "io/ini_file.h"
#include "shell/command_line.h"
#include "shell_fixture.h"
#include "support/archive_writer.h"

#include <gtest/gtest.h>

// Each case moves the skin to a folder with the given bytes, passes that path as the single
// argument, and checks that the session's place is built from the same bytes.
TEST(CommandLine, OpensTheFolderNamedByItsBytes) {
    struct Case {
        const char* what;
        // Below the fixture's skins folder; the skin is moved there.
        std::string folder;
    };
    const Case cases[] = {
        {"a name in ASCII", "Blue"},
        // "ブル" in Shift-JIS, which is not valid UTF-8.
        {"a name in Shift-JIS", "\x83\x75\x83\x8B"},
        {"the same name in UTF-8", "\xE3\x83\x96\xE3\x83\xAB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rename changes the files on disk, so each case needs a fixture of its own.
        ProgramFixture f;
        const std::filesystem::path folder = f.dir / "skins" / c.folder;
        // The ASCII case names the folder where the skin already stands, so there is nothing to
        // move.
        if (folder != f.Skin()) {
            std::filesystem::rename(f.Skin(), folder);
        }
        f.Start();
        std::string program = "kelvane";
        std::string argument = folder.string();
        // Laid out like main's argv: writable strings and a closing null. The pointers refer into
        // the two std::string objects, which must outlive the call.
        char* argv[] = {program.data(), argument.data(), nullptr};
        OpenCommandLineFolder(*f.form, f.host, 2, argv);
        // The streamed text is evaluated only when the expectation fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(f.host.events.empty()) << f.host.events.front().text.toStdString();
        EXPECT_TRUE(f.form->Session().Shown().Loaded);
        EXPECT_EQ(f.form->Session().Place(), SkinPlace::Folder(argument));
    }
}

// A path without a package's extension gets the folder message, the session stays unloaded, and a
// call with no argument adds no further event.
TEST(CommandLine, ANameThatIsNoFolderIsSaidSo) {
    ProgramFixture f;
    f.Start();
    std::string program = "kelvane";
    std::string argument = (f.Skin() / "back.bmp").string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    OpenCommandLineFolder(*f.form, f.host, 2, argv);
    // An assertion rather than an expectation, because the lines below index the first event.
    ASSERT_EQ(f.host.events.size(), 1u);
    EXPECT_EQ(f.host.events[0].kind, HeadlessHost::Event::Kind::Error);
    // Without language.txt the viewer speaks Japanese.
    EXPECT_EQ(f.host.events[0].text,
              QString::fromStdString(argument) + QString::fromUtf8(u8" はフォルダではありません"));
    EXPECT_FALSE(f.form->Session().Shown().Loaded);

    // Without a name nothing happens.
    OpenCommandLineFolder(*f.form, f.host, 1, argv);
    // argv still held the path in that call, but argc was 1. The count decides, so the first error
    // is still the only event.
    EXPECT_EQ(f.host.events.size(), 1u);
}

TEST(CommandLine, OpensAPackageAndSaysSoOfOneThatIsNotThere) {
    ProgramFixture f;
    // The entries lie under "Blue/", so the skin is one folder down in the archive and not at its
    // root.
    const auto zip = WriteArchive(f.dir / "Blue.zip", FolderEntries(f.Skin(), "Blue/"));
    f.Start();
    std::string program = "kelvane";
    std::string argument = zip.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    OpenCommandLineFolder(*f.form, f.host, 2, argv);
    EXPECT_TRUE(f.host.events.empty()) << f.host.events.front().text.toStdString();
    EXPECT_TRUE(f.form->Session().Shown().Loaded);
    // The caption starts with the package's file name, extension included.
    EXPECT_EQ(f.form->Caption, "Blue.zip - Test Layout");

    // Nothing was written at this path. The .zip ending alone selects the package wording over the
    // folder wording.
    std::string gone = (f.dir / "Gone.zip").string();
    char* again[] = {program.data(), gone.data(), nullptr};
    OpenCommandLineFolder(*f.form, f.host, 2, again);
    ASSERT_EQ(f.host.events.size(), 1u);
    EXPECT_EQ(f.host.events[0].text,
              QString::fromStdString(gone) + QString::fromUtf8(u8" はパッケージではありません"));
}

TEST(CommandLine, ANameThatIsNoSkinIsSaidSoInEnglishWithTheShippedLanguages) {
    const std::pair<const char*, const char*> cases[] = {{"back.bmp", " is not a folder"},
                                                         {"Gone.zip", " is not a package"}};
    for (const auto& [name, said] : cases) {
        SCOPED_TRACE(name);
        ProgramFixture f;
        // Written before Start, so that the form has the language file when it comes up.
        f.dir.Write("program/language.txt", ShippedLanguages());
        f.Start();
        // The expected texts below are English, so a wrong language should stop the test here.
        ASSERT_EQ(f.form->LanguageName(), "English");
        std::string program = "kelvane";
        std::string argument = (f.Skin() / name).string();
        char* argv[] = {program.data(), argument.data(), nullptr};
        OpenCommandLineFolder(*f.form, f.host, 2, argv);
        ASSERT_EQ(f.host.events.size(), 1u);
        EXPECT_EQ(f.host.events[0].text, QString::fromStdString(argument + said));
    }
}

namespace {

// The captions of Tools > Recent skins.
std::vector<std::string> RecentCaptions(TKelvaneForm& form) {
    std::vector<std::string> captions;
    MenuItem& menu = form.Item("RecentSkins");
    for (size_t i = 0; i < menu.Count(); ++i) {
        captions.push_back(menu[i].Caption);
    }
    return captions;
}

} // namespace

// Follows the list through one life of the form and into the next: empty, filled by a package and
// a folder, saved on close, then read back by a new form on the same files.
TEST(RecentSkins, ARestartKeepsThemInASectionOfTheirOwnAndLastReopensTheNewest) {
    ProgramFixture f;
    const auto zip = WriteArchive(f.dir / "Blue.zip", FolderEntries(f.Skin(), "Blue/"));
    f.Start();
    EXPECT_FALSE(f.form->Item("RecentSkins").Enabled);
    std::string program = "kelvane";
    std::string last = "--last";
    char* argv[] = {program.data(), last.data(), nullptr};
    // Nothing opened yet: --last opens nothing and says nothing.
    OpenCommandLineFolder(*f.form, f.host, 2, argv);
    EXPECT_TRUE(f.host.events.empty());
    EXPECT_FALSE(f.form->Session().Current().Loaded);

    // Queued before the click, as the answer to the file dialog that the menu item opens.
    f.host.openFiles.push_back(zip.string());
    f.form->Item("OpenPackage").Click();
    f.Open(f.Skin());
    // A failed load is not remembered.
    const auto broken = f.dir.Write("Broken.7z", "not a package");
    f.form->WMDropFiles({broken.string()});
    // The host outlives the form, so what the failed drop reported would otherwise still be there
    // when the restart is checked for events.
    f.host.events.clear();
    EXPECT_EQ(f.form->RecentSkins(), (std::vector<std::string>{f.Skin().string(), zip.string()}));
    EXPECT_EQ(RecentCaptions(*f.form),
              (std::vector<std::string>{"&1 " + f.Skin().string(), "&2 " + zip.string()}));
    EXPECT_TRUE(f.form->Item("RecentSkins").Enabled);
    // Closing writes the settings, so the file is read only after this.
    f.form->FormClose();
    const IniFile ini(f.form->SettingsFile());
    EXPECT_EQ(ini.ReadString("RecentSkins", "Skin1", ""), f.Skin().string());
    EXPECT_EQ(ini.ReadString("RecentSkins", "Skin2", ""), zip.string());
    // Getting the default back shows that the main window's section has no such key.
    EXPECT_EQ(ini.ReadString("Main", "Skin1", "none"), "none");
    // Its own section, after the main window's.
    const std::string text = ReadAll(f.form->SettingsFile());
    EXPECT_LT(text.find("[Main]"), text.find("[RecentSkins]"));

    // The next start: the menu is there, and --last reopens the folder.
    f.form.reset();
    f.Start();
    EXPECT_EQ(f.form->RecentSkins(), (std::vector<std::string>{f.Skin().string(), zip.string()}));
    OpenCommandLineFolder(*f.form, f.host, 2, argv);
    EXPECT_TRUE(f.host.events.empty()) << f.host.events.front().text.toStdString();
    EXPECT_TRUE(f.form->Session().Current().Loaded);
    EXPECT_EQ(f.form->Session().Place(), SkinPlace::Folder(f.Skin()));
    // The package from the menu, which puts it first.
    f.form->Item("RecentSkins")[1].Click();
    // Index 1 was the package, as the folder had been opened last.
    EXPECT_EQ(f.form->Session().Place(), SkinPlace::Package(zip));
    EXPECT_EQ(f.form->RecentSkins(), (std::vector<std::string>{zip.string(), f.Skin().string()}));
}

// Ten copies overfill the list, one is opened again, and one is deleted and then chosen from the
// menu.
TEST(RecentSkins, HoldTheLastEightOnceEachAndForgetOneThatIsGone) {
    ProgramFixture f;
    f.Start();
    std::vector<std::string> opened;
    for (int i = 0; i < 10; ++i) {
        const std::filesystem::path copy = f.dir / "skins" / ("Copy" + std::to_string(i));
        std::filesystem::copy(f.Skin(), copy, std::filesystem::copy_options::recursive);
        f.Open(copy);
        // Kept newest first, like the list itself: after the loop opened[0] is Copy9 and opened[9]
        // is Copy0.
        opened.insert(opened.begin(), copy.string());
    }
    // Opened again: it moves to the front, not in twice.
    f.Open(opened[3]);
    // Before the second opening the list ran from Copy9 to Copy2. Copy6, which is opened[3], moves
    // to the front and the others keep their order. Copy1 and Copy0 had already dropped out.
    std::vector<std::string> expected = {opened[3], opened[0], opened[1], opened[2],
                                         opened[4], opened[5], opened[6], opened[7]};
    EXPECT_EQ(f.form->RecentSkins(), expected);
    EXPECT_EQ(f.form->Item("RecentSkins").Count(), 8u);

    f.form->FormClose();
    // The keys count from 1, so Skin8 holds the eighth and oldest entry, Copy2.
    EXPECT_EQ(IniFile(f.form->SettingsFile()).ReadString("RecentSkins", "Skin8", ""), opened[7]);

    std::filesystem::remove_all(opened[1]);
    f.host.events.clear();
    // The menu counts from 0 and follows the reordered list, so index 2 is opened[1], the folder
    // just deleted.
    f.form->Item("RecentSkins")[2].Click();
    ASSERT_EQ(f.host.events.size(), 1u);
    EXPECT_EQ(f.host.events[0].kind, HeadlessHost::Event::Kind::Error);
    EXPECT_NE(f.host.events[0].text.indexOf(QString::fromStdString(opened[1])), -1);
    // Only the missing folder leaves the list. The failed click does not move it to the front, and
    // the other seven keep their order.
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(f.form->RecentSkins(), expected);
    EXPECT_EQ(f.form->Item("RecentSkins").Count(), 7u);
    // A shorter list leaves no old entry behind.
    f.form->FormClose();
    EXPECT_EQ(IniFile(f.form->SettingsFile()).ReadString("RecentSkins", "Skin8", "none"), "");
}
