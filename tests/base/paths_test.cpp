#include "base/ansi.h"
#include "base/paths.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Utf8(std::u8string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// Skins are made on Windows, where a name finds its file in any letter case, and are often
// unpacked on Linux from zip files that keep the names as Shift-JIS bytes. The name asked for
// is Shift-JIS, as in the layout description; the files are byte names on disk. Each case is
// tried with the files made in every order, so that no answer can follow the folder's listing.
TEST(FindIgnoringCase, FindsTheFileWindowsWouldOpen) {
    struct Case {
        const char* what;
        AnsiString name;
        std::vector<std::string> files;
        std::string found; // the file given back; empty: none, the UTF-8 name is given back
    };
    const std::string rawHyouji = "\x95\x5c\x8e\xa6.bmp"; // 表示.bmp in Shift-JIS
    const Case cases[] = {
        {"exact", "main.bmp", {"main.bmp", "other.bmp"}, "main.bmp"},
        {"ASCII case", "Main.BMP", {"mAIN.bmp"}, "mAIN.bmp"},
        {"full-width letters", Sjis(u8"ＡＢ.bmp"), {Utf8(u8"ａｂ.BMP")}, Utf8(u8"ａｂ.BMP")},
        {"Greek letters", Sjis(u8"Ωβ.bmp"), {Utf8(u8"ωΒ.bmp")}, Utf8(u8"ωΒ.bmp")},
        {"Shift-JIS bytes on disk", Sjis(u8"表示.bmp"), {rawHyouji}, rawHyouji},
        {"Shift-JIS bytes on disk, other case",
         Sjis(u8"ＡＢ.bmp"),
         {Sjis(u8"ａｂ.BMP")},
         Sjis(u8"ａｂ.BMP")},
        {"UTF-8 before Shift-JIS bytes",
         Sjis(u8"表示.bmp"),
         {rawHyouji, Utf8(u8"表示.bmp")},
         Utf8(u8"表示.bmp")},
        {"exact before other cases", "main.bmp", {"MAIN.BMP", "main.BMP", "main.bmp"}, "main.bmp"},
        {"exact Shift-JIS before other cases",
         Sjis(u8"ａ.bmp"),
         {Sjis(u8"Ａ.bmp"), Sjis(u8"ａ.bmp")},
         Sjis(u8"ａ.bmp")},
        {"closest case", "Main.bmp", {"MAIN.BMP", "main.bmp", "mAIN.bmp"}, "main.bmp"},
        {"equally close: byte order", "Ab.bmp", {"ab.bmp", "AB.bmp"}, "AB.bmp"},
        {"equally close: byte order", "aB.bmp", {"AB.bmp", "ab.bmp"}, "AB.bmp"},
        // ア (83 41) and ヂ (83 61) differ by an ASCII letter's case bit in their second byte.
        {"not a letter of its own", Sjis(u8"ア.bmp"), {Sjis(u8"ヂ.bmp"), Utf8(u8"ヂ.bmp")}, ""},
        {"not a case", "a_b.bmp", {"a-b.bmp", "A_B.bm"}, ""},
        {"nothing", Sjis(u8"無い.bmp"), {}, ""},
    };
    for (const Case& c : cases) {
        std::vector<size_t> order(c.files.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        do {
            SCOPED_TRACE(std::string(c.what) +
                         ", first made: " + (order.empty() ? "none" : c.files[order[0]]));
            TempDir dir;
            for (size_t i : order) {
                dir.Write(c.files[i], "x");
            }
            const std::filesystem::path expected =
                dir / (c.found.empty() ? DecodeSjis(c.name).toStdString() : c.found);
            EXPECT_EQ(FindIgnoringCase(dir.path(), c.name), expected);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST(FindIgnoringCase, AMissingFolderGivesTheExactName) {
    TempDir dir;
    EXPECT_EQ(FindIgnoringCase(dir / "none", Sjis(u8"表示.bmp")),
              dir / "none" / Utf8(u8"表示.bmp"));
}

} // namespace
