// The folder named on the viewer's command line, as bytes.
#include "../app/program_fixture.h"
#include "shell/command_line.h"
#include "support/archive_writer.h"

#include <gtest/gtest.h>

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
        ProgramFixture f;
        const std::filesystem::path folder = f.dir / "skins" / c.folder;
        if (folder != f.Skin()) {
            std::filesystem::rename(f.Skin(), folder);
        }
        f.Start();
        std::string program = "kelvane";
        std::string argument = folder.string();
        char* argv[] = {program.data(), argument.data(), nullptr};
        OpenCommandLineFolder(*f.form, f.host, 2, argv);
        EXPECT_TRUE(f.host.events.empty()) << f.host.events.front().text.toStdString();
        EXPECT_TRUE(f.form->Session().Shown().Loaded);
        EXPECT_EQ(f.form->Session().Place(), SkinPlace::Folder(argument));
    }
}

TEST(CommandLine, ANameThatIsNoFolderIsSaidSo) {
    ProgramFixture f;
    f.Start();
    std::string program = "kelvane";
    std::string argument = (f.Skin() / "back.bmp").string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    OpenCommandLineFolder(*f.form, f.host, 2, argv);
    ASSERT_EQ(f.host.events.size(), 1u);
    EXPECT_EQ(f.host.events[0].kind, HeadlessHost::Event::Kind::Error);
    EXPECT_EQ(f.host.events[0].text, QString::fromStdString(argument + " is not a folder"));
    EXPECT_FALSE(f.form->Session().Shown().Loaded);

    // Without a name nothing happens.
    OpenCommandLineFolder(*f.form, f.host, 1, argv);
    EXPECT_EQ(f.host.events.size(), 1u);
}

TEST(CommandLine, OpensAPackageAndSaysSoOfOneThatIsNotThere) {
    ProgramFixture f;
    const auto zip = WriteArchive(f.dir / "Blue.zip", FolderEntries(f.Skin(), "Blue/"));
    f.Start();
    std::string program = "kelvane";
    std::string argument = zip.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    OpenCommandLineFolder(*f.form, f.host, 2, argv);
    EXPECT_TRUE(f.host.events.empty()) << f.host.events.front().text.toStdString();
    EXPECT_TRUE(f.form->Session().Shown().Loaded);
    EXPECT_EQ(f.form->Caption, "Blue.zip - Test Layout");

    std::string gone = (f.dir / "Gone.zip").string();
    char* again[] = {program.data(), gone.data(), nullptr};
    OpenCommandLineFolder(*f.form, f.host, 2, again);
    ASSERT_EQ(f.host.events.size(), 1u);
    EXPECT_EQ(f.host.events[0].text, QString::fromStdString(gone + " is not a package"));
}
