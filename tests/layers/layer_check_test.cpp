// The layers kept by the build: cmake/check_layers.cmake over small source trees, and a small
// project made with cmake/layers.cmake whose build fails as soon as a layer includes a header
// of a layer it may not use.
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <map>

namespace fs = std::filesystem;

namespace {

// Strings rather than bare macros, because two literals cannot be joined with +.
const std::string kCmake = KELVANE_CMAKE_COMMAND;
const std::string kSource = KELVANE_SOURCE_DIR;

// Runs the check over the layer folders below `root` and returns what it printed.
CommandRun Check(const fs::path& root, const std::string& layer, const std::string& uses,
                 const fs::path& stamp = {}) {
    // The definitions have to stand before -P, or the script would not see them. USES is quoted as
    // a whole because its list is divided by semicolons, and the shell would end the command at
    // the first one in "layout;base".
    std::string command = Quote(kCmake) + " -DROOT=" + Quote(root.string()) +
                          " -DLAYER=" + Quote(layer) + " " + Quote("-DUSES=" + uses);
    if (!stamp.empty()) {
        command += " -DSTAMP=" + Quote(stamp.string());
    }
    // CMake writes its errors to the error output, so both streams are joined for the tests to
    // search.
    return RunCommand(command + " -P " + Quote(kSource + "/cmake/check_layers.cmake") + " 2>&1");
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every layer folder of the trees below, with a harmless file each.
void WriteLayers(const TempDir& dir) {
    // The cases include own.h of whichever layer they need, so each of those includes names a file
    // that exists. A case adds only the files that matter to it.
    for (const char* layer :
         {"base", "layout", "skin", "compose", "zoom", "report", "app", "shell"}) {
        dir.Write(std::string("src/") + layer + "/own.h", "#pragma once\n");
    }
}

} // namespace

// Each case checks one layer in a tree of its own and compares three things: the exit status, the
// stamp and the printed faults.
TEST(LayerCheck, PassesOnlyIncludesOfTheLayersALayerMayUse) {
    struct Case {
        const char* name;
        std::string layer;
        std::string uses;
        std::map<std::string, std::string> files; // below src/
        std::vector<std::string> faults;          // empty: the check passes
    };
    // The message repeats the list of uses in its order, with commas: "layout;base" becomes "may
    // use layout, base", and an empty list becomes "may use no other layer". A path is resolved
    // before it is judged, so "../skin/own.h" in layout is reported as skin/own.h. An include
    // whose first folder is no layer passes, quoted or not, as nlohmann/json.hpp shows.
    const std::vector<Case> cases = {
        {"its own layer, those below it, the libraries and files beside it",
         "skin",
         "layout;base",
         {{"skin/a.cpp", "#include \"skin/a.h\"\n#include \"layout/own.h\"\n"
                         "#include \"base/own.h\"\n#include <QString>\n#include \"local.h\"\n"
                         "#include <nlohmann/json.hpp>\n#include \"nlohmann/json.hpp\"\n"},
          {"skin/a.h", "#pragma once\n#include \"base/own.h\"\n"}},
         {}},
        {"a layer above, from a source file",
         "skin",
         "layout;base",
         {{"skin/x.cpp", "#include \"skin/own.h\"\n#include \"compose/own.h\"\n"}},
         {"src/skin/x.cpp includes compose/own.h: skin may use layout, base"}},
        {"a layer above, from a header, written with blanks and CR LF",
         "skin",
         "layout;base",
         {{"skin/x.h", "#pragma once\r\n  #  include \"app/own.h\"\r\n"}},
         {"src/skin/x.h includes app/own.h: skin may use layout, base"}},
        {"a layer beside it",
         "zoom",
         "compose;skin;layout;base",
         {{"zoom/z.cpp", "#include \"report/own.h\"\n"}},
         {"src/zoom/z.cpp includes report/own.h: zoom may use compose, skin, layout, base"}},
        {"a layer reached by climbing out of the folder",
         "layout",
         "base",
         {{"layout/r.cpp", "#include \"../skin/own.h\"\n"}},
         {"src/layout/r.cpp includes skin/own.h: layout may use base"}},
        {"anything from the bottom layer",
         "base",
         "",
         {{"base/b.cpp", "#include \"layout/own.h\"\n"}},
         {"src/base/b.cpp includes layout/own.h: base may use no other layer"}},
        {"the shell, which is no library",
         "app",
         "report;zoom;compose;skin;layout;base",
         {{"app/form.cpp", "#include \"shell/own.h\"\n"}},
         {"src/app/form.cpp includes shell/own.h: app may use report, zoom, compose, skin, "
          "layout, base"}},
        {"every fault, not only the first",
         "compose",
         "skin;layout;base",
         {{"compose/a.cpp", "#include \"zoom/own.h\"\n#include \"skin/own.h\"\n"},
          {"compose/b.h", "#include \"report/own.h\"\n"}},
         {"src/compose/a.cpp includes zoom/own.h: compose may use skin, layout, base",
          "src/compose/b.h includes report/own.h: compose may use skin, layout, base"}},
        {"a commented include is no include",
         "skin",
         "layout;base",
         {{"skin/c.cpp", "// #include \"compose/own.h\"\n"}},
         {}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteLayers(dir);
        for (const auto& [name, text] : c.files) {
            dir.Write("src/" + name, text);
        }
        // The stamp lies beside src, outside the checked tree. The folder is new for each case, so
        // a stamp left by an earlier one cannot be mistaken for this one's.
        const fs::path stamp = dir / "checked";
        const CommandRun run = Check(dir / "src", c.layer, c.uses, stamp);
        EXPECT_EQ(run.status, c.faults.empty() ? 0 : 1) << c.name << "\n" << run.out;
        // The stamp that lets the layer's library build is written only when the check passes.
        EXPECT_EQ(fs::exists(stamp), c.faults.empty()) << c.name;
        // Every expected line is looked for by itself, so the order in which the files are checked
        // does not matter.
        for (const std::string& fault : c.faults) {
            EXPECT_TRUE(Contains(run.out, fault)) << c.name << "\n" << run.out;
        }
    }
}

// A project of three layers made as the core is; one configure, then builds as a developer
// would change the files.
TEST(LayerCheck, AnIncludeOfALayerAboveFailsTheBuild) {
    TempDir dir;
    const fs::path src = dir / "src";
    const fs::path build = dir / "build";
    // The compose layer is left out here and added when the file is written, because the last step
    // puts another layer in front of it.
    const std::string project = "cmake_minimum_required(VERSION 3.25)\n"
                                "project(Layers LANGUAGES CXX)\n"
                                "include(" +
                                kSource +
                                "/cmake/layers.cmake)\n"
                                "kelvane_layer(base)\n"
                                "kelvane_layer(skin USES base)\n";
    dir.Write("src/CMakeLists.txt", project + "kelvane_layer(compose USES skin base)\n");
    // The sources form a chain, C() calling B() and B() calling A(), with each layer including
    // only what lies below it. The first build therefore has to pass, and later failures come from
    // the changes made in between.
    dir.Write("src/base/a.h", "#pragma once\nint A();\n");
    dir.Write("src/base/a.cpp", "#include \"base/a.h\"\nint A() { return 1; }\n");
    dir.Write("src/skin/b.h", "#pragma once\n#include \"base/a.h\"\nint B();\n");
    dir.Write("src/skin/b.cpp", "#include \"skin/b.h\"\nint B() { return A() + 1; }\n");
    dir.Write("src/compose/c.h", "#pragma once\nint C();\n");
    dir.Write("src/compose/c.cpp", "#include \"compose/c.h\"\n#include \"skin/b.h\"\n"
                                   "int C() { return B() + 1; }\n");

    // Generator, make program and compiler are handed over from the outer build, so that CMake
    // does not pick others that it happens to find.
    const CommandRun configure = RunCommand(
        Quote(kCmake) + " -S " + Quote(src.string()) + " -B " + Quote(build.string()) + " -G " +
        Quote(KELVANE_CMAKE_GENERATOR) + " -DCMAKE_MAKE_PROGRAM=" + Quote(KELVANE_MAKE_PROGRAM) +
        " -DCMAKE_CXX_COMPILER=" + Quote(KELVANE_CXX_COMPILER) + " 2>&1");
    ASSERT_EQ(configure.status, 0) << configure.out;
    // From here on only builds are run. New files, removed files and a changed CMakeLists.txt have
    // to be noticed by the build itself.
    const auto Build = [&] {
        return RunCommand(Quote(kCmake) + " --build " + Quote(build.string()) + " 2>&1");
    };
    const CommandRun clean = Build();
    EXPECT_EQ(clean.status, 0) << clean.out;

    // A new file of a lower layer that includes a higher one.
    dir.Write("src/skin/up.cpp", "#include \"compose/c.h\"\nint Up() { return C(); }\n");
    CommandRun run = Build();
    EXPECT_NE(run.status, 0) << run.out;
    // A failed build could have other causes, such as a compiler error, so the check's own message
    // is asked for.
    EXPECT_TRUE(Contains(run.out, "src/skin/up.cpp includes compose/c.h: skin may use base"))
        << run.out;
    // Without the file the build must pass again, which shows that neither the file list nor an
    // earlier failure sticks.
    fs::remove(src / "skin" / "up.cpp");
    run = Build();
    EXPECT_EQ(run.status, 0) << run.out;

    // A header of a lower layer changed to include a higher one.
    dir.Write("src/skin/b.h", "#pragma once\n#include \"compose/c.h\"\nint B();\n");
    run = Build();
    // b.cpp gets A() through b.h, so this change would also break compiling. Only the message
    // below shows that the layer check found it.
    EXPECT_NE(run.status, 0) << run.out;
    EXPECT_TRUE(Contains(run.out, "src/skin/b.h includes compose/c.h: skin may use base"))
        << run.out;
    // This is the first text of b.h again, so the next build starts from a tree known to pass.
    dir.Write("src/skin/b.h", "#pragma once\n#include \"base/a.h\"\nint B();\n");
    run = Build();
    EXPECT_EQ(run.status, 0) << run.out;

    // A layer that names one made after it as one it may use.
    dir.Write("src/CMakeLists.txt", project + "kelvane_layer(lang USES compose)\n"
                                              "kelvane_layer(compose USES skin base)\n");
    // Layers are declared from the bottom up, and lang now comes before the compose it names. The
    // changed CMakeLists.txt makes the build configure again, and that is where the order is
    // refused.
    run = Build();
    EXPECT_NE(run.status, 0) << run.out;
    EXPECT_TRUE(Contains(run.out, "Layer lang uses compose, which is not a layer below it"))
        << run.out;
}
