// The hand-out report of a skin in a package: one small archive per finding of a package, each
// file named as the package names it.
#include "../app/program_fixture.h"
#include "authoring/handout_report.h"
#include "base/ansi.h"
#include "present/report_format.h"
#include "present/tool_texts.h"
#include "support/archive_writer.h"

#include <gtest/gtest.h>

namespace {

using Type = ArchiveEntry::Type;

// A u8 literal holds char8_t, from which a std::string cannot be built directly; the bytes are
// carried over unchanged.
std::string Utf8(std::u8string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

struct Case {
    // The name also becomes the last part of the test's name, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    // Entries added to the fixture's skin, which lies in Blue/ of the package.
    std::vector<ArchiveEntry> extra;
    // Every finding, as the text report puts it: "kind file: details".
    std::vector<std::string> findings;
};

// The report of the fixture's skin packed under Blue/ with the extra entries.
std::vector<Finding> ReportOfPackage(const std::vector<ArchiveEntry>& extra,
                                     ArchiveFormat format = ArchiveFormat::Zip) {
    // The package is written to disk first, its path is queued with the host, and only then is the
    // menu item clicked, because the click is what loads it. The fixture ends with this function,
    // so callers get the findings alone and no session.
    ProgramFixture f;
    std::vector<ArchiveEntry> entries = FolderEntries(f.Skin(), "Blue/");
    entries.insert(entries.end(), extra.begin(), extra.end());
    WriteArchive(f.dir / "Blue.zip", entries, format);
    f.Start();
    f.host.openFiles.push_back((f.dir / "Blue.zip").string());
    f.form->Item("OpenPackage").Click();
    // This has to be EXPECT: an ASSERT returns without a value, which a function returning
    // findings cannot do.
    EXPECT_TRUE(f.form->Session().Shown().Loaded);
    return HandOutReport(f.form->Session());
}

// One string per finding, in the order of the report, so that comparing the vectors also checks
// the order. A finding that belongs to no file shows "-" in place of the name.
std::vector<std::string> Lines(const std::vector<Finding>& findings) {
    std::vector<std::string> lines;
    for (const Finding& f : findings) {
        lines.push_back(std::string(KindName(f.kind)) + " " + f.file.value_or("-").toStdString() +
                        ": " + FindingDetails(f).toStdString());
    }
    return lines;
}

// Test listings name the case rather than dump its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class PackageFinding : public testing::TestWithParam<Case> {};

// The comparison is exact, so a case fails on a finding too many as well as on one missing. The
// "clean" case therefore shows that the fixture's skin adds no finding of its own to the others.
TEST_P(PackageFinding, IsReportedWithItsNameInThePackage) {
    EXPECT_EQ(Lines(ReportOfPackage(GetParam().extra)), GetParam().findings);
}

// The five litter findings share this ending. It is a plain pointer, so each use wraps the text
// before it in a std::string to make the addition possible.
const char* const kLitter =
    "left by a file manager or zip tool; delete it before you hand the skin out";

// In the litter case six extra entries give five findings: the two below __MACOSX/ are told once,
// under the folder's name, while each stray file inside Blue/ gets its own line. The lambda at the
// end names each test after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(
    Table, PackageFinding,
    testing::Values(
        Case{"clean", {}, {}},
        Case{"absolute",
             {{"/tmp/evil.bmp", "x", Type::File, false}},
             {"unsafe-name /tmp/evil.bmp: an absolute name: it would unpack outside the folder "
              "it is unpacked in; not used"}},
        Case{"drive",
             {{"C:/evil.bmp", "x", Type::File, false}},
             {"unsafe-name C:/evil.bmp: a name with a drive letter: it would unpack outside the "
              "folder it is unpacked in; not used"}},
        Case{"climbing",
             {{"Blue/../../back.bmp", "x", Type::File, false}},
             {"unsafe-name Blue/../../back.bmp: \"..\" climbs out of the package: it would "
              "unpack outside the folder it is unpacked in; not used"}},
        Case{"collision",
             {{"Blue/BACK.BMP", "x", Type::File, false}},
             // The collision tells the extra name already: it is not also unused.
             {"collision Blue/back.bmp: unpacks onto the same file as Blue/BACK.BMP on Windows, "
              "where letter case is ignored: one overwrites the other"}},
        Case{"encoding",
             {{"Blue/\xE2\x80\x94.txt", "x", Type::File, false}},
             {Utf8(u8"encoding Blue/—.txt: neither flagged UTF-8 nor valid Shift-JIS: the name "
                   u8"unpacks garbled")}},
        Case{"litter",
             {{"__MACOSX/Blue/._back.bmp", "x", Type::File, false},
              {"__MACOSX/Blue/._btn.bmp", "x", Type::File, false},
              {"Blue/Thumbs.db", "x", Type::File, false},
              {"Blue/basic_interface/desktop.ini", "x", Type::File, false},
              {"Blue/.DS_Store", "x", Type::File, false},
              {"Blue/._btn.bmp", "x", Type::File, false}},
             {std::string("litter __MACOSX/: ") + kLitter,
              std::string("litter Blue/Thumbs.db: ") + kLitter,
              std::string("litter Blue/basic_interface/desktop.ini: ") + kLitter,
              std::string("litter Blue/.DS_Store: ") + kLitter,
              std::string("litter Blue/._btn.bmp: ") + kLitter}}),
    [](const testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

TEST(PackageReport, FilesAreNamedInsideThePackageAndShiftJisNamesReadAsText) {
    // A file the lists name lies where the skin folder is, and its findings name it there; a
    // name in Shift-JIS without the flag reads as its text.
    const std::vector<Finding> findings = ReportOfPackage({
        {"Blue/" + Sjis(u8"見本.bmp"), "not a bitmap", Type::File, false},
    });
    // The single expected line also says that no encoding finding is made: the name was understood
    // as Shift-JIS, so all that is left to tell is that nothing uses the file.
    EXPECT_EQ(Lines(findings), std::vector<std::string>{Utf8(
                                   u8"unused Blue/見本.bmp: no file line of list -A names it")});
}

TEST(PackageReport, JsonGivesThePackageAsTheSkin) {
    ProgramFixture f;
    std::vector<ArchiveEntry> entries = FolderEntries(f.Skin(), "Blue/");
    // This entry lies beside Blue/ and not in it, so its finding shows that names are checked
    // across the whole package, not just below the skin's folder.
    entries.push_back({"../escape.bmp", "x", Type::File, false});
    const auto zip = WriteArchive(f.dir / "Blue.zip", entries);
    f.Start();
    f.host.openFiles.push_back(zip.string());
    f.form->Item("OpenPackage").Click();
    const std::string json =
        ReportJson(zip.string(), f.Program().string(), HandOutReport(f.form->Session()), 32);
    // The path is searched for as it stands, which works as long as it holds no character that
    // JSON escapes.
    EXPECT_NE(json.find("\"skin\": \"" + zip.string() + "\""), std::string::npos) << json;
    // The reason in the JSON is only the cause. The text report adds what follows from it, that
    // the file would unpack outside the folder and is not used.
    EXPECT_NE(json.find("{\"kind\": \"unsafe-name\", \"file\": \"../escape.bmp\", \"line\": null, "
                        "\"reason\": \"\\\"..\\\" climbs out of the package\"}"),
              std::string::npos)
        << json;
}

TEST(PackageReport, FileFindingsNameTheFileInsideThePackage) {
    ProgramFixture f;
    // Two pixels narrower than the 32 that setting.txt expects. Both changes to the skin must come
    // before the archive is written, since the entries are gathered from the folder at that point.
    WriteBmp(f.Skin() / "basic_interface" / "chip.bmp", ProgramFixture::Solid(30, 8, kWhite),
             Depth(24));
    std::filesystem::remove(f.Skin() / "btn_hover.bmp");
    // The skin lies two folders deep here, so the findings must carry the whole path, Skins/Blue/,
    // and not just the last folder.
    WriteArchive(f.dir / "Blue.zip", FolderEntries(f.Skin(), "Skins/Blue/"));
    f.Start();
    f.host.openFiles.push_back((f.dir / "Blue.zip").string());
    f.form->Item("OpenPackage").Click();
    EXPECT_EQ(Lines(HandOutReport(f.form->Session())),
              (std::vector<std::string>{
                  "missing Skins/Blue/btn_hover.bmp: no such file in the folder",
                  "size Skins/Blue/basic_interface/chip.bmp: 30 x 8 pixels; setting.txt expects "
                  "32 x 8"}));
}

} // namespace

TEST(PackageReport, AZipCutShortIsAFindingOfItsOwn) {
    // Every cut from the start of the central directory to its last byte: the entries all read
    // from the front, only the end is gone.
    ProgramFixture f;
    const std::string whole =
        ReadAll(WriteArchive(f.dir / "whole.zip", FolderEntries(f.Skin(), "Blue/")));
    // These four bytes open each header of a zip's central directory. The first match is taken as
    // its start, so the stored files before it must not contain them.
    const size_t directory = whole.find("PK\x01\x02");
    ASSERT_NE(directory, std::string::npos);
    f.Start();
    // The first cut leaves no directory at all, the last one lacks a single byte. One running
    // program opens them one after another, so each load must also replace the one before.
    for (size_t length = directory; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        // Each cut is written over the same file, which keeps the name in the expected finding
        // constant.
        const auto zip = f.dir.Write("Blue.zip", whole.substr(0, length));
        f.host.openFiles.push_back(zip.string());
        f.form->Item("OpenPackage").Click();
        ASSERT_TRUE(f.form->Session().Current().Loaded);
        const std::vector<Finding> findings = HandOutReport(f.form->Session());
        // The finding is about the package itself, so it carries the archive's file name and not
        // that of an entry. No file is reported missing, since the entries can still be read
        // without the directory.
        EXPECT_EQ(Lines(findings), std::vector<std::string>{
                                       "cut-short Blue.zip: the zip is cut short: its end record "
                                       "is missing; unzip and Windows refuse it"});
        EXPECT_NE(ReportJson(zip.string(), f.Program().string(), findings, 32)
                      .find("{\"kind\": \"cut-short\", \"file\": \"Blue.zip\", \"line\": null, "
                            "\"reason\": \"its end record is missing\"}"),
                  std::string::npos);
    }
}

TEST(PackageReport, WhatIsWrongWithANameIsToldInJapaneseFromItsCode) {
    const std::vector<Finding> findings =
        ReportOfPackage({{"/tmp/evil.bmp", "x", Type::File, false},
                         {"C:/evil.bmp", "x", Type::File, false},
                         {"Blue/../../back.bmp", "x", Type::File, false},
                         {"Blue/\xE2\x80\x94.txt", "x", Type::File, false}});
    std::vector<std::string> details;
    for (const Finding& f : findings) {
        // Only the two kinds that tell of a bad name are kept, so any other finding about these
        // entries does not matter here. The four texts come out in the order in which the entries
        // were packed.
        if (f.kind == FindingKind::UnsafeName || f.kind == FindingKind::Encoding) {
            details.push_back(FindingDetailsIn(f, ToolLanguage::Japanese).toStdString());
        }
    }
    EXPECT_EQ(
        details,
        (std::vector<std::string>{
            Utf8(u8"絶対パスの名前: 展開したフォルダの外に出てしまいます。使われません"),
            Utf8(u8"ドライブ名で始まる名前: 展開したフォルダの外に出てしまいます。使われません"),
            Utf8(u8"「..」でパッケージの外に出る名前: 展開したフォルダの外に出てしまいます。"
                 u8"使われません"),
            Utf8(u8"UTF-8 の印がなく、Shift-JIS としても正しくない名前: 名前が文字化けして"
                 u8"展開されます")}));
}
