// Why a package, a file in it, a folder or setting.txt cannot be read, as the report's Details
// column and the live-reload line say it: in Japanese from its code, in English in the words
// they had.
#include "authoring/handout_report.h"
#include "authoring/live_reload.h"
#include "authoring/skin_report.h"
#include "base/limits.h"
#include "present/report_format.h"
#include "present/tool_lines.h"
#include "present/tool_texts.h"
#include "program_fixture.h"
#include "support/archive_writer.h"
#include "support/run_command.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Japanese(const char8_t* text) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

std::string WithByteFlipped(std::string zip, size_t at) {
    zip[at] = char(zip[at] ^ 0x55);
    return zip;
}

struct Said {
    std::string english;
    const char8_t* japanese;
};

struct Case {
    const char* name;
    ArchiveFormat format;
    // Blue.zip as it is written over the good one, from the good one's bytes and its path.
    std::function<std::string(const std::string& whole, const std::filesystem::path& zip)> bad;
    // The live-reload line after "Live reload failed: ".
    Said line;
    // The report's Details of each row about the package or a file that cannot be read.
    std::vector<Said> details;
};

// The text with {zip} for the package's path and {ratio} for how many times its own size the bad
// package claims to unpack to, which depends on how many bytes the writer gave it.
std::string Filled(std::string text, const std::filesystem::path& zip, int64_t ratio) {
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{zip}", zip.string()},
                                     {"{ratio}", std::to_string(ratio)}}) {
        if (const size_t at = text.find(key); at != std::string::npos) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

QString Filled(const char8_t* text, int64_t ratio) {
    return QString::fromStdString(Filled(Japanese(text).toStdString(), {}, ratio));
}

// Test listings name the case rather than dump its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class PackageReason : public testing::TestWithParam<Case> {};

TEST_P(PackageReason, IsSaidInJapaneseFromItsCodeAndInEnglishAsBefore) {
    const Case& c = GetParam();
    ProgramFixture f;
    const auto zip = WriteArchive(f.dir / "Blue.zip", FolderEntries(f.Skin(), "Blue/"), c.format);
    const std::string whole = ReadAll(zip);
    f.Start();
    f.host.openFiles.push_back(zip.string());
    f.form->Item("OpenPackage").Click();
    ASSERT_TRUE(f.form->Session().Current().Loaded);

    // Live reload meets the package written over.
    LiveReload reload(f.form->Session(), f.host);
    const std::string bad = c.bad(whole, zip);
    f.dir.Write("Blue.zip", bad);
    // Only the zip bomb's texts name it.
    const int64_t ratio = int64_t(64u << 20) / int64_t(bad.size());
    if (reload.FilesChanged({zip}) == LiveReload::Outcome::Waiting) {
        reload.WaitEnded();
    }
    ASSERT_TRUE(reload.Failure());
    EXPECT_EQ(QuietFailureText(*reload.Failure(), ToolLanguage::English).toStdString(),
              "Live reload failed: " + Filled(c.line.english, zip, ratio));
    EXPECT_EQ(QuietFailureText(*reload.Failure(), ToolLanguage::Japanese),
              Japanese(u8"自動再読込に失敗: ") + Filled(c.line.japanese, ratio));

    // The author opens it: a package that cannot be read is the report's first row, above the
    // skin still on the view; a package with a file that cannot be read is loaded.
    f.host.openFiles.push_back(zip.string());
    f.form->Item("OpenPackage").Click();
    std::vector<Finding> rows;
    if (const std::optional<LoadStop>& attempt = f.form->Session().AttemptStop()) {
        rows.push_back(StopFinding(*attempt));
    } else {
        for (const Finding& finding : HandOutReport(f.form->Session())) {
            if (finding.kind == FindingKind::Unreadable) {
                rows.push_back(finding);
            }
        }
    }
    ASSERT_EQ(rows.size(), c.details.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FindingDetailsIn(rows[i], ToolLanguage::English).toStdString(),
                  Filled(c.details[i].english, zip, ratio));
        EXPECT_EQ(FindingDetailsIn(rows[i], ToolLanguage::English), FindingDetails(rows[i]));
        EXPECT_EQ(FindingDetailsIn(rows[i], ToolLanguage::Japanese),
                  Filled(c.details[i].japanese, ratio));
    }
}

// A small zip of `entries` files "a.bmp", "b.bmp", ... each of one byte, stored.
std::string SmallZip(const std::filesystem::path& zip, int entries) {
    std::vector<ArchiveEntry> files;
    for (int i = 0; i < entries; ++i) {
        files.push_back({std::string(1, char('a' + i)) + ".bmp", "x"});
    }
    const std::filesystem::path written = zip.parent_path() / "small.zip";
    WriteArchive(written, files, ArchiveFormat::ZipStored);
    return ReadAll(written);
}

// The small zip with every entry claiming `size` bytes.
std::string Claiming(const std::filesystem::path& zip, int entries, uint32_t size) {
    std::string bytes = SmallZip(zip, entries);
    for (int i = 0; i < entries; ++i) {
        bytes = WithZipEntrySize(bytes, std::string(1, char('a' + i)) + ".bmp", size);
    }
    return bytes;
}

const std::string kWrongSize = "ZIP uncompressed data is wrong size (read 90, expected 5000)\n";

INSTANTIATE_TEST_SUITE_P(
    Table, PackageReason,
    testing::Values(
        Case{"NotAPackage",
             ArchiveFormat::Zip,
             [](const std::string&, const std::filesystem::path&) { return "just some text"; },
             {"{zip} is not a package this program reads (zip, LZH, 7z): Unrecognized archive "
              "format",
              u8"Blue.zip を読めません: このプログラムが読めるパッケージ（zip、LZH、7z）では"
              u8"ありません: Unrecognized archive format"},
             {{"{zip} is not a package this program reads (zip, LZH, 7z): Unrecognized archive "
               "format",
               u8"このプログラムが読めるパッケージ（zip、LZH、7z）ではありません: Unrecognized "
               u8"archive format"}}},
        Case{"DamagedHeader",
             ArchiveFormat::Zip,
             [](const std::string& whole, const std::filesystem::path&) {
                 std::string bytes = whole;
                 bytes[ZipLocalHeader(bytes, "Blue/btn.bmp") + 2] = 9;
                 return bytes;
             },
             {"{zip} is damaged: Damaged Zip archive",
              u8"Blue.zip を読めません: パッケージが壊れています: Damaged Zip archive"},
             {{"{zip} is damaged: Damaged Zip archive",
               u8"パッケージが壊れています: Damaged Zip archive"}}},
        Case{"UnpacksTooMuch",
             ArchiveFormat::Zip,
             [](const std::string&, const std::filesystem::path& zip) {
                 return Claiming(zip, 4, 0x30000000);
             },
             {"{zip} unpacks to more than this program reads (3221225472 bytes in its entries)",
              u8"Blue.zip を読めません: 展開するとこのプログラムが読める大きさを超えます（項目の"
              u8"合計 3221225472 バイト）"},
             {{"{zip} unpacks to more than this program reads (3221225472 bytes in its entries)",
               u8"展開するとこのプログラムが読める大きさを超えます（項目の合計 3221225472 "
               u8"バイト）"}}},
        Case{"ZipBomb",
             ArchiveFormat::Zip,
             // Some hundred bytes that claim 64 MiB.
             [](const std::string&, const std::filesystem::path& zip) {
                 return Claiming(zip, 1, 64u << 20);
             },
             {"{zip} unpacks to {ratio} times its own size, far beyond what bitmaps pack to: "
              "refused as a zip bomb",
              u8"Blue.zip を読めません: 展開すると元の {ratio} 倍の大きさになり、ビットマップの"
              u8"圧縮率をはるかに超えています: zip 爆弾として読みません"},
             {{"{zip} unpacks to {ratio} times its own size, far beyond what bitmaps pack to: "
               "refused as a zip bomb",
               u8"展開すると元の {ratio} 倍の大きさになり、ビットマップの圧縮率をはるかに超えて"
               u8"います: zip 爆弾として読みません"}}},
        Case{"TooDeep",
             ArchiveFormat::Zip,
             [](const std::string&, const std::filesystem::path& zip) {
                 std::string deep;
                 for (size_t i = 0; i <= limits::kMaxPackageDepth; ++i) {
                     deep += "f/";
                 }
                 return ReadAll(
                     WriteArchive(zip.parent_path() / "deep.zip", {{deep + "a.bmp", "x"}}));
             },
             {"{zip} holds a name deeper than this program reads (128 folders)",
              u8"Blue.zip を読めません: このプログラムが読める深さ（フォルダ 128 段）より深い"
              u8"名前があります"},
             {{"{zip} holds a name deeper than this program reads (128 folders)",
               u8"このプログラムが読める深さ（フォルダ 128 段）より深い名前があります"}}},
        Case{"DataLonger",
             ArchiveFormat::ZipStored,
             [](const std::string& whole, const std::filesystem::path&) {
                 return WithZipEntrySize(whole, "Blue/btn.bmp", 10);
             },
             {"cannot read Blue/btn.bmp: its data is longer than the package says",
              u8"Blue/btn.bmp を読めません: データがパッケージに書かれた大きさより長くなって"
              u8"います"},
             {{"cannot be read: its data is longer than the package says",
               u8"読み込めません: データがパッケージに書かれた大きさより長くなっています"}}},
        // The library's own words for a damaged entry, after ours.
        Case{"WrongSize",
             ArchiveFormat::Zip,
             [](const std::string& whole, const std::filesystem::path&) {
                 return WithZipEntrySize(whole, "Blue/btn.bmp", 5000);
             },
             {"cannot read Blue/btn.bmp: " + kWrongSize,
              u8"Blue/btn.bmp を読めません: パッケージの中でこのファイルが壊れています: ZIP "
              u8"uncompressed data is wrong size (read 90, expected 5000)"},
             {{"cannot be read: " + kWrongSize,
               u8"読み込めません: パッケージの中でこのファイルが壊れています: ZIP uncompressed "
               u8"data is wrong size (read 90, expected 5000)"}}},
        // Deflated data damaged at its start: the entries after it cannot be reached.
        Case{"DamagedBefore",
             ArchiveFormat::Zip,
             [](const std::string& whole, const std::filesystem::path&) {
                 return WithByteFlipped(whole, ZipDataOffset(whole, "Blue/btn.bmp"));
             },
             {"cannot read Blue/btn.bmp: ZIP decompression failed (-3)",
              u8"Blue/btn.bmp を読めません: パッケージの中でこのファイルが壊れています: ZIP "
              u8"decompression failed (-3)"},
             {{"cannot be read: ZIP decompression failed (-3)",
               u8"読み込めません: パッケージの中でこのファイルが壊れています: ZIP decompression "
               u8"failed (-3)"},
              {"cannot be read: the package is damaged before this file: ZIP decompression "
               "failed (-3)",
               u8"読み込めません: パッケージがこのファイルより前で壊れています: ZIP decompression "
               u8"failed (-3)"}}}),
    [](const testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

TEST(PackageReason, TooManyEntriesAreSaidInJapaneseAndInEnglishAsBefore) {
    // Kept out of the table: writing 65537 entries takes a while, and once is enough.
    ProgramFixture f;
    const auto zip = WriteArchive(f.dir / "Blue.zip", FolderEntries(f.Skin(), "Blue/"));
    f.Start();
    f.host.openFiles.push_back(zip.string());
    f.form->Item("OpenPackage").Click();
    ASSERT_TRUE(f.form->Session().Current().Loaded);
    std::vector<ArchiveEntry> entries;
    for (int64_t i = 0; i <= limits::kMaxPackageEntries; ++i) {
        entries.push_back({"f" + std::to_string(i) + "/", "", ArchiveEntry::Type::Folder});
    }
    WriteArchive(zip, entries, ArchiveFormat::ZipStored);
    LiveReload reload(f.form->Session(), f.host);
    reload.FilesChanged({zip});
    ASSERT_TRUE(reload.Failure());
    EXPECT_EQ(QuietFailureText(*reload.Failure(), ToolLanguage::English).toStdString(),
              "Live reload failed: " + zip.string() +
                  " holds more entries than this program reads (65536)");
    EXPECT_EQ(QuietFailureText(*reload.Failure(), ToolLanguage::Japanese),
              Japanese(u8"自動再読込に失敗: Blue.zip を読めません: このプログラムが読める数"
                       u8"（65536 個）より多くの項目があります"));
    ASSERT_TRUE(f.form->Session().AttemptStop());
    const Finding row = StopFinding(*f.form->Session().AttemptStop());
    EXPECT_EQ(FindingDetailsIn(row, ToolLanguage::English).toStdString(),
              zip.string() + " holds more entries than this program reads (65536)");
    EXPECT_EQ(FindingDetailsIn(row, ToolLanguage::Japanese),
              Japanese(u8"このプログラムが読める数（65536 個）より多くの項目があります"));
}

TEST(PackageReason, AFolderThatCannotBeListedIsSaidInJapaneseAndInEnglishAsBefore) {
    // Root may list any folder: the load runs as an ordinary user, who may read the rest.
    ProgramFixture f;
    // The ordinary user owns the fixture, so that it may close its folders.
    if (geteuid() == 0) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(f.dir.path())) {
            ASSERT_EQ(lchown(e.path().c_str(), 65534, 65534), 0);
        }
    }
    std::filesystem::permissions(
        f.dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                          std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                          std::filesystem::perms::others_exec);
    const std::optional<std::string> said = RunInChild([&] {
        if (geteuid() == 0 &&
            (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)) {
            return std::string("cannot become an ordinary user");
        }
        f.Start();
        f.Open(f.Skin());
        if (!f.form->Session().Current().Loaded) {
            return std::string("not loaded");
        }
        std::string text;
        // The skin folder closed while live reload watches it.
        LiveReload reload(f.form->Session(), f.host);
        std::filesystem::permissions(f.Skin(), std::filesystem::perms::none);
        reload.FilesChanged({f.Skin()});
        if (reload.Failure()) {
            text +=
                QuietFailureText(*reload.Failure(), ToolLanguage::English).toStdString() + "\n" +
                QuietFailureText(*reload.Failure(), ToolLanguage::Japanese).toStdString() + "\n";
        }
        // Only basic_interface closed, as the report finds it.
        std::filesystem::permissions(f.Skin(), std::filesystem::perms::owner_all);
        std::filesystem::permissions(f.Skin() / "basic_interface", std::filesystem::perms::none);
        f.form->Item("R1").Click();
        for (const Finding& finding : HandOutReport(f.form->Session())) {
            if (finding.kind == FindingKind::Unreadable) {
                text += FindingDetailsIn(finding, ToolLanguage::English).toStdString() + "\n" +
                        FindingDetailsIn(finding, ToolLanguage::Japanese).toStdString() + "\n";
            }
        }
        std::filesystem::permissions(f.Skin() / "basic_interface",
                                     std::filesystem::perms::owner_all);
        return text;
    });
    EXPECT_EQ(said, "Live reload failed: " + f.Skin().string() +
                        " cannot be listed: Permission denied\n" +
                        Japanese(u8"自動再読込に失敗: Blue を読めません: フォルダの中を一覧"
                                 u8"できません\n")
                            .toStdString() +
                        "cannot be read: the folder cannot be listed: Permission denied\n" +
                        Japanese(u8"読み込めません: フォルダの中を一覧できません\n").toStdString());
}

} // namespace

TEST(PackageReason, ASettingTxtThatCannotBeReadIsSaidInJapaneseAndInEnglishAsBefore) {
    ProgramFixture f;
    f.Start();
    f.Open(f.Skin());
    ASSERT_TRUE(f.form->Session().Current().Loaded);
    LiveReload reload(f.form->Session(), f.host);
    // A folder in its place: there, and no file to read.
    const std::filesystem::path setting = f.Program() / "setting.txt";
    std::filesystem::remove(setting);
    std::filesystem::create_directory(setting);
    reload.FilesChanged({setting});
    ASSERT_TRUE(reload.Failure());
    EXPECT_EQ(QuietFailureText(*reload.Failure(), ToolLanguage::English).toStdString(),
              "Live reload failed: " + setting.string() + " is not a regular file");
    EXPECT_EQ(
        QuietFailureText(*reload.Failure(), ToolLanguage::Japanese),
        Japanese(u8"自動再読込に失敗: setting.txt を読めません: 通常のファイルではありません"));
}
