// The one form our JSON is written in, whatever writes it.
#include "present/json.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

// The level counts the containers that are opened onto lines, from the outside in: at 1 only the
// outer object opens, at 2 "a" and "deep" open too, while "list", one step deeper, stays inline.
// Empty containers stay [] or {} at every level tried.
TEST(JsonText, ContainersOnLinesDownToTheExpandedLevelAndInlineBelow) {
    // An ordered_json keeps the order of insertion, so "z" comes before "a" in the expected texts.
    const ordered_json value = {
        {"z", 1},
        {"a", {2, 3}},
        {"none", nullptr},
        {"empty", ordered_json::array()},
        {"deep", {{"half", 0.5}, {"yes", true}, {"list", {ordered_json::object(), "x"}}}}};
    struct Case {
        int expanded;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0, R"({"z": 1, "a": [2, 3], "none": null, "empty": [], )"
            R"("deep": {"half": 0.5, "yes": true, "list": [{}, "x"]}})"},
        {1, "{\n"
            "  \"z\": 1,\n"
            "  \"a\": [2, 3],\n"
            "  \"none\": null,\n"
            "  \"empty\": [],\n"
            "  \"deep\": {\"half\": 0.5, \"yes\": true, \"list\": [{}, \"x\"]}\n"
            "}"},
        {2, "{\n"
            "  \"z\": 1,\n"
            "  \"a\": [\n"
            "    2,\n"
            "    3\n"
            "  ],\n"
            "  \"none\": null,\n"
            "  \"empty\": [],\n"
            "  \"deep\": {\n"
            "    \"half\": 0.5,\n"
            "    \"yes\": true,\n"
            "    \"list\": [{}, \"x\"]\n"
            "  }\n"
            "}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonText(value, c.expanded), c.text) << c.expanded;
    }
    // A bare string or an empty object has nothing to open, so the level changes nothing.
    EXPECT_EQ(JsonText("text", 2), "\"text\"");
    EXPECT_EQ(JsonText(ordered_json::object(), 2), "{}");
}

TEST(JsonText, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    // A lone continuation byte in a value and a sequence cut short in a key.
    const ordered_json value = {{"name", "a\x80z"}, {"b\xC3", QString::fromUtf8("ｂｉｇ")}};
    std::string text;
    // The library's own dump throws on invalid UTF-8 by default, so JsonText has to ask for
    // replacement instead.
    EXPECT_NO_THROW(text = JsonText(value, 0));
    EXPECT_EQ(text, "{\"name\": \"a\uFFFDz\", \"b\uFFFD\": \"ｂｉｇ\"}");
}
