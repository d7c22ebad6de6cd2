// kelvane-render with a package: --skin PACKAGE shows what the folder shows, and --pack makes
// the hand-out package, which passes its own report.
#include "../app/program_fixture.h"
#include "io/package.h"
#include "support/archive_writer.h"
#include "support/image_compare.h"
#include "support/run_command.h"

#include <QImage>
#include <gtest/gtest.h>
#include <random>

namespace {

// Runs kelvane-render on skins held in folders and in packages and checks its exit status, its
// text and the files it leaves. One group of tests reads packages and compares their pictures and
// reports with what the folder gives; the other makes packages with --pack and opens them again to
// check entry names, their order and their bytes. Most tests build a small program and skin in a
// temporary folder, bend one thing in it and run the command. Status 0 stands for success, 1 for
// problems found in the skin, and 2 for a command that cannot be carried out as given.
std::string Source(const std::string& relative) {
    return std::string(KELVANE_SOURCE_DIR) + "/" + relative;
}

// The files of a folder, by name.
std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    // A directory iterator gives names in no fixed order, so they are sorted to make two listings
    // comparable with ==.
    std::sort(names.begin(), names.end());
    return names;
}

// The names stay in the order the package lists them and are not sorted, so a comparison with this
// result also checks the order in which --pack wrote the entries.
std::vector<std::string> EntryNames(const std::filesystem::path& package) {
    std::vector<std::string> names;
    const auto opened = Package::Open(package);
    for (const PackageEntry& e : opened->Entries()) {
        names.push_back(e.name);
    }
    return names;
}

QImage Png(const std::filesystem::path& path) {
    return QImage(QString::fromStdString(path.string()));
}

} // namespace

TEST(RenderPackage, ThePackagesOfTheDemoSkinShowWhatItsFolderShows) {
    TempDir dir;
    const std::string program = Source("data/program");
    const auto folderPng = dir / "folder.png";
    // The folder's picture is the reference for both formats, so the test stops here if it cannot
    // be drawn.
    ASSERT_EQ(RunRender({"--program-dir", program, "--skin", Source("skins/demo"), "--out",
                         folderPng.string()})
                  .status,
              0);
    for (const ArchiveFormat format : {ArchiveFormat::Zip, ArchiveFormat::SevenZip}) {
        const auto package = dir / (format == ArchiveFormat::Zip ? "demo.zip" : "demo.7z");
        WriteArchive(package, FolderEntries(Source("skins/demo"), "demo/"), format);
        const auto png = dir / "package.png";
        const CommandRun run = RunRender(
            {"--program-dir", program, "--skin", package.string(), "--out", png.string()});
        EXPECT_EQ(run.status, 0) << run.out;
        // The caption names the package with its extension, such as "caption: demo.zip - ", where
        // the looked-for text ends before anything that depends on the skin's content.
        EXPECT_NE(run.out.find("caption: " + package.filename().string() + " - "),
                  std::string::npos)
            << run.out;
        EXPECT_TRUE(SameImage(Png(png), Png(folderPng))) << package;
    }
}

TEST(RenderPackage, ProbeAndReportWorkOnAPackage) {
    TempDir dir;
    // The skin lies two folders deep in this package, so the run has to find it below the root,
    // and the probe must give the file's path from the package's root.
    const auto zip =
        WriteArchive(dir / "demo.zip", FolderEntries(Source("skins/demo"), "Skins/demo/"));
    const std::string program = Source("data/program");
    const CommandRun probe =
        RunRender({"--program-dir", program, "--skin", zip.string(), "--probe", "30,30"});
    EXPECT_EQ(probe.status, 0);
    EXPECT_NE(probe.out.find("  file: Skins/demo/"), std::string::npos) << probe.out;
    const CommandRun report = RunRender(
        {"--program-dir", program, "--skin", zip.string(), "--report", "--format", "json"});
    EXPECT_EQ(report.status, 0) << report.out;
    // The JSON report gives the skin as the path passed on the command line, not as a folder
    // inside the package.
    EXPECT_NE(report.out.find("\"skin\": \"" + zip.string() + "\""), std::string::npos);
    EXPECT_NE(report.out.find("\"summary\": \"No problems\""), std::string::npos);
}

TEST(RenderPackage, WhatIsNeitherFolderNorPackageIsBadUsage) {
    TempDir dir;
    const auto text = dir.Write("notes.txt", "x");
    const CommandRun run = RunRender({"--skin", text.string()});
    // Status 2 marks a command that cannot be carried out, apart from status 1, which a report
    // gives for a skin with problems.
    EXPECT_EQ(run.status, 2);
}

TEST(Pack, HoldsExactlyTheListedFilesNamedAsSettingTxtSpellsThem) {
    ProgramFixture f;
    // Found only in another case, litter, a file no line names: none of that is handed out.
    std::filesystem::rename(f.Skin() / "btn.bmp", f.Skin() / "BTN.BMP");
    f.dir.Write("skins/Blue/Thumbs.db", "x");
    WriteBmp(f.Skin() / "unused.bmp", ProgramFixture::Solid(2, 2, kRed));
    // The package gets a folder of its own, so that a listing of it later shows anything the run
    // left beside the result.
    const auto out = f.dir / "out" / "Blue.zip";
    std::filesystem::create_directories(out.parent_path());
    const CommandRun run = RunRender({"--program-dir", f.Program().string(), "--skin",
                                      f.Skin().string(), "--pack", out.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    // The lines come in the same order as the entries checked next: first the files of the skin's
    // own folder, then the one in basic_interface. The renamed file is announced as btn.bmp,
    // without a word about its case on disk.
    EXPECT_EQ(run.out, "packed: Blue/back.bmp\n"
                       "packed: Blue/btn.bmp\n"
                       "packed: Blue/btn_hover.bmp\n"
                       "packed: Blue/basic_interface/chip.bmp\n");
    EXPECT_EQ(EntryNames(out),
              (std::vector<std::string>{"Blue/back.bmp", "Blue/btn.bmp", "Blue/btn_hover.bmp",
                                        "Blue/basic_interface/chip.bmp"}));
    // Blue.zip must be alone here: a temporary file left behind by the writing would show up in
    // this list.
    EXPECT_EQ(FilesIn(out.parent_path()), std::vector<std::string>{"Blue.zip"});
    // The file found as BTN.BMP goes in as btn.bmp, byte for byte.
    const auto package = Package::Open(out);
    FileBuffer buffer;
    const auto bytes = package->Root()->Folder("Blue")->Read("btn.bmp", 1 << 20, buffer);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
              ReadAll(f.Skin() / "BTN.BMP"));

    // Opened again, it shows the folder's view pixel for pixel and has no problem.
    const auto folderPng = f.dir / "folder.png";
    const auto packagePng = f.dir / "package.png";
    ASSERT_EQ(RunRender({"--program-dir", f.Program().string(), "--skin", f.Skin().string(),
                         "--out", folderPng.string()})
                  .status,
              0);
    // The new package is the input now. One run both reports and draws, and with --report its
    // output is the report alone, which is why the text can be compared whole.
    const CommandRun again = RunRender({"--program-dir", f.Program().string(), "--skin",
                                        out.string(), "--report", "--out", packagePng.string()});
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(again.out, "No problems\n");
    EXPECT_TRUE(SameImage(Png(packagePng), Png(folderPng)));
}

TEST(Pack, NamesAreShiftJisWithoutTheFlagOrUtf8WithIt) {
    std::string layout = kFixtureLayout;
    // The search text includes the numbers to pick the right line, but just the three letters
    // "btn" are replaced, so the numbers stay. Should the fixture's layout no longer hold that
    // text, find gives npos and replace throws, so the test cannot go on with an unchanged layout.
    layout.replace(layout.find("btn,6,4"), 3, Sjis(u8"ボタン"));
    layout.replace(layout.find("btn,2,2"), 3, Sjis(u8"ボタン"));
    ProgramFixture f(layout);
    // On disk the names are UTF-8 while the layout spells them in Shift-JIS, so the program must
    // convert to match them. The casts are needed because u8 literals have type char8_t in C++20,
    // and a path built from those bytes as char takes them in the native narrow encoding.
    std::filesystem::rename(f.Skin() / "btn.bmp",
                            f.Skin() / reinterpret_cast<const char*>(u8"ボタン.bmp"));
    std::filesystem::rename(f.Skin(), f.dir / "skins" / reinterpret_cast<const char*>(u8"青"));
    const std::string skin = (f.dir / "skins" / reinterpret_cast<const char*>(u8"青")).string();
    for (const bool utf8 : {false, true}) {
        const auto out = f.dir / (utf8 ? "utf8.zip" : "sjis.zip");
        std::vector<std::string> args = {"--program-dir", f.Program().string(), "--skin", skin,
                                         "--pack",        out.string()};
        if (utf8) {
            args.insert(args.end(), {"--names", "utf8"});
        }
        ASSERT_EQ(RunRender(args).status, 0);
        const auto package = Package::Open(out);
        // Entry 1 is the button, as the entries follow the order of the layout: the background
        // comes first, then the button.
        const PackageEntry& button = package->Entries()[1];
        // The stored name is compared as raw bytes, and the flag separately below: the bytes alone
        // would not tell a reader which encoding to use.
        EXPECT_EQ(button.name, utf8 ? reinterpret_cast<const char*>(u8"青/ボタン.bmp")
                                    : Sjis(u8"青/ボタン.bmp"));
        EXPECT_EQ(button.unicode, utf8);
        // Either kind of name must lead back to the Shift-JIS spelling in setting.txt; a name
        // decoded wrongly would be reported as a missing file and give status 1.
        const CommandRun report =
            RunRender({"--program-dir", f.Program().string(), "--skin", out.string(), "--report"});
        EXPECT_EQ(report.status, 0) << report.out;
    }
}

TEST(Pack, AProblemThatKeepsTheSkinFromWorkingWritesNothingUnlessForced) {
    ProgramFixture f;
    // Two problems of different kinds are set up: a listed file that is absent, and one that is
    // there but has a depth the report rejects. With --force they end differently.
    std::filesystem::remove(f.Skin() / "btn_hover.bmp");
    WriteBmp(f.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, kRed), Depth(16));
    const auto out = f.dir / "out" / "Blue.zip";
    std::filesystem::create_directories(out.parent_path());
    const std::vector<std::string> args = {
        "--program-dir", f.Program().string(), "--skin", f.Skin().string(), "--pack", out.string()};
    const CommandRun refused = RunRender(args);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "back.bmp (setting.txt line 3)\n"
                           "  depth: 16 bits per pixel; a skin file has 8 (256 colours) or 24 "
                           "(16M colours)\n"
                           "btn_hover.bmp (setting.txt line 5)\n"
                           "  missing: no such file in the folder\n"
                           "2 problems in 2 files\n");
    // The refusal comes before any writing: not even an empty or partial package may be in the
    // folder.
    EXPECT_TRUE(FilesIn(out.parent_path()).empty());

    std::vector<std::string> forced = args;
    forced.push_back("--force");
    const CommandRun written = RunRender(forced);
    EXPECT_EQ(written.status, 0) << written.out;
    // Forced, the package has three entries instead of four: the missing file has nothing to put
    // in and is left out, while the 16-bit back.bmp goes in despite its problem.
    EXPECT_EQ(EntryNames(out), (std::vector<std::string>{"Blue/back.bmp", "Blue/btn.bmp",
                                                         "Blue/basic_interface/chip.bmp"}));
}

TEST(Pack, NeverWritesOverItsInput) {
    ProgramFixture f;
    const auto zip = WriteArchive(f.dir / "Blue.zip", FolderEntries(f.Skin(), "Blue/"));
    const std::string before = ReadAll(zip);
    const std::string bmp = ReadAll(f.Skin() / "back.bmp");
    // Three kinds of input serve as the output: the package itself, a file inside the skin's
    // folder, and the program's setting.txt, which is read although --skin does not name it.
    for (const auto& [skin, out] : {std::pair(zip, zip), std::pair(f.Skin(), f.Skin() / "back.bmp"),
                                    std::pair(f.Skin(), f.Program() / "setting.txt")}) {
        const CommandRun run = RunRender({"--program-dir", f.Program().string(), "--skin",
                                          skin.string(), "--pack", out.string()});
        EXPECT_EQ(run.status, 2) << out;
    }
    EXPECT_EQ(ReadAll(zip), before);
    EXPECT_EQ(ReadAll(f.Skin() / "back.bmp"), bmp);
    // A package made from a package, beside it.
    const auto handOut = f.dir / "Blue-handout.zip";
    // The refusal is about the same file, not about the same folder or a package as source: with
    // another name beside its input, the run succeeds with all four files.
    EXPECT_EQ(RunRender({"--program-dir", f.Program().string(), "--skin", zip.string(), "--pack",
                         handOut.string()})
                  .status,
              0);
    EXPECT_EQ(EntryNames(handOut).size(), 4u);
}

TEST(Pack, AHostilePackageWritesNothingOutsideAndIsReported) {
    ProgramFixture f;
    std::vector<ArchiveEntry> entries = FolderEntries(f.Skin(), "Blue/");
    // Three ways for a name to lead out of the target folder: climbing with "..", an absolute
    // path, and a drive letter. The skin's proper files stay in the package, so the run has
    // something to draw.
    for (const char* name : {"../../escaped.bmp", "/tmp/kelvane-escaped.bmp", "C:/escaped.bmp"}) {
        entries.push_back({name, "x", ArchiveEntry::Type::File, false});
    }
    std::filesystem::create_directories(f.dir / "pkg");
    const auto zip = WriteArchive(f.dir / "pkg" / "Blue.zip", entries);
    // Listed after the package's folder was made, so the picture is the one name the run may add.
    const auto before = FilesIn(f.dir.path());
    const CommandRun run = RunRender({"--program-dir", f.Program().string(), "--skin", zip.string(),
                                      "--report", "--out", (f.dir / "view.png").string()});
    EXPECT_EQ(run.status, 1);
    // Each of the three bad names takes two lines, the name and its problem, and the summary takes
    // one: 3 * 2 + 1 = 7. The skin's own files therefore add no problem.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 7) << run.out;
    EXPECT_NE(run.out.find("unsafe-name"), std::string::npos);
    auto after = FilesIn(f.dir.path());
    // The picture is drawn even though the report finds problems, so its name is taken out before
    // the two listings are compared.
    after.erase(std::find(after.begin(), after.end(), "view.png"));
    EXPECT_EQ(after, before);
    EXPECT_EQ(FilesIn(f.dir / "pkg"), std::vector<std::string>{"Blue.zip"});
    EXPECT_FALSE(std::filesystem::exists("/tmp/kelvane-escaped.bmp"));
}

TEST(Pack, AZipCutShortIsReportedAndNeverPackedNorCompared) {
    ProgramFixture f;
    const std::string whole =
        ReadAll(WriteArchive(f.dir / "whole.zip", FolderEntries(f.Skin(), "Blue/")));
    // A zip's end record is its last part and takes 22 bytes when it has no comment, so cutting
    // 100 bytes removes it whole and some of the data before it.
    const auto cut = f.dir.Write("cut.zip", whole.substr(0, whole.size() - 100));
    const std::string program = f.Program().string();

    const CommandRun report =
        RunRender({"--program-dir", program, "--skin", cut.string(), "--report"});
    EXPECT_EQ(report.status, 1);
    EXPECT_NE(report.out.find("  cut-short: the zip is cut short: its end record is missing"),
              std::string::npos)
        << report.out;

    const auto out = f.dir / "out.zip";
    const CommandRun pack =
        RunRender({"--program-dir", program, "--skin", cut.string(), "--pack", out.string()});
    // Status 1, as for other problems in a skin: the command itself was in order, and the package
    // was what kept it from being written.
    EXPECT_EQ(pack.status, 1) << pack.out;
    EXPECT_FALSE(std::filesystem::exists(out));

    // Either side of a comparison: trouble, never "No changes".
    for (const auto& [newer, older] :
         {std::pair(cut, f.dir / "whole.zip"), std::pair(f.dir / "whole.zip", cut)}) {
        const CommandRun compare = RunRender(
            {"--program-dir", program, "--skin", newer.string(), "--compare", older.string()});
        // Here the status is 2, not 1, and standard output stays empty, so a caller cannot take
        // the failure for a result of the comparison. The message names the cut package whichever
        // side it is on.
        EXPECT_EQ(compare.status, 2) << compare.out;
        EXPECT_EQ(compare.out, "");
        EXPECT_NE(compare.err.find(cut.string() + " is cut short: its end record is missing"),
                  std::string::npos)
            << compare.err;
    }
}

// The button's hover look is not drawn at once: the load looks only at the start of its entry.
// Damaged further on, it is still told by the report, which reads every file whole, and so it
// keeps --pack from writing; the view is drawn as from the whole zip.
TEST(Pack, ADamagedEntryThatTheLoadDidNotDrawIsReportedAndNeverPacked) {
    // The two kinds of damage reach the reader differently: a wrong CRC shows when the data has
    // been inflated and summed up, a damaged end while it is being inflated.
    for (const ZipDamage damage : {ZipDamage::Crc, ZipDamage::DataEnd}) {
        SCOPED_TRACE(damage == ZipDamage::Crc ? "its CRC" : "the end of its data");
        ProgramFixture f;
        const std::string program = f.Program().string();
        // Bytes of noise behind its rows make the deflated entry long, its damaged end far
        // from the start that the load inflates.
        std::string hover = ReadAll(f.Skin() / "btn_hover.bmp");
        // The fixed seed gives the same bytes in every run, and random bytes hardly compress, so
        // about 4000 of them remain in the deflated entry.
        std::mt19937 random(7);
        for (int i = 0; i < 4000; ++i) {
            hover += char(random());
        }
        // A BMP header keeps the file's size in four bytes from offset 2, lowest byte first; a
        // size of 4102 (0x1006) is stored as 06 10 00 00. It is rewritten for the added bytes, so
        // that the header agrees with the file and the damage done later is the one thing to
        // report.
        for (size_t i = 0; i < 4; ++i) {
            hover[2 + i] = char(hover.size() >> (8 * i));
        }
        f.dir.Write("skins/Blue/btn_hover.bmp", hover);
        const auto whole = WriteArchive(f.dir / "whole.zip", FolderEntries(f.Skin(), "Blue/"));
        const auto zip = f.dir / "Blue.zip";
        // The damage is done to a copy: the whole package has the same entries and serves as the
        // reference for the picture below.
        std::filesystem::copy_file(whole, zip);
        DamageZipEntry(zip, "Blue/btn_hover.bmp", damage);

        const CommandRun report =
            RunRender({"--program-dir", program, "--skin", zip.string(), "--report", "--out",
                       (f.dir / "damaged.png").string()});
        EXPECT_EQ(report.status, 1);
        const std::string told = "Blue/btn_hover.bmp (setting.txt line 5)\n  unreadable: cannot "
                                 "be read: its ";
        // Found at position 0, the text must open the report, and the summary must close it with a
        // single problem. The exact reason is checked for the CRC alone; for the damaged end it is
        // left open.
        EXPECT_EQ(report.out.find(told), 0u) << report.out;
        EXPECT_TRUE(report.out.ends_with("\n1 problem in 1 file\n")) << report.out;
        if (damage == ZipDamage::Crc) {
            EXPECT_EQ(report.out, told + "data does not match its CRC: the package is damaged\n"
                                         "1 problem in 1 file\n");
        }
        ASSERT_EQ(RunRender({"--program-dir", program, "--skin", whole.string(), "--out",
                             (f.dir / "whole.png").string()})
                      .status,
                  0);
        EXPECT_TRUE(SameImage(Png(f.dir / "damaged.png"), Png(f.dir / "whole.png")));

        const auto out = f.dir / "out" / "Blue.zip";
        std::filesystem::create_directories(out.parent_path());
        const CommandRun pack =
            RunRender({"--program-dir", program, "--skin", zip.string(), "--pack", out.string()});
        EXPECT_EQ(pack.status, 1) << pack.out;
        // The refused --pack prints the same text as --report did, so both must find the problem
        // by reading the entry to its end.
        EXPECT_EQ(pack.out, report.out);
        EXPECT_TRUE(FilesIn(out.parent_path()).empty());
    }
}

// Beside the report, what shows the hover look's bitmap damaged behind its header (the view,
// the contact sheet, the usage of the file and its map) shows it as a file that the load could
// not read at all: byte for byte the same output as for an entry that is no bitmap.
TEST(Pack, ADamagedEntryThatTheLoadDidNotDrawShowsAsAnUnreadableFileDoes) {
    ProgramFixture f;
    const std::string program = f.Program().string();
    // Two folders allow both packages to be called Blue.zip, so a package name shown in the output
    // cannot make the two differ.
    for (const char* folder : {"damaged", "unreadable"}) {
        std::filesystem::create_directories(f.dir / folder);
    }
    const auto damaged =
        WriteArchive(f.dir / "damaged" / "Blue.zip", FolderEntries(f.Skin(), "Blue/"));
    // This comes before the skin's file is overwritten: the first package holds the good bitmap
    // with a spoilt CRC, and the second is made from the folder afterwards with the text in its
    // place.
    DamageZipEntry(damaged, "Blue/btn_hover.bmp", ZipDamage::Crc);
    // The text starts with "BM", the signature of a bitmap, but no valid header follows, so the
    // load already fails at the start of the entry.
    f.dir.Write("skins/Blue/btn_hover.bmp", "BM no bitmap");
    const auto unreadable =
        WriteArchive(f.dir / "unreadable" / "Blue.zip", FolderEntries(f.Skin(), "Blue/"));

    // Draws the view, the contact sheet and the usage map beside the given package and returns the
    // usage text. Without --report the unreadable file does not change the status, so both runs
    // must end with 0.
    const auto outputs = [&](const std::filesystem::path& zip) {
        const std::filesystem::path at = zip.parent_path();
        const CommandRun shown =
            RunRender({"--program-dir", program, "--skin", zip.string(), "--out",
                       (at / "view.png").string(), "--sheet", (at / "sheet.png").string()});
        EXPECT_EQ(shown.status, 0) << shown.out;
        const CommandRun usage =
            RunRender({"--program-dir", program, "--skin", zip.string(), "--usage", "btn_hover.bmp",
                       "--out", (at / "map.png").string()});
        EXPECT_EQ(usage.status, 0) << usage.out;
        return usage.out;
    };
    const std::string usage = outputs(damaged);
    EXPECT_EQ(usage, outputs(unreadable));
    // Equal texts could both be wrong, so one line is checked as well: with no readable bitmap to
    // measure, the size is the one given by setting.txt.
    EXPECT_NE(usage.find("6 x 4 pixels as setting.txt has it"), std::string::npos) << usage;
    for (const char* picture : {"view.png", "sheet.png", "map.png"}) {
        SCOPED_TRACE(picture);
        EXPECT_TRUE(SameImage(Png(damaged.parent_path() / picture),
                              Png(unreadable.parent_path() / picture)));
    }
}
