/*
 * Tests splitting bytes into lines, reading a file under a byte limit and reading it as lines
 * under a line limit; both readers refuse a file by throwing FileReadError. The last test pins the
 * Shift-JIS bytes of the built-in messages.
 */
#include "base/ansi.h"
#include "base/limits.h"
#include "base/msg_table.h"
#include "base/text_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

TEST(SplitLines, BreaksAtCrLfLfAndCr) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A break ends a line, so "a\n" gives one line and empty input none. CR LF is one break:
    // "\r\r\n" is a lone CR, then a pair, giving two empty lines.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\r\n", {"", ""}},
        {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitLines(c.bytes), c.lines) << "input of " << c.bytes.size() << " bytes";
    }
}

TEST(ReadFileBytes, RefusesMissingAndOversizedFiles) {
    TempDir dir;
    EXPECT_THROW(ReadFileBytes(dir / "missing.txt", 100), FileReadError);
    // One byte over the first limit; passing at 101 shows that the limit is inclusive.
    const auto p = dir.Write("big.txt", std::string(101, 'x'));
    EXPECT_THROW(ReadFileBytes(p, 100), FileReadError);
    EXPECT_EQ(ReadFileBytes(p, 101).size(), 101u);
}

// Each line costs memory beyond its bytes, so the lines are counted before the file is split.
TEST(ReadLines, RefusesFilesOfMoreLinesThanTheLimit) {
    TempDir dir;
    const size_t most = size_t(limits::kMaxTextLines);
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
    };
    const Case cases[] = {
        {"at the limit, last line unbroken", std::string(most - 1, '\n') + "last", true},
        {"at the limit, CR LF",
         [&] {
             // Counting CR and LF separately would find twice the limit and refuse this file.
             std::string s;
             for (size_t i = 0; i < most; ++i) {
                 s += "\r\n";
             }
             return s;
         }(),
         true},
        {"one line more", std::string(most, '\r') + "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.Write("lines.txt", c.bytes);
        if (c.read) {
            EXPECT_EQ(ReadLines(path).size(), most);
            continue;
        }
        // Caught by hand because the message must name the file and the reason.
        try {
            ReadLines(path);
            ADD_FAILURE() << "accepted";
        } catch (const FileReadError& e) {
            EXPECT_NE(std::string(e.what()).find("lines.txt has more lines"), std::string::npos)
                << e.what();
        }
    }
}

TEST(Sjis, BuiltInTextsKeepTheirBytes) {
    const MsgTable& t = BuiltInMessages();
    // Half-width katakana are single bytes; the wave dash and the ideographic space are the
    // code page's double-byte forms.
    EXPECT_EQ(t[kMsgSettingError], "setting.txt\xB4\xD7\xB0");
    EXPECT_EQ(t[kMsgEditedIt].substr(0, 2), "\x81\x40");
    // A hex escape takes in every hex digit that follows, so the literal is split before "0" and
    // "8"; joined, \xCD0 would be one escape.
    EXPECT_EQ(t[kMsgModeRange], " \xD3\xB0\xC4\xDE\x82\xCD"
                                "0\x81\x60"
                                "8\x82\xE6");
    // This also bars a genuine question mark from the built-in texts.
    for (const AnsiString& text : t) {
        EXPECT_EQ(text.find('?'), std::string::npos) << "a character is missing in Shift-JIS";
        EXPECT_EQ(EncodeSjis(DecodeSjis(text)), text);
    }
}
