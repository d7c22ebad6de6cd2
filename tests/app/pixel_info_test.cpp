// Pixel info in a few words for the main window's status line.
#include "authoring/pixel_info.h"
#include "present/tool_lines.h"

#include <gtest/gtest.h>

namespace {

// Keeps the fields in the order listed; the names are stored as given, and the values are decoded
// from UTF-8.
std::vector<PixelField> Fields(std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<PixelField> fields;
    for (const auto& [name, value] : list) {
        fields.push_back({name, QString::fromUtf8(value)});
    }
    return fields;
}

} // namespace

TEST(PixelInfoShort, WindowLineFileAndColoursInTheToolsLanguage) {
    struct Case {
        const char* what;
        std::vector<PixelField> fields;
        // Longest name allowed, counted in characters with the ellipsis: at 9, the 30 characters
        // of basic_interface/status_top.bmp become basi….bmp, which is 4 + 1 + 4.
        int nameLimit;
        const char8_t* english;
        const char8_t* japanese;
    };
    // The cases show which fields reach the text: element is left out, source follows file after a
    // space, and an arrow joins colour to reduced even when both are equal. An absent field takes
    // its separator with it, so a window with only a reduced colour has a single dot. An empty
    // list gives an empty string.
    const std::vector<Case> cases = {
        {"an image pixel",
         Fields({{"window", "Status"},
                 {"line", "271"},
                 {"element", "status_top, 0, 0, 1, NONFILE, NONFILE,"},
                 {"file", "basic_interface/status_top.bmp"},
                 {"source", "2,2"},
                 {"colour", "#96B0E8"},
                 {"reduced", "#94B2EF"}}),
         64, u8"Status · line 271 · basic_interface/status_top.bmp 2,2 · #96B0E8 → #94B2EF",
         u8"Status · 271 行目 · basic_interface/status_top.bmp 2,2 · #96B0E8 → #94B2EF"},
        {"long names lose their middle",
         Fields({{"window", "Status"},
                 {"line", "271"},
                 {"file", "basic_interface/status_top.bmp"},
                 {"source", "2,2"},
                 {"colour", "#96B0E8"},
                 {"reduced", "#94B2EF"}}),
         9, u8"Status · line 271 · basi….bmp 2,2 · #96B0E8 → #94B2EF",
         u8"Status · 271 行目 · basi….bmp 2,2 · #96B0E8 → #94B2EF"},
        {"a text's pixel",
         Fields(
             {{"window", "Chat"}, {"line", "40"}, {"colour", "#FFFFFF"}, {"reduced", "#FFFFFF"}}),
         64, u8"Chat · line 40 · #FFFFFF → #FFFFFF", u8"Chat · 40 行目 · #FFFFFF → #FFFFFF"},
        {"a look left over", Fields({{"window", "Chat"}, {"reduced", "#102030"}}), 64,
         u8"Chat · #102030", u8"Chat · #102030"},
        {"the background", Fields({{"view", "background"}, {"reduced", "#FF00FF"}}), 64,
         u8"background · #FF00FF", u8"背景 · #FF00FF"},
        {"outside the view", {}, 64, u8"", u8""},
    };
    for (const Case& c : cases) {
        // The expected texts are char8_t literals, so they are viewed as plain chars for fromUtf8.
        // Both languages run on the same fields.
        EXPECT_EQ(PixelInfoShort(c.fields, ToolLanguage::English, c.nameLimit),
                  QString::fromUtf8(reinterpret_cast<const char*>(c.english)))
            << c.what;
        EXPECT_EQ(PixelInfoShort(c.fields, ToolLanguage::Japanese, c.nameLimit),
                  QString::fromUtf8(reinterpret_cast<const char*>(c.japanese)))
            << c.what;
    }
}
