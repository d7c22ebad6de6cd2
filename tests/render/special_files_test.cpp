// A FIFO, a folder or a device where the tool expects a file: it never waits on one, and says
// which file it could not use as the messages of an unreadable file do.
#include "../app/program_fixture.h"
#include "support/run_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A FIFO without a writer takes the place of `file`.
void MakeFifo(const std::filesystem::path& file) {
    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
}

} // namespace

TEST(SpecialFiles, AFifoAnywhereIsAnUnreadableFile) {
    struct Case {
        const char* name;
        // Below the fixture's folder.
        const char* fifo;
        std::vector<std::string> extra;
        int status;
        // "%" stands for the FIFO's full path.
        std::string out;
    };
    const Case cases[] = {
        {"a bitmap of the skin",
         "skins/Blue/back.bmp",
         {"--check"},
         0,
         "question:\n  ファイルが開けません！\n  back\n  チェックを続けますか？\nanswer: yes\n"
         "caption: Blue - Test Layout\n"},
        {"a bitmap of basic_interface",
         "skins/Blue/basic_interface/chip.bmp",
         {"--check"},
         0,
         "question:\n  ファイルが開けません！\n  chip\n  チェックを続けますか？\nanswer: yes\n"
         "caption: Blue - Test Layout\n"},
        {"a bitmap of img",
         "program/img/logo.bmp",
         {},
         0,
         "message:\n  imgディレクトリのファイルが開けない\n  logo\ncaption: Blue - Test Layout\n"},
        {"a bitmap in the report",
         "skins/Blue/back.bmp",
         {"--report"},
         1,
         "back.bmp (setting.txt line 3)\n  unreadable: cannot be read: the file is not a regular "
         "file\n"
         "1 problem in 1 file\n"},
        {"setting.txt",
         "program/setting.txt",
         {},
         1,
         "message:\n  % is not a regular file\ncaption: Blue - Kelvane NotFound Setting.txt!\n"},
        // Like a folder of that name: no language file.
        {"language.txt", "program/language.txt", {}, 0, "caption: Blue - Test Layout\n"},
        // Read as a settings file that cannot be read: every key takes its default.
        {"the settings file", "program/kelvane.ini", {}, 0, "caption: Blue - Test Layout\n"},
        {"the background picture",
         "back.jpg",
         {"--background", "%"},
         1,
         "caption: Blue - Test Layout\nmessage:\n  % is not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFixture f;
        const std::filesystem::path fifo = f.dir / c.fifo;
        MakeFifo(fifo);
        auto fill = [&](std::string text) {
            for (size_t at; (at = text.find('%')) != std::string::npos;) {
                text.replace(at, 1, fifo.string());
            }
            return text;
        };
        std::vector<std::string> args = {"--program-dir", f.Program().string(), "--skin",
                                         f.Skin().string()};
        for (const std::string& a : c.extra) {
            args.push_back(fill(a));
        }
        const CommandRun run = RunRender(args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, fill(c.out));
        std::error_code ec;
        EXPECT_EQ(std::filesystem::status(fifo, ec).type(), std::filesystem::file_type::fifo);
    }
}

// The view is written only into a regular file or a new one: a FIFO would wait for a reader
// forever, and a folder or a device is no picture file.
TEST(SpecialFiles, TheViewIsNeverWrittenIntoAnythingButARegularFile) {
    ProgramFixture f;
    const std::filesystem::path fifo = f.dir / "view.png";
    MakeFifo(fifo);
    for (const std::filesystem::path& out :
         {fifo, f.dir / "skins", std::filesystem::path("/dev/null")}) {
        const CommandRun run = RunRender({"--program-dir", f.Program().string(), "--skin",
                                          f.Skin().string(), "--out", out.string()});
        EXPECT_EQ(run.status, 1) << out;
        EXPECT_EQ(run.out, "") << out;
        EXPECT_NE(
            run.err.find("kelvane-render: --out " + out.string() + " is not a regular file\n"),
            std::string::npos)
            << run.err;
    }
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE(std::filesystem::is_directory(f.dir / "skins" / "Blue"));
}
