// The installed program: this build installed with `cmake --install` into a temporary prefix,
// and the installed programs run through their links in bin/, as a user's PATH finds them.
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace fs = std::filesystem;

namespace {

// The keys and values of a desktop entry's main group.
std::map<std::string, std::string> DesktopEntry(const fs::path& file) {
    // Only the first = divides a line, so a value may hold more of them. Group headers and blank
    // lines have none and are dropped, a repeated key keeps its last value, and a file that cannot
    // be opened gives an empty map.
    std::map<std::string, std::string> entry;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
            entry[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return entry;
}

// One installation serves the whole suite, since installing for each test would repeat the same
// work. The tests must therefore leave the prefix as it is: one of them walks all of it and fails
// on a file in an unexpected place. Whatever a test writes belongs beside usr, under root_.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder has to exist before the command is put together, because Prefix() reads
        // root_.
        root_ = new TempDir;
        install_ = RunCommand(Quote(KELVANE_CMAKE_COMMAND) + " --install " +
                              Quote(KELVANE_BINARY_DIR) + " --prefix " + Quote(Prefix()) + " 2>&1");
    }
    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }
    // The result is checked here rather than in the suite's set-up, because gtest skips the body
    // of a test whose SetUp fails. A failed installation then shows its own output instead of a
    // row of missing files.
    void SetUp() override { ASSERT_EQ(install_.status, 0) << install_.out; }

    static fs::path Prefix() { return root_->path() / "usr"; }
    static fs::path ProgramDir() { return Prefix() / "lib" / "kelvane"; }

    // The installed kelvane-render, started through its link in bin/ with a home of its own.
    static CommandRun Render(const std::vector<std::string>& args) {
        // The home below root_ keeps the user's own settings out of the run. An empty
        // XDG_CONFIG_HOME counts as unset, so the configuration folder follows HOME, and the
        // offscreen platform lets Qt start without a display.
        std::string command = "HOME=" + Quote(root_->path() / "home") +
                              " XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen " +
                              Quote(Prefix() / "bin" / "kelvane-render");
        for (const std::string& a : args) {
            // Each argument is quoted by itself, so a path with blanks stays one argument in the
            // shell.
            command += " " + Quote(a);
        }
        // Error output is dropped, so that out holds only what the tests compare and search.
        return RunCommand(command + " 2>/dev/null");
    }

    static TempDir* root_;
    static CommandRun install_;
};

TempDir* Installed::root_ = nullptr;
CommandRun Installed::install_;

TEST_F(Installed, PutsTheProgramsTheirDataAndTheDemoSkinsInOneFolder) {
    std::vector<std::string> files = {
        "kelvane-render", "setting.txt", "language.txt", "startup.png", "kelvane.png",
        // Marks the folder as installed: settings go to the user's.
        "user-settings", "img/portrait.bmp", "skins/demo/colorchip.bmp",
        "skins/demo/basic_interface/close.bmp", "skins/demo-faulty/Thumbs.db"};
    // The viewer is an optional part of the build, so it is expected only when this build installs
    // it.
    if (KELVANE_INSTALLS_VIEWER) {
        files.push_back("kelvane");
    }
    for (const std::string& name : files) {
        EXPECT_TRUE(fs::is_regular_file(ProgramDir() / name)) << name;
    }
    // The layout description is read byte for byte: its Shift-JIS text and CR LF line ends
    // arrive unchanged.
    for (const char* name : {"setting.txt", "language.txt"}) {
        EXPECT_EQ(ReadAll(ProgramDir() / name),
                  ReadAll(fs::path(KELVANE_SOURCE_DIR) / "data" / "program" / name))
            << name;
    }
}

TEST_F(Installed, LaunchersAreRelativeLinksIntoTheProgramFolder) {
    std::vector<std::string> programs = {"kelvane-render"};
    if (KELVANE_INSTALLS_VIEWER) {
        programs.push_back("kelvane");
    }
    for (const std::string& name : programs) {
        const fs::path launcher = Prefix() / "bin" / name;
        // This has to stop the test, since read_symlink throws for a file that is no link.
        ASSERT_TRUE(fs::is_symlink(launcher)) << name;
        // read_symlink returns the stored text unresolved, which proves the link relative: bin/
        // and lib/ can move together. The next check follows the link and asks whether it reaches
        // the same file.
        EXPECT_EQ(fs::read_symlink(launcher), fs::path("../lib/kelvane") / name);
        EXPECT_TRUE(fs::equivalent(launcher, ProgramDir() / name)) << name;
    }
}

TEST_F(Installed, PutsNothingElsewhereAndNoTestsOrBenchmarks) {
    const std::vector<fs::path> places = {"bin", "lib/kelvane", "share/applications",
                                          "share/icons/hicolor"};
    // Links to files are entries like any other here, so the launchers in bin/ are checked as
    // well.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(Prefix())) {
        if (e.is_directory()) {
            continue;
        }
        const fs::path rel = e.path().lexically_relative(Prefix());
        const bool placed = std::any_of(places.begin(), places.end(), [&](const fs::path& p) {
            // The added slash makes the whole folder name count: "lib/kelvane/" does not let
            // "lib/kelvane-old/x" through.
            return rel.string().starts_with(p.string() + "/");
        });
        EXPECT_TRUE(placed) << rel;
        const std::string name = rel.filename().string();
        EXPECT_FALSE(name.starts_with("test_") || name.starts_with("kelvane_bench")) << rel;
    }
}

TEST_F(Installed, RenderFindsItsDataThroughTheLink) {
    const CommandRun installed = Render({});
    EXPECT_EQ(installed.status, 0);
    // Without setting.txt beside it the caption would say so.
    EXPECT_EQ(installed.out.find("NotFound"), std::string::npos) << installed.out;
    // The program in the build folder is the measure: run without arguments as well, it must print
    // exactly the same, so both found equal data.
    const CommandRun built =
        RunCommand("QT_QPA_PLATFORM=offscreen " +
                   Quote(std::string(KELVANE_PROGRAM_DIR) + "/kelvane-render") + " 2>/dev/null");
    EXPECT_EQ(installed.out, built.out);
}

TEST_F(Installed, RenderComposesTheInstalledDemoSkin) {
    // The picture goes beside usr, outside the tree whose contents another test checks.
    const fs::path png = root_->path() / "demo.png";
    const CommandRun run = Render({"--skin", (ProgramDir() / "skins" / "demo").string(), "--check",
                                   "--optional", "--out", png.string()});
    EXPECT_EQ(run.status, 0) << run.out;
    // A complete skin: the file check has nothing to ask.
    EXPECT_EQ(run.out.find("question:"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("message:"), std::string::npos) << run.out;
    const QImage view(QString::fromStdString(png.string()));
    // QImage is null for a missing file as for an unreadable one, so one check covers both.
    EXPECT_FALSE(view.isNull());
}

TEST_F(Installed, FileCheckReportsEveryFaultOfTheFaultyDemoSkin) {
    const CommandRun run = Render({"--skin", (ProgramDir() / "skins" / "demo-faulty").string(),
                                   "--check", "--answer", "yes"});
    // Faults in a skin do not change the exit status, so the printed text alone has to show them.
    EXPECT_EQ(run.status, 0) << run.out;
    // The blanks in front and the line end behind make a name match to its end: "  slot\n" is not
    // found in a line that goes on after "slot".
    for (const char* fault : {"  slot\n", "  btn_use_hover\n", "  menu_map_down\n", "Thumbs.db"}) {
        EXPECT_NE(run.out.find(fault), std::string::npos) << fault << " in\n" << run.out;
    }
}

TEST_F(Installed, DesktopEntryStartsTheLauncherWithAnInstalledIcon) {
    if (!KELVANE_INSTALLS_VIEWER) {
        GTEST_SKIP() << "this build has no viewer";
    }
    const fs::path file = Prefix() / "share" / "applications" / "kelvane.desktop";
    // The map is not const because operator[] inserts a missing key. Such a key reads as an empty
    // string and fails the comparison with a message.
    std::map<std::string, std::string> entry = DesktopEntry(file);
    // The command, then the folder a file manager passes.
    EXPECT_EQ(entry["Exec"], "kelvane %f");
    // The command is what stands before the first blank, so "kelvane %f" leads to bin/kelvane.
    EXPECT_TRUE(fs::exists(Prefix() / "bin" / entry["Exec"].substr(0, entry["Exec"].find(' '))))
        << entry["Exec"];
    for (const char* size : {"64x64", "128x128"}) {
        const QImage icon(QString::fromStdString(
            (Prefix() / "share/icons/hicolor" / size / "apps" / (entry["Icon"] + ".png"))
                .string()));
        // The entry names the icon without folder or ending, and both are added above. A missing
        // picture has no size and shows up as "0x0".
        EXPECT_EQ(QString::number(icon.width()) + "x" + QString::number(icon.height()), size);
    }
    EXPECT_EQ(entry["Terminal"], "false");
}

TEST_F(Installed, DesktopEntryPassesTheValidator) {
    if (!KELVANE_INSTALLS_VIEWER) {
        GTEST_SKIP() << "this build has no viewer";
    }
    // scripts/dev installs it; a missing validator is no reason to pass unchecked.
    ASSERT_EQ(std::system("command -v desktop-file-validate >/dev/null"), 0)
        << "desktop-file-validate is missing (Debian's desktop-file-utils)";
    const CommandRun run =
        RunCommand("desktop-file-validate " +
                   Quote(Prefix() / "share/applications/kelvane.desktop") + " 2>&1");
    EXPECT_EQ(run.status, 0);
    // Nothing may be printed either, so a remark that leaves the status at 0 still fails the test.
    EXPECT_EQ(run.out, "");
}

} // namespace
