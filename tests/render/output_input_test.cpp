// No output of kelvane-render replaces a file the run reads, whatever names it: the file
// itself, a hard link or a symbolic link to it. The viewer's side is in tests/app.
#include "../app/output_fixture.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

// Runs kelvane-render against a table of command lines whose last path is both an output and a
// file the run reads. For each case a new fixture is built, its folder tree is recorded, and the
// command runs with the fixture's real paths filled in. The run must end with status 2, name the
// refused path on the error stream, and leave the tree exactly as recorded.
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
    // A new fixture per case keeps cases apart: a file overwritten in one cannot change what the
    // next one finds.
    for (const Case& c : cases) {
        Inputs f;
        const std::map<std::string, std::string> before = Tree(f.dir.path());
        std::vector<std::string> args = {"--program-dir", f.Program().string()};
        std::string target;
        // After the loop target holds the last argument, so a new case must end with the path that
        // is to be refused. "@/soft" becomes the fixture's folder followed by "/soft".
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
        // The whole tree is compared, not just the target: in the sheet-map case the acceptable
        // view.png and sheet.png must not appear either.
        EXPECT_EQ(Tree(f.dir.path()), before) << c.what;
    }
}
