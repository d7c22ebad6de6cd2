// No output of kelvane-render or of the viewer replaces a file the run reads, whatever names
// it: the file itself, a hard link or a symbolic link to it.
#include "../app/program_fixture.h"
#include "support/archive_writer.h"
#include "support/run_command.h"

#include <QImage>
#include <gtest/gtest.h>
#include <map>

namespace {

// Every file below the fixture's folder with its bytes, so that a file written anywhere, a
// temporary one left behind or an input changed shows.
std::map<std::string, std::string> Tree(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        files[e.path().lexically_relative(dir).string()] =
            e.is_symlink()        ? "-> " + std::filesystem::read_symlink(e.path()).string()
            : e.is_regular_file() ? ReadAll(e.path())
                                  : std::string("folder");
    }
    return files;
}

// The fixture with everything a run may read: language.txt, the settings file, an older version
// as a folder and as a package, the skin as a package, a background, and links to inputs.
struct Inputs : ProgramFixture {
    Inputs() {
        std::filesystem::copy_file(std::string(KELVANE_SOURCE_DIR) + "/data/program/language.txt",
                                   Program() / "language.txt");
        dir.Write("program/kelvane.ini", "");
        std::filesystem::copy(Skin(), Old(), std::filesystem::copy_options::recursive);
        WriteArchive(dir / "Old.zip", FolderEntries(Old(), "Old/"));
        WriteArchive(dir / "Blue.zip", FolderEntries(Skin(), "Blue/"));
        Solid(8, 8, kGreen).save(QString::fromStdString((dir / "bg.jpg").string()), "JPEG");
        std::filesystem::create_hard_link(Skin() / "basic_interface" / "chip.bmp", dir / "hard");
        std::filesystem::create_symlink(Program() / "setting.txt", dir / "soft");
        std::filesystem::create_symlink(std::string(KELVANE_PROGRAM_DIR) + "/kelvane-render",
                                        dir / "program-link");
    }
    std::filesystem::path Old() const { return dir / "skins" / "Old"; }
};

} // namespace

TEST(OutputOntoInput, KelvaneRenderRefusesItWithStatus2AndWritesNothing) {
    struct Case {
        const char* what;
        std::vector<std::string> args; // after --program-dir; "@" is the fixture's folder
    };
    const Case cases[] = {
        {"a skin file", {"--skin", "@/skins/Blue", "--out", "@/skins/Blue/back.bmp"}},
        {"setting.txt as the sheet's map",
         {"--skin", "@/skins/Blue", "--out", "@/view.png", "--sheet", "@/sheet.png", "--sheet-map",
          "@/program/setting.txt"}},
        {"the older version's file",
         {"--skin", "@/skins/Blue", "--compare", "@/skins/Old", "--out", "@/skins/Old/btn.bmp"}},
        {"the older version's package",
         {"--skin", "@/skins/Blue", "--compare", "@/Old.zip", "--out", "@/Old.zip"}},
        {"language.txt", {"--skin", "@/skins/Blue", "--pack", "@/program/language.txt"}},
        {"an img file", {"--skin", "@/skins/Blue", "--pack", "@/program/img/logo.bmp"}},
        {"the background",
         {"--skin", "@/skins/Blue", "--background", "@/bg.jpg", "--pack", "@/bg.jpg"}},
        {"the settings file", {"--skin", "@/skins/Blue", "--out", "@/program/kelvane.ini"}},
        {"the skin's package", {"--skin", "@/Blue.zip", "--sheet", "@/Blue.zip"}},
        {"a hard link to a basic_interface file", {"--skin", "@/skins/Blue", "--sheet", "@/hard"}},
        {"a symbolic link to setting.txt", {"--skin", "@/skins/Blue", "--out", "@/soft"}},
        {"a symbolic link to the program itself",
         {"--skin", "@/skins/Blue", "--out", "@/program-link"}},
        {"a skin file beside the report",
         {"--skin", "@/skins/Blue", "--report", "--out", "@/skins/Blue/btn_hover.bmp"}},
    };
    for (const Case& c : cases) {
        Inputs f;
        const std::map<std::string, std::string> before = Tree(f.dir.path());
        std::vector<std::string> args = {"--program-dir", f.Program().string()};
        std::string target;
        for (std::string arg : c.args) {
            if (arg.starts_with("@")) {
                arg = f.dir.path().string() + arg.substr(1);
            }
            target = arg;
            args.push_back(arg);
        }
        const CommandRun run = RunRender(args);
        EXPECT_EQ(run.status, 2) << c.what << "\n" << run.err;
        EXPECT_NE(run.err.find(target + " is a file this run reads: nothing was written\n"),
                  std::string::npos)
            << c.what << "\n"
            << run.err;
        EXPECT_EQ(Tree(f.dir.path()), before) << c.what;
    }
}

TEST(OutputOntoInput, TheViewerRefusesItWithAMessage) {
    struct Case {
        const char* item;
        const char* target; // below the fixture's folder
    };
    const Case cases[] = {
        {"ExportPicture", "skins/Blue/back.bmp"},
        {"ExportPicture", "hard"},
        {"ExportPicture", "program/kelvane.ini"},
        {"ContactSheet", "program/setting.txt"},
        {"ContactSheet", "program/img/logo.bmp"},
        {"ContactSheet", "soft"},
        {"MakePackage", "bg.jpg"},
        {"MakePackage", "program/language.txt"},
        {"MakePackage", "skins/Blue/btn_hover.bmp"},
    };
    Inputs f;
    f.Start();
    f.Open(f.Skin());
    f.host.pictures.push_back((f.dir / "bg.jpg").string());
    f.form->Item("H1").Click();
    ASSERT_TRUE(f.host.events.empty());
    const std::map<std::string, std::string> before = Tree(f.dir.path());
    for (const Case& c : cases) {
        f.host.events.clear();
        f.host.saveFiles.push_back((f.dir / c.target).string());
        f.form->Item(c.item).Click();
        ASSERT_EQ(f.host.events.size(), 1u) << c.item << " " << c.target;
        const QString text = f.host.events[0].text;
        EXPECT_TRUE(text.contains("is a file this run reads") ||
                    text.contains("it is a file the viewer reads"))
            << c.item << " " << c.target << ": " << text.toStdString();
        EXPECT_EQ(Tree(f.dir.path()), before) << c.item << " " << c.target;
    }
}
