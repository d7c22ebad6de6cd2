#include "io/ini_file.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(IniFile, MissingFileGivesDefaults) {
    TempDir dir;
    const IniFile ini(dir / "none.ini");
    EXPECT_EQ(ini.ReadInteger("Main", "Top", 20), 20);
    EXPECT_EQ(ini.ReadString("Main", "OpenDir2", "C:\\My Documents"), "C:\\My Documents");
    EXPECT_FALSE(ini.ReadBool("Main", "Text", false));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.ini"));
}

TEST(IniFile, ReadsValuesWithoutRegardToCase) {
    TempDir dir;
    const auto p = dir.Write("k.ini", "[main]\r\nTOP=5\r\nzoom=3\r\nText=7\r\nName=a=b \r\n"
                                      "[Other]\r\nTop=99\r\n");
    const IniFile ini(p);
    EXPECT_EQ(ini.ReadInteger("Main", "Top", 20), 5);
    EXPECT_EQ(ini.ReadInteger("MAIN", "Zoom", 2), 3);
    EXPECT_TRUE(ini.ReadBool("Main", "text", false));
    // The value is everything behind the first "=".
    EXPECT_EQ(ini.ReadString("Main", "Name", ""), "a=b ");
}

TEST(IniFile, CaseIsFoldedOnlyInCharactersOfOneByte) {
    struct Case {
        std::u8string_view stored;
        std::u8string_view asked;
        bool same;
    };
    const Case cases[] = {
        {u8"Window", u8"WINDOW", true},
        // Second bytes 41 and 61.
        {u8"ア", u8"ヂ", false},
        {u8"ヂ", u8"ア", false},
        // Second bytes 5A and 7A.
        {u8"セ", u8"ホ", false},
        // A letter behind a character of two bytes is a character of its own.
        {u8"アB", u8"アb", true},
        // Half-width katakana are single bytes, and no letters.
        {u8"ｱA", u8"ｱa", true},
        {u8"Ａ", u8"ａ", false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const AnsiString stored = Sjis(c.stored);
        const AnsiString asked = Sjis(c.asked);
        const auto p = dir.Write("k.ini", "[Set1]\r\n" + stored + "=1,2,1\r\n");
        EXPECT_EQ(IniFile(p).ReadString("set1", asked, "none"), c.same ? "1,2,1" : "none")
            << DecodeSjis(stored).toStdString() << " asked as " << DecodeSjis(asked).toStdString();
        // Section names follow the same rule.
        const auto q = dir.Write("s.ini", "[" + stored + "]\r\nKey=3\r\n");
        EXPECT_EQ(IniFile(q).ReadInteger(asked, "key", 0), c.same ? 3 : 0)
            << DecodeSjis(stored).toStdString() << " asked as " << DecodeSjis(asked).toStdString();
    }
}

TEST(IniFile, IntegerForms) {
    struct Case {
        const char* value;
        int32_t expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"-7", -7},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$ff", 255},
        {"$FFFFFFFF", -1},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", 11},
        {"12abc", 11},
        {"", 11},
        {"0x", 11},
        {"$123456789", 11},
        {"\x01\xFF", 11},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto p = dir.Write("k.ini", std::string("[Main]\nW=") + c.value + "\n");
        EXPECT_EQ(IniFile(p).ReadInteger("Main", "W", 11), c.expected) << "value " << c.value;
    }
}

TEST(IniFile, GarbageNeverBreaksReading) {
    TempDir dir;
    std::string garbage = "[Main\n=\n[]\nTop\n";
    garbage += std::string(1 << 20, 'x');
    garbage += std::string("\0\xFF\r[Main]\rLeft=3", 16);
    const auto p = dir.Write("k.ini", garbage);
    const IniFile ini(p);
    EXPECT_EQ(ini.ReadInteger("Main", "Top", 20), 20);
    // The last line has no line break and still counts.
    EXPECT_EQ(ini.ReadInteger("Main", "Left", 20), 3);
}

TEST(IniFile, WritesReplaceAndAddKeepingOtherLines) {
    TempDir dir;
    const auto p = dir.Write("k.ini", "[Main]\r\nZoom=2\r\nKeep=yes\r\n[Set3]\r\nA=1,2,1\r\n");
    IniFile ini(p);
    ini.WriteInteger("Main", "zoom", 8);
    ini.WriteString("Set3", "B", "10,20,0");
    ini.WriteBool("New", "Flag", true);
    // Nothing reaches the file before the commit.
    EXPECT_EQ(ReadAll(p), "[Main]\r\nZoom=2\r\nKeep=yes\r\n[Set3]\r\nA=1,2,1\r\n");
    ini.Commit();
    EXPECT_EQ(ReadAll(p), "[Main]\r\nZoom=8\r\nKeep=yes\r\n[Set3]\r\nA=1,2,1\r\nB=10,20,0\r\n\r\n"
                          "[New]\r\nFlag=1\r\n");
    const IniFile again(p);
    EXPECT_EQ(again.ReadInteger("Main", "Zoom", 2), 8);
}

// Some editors begin a file they save with the UTF-8 byte-order mark. It is no part of the first
// line: the first section is read, and a write keeps the mark and every other line.
TEST(IniFile, AByteOrderMarkIsSkippedAndKept) {
    struct Case {
        const char* what;
        std::string before;
        const char* firstSection;
        std::string after;
    };
    const std::string mark = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"a mark before [Main]", mark + "[Main]\r\nA=1\r\n", "Main",
         mark + "[Main]\r\nA=1\r\nLeft=7\r\n\r\n[Set1]\r\nB=2\r\n"},
        {"a mark before another section", mark + "[Set1]\r\nA=1\r\n", "Set1",
         mark + "[Set1]\r\nA=1\r\nB=2\r\n\r\n[Main]\r\nLeft=7\r\n"},
        {"no mark", "[Main]\r\nA=1\r\n", "Main",
         "[Main]\r\nA=1\r\nLeft=7\r\n\r\n[Set1]\r\nB=2\r\n"},
        // Only a mark at the very start is one: further on, the line is no header.
        {"the bytes of a mark later on", "[Main]\r\nA=1\r\n" + mark + "[Set1]\r\n", "Main",
         "[Main]\r\nA=1\r\n" + mark + "[Set1]\r\nLeft=7\r\n\r\n[Set1]\r\nB=2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto p = dir.Write("k.ini", c.before);
        IniFile ini(p);
        EXPECT_EQ(ini.ReadInteger(c.firstSection, "A", 0), 1);
        ini.WriteInteger("Main", "Left", 7);
        ini.WriteInteger("Set1", "B", 2);
        ini.Commit();
        EXPECT_EQ(ReadAll(p), c.after);
    }
}

TEST(IniFile, FailedWriteRaisesAndLeavesNoFile) {
    TempDir dir;
    IniFile ini(dir / "missing-folder" / "k.ini");
    ini.WriteInteger("Main", "Top", 1);
    EXPECT_THROW(ini.Commit(), IniWriteError);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing-folder"));
}

TEST(IniFile, WriteLeavesNoTemporaryFiles) {
    TempDir dir;
    IniFile ini(dir / "k.ini");
    for (int i = 0; i < 5; ++i) {
        ini.WriteInteger("Main", "Top", i);
        ini.Commit();
    }
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// A save stopped between naming its file and putting it in place leaves that file; the next save
// removes it, and nothing whose name is not exactly of that form.
TEST(IniFile, ASaveRemovesTheFilesAnEarlierSaveLeftAndNothingElse) {
    TempDir dir;
    const auto p = dir.Write("k.ini", "[Main]\r\nTop=5\r\n");
    const std::string left = "k.ini.saving.0123456789abcdef";
    dir.Write(left, "[Main]\r\n");
    const std::vector<std::string> kept = {
        "k.ini.saving.0123456789abcde",
        "k.ini.saving.0123456789abcdef0",
        "k.ini.saving.0123456789ABCDEF",
        "k.ini.saving-0123456789abcdef",
        "k.ini.backup",
        "k.ini.Ab12Cd",
        "other.ini.saving.0123456789abcdef",
        "k.ini.saving.fedcba9876543210",
        "k.ini.saving.1111111111111111",
    };
    for (size_t i = 0; i + 2 < kept.size(); ++i) {
        dir.Write(kept[i], "mine");
    }
    // A folder and a link of that form are nobody's temporary file.
    std::filesystem::create_directory(dir / kept[kept.size() - 2]);
    std::filesystem::create_symlink(left, dir / kept.back());

    IniFile ini(p);
    ini.WriteInteger("Main", "Top", 6);
    ini.Commit();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::vector<std::string> expected = kept;
    expected.push_back("k.ini");
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(ReadAll(p), "[Main]\r\nTop=6\r\n");
    EXPECT_EQ(ReadAll(dir / "k.ini.Ab12Cd"), "mine");
}

TEST(IniFile, AFileThatCannotBeReadIsNeverReplaced) {
    TempDir dir;
    const auto p = dir.Write("k.ini", "[Set1]\r\nA=1,2,1\r\n");
    ::chmod(p.c_str(), 0);
    if (::access(p.c_str(), R_OK) == 0) {
        ::chmod(p.c_str(), 0644);
        GTEST_SKIP() << "run as root, who reads every file: no unreadable settings file can be "
                        "made; an ordinary user runs this test";
    }
    IniFile ini(p);
    ini.WriteInteger("Main", "Top", 1);
    EXPECT_THROW(ini.Commit(), IniWriteError);
    ::chmod(p.c_str(), 0644);
    EXPECT_EQ(ReadAll(p), "[Set1]\r\nA=1,2,1\r\n");
}

// A FIFO in the settings file's place is a file that cannot be read: reading it never waits for
// a writer, and no write replaces it.
TEST(IniFile, AFifoIsReadWithoutWaitingAndNeverReplaced) {
    TempDir dir;
    const auto p = dir / "k.ini";
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
    const std::optional<std::string> said = RunInChild([&] {
        IniFile ini(p);
        std::string result = std::to_string(ini.ReadInteger("Main", "Top", 20));
        ini.WriteInteger("Main", "Top", 1);
        try {
            ini.Commit();
        } catch (const IniWriteError& e) {
            result += std::string(", ") + e.what();
        }
        return result;
    });
    EXPECT_EQ(said, "20, " + p.string() + " cannot be read, so it is not replaced");
    EXPECT_EQ(std::filesystem::status(p).type(), std::filesystem::file_type::fifo);
}

TEST(IniFile, ALinkIsFollowedToATargetNotMadeYet) {
    TempDir dir;
    std::filesystem::create_directories(dir / "real");
    // A chain of two links, the second one relative to its own folder.
    std::filesystem::create_symlink("k.ini", dir / "real" / "link.ini");
    std::filesystem::create_symlink(dir / "real" / "link.ini", dir / "k.ini");
    IniFile ini(dir / "k.ini");
    ini.WriteInteger("Main", "Top", 4);
    ini.Commit();
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "k.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "real" / "link.ini"));
    EXPECT_EQ(ReadAll(dir / "real" / "k.ini"), "[Main]\r\nTop=4\r\n");
}
