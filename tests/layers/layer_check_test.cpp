// The layers kept by the build: cmake/check_layers.cmake over small source trees, and small
// projects made with cmake/layers.cmake whose build fails as soon as a layer includes a header
// of a layer it may not use or files of a layer include each other in a circle.
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <map>

namespace fs = std::filesystem;

namespace {

// Both macros have to be string expressions set by the build, since no header here gives them. The
// child runs start this CMake and read the check script and layers.cmake from this source tree, so
// the tests exercise the scripts as they stand there, while the trees being checked are made in
// temporary folders.
const std::string kCmake = KELVANE_CMAKE_COMMAND;
const std::string kSource = KELVANE_SOURCE_DIR;

// Runs the check over the layer folders below `root` and those in `others`, and returns what it
// printed.
CommandRun Check(const fs::path& root, const std::string& layer, const std::string& uses,
                 const fs::path& stamp = {}, const fs::path& others = {}) {
    // The layer names in USES are joined by semicolons, which a shell would take as the end of a
    // command, so the whole definition goes through Quote. An empty list still passes USES, as an
    // empty value: that is how the bottom layer is checked.
    std::string command = Quote(kCmake) + " -DROOT=" + Quote(root.string()) +
                          " -DLAYER=" + Quote(layer) + " " + Quote("-DUSES=" + uses);
    // Without `others` the variable is left undefined rather than passed empty, and the script
    // sees only the folders below ROOT.
    if (!others.empty()) {
        command += " " + Quote("-DOTHERS=" + others.string());
    }
    // A run without a stamp is told by its exit status and output alone.
    if (!stamp.empty()) {
        command += " -DSTAMP=" + Quote(stamp.string());
    }
    // CMake hands a script only the definitions that stand before -P, so the script has to come
    // last. CMake prints errors to the error stream; joining it to the output lets callers find
    // the faults in `out`.
    return RunCommand(command + " -P " + Quote(kSource + "/cmake/check_layers.cmake") + " 2>&1");
}

// CMake's generator when none is named, on this system.
const std::string kDefaultGenerator = "Unix Makefiles";

// Configures the project in `src` for a build in `build`, as a developer would.
CommandRun Configure(const fs::path& src, const fs::path& build, const std::string& generator) {
    // The compiler is named so that the small project is built with the one configured for these
    // tests and not with whichever CMake would find first.
    std::string command = Quote(kCmake) + " -S " + Quote(src.string()) + " -B " +
                          Quote(build.string()) + " -G " + Quote(generator) +
                          " -DCMAKE_CXX_COMPILER=" + Quote(KELVANE_CXX_COMPILER);
    // The make program belongs to this build's generator. Given to another generator it would be
    // the wrong tool, such as ninja for Unix Makefiles, so in that case CMake looks for its own.
    if (generator == KELVANE_CMAKE_GENERATOR) {
        command += " -DCMAKE_MAKE_PROGRAM=" + Quote(KELVANE_MAKE_PROGRAM);
    }
    return RunCommand(command + " 2>&1");
}

// The text must appear exactly as given, in one piece: a fault that the check broke over two lines
// would not be found.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every layer folder of the trees below, with a harmless file each.
void WriteLayers(const TempDir& dir) {
    // The cases include own.h of many layers, so each layer folder has to exist with that header
    // in it. The header includes nothing and so can add neither a fault nor a circle of its own.
    // The tools folder is not made here, because it lies outside src/.
    for (const char* layer :
         {"base", "layout", "skin", "compose", "zoom", "report", "app", "shell"}) {
        dir.Write(std::string("src/") + layer + "/own.h", "#pragma once\n");
    }
}

} // namespace

// Each case gets a fresh tree, one run of the script for one layer, and three checks: the exit
// status, the stamp and the text of the faults. Nothing is compiled, so the sources need only
// their include lines.
TEST(LayerCheck, PassesOnlyIncludesOfTheLayersALayerMayUse) {
    // One tree and the verdict on it. `uses` is the semicolon list the script takes, while the
    // faults quote it with commas: "layout;base" comes back as "layout, base", and an empty list
    // as "may use no other layer".
    struct Case {
        const char* name;
        std::string layer;
        std::string uses;
        std::map<std::string, std::string> files; // below src/
        std::vector<std::string> faults;          // empty: the check passes
    };
    // A fault names the header by its resolved path: "../skin/own.h" in layout/r.cpp is told as
    // skin/own.h. For circles, a source file and the header of the same name count as one. In the
    // app case form.h includes no file of app, yet form.cpp includes package.h and package.h
    // includes form.h, which closes the circle form, package, form. In the last case a uses b and
    // c, and b uses c: c is reached by two ways but leads back to neither, so it passes.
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
        {"a layer above in angle brackets, and libraries that are no layer",
         "layout",
         "base",
         {{"layout/a.cpp", "#include <QString>\n#include <sys/stat.h>\n#include <base/own.h>\n"
                           "#include <skin/own.h>\n"},
          {"layout/a.h", "#pragma once\n#include<compose/own.h>\n"}},
         {"src/layout/a.cpp includes skin/own.h: layout may use base",
          "src/layout/a.h includes compose/own.h: layout may use base"}},
        {"a layer above, reached through the layer's own folder and back",
         "layout",
         "base",
         {{"layout/a.cpp", "#include \"layout/../skin/own.h\"\n"},
          {"layout/b.cpp", "#include <base/./../zoom/own.h>\n"}},
         {"src/layout/a.cpp includes skin/own.h: layout may use base",
          "src/layout/b.cpp includes zoom/own.h: layout may use base"}},
        {"paths that climb but stay in the layer or below it",
         "skin",
         "layout;base",
         {{"skin/sub/x.cpp", "#include \"../own.h\"\n#include \"skin/sub/../own.h\"\n"
                             "#include <skin/../layout/own.h>\n#include \"../../base/own.h\"\n"}},
         {}},
        {"two headers that include each other",
         "skin",
         "layout;base",
         {{"skin/a.h", "#pragma once\n#include \"skin/b.h\"\n"},
          {"skin/b.h", "#pragma once\n#include \"skin/a.h\"\n"}},
         {"src/skin/a.h includes skin/b.h, src/skin/b.h includes skin/a.h: an include cycle within "
          "skin"}},
        {"a file and the header of another that includes its own header",
         "app",
         "report;zoom;compose;skin;layout;base",
         {{"app/form.h", "#pragma once\n#include \"base/own.h\"\n"},
          {"app/form.cpp", "#include \"app/form.h\"\n#include \"app/package.h\"\n"},
          {"app/package.h", "#pragma once\n#include \"app/form.h\"\n"},
          {"app/package.cpp", "#include \"app/package.h\"\n"}},
         {"src/app/form.cpp includes app/package.h, src/app/package.h includes app/form.h: an "
          "include cycle within app"}},
        {"circles of three and of two, written beside the files, each told",
         "compose",
         "skin;layout;base",
         {{"compose/a.h", "#pragma once\n"},
          {"compose/a.cpp", "#include \"a.h\"\n#include \"b.h\"\n"},
          {"compose/b.h", "#include \"own.h\"\n#include \"c.h\"\n"},
          {"compose/c.h", "#pragma once\n"},
          {"compose/c.cpp", "#include \"c.h\"\n#include \"a.h\"\n"},
          {"compose/d.h", "#include \"b.h\"\n#include \"e.h\"\n"},
          {"compose/e.h", "#include \"compose/../compose/d.h\"\n"}},
         {"src/compose/a.cpp includes compose/b.h, src/compose/b.h includes compose/c.h, "
          "src/compose/c.cpp includes compose/a.h: an include cycle within compose",
          "src/compose/d.h includes compose/e.h, src/compose/e.h includes compose/d.h: an include "
          "cycle within compose"}},
        {"many files that include one another without a circle",
         "compose",
         "skin;layout;base",
         {{"compose/a.h", "#include \"compose/b.h\"\n#include \"compose/c.h\"\n"},
          {"compose/a.cpp", "#include \"compose/a.h\"\n#include \"compose/c.h\"\n"},
          {"compose/b.h", "#include \"compose/c.h\"\n#include \"compose/own.h\"\n"},
          {"compose/b.cpp", "#include \"compose/b.h\"\n#include \"compose/own.h\"\n"},
          {"compose/c.h", "#include \"skin/own.h\"\n"},
          {"compose/c.cpp", "#include \"compose/c.h\"\n#include \"compose/own.h\"\n"}},
         {}},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps the files and the stamp of one case out of the next.
        TempDir dir;
        WriteLayers(dir);
        for (const auto& [name, text] : c.files) {
            dir.Write("src/" + name, text);
        }
        // The stamp lies beside src/ in a folder just made, so if it exists afterwards this run
        // wrote it.
        const fs::path stamp = dir / "checked";
        const CommandRun run = Check(dir / "src", c.layer, c.uses, stamp);
        // The status is 1 however many faults there are; the case with two faults in compose
        // expects 1 as well.
        EXPECT_EQ(run.status, c.faults.empty() ? 0 : 1) << c.name << "\n" << run.out;
        // The stamp that lets the layer's library build is written only when the check passes.
        EXPECT_EQ(fs::exists(stamp), c.faults.empty()) << c.name;
        // Faults are looked for one by one, so their order in the output does not matter. A case
        // without faults skips this loop and rests on the status and the stamp.
        for (const std::string& fault : c.faults) {
            EXPECT_TRUE(Contains(run.out, fault)) << c.name << "\n" << run.out;
        }
    }
}

// The tools lie beside src/ and are a layer above the whole core: they may use every layer of
// the core but the shell, and nothing in src/ may include them.
TEST(LayerCheck, TheToolsAreALayerAboveTheCore) {
    // Unlike in the test above, the file names start at the tree and carry their own src/ or
    // tools/, because a case may put files in both.
    struct Case {
        const char* name;
        std::string layer;
        std::string uses;
        std::map<std::string, std::string> files; // below the tree
        std::vector<std::string> faults;          // empty: the check passes
    };
    // The shell is left out of this list, which serves both the tools and the shell's own check.
    // `allowed` is the same list as the faults print it, so a change to one needs the same change
    // in the other.
    const std::string core = "app;report;zoom;compose;skin;layout;base";
    const std::string allowed = "may use app, report, zoom, compose, skin, layout, base";
    // Headers below src/ are told without that prefix, as shell/own.h, but tools keep theirs, as
    // tools/render/gallery.h. Two ways of reaching a tool are tried:
    // "../../tools/render/gallery.h" climbs from src/app, the including file's folder, while
    // <../tools/render/gallery.h> climbs only once and so leads to tools/ from src/ itself.
    const std::vector<Case> cases = {
        {"a tool that uses the core and its own files",
         "tools",
         core,
         {{"tools/render/main.cpp", "#include \"gallery.h\"\n#include \"app/own.h\"\n"
                                    "#include <base/own.h>\n#include \"../render/gallery.h\"\n"},
          {"tools/render/gallery.h", "#pragma once\n#include \"skin/own.h\"\n"}},
         {}},
        {"a tool that includes the shell",
         "tools",
         core,
         {{"tools/render/main.cpp", "#include \"shell/own.h\"\n"}},
         {"tools/render/main.cpp includes shell/own.h: tools " + allowed}},
        {"tools that include each other",
         "tools",
         core,
         {{"tools/render/a.cpp", "#include \"b.h\"\n"},
          {"tools/render/b.h", "#pragma once\n#include \"a.h\"\n"},
          {"tools/render/a.h", "#pragma once\n"}},
         {"tools/render/a.cpp includes tools/render/b.h, tools/render/b.h includes "
          "tools/render/a.h: an include cycle within tools"}},
        {"a layer of the core that includes a tool",
         "app",
         "report;zoom;compose;skin;layout;base",
         {{"tools/render/gallery.h", "#pragma once\n"},
          {"src/app/form.cpp", "#include \"../../tools/render/gallery.h\"\n"}},
         {"src/app/form.cpp includes tools/render/gallery.h: app may use report, zoom, compose, "
          "skin, layout, base"}},
        {"the shell, which may not include a tool either",
         "shell",
         core,
         {{"tools/render/gallery.h", "#pragma once\n"},
          {"src/shell/window.cpp",
           "#include \"app/own.h\"\n#include <../tools/render/gallery.h>\n"}},
         {"src/shell/window.cpp includes tools/render/gallery.h: shell " + allowed}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteLayers(dir);
        dir.Write("tools/render/own.h", "#pragma once\n");
        for (const auto& [name, text] : c.files) {
            // No prefix is added here, since the names already begin at the tree.
            dir.Write(name, text);
        }
        const fs::path stamp = dir / "checked";
        // ROOT stays src/ even when the layer checked is tools; that folder reaches the script
        // through OTHERS. It is passed for app and shell too, so that their includes of a tool can
        // be recognised.
        const CommandRun run = Check(dir / "src", c.layer, c.uses, stamp, dir / "tools");
        EXPECT_EQ(run.status, c.faults.empty() ? 0 : 1) << c.name << "\n" << run.out;
        EXPECT_EQ(fs::exists(stamp), c.faults.empty()) << c.name;
        for (const std::string& fault : c.faults) {
            EXPECT_TRUE(Contains(run.out, fault)) << c.name << "\n" << run.out;
        }
    }
}

namespace {

// A project of three layers made as the core is; one configure, then builds as a developer
// would change the files. With this build's generator and with CMake's default one, which
// `cmake -S . -B build` takes.
void BuildOfThreeLayers(const std::string& generator) {
    // The function may run twice in one test, so failures have to say which generator they belong
    // to.
    SCOPED_TRACE(generator);
    // Each generator needs a build folder of its own, as CMake refuses to configure an existing
    // one with a different generator.
    TempDir dir;
    const fs::path src = dir / "src";
    const fs::path build = dir / "build";
    // The line for compose is held back from this common part, so that the last step can put
    // another layer in front of it.
    const std::string project = "cmake_minimum_required(VERSION 3.25)\n"
                                "project(Layers LANGUAGES CXX)\n"
                                "include(" +
                                kSource +
                                "/cmake/layers.cmake)\n"
                                "kelvane_layer(base)\n"
                                "kelvane_layer(skin USES base)\n";
    dir.Write("src/CMakeLists.txt", project + "kelvane_layer(compose USES skin base)\n");
    dir.Write("src/base/a.h", "#pragma once\nint A();\n");
    dir.Write("src/base/a.cpp", "#include \"base/a.h\"\nint A() { return 1; }\n");
    dir.Write("src/skin/b.h", "#pragma once\n#include \"base/a.h\"\nint B();\n");
    dir.Write("src/skin/b.cpp", "#include \"skin/b.h\"\nint B() { return A() + 1; }\n");
    dir.Write("src/compose/c.h", "#pragma once\nint C();\n");
    dir.Write("src/compose/c.cpp", "#include \"compose/c.h\"\n#include \"skin/b.h\"\n"
                                   "int C() { return B() + 1; }\n");

    const CommandRun configure = Configure(src, build, generator);
    // A failed assertion leaves only this function, so a second generator is still tried by the
    // caller.
    ASSERT_EQ(configure.status, 0) << configure.out;
    // Nothing below configures by hand again. New, changed and removed files have to be noticed by
    // the build command alone.
    const auto Build = [&] {
        return RunCommand(Quote(kCmake) + " --build " + Quote(build.string()) + " 2>&1");
    };
    // The untouched project has to build first; otherwise the failures expected below would prove
    // nothing about the includes.
    const CommandRun clean = Build();
    EXPECT_EQ(clean.status, 0) << clean.out;

    // A new file of a lower layer that includes a higher one.
    dir.Write("src/skin/up.cpp", "#include \"compose/c.h\"\nint Up() { return C(); }\n");
    // up.cpp did not exist when the project was configured, so this build shows that the check
    // looks at the files present now and not at a list made earlier.
    CommandRun run = Build();
    EXPECT_NE(run.status, 0) << run.out;
    EXPECT_TRUE(Contains(run.out, "src/skin/up.cpp includes compose/c.h: skin may use base"))
        << run.out;
    // Taking the file away must be enough to make the build pass again: a failed check may not
    // leave anything behind that keeps failing.
    fs::remove(src / "skin" / "up.cpp");
    run = Build();
    EXPECT_EQ(run.status, 0) << run.out;

    // A header of a lower layer changed to include a higher one.
    dir.Write("src/skin/b.h", "#pragma once\n#include \"compose/c.h\"\nint B();\n");
    run = Build();
    EXPECT_NE(run.status, 0) << run.out;
    // The status alone would not do here: the changed b.h no longer brings in base/a.h, so b.cpp,
    // which calls A(), could not compile either. Only the message shows that the layer check
    // refused it.
    EXPECT_TRUE(Contains(run.out, "src/skin/b.h includes compose/c.h: skin may use base"))
        << run.out;
    // This is the first text of b.h again, so the next step starts from a project that builds.
    dir.Write("src/skin/b.h", "#pragma once\n#include \"base/a.h\"\nint B();\n");
    run = Build();
    EXPECT_EQ(run.status, 0) << run.out;

    // A layer that names one made after it as one it may use.
    dir.Write("src/CMakeLists.txt", project + "kelvane_layer(lang USES compose)\n"
                                              "kelvane_layer(compose USES skin base)\n");
    // The build files are older than the changed CMakeLists.txt, so the build runs CMake again
    // before compiling. The layers are then made in the order base, skin, lang, compose, and lang
    // names compose before it exists. The project is not put back, as this is the last step.
    run = Build();
    EXPECT_NE(run.status, 0) << run.out;
    EXPECT_TRUE(Contains(run.out, "Layer lang uses compose, which is not a layer below it"))
        << run.out;
}

} // namespace

TEST(LayerCheck, AnIncludeOfALayerAboveFailsTheBuild) {
    BuildOfThreeLayers(KELVANE_CMAKE_GENERATOR);
    // When this build already uses the default generator, a second pass would only repeat the
    // first.
    if (std::string(KELVANE_CMAKE_GENERATOR) != kDefaultGenerator) {
        BuildOfThreeLayers(kDefaultGenerator);
    }
}

// A project of layers and a tool beside them, checked as the core and kelvane-render are.
TEST(LayerCheck, AToolsIncludeOrACircleFailsTheBuild) {
    TempDir dir;
    const fs::path build = dir / "build";
    // The tools layer names its folder because it lies outside src/. For the same reason
    // add_subdirectory is given a second argument: CMake demands a binary folder when the source
    // folder is not below the current one. The tools may use skin and base but not compose, which
    // the first change below relies on.
    dir.Write("src/CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\n"
                                    "project(Layers LANGUAGES CXX)\n"
                                    "include(" +
                                        kSource +
                                        "/cmake/layers.cmake)\n"
                                        "kelvane_layer(base)\n"
                                        "kelvane_layer(skin USES base)\n"
                                        "kelvane_layer(compose USES skin base)\n"
                                        "kelvane_layer(tools FOLDER "
                                        "${CMAKE_CURRENT_SOURCE_DIR}/../tools USES skin base)\n"
                                        "add_subdirectory(../tools tools)\n");
    dir.Write("src/base/a.h", "#pragma once\nint A();\n");
    dir.Write("src/base/a.cpp", "#include \"base/a.h\"\nint A() { return 1; }\n");
    dir.Write("src/skin/b.h", "#pragma once\n#include \"base/a.h\"\nint B();\n");
    // Kept in a variable because two of the changes below append an include to this same text.
    const std::string b = "#include \"skin/b.h\"\nint B() { return A() + 1; }\n";
    dir.Write("src/skin/b.cpp", b);
    dir.Write("src/compose/c.h", "#pragma once\nint C();\n");
    dir.Write("src/compose/c.cpp", "#include \"compose/c.h\"\nint C() { return 3; }\n");
    // An executable is not a layer, so add_dependencies has to tie it to the check of the tools
    // folder; linking kelvane_skin alone asks for no such check.
    dir.Write("tools/CMakeLists.txt", "add_executable(tool main.cpp)\n"
                                      "target_link_libraries(tool PRIVATE kelvane_skin)\n"
                                      "add_dependencies(tool kelvane_tools_includes)\n");
    dir.Write("tools/t.h", "#pragma once\n");
    const std::string tool =
        "#include \"skin/b.h\"\n#include \"t.h\"\nint main() { return B() - 2; }\n";
    // The tool is built but not run here. Its result would be 0, as A() gives 1 and B() gives 2.
    dir.Write("tools/main.cpp", tool);

    const CommandRun configure = Configure(dir / "src", build, KELVANE_CMAKE_GENERATOR);
    // Without a configured project the builds below could only fail for the wrong reason, so the
    // test ends here.
    ASSERT_EQ(configure.status, 0) << configure.out;
    const auto Build = [&] {
        return RunCommand(Quote(kCmake) + " --build " + Quote(build.string()) + " 2>&1");
    };
    const CommandRun clean = Build();
    EXPECT_EQ(clean.status, 0) << clean.out;

    // One file replaced by `text`, and the message the build must then print.
    struct Change {
        const char* name;
        std::string file; // below the tree
        std::string text;
        std::string fault;
    };
    const std::vector<Change> changes = {
        {"a tool that includes a layer it may not use", "tools/main.cpp",
         "#include \"compose/c.h\"\nint main() { return C() - 3; }\n",
         "tools/main.cpp includes compose/c.h: tools may use skin, base"},
        {"a layer that includes a tool", "src/skin/b.cpp", b + "#include \"../../tools/t.h\"\n",
         "src/skin/b.cpp includes tools/t.h: skin may use base"},
        {"a circle within a layer", "src/skin/b.cpp", b + "#include \"skin/d.h\"\n",
         "src/skin/b.cpp includes skin/d.h, src/skin/d.h includes skin/b.h: an include cycle "
         "within skin"},
    };
    // d.h can lie there through all the changes: it includes b.h, but until the last change no
    // file includes it, so there is no circle. Putting b.cpp back then breaks the circle without
    // removing d.h.
    dir.Write("src/skin/d.h", "#pragma once\n#include \"skin/b.h\"\n");
    for (const Change& change : changes) {
        // The text is read before it is replaced, so the file can be put back as it was and each
        // change is tried alone on a project that builds.
        const std::string before = ReadAll(dir / change.file);
        dir.Write(change.file, change.text);
        CommandRun run = Build();
        EXPECT_NE(run.status, 0) << change.name << "\n" << run.out;
        // The message is checked besides the status, because a build can also fail in compiling or
        // linking: the tool that calls C() is not linked to compose directly.
        EXPECT_TRUE(Contains(run.out, change.fault)) << change.name << "\n" << run.out;
        dir.Write(change.file, before);
        // Building again after the file is put back shows that the failure came from the change
        // and does not outlast it.
        run = Build();
        EXPECT_EQ(run.status, 0) << change.name << "\n" << run.out;
    }
}
