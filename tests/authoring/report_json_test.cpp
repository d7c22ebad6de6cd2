// The report's JSON for scripts: the documented keys of every kind, in their order, and names
// that JSON has to escape.
#include "present/report_format.h"

#include <gtest/gtest.h>

namespace {

Finding Of(FindingKind kind, const char* file, int32_t line) {
    Finding f;
    f.kind = kind;
    if (file != nullptr) {
        f.file = QString::fromUtf8(file);
    }
    f.line = line;
    return f;
}

// The box runs over x 0..3 and y 1..2 with both ends counted, so the cases below expect x 0, y 1,
// width 3 - 0 + 1 = 4 and height 2 - 1 + 1 = 2.
PixelSet TwoPixels() {
    PixelSet p;
    p.Add(3, 1);
    p.Add(0, 2);
    return p;
}

// The finding's line of the JSON: the only one that starts with four blanks.
std::string FindingLine(const Finding& f, int nearDistance = 32) {
    const std::string json = ReportJson("skin", "program", {f}, nearDistance);
    // The top-level keys are indented by two blanks, so they cannot match. The 5 skipped below is
    // the line break plus the four blanks.
    const size_t start = json.find("\n    ");
    if (start == std::string::npos) {
        // Returning the whole text makes the caller's comparison fail with the full JSON on show.
        return json;
    }
    return json.substr(start + 5, json.find('\n', start + 5) - start - 5);
}

} // namespace

TEST(ReportJson, EveryKindWithItsDetailsInTheDocumentedOrder) {
    using K = FindingKind;
    // The expected line has no indent, no line break and no trailing comma, since each finding is
    // reported alone.
    struct Case {
        Finding finding;
        std::string line;
    };
    std::vector<Case> cases;

    Finding unreadable = Of(K::Unreadable, "btn.bmp", 4);
    unreadable.reason = "not a BMP file";
    cases.push_back({unreadable, R"({"kind": "unreadable", "file": "btn.bmp", "line": 4, )"
                                 R"("reason": "not a BMP file"})"});
    cases.push_back({Of(K::Missing, "basic_interface/a.bmp", 115),
                     R"({"kind": "missing", "file": "basic_interface/a.bmp", "line": 115})"});
    Finding depth = Of(K::Depth, "b.bmp", 88);
    depth.bitsPerPixel = 16;
    cases.push_back(
        {depth, R"({"kind": "depth", "file": "b.bmp", "line": 88, "bits_per_pixel": 16})"});
    // Four different numbers, so that swapping width with height, or expected with found, shows
    // up.
    Finding size = Of(K::Size, "slot.bmp", 86);
    size.expectedWidth = 40;
    size.expectedHeight = 41;
    size.width = 36;
    size.height = 37;
    cases.push_back({size, R"({"kind": "size", "file": "slot.bmp", "line": 86, )"
                           R"("expected": {"width": 40, "height": 41}, )"
                           R"("found": {"width": 36, "height": 37}})"});
    Finding becomes = Of(K::BecomesKey, "c.bmp", 5);
    becomes.pixels = TwoPixels();
    cases.push_back({becomes, R"({"kind": "becomes-key", "file": "c.bmp", "line": 5, )"
                              R"("count": 2, "box": {"x": 0, "y": 1, "width": 4, "height": 2}, )"
                              R"("first": [[3, 1], [0, 2]]})"});
    // The distance is no field set here: 32 is FindingLine's default nearDistance, handed on to
    // ReportJson.
    Finding near = Of(K::NearKey, "d.bmp", 6);
    near.pixels = TwoPixels();
    cases.push_back({near, R"({"kind": "near-key", "file": "d.bmp", "line": 6, )"
                           R"("count": 2, "box": {"x": 0, "y": 1, "width": 4, "height": 2}, )"
                           R"("first": [[3, 1], [0, 2]], "distance": 32})"});
    Finding unused = Of(K::Unused, "basic_interface/old.bmp", 0);
    unused.list = "B";
    cases.push_back({unused, R"({"kind": "unused", "file": "basic_interface/old.bmp", )"
                             R"("line": null, "list": "B"})"});
    // The same names field is written as one string under "named" here, but as an array under
    // "others" for a case duplicate.
    Finding caseOnly = Of(K::CaseOnly, "Back.BMP", 3);
    caseOnly.names = {"back.bmp"};
    cases.push_back({caseOnly, R"({"kind": "case-only", "file": "Back.BMP", "line": 3, )"
                               R"("named": "back.bmp"})"});
    Finding duplicate = Of(K::CaseDuplicate, "a.bmp", 0);
    duplicate.names = {"A.bmp", "a.BMP"};
    cases.push_back({duplicate, R"({"kind": "case-duplicate", "file": "a.bmp", "line": null, )"
                                R"("others": ["A.bmp", "a.BMP"]})"});
    cases.push_back({Of(K::Litter, "Thumbs.db", 0),
                     R"({"kind": "litter", "file": "Thumbs.db", "line": null})"});
    Finding img = Of(K::Img, "img/logo.bmp", 9);
    // The line break must come out as a backslash and an n; a raw one would also end FindingLine's
    // cut too early.
    img.message = "cannot open\nlogo";
    img.reason = "no such file";
    cases.push_back({img, R"({"kind": "img", "file": "img/logo.bmp", "line": 9, )"
                          R"("message": "cannot open\nlogo", "reason": "no such file"})"});
    // Neither file, line nor reason is set, yet all three keys must still appear, as null.
    Finding stopped = Of(K::Layout, nullptr, 0);
    stopped.message = "cannot open setting.txt";
    cases.push_back({stopped, R"({"kind": "layout", "file": null, "line": null, )"
                              R"("message": "cannot open setting.txt", "reason": null})"});
    Finding badLine = Of(K::Layout, nullptr, 18);
    badLine.message = "error";
    badLine.reason = "unknown section";
    cases.push_back({badLine, R"({"kind": "layout", "file": null, "line": 18, )"
                              R"("message": "error", "reason": "unknown section"})"});

    for (const Case& c : cases) {
        EXPECT_EQ(FindingLine(c.finding), c.line);
    }
}

TEST(ReportJson, TheWholeObjectWithAndWithoutFindings) {
    EXPECT_EQ(ReportJson("/s", "/p", {}, 32), "{\n"
                                              "  \"skin\": \"/s\",\n"
                                              "  \"program\": \"/p\",\n"
                                              "  \"summary\": \"No problems\",\n"
                                              "  \"findings\": []\n"
                                              "}\n");
    // Two findings show the comma between entries and none after the last.
    EXPECT_EQ(ReportJson("/s", "/p",
                         {Of(FindingKind::Litter, "x.db", 0), Of(FindingKind::Missing, "y", 2)},
                         32),
              "{\n"
              "  \"skin\": \"/s\",\n"
              "  \"program\": \"/p\",\n"
              "  \"summary\": \"2 problems in 2 files\",\n"
              "  \"findings\": [\n"
              "    {\"kind\": \"litter\", \"file\": \"x.db\", \"line\": null},\n"
              "    {\"kind\": \"missing\", \"file\": \"y\", \"line\": 2}\n"
              "  ]\n"
              "}\n");
}

TEST(ReportJson, NamesAreEscapedAndKeptInUtf8) {
    // The literal is split after \x01 because a hex escape takes every hex digit that follows, and
    // the f would become part of it.
    const Finding f = Of(FindingKind::Litter,
                         "a\"b\\c\td\re\x01"
                         "f ｂｉｇ.bmp",
                         0);
    EXPECT_EQ(FindingLine(f),
              R"({"kind": "litter", "file": "a\"b\\c\td\re\u0001f ｂｉｇ.bmp", "line": null})");
}

TEST(ReportJson, ANameThatIsNotUtf8OnlyInItsLastByteIsReadAsShiftJis) {
    // "ﾃｽﾄ" in Shift-JIS; in UTF-8 "ý" and a byte that starts a sequence but ends the name.
    const std::string json = ReportJson("/skins/\xC3\xBD\xC4", "/p", {}, 32);
    EXPECT_NE(json.find("\"skin\": \"/skins/ﾃｽﾄ\""), std::string::npos) << json;
}
