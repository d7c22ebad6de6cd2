// Texts for the terminal: every character that a terminal obeys without showing it is written
// out, and every one it shows is left as it is.
#include "base/ansi.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

QString FromCode(char32_t c) {
    // Not QString::fromUcs4(), which takes a U+FEFF at the start for a byte-order mark.
    QString text;
    text += QChar::fromUcs4(c);
    return text;
}

} // namespace

TEST(Printable, WritesOutWhatATerminalObeysButDoesNotShow) {
    struct Case {
        char32_t code;
        const char* written; // empty: shown as it is
    };
    const std::vector<Case> cases = {
        // C0, DEL and C1 controls.
        {0x00, "\\x00"},
        {0x07, "\\x07"},
        {0x09, "\\t"},
        {0x0A, "\\n"},
        {0x0B, "\\x0B"},
        {0x0D, "\\r"},
        {0x1B, "\\x1B"},
        {0x7F, "\\x7F"},
        {0x85, "\\x85"},
        {0x9B, "\\x9B"},
        // Invisible format characters, bidirectional controls and the separators of lines and
        // paragraphs.
        {0xAD, "\\xAD"},
        {0x061C, "\\u061C"},
        {0x180E, "\\u180E"},
        {0x200B, "\\u200B"},
        {0x200C, "\\u200C"},
        {0x200D, "\\u200D"},
        {0x200E, "\\u200E"},
        {0x200F, "\\u200F"},
        {0x2028, "\\u2028"},
        {0x2029, "\\u2029"},
        {0x202A, "\\u202A"},
        {0x202B, "\\u202B"},
        {0x202C, "\\u202C"},
        {0x202D, "\\u202D"},
        {0x202E, "\\u202E"},
        {0x2060, "\\u2060"},
        {0x2066, "\\u2066"},
        {0x2067, "\\u2067"},
        {0x2068, "\\u2068"},
        {0x2069, "\\u2069"},
        {0xFEFF, "\\uFEFF"},
        {0xFFF9, "\\uFFF9"},
        {0x1D173, "\\U0001D173"},
        {0xE0001, "\\U000E0001"},
        {0xE0041, "\\U000E0041"},
        // What a terminal shows: letters, blanks and signs, near neighbours of the above included.
        {U'A', ""},
        {U' ', ""},
        {0xA0, ""},
        {0xE9, ""},
        {0x2027, ""},
        {0x202F, ""},
        {0x3000, ""},
        {0x30DC, ""}, // ボ
        {0xFF74, ""}, // ｴ
        {0xFFFD, ""},
        {0x1F600, ""}, // beyond 16 bits, as two halves in the text
    };
    for (const Case& c : cases) {
        const QString text = "a" + FromCode(c.code) + "b";
        const QString expected = *c.written ? "a" + QString(c.written) + "b" : text;
        EXPECT_EQ(Printable(text), expected) << std::hex << uint32_t(c.code);
    }
}

TEST(Printable, KeepsTabsOnlyWhenAsked) {
    const QString line = QString("-D\t\x1b[2J\t") + FromCode(0x202E) + "\r\n";
    EXPECT_EQ(Printable(line), "-D\\t\\x1B[2J\\t\\u202E\\r\\n");
    EXPECT_EQ(Printable(line, Tabs::Kept), "-D\t\\x1B[2J\t\\u202E\\r\\n");
}
