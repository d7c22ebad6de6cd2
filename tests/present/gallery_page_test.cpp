// The gallery's pages and summaries, from data: what a browser is given to show.
#include "base/ansi.h"
#include "present/gallery_page.h"
#include "present/report_format.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// A name with every character that means something in HTML, and Shift-JIS bytes (スキン).
const std::string kHostileBytes = "<b>&\"x'\x83\x58\x83\x4c\x83\x93";
const QString kHostile = QString::fromUtf8("<b>&\"x'スキン");
const std::string kHostileEscaped = "&lt;b&gt;&amp;&quot;x&#39;スキン";

GallerySkin Skin(const std::string& id, const std::string& nameBytes, bool rendered,
                 std::vector<GalleryFinding> findings = {}) {
    GallerySkin skin;
    skin.id = id;
    skin.nameBytes = nameBytes;
    skin.name = DisplayName(nameBytes);
    skin.rendered = rendered;
    skin.findings = std::move(findings);
    skin.summary = skin.findings.empty() ? "No problems" : "some problems";
    skin.stamp = rendered ? "0123abcd" : "";
    return skin;
}

// The data that the index's script reads, as the browser reads it.
nlohmann::json IndexData(const std::string& html) {
    const std::string open = "<script type=\"application/json\" id=\"skins\">";
    const size_t begin = html.find(open);
    EXPECT_NE(begin, std::string::npos);
    const size_t end = html.find("</script>", begin);
    return nlohmann::json::parse(html.substr(begin + open.size(), end - begin - open.size()));
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

const GalleryFinding kSizeRow{"size", "basic_interface/<slot>.bmp", 86,
                              "36 x 40 pixels; setting.txt expects 40 x 40"};
const GalleryFinding kLitterRow{"litter", "Thumbs.db", 0, "left by a file manager"};

} // namespace

TEST(GalleryPage, EscapesEveryCharacterThatMeansSomethingInHtml) {
    EXPECT_EQ(HtmlEscape(kHostile), kHostileEscaped);
    EXPECT_EQ(HtmlEscape("plain text"), "plain text");
}

TEST(GalleryPage, TheCardSaysHowManyProblemsOrThatItCouldNotBeRendered) {
    const struct {
        bool rendered;
        size_t findings;
        const char* status;
    } cases[] = {{true, 0, "No problems"},
                 {true, 1, "1 problem"},
                 {true, 12, "12 problems"},
                 {false, 0, "Could not be rendered"},
                 {false, 1, "Could not be rendered"}};
    for (const auto& c : cases) {
        GallerySkin skin = Skin("0011223344556677", "Blue", c.rendered,
                                std::vector<GalleryFinding>(c.findings, kLitterRow));
        EXPECT_EQ(CardStatus(skin), c.status) << c.findings;
    }
}

TEST(GalleryPage, TheRowsAreTheReportsFindingsInItsWords) {
    Finding size;
    size.kind = FindingKind::Size;
    size.file = "slot.bmp";
    size.line = 86;
    size.expectedWidth = 40;
    size.expectedHeight = 40;
    size.width = 36;
    size.height = 40;
    Finding litter;
    litter.kind = FindingKind::Litter;
    litter.file = "Thumbs.db";
    Finding stop;
    stop.kind = FindingKind::Layout;
    stop.message = "stopped";
    const std::vector<GalleryFinding> rows = GalleryFindings({size, litter, stop});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (GalleryFinding{"size", "slot.bmp", 86, FindingDetails(size)}));
    EXPECT_EQ(rows[1], (GalleryFinding{"litter", "Thumbs.db", 0, FindingDetails(litter)}));
    EXPECT_EQ(rows[2], (GalleryFinding{"layout", "", 0, FindingDetails(stop)}));
    EXPECT_FALSE(rows[0].details.isEmpty());
}

TEST(GalleryPage, ASummaryReadsBackAsItWasWritten) {
    GallerySkin rendered = Skin("0011223344556677", kHostileBytes, true, {kSizeRow, kLitterRow});
    GallerySkin failed = Skin("8899aabbccddeeff", "\xff\xfe broken", false);
    failed.failure = "the load stopped <here>";
    failed.log = "kelvane-render: line 1\nline 2";
    for (const GallerySkin& skin : {rendered, failed}) {
        const std::optional<GallerySkin> back = ReadGallerySkinJson(GallerySkinJson(skin));
        ASSERT_TRUE(back) << skin.id;
        EXPECT_EQ(*back, skin) << skin.id;
    }
}

TEST(GalleryPage, WhatIsNoSummaryIsRefused) {
    const std::string good = GallerySkinJson(Skin("0011223344556677", "Blue", true, {kSizeRow}));
    const auto changed = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    for (const std::string& text :
         {std::string(), std::string("{}"), std::string("[]"), std::string("not json"),
          good.substr(0, good.size() / 2), changed("\"format\": 2", "\"format\": 1"),
          changed("\"rendered\": true", "\"rendered\": 1"),
          changed("\"line\": 86", "\"line\": \"86\""),
          changed("\"name_bytes\": \"42", "\"name_bytes\": \"4"),
          changed("\"findings\": [", "\"findings\": {\"a\": [") + "}",
          changed("\"format\": 2", "\"format\": \"2\""), changed("\"stamp\"", "\"stamp_\""),
          changed("\"findings\"", "\"found\""), changed("\"kind\"", "\"sort\""),
          changed("\"line\": 86", "\"line\": -86"), changed("\"line\": 86", "\"line\": 1e99"),
          changed("\"findings\": [{", "\"findings\": [7, {")}) {
        EXPECT_FALSE(ReadGallerySkinJson(text)) << text;
    }
}

TEST(GalleryPage, TheIndexHasACardPerSkinWithItsNameEscapedAndItsDataIntact) {
    const std::vector<GallerySkin> skins = {
        Skin("0011223344556677", kHostileBytes, true, {kSizeRow}),
        Skin("8899aabbccddeeff", "Blue</script><script>alert(1)</script>", true),
        Skin("1111111111111111", "Broken", false)};
    const std::string html = GalleryIndexPage(skins);
    EXPECT_EQ(Count(html, "<li class=\"card\""), 3u);
    EXPECT_NE(html.find("<span class=\"name\">" + kHostileEscaped + "</span>"), std::string::npos);
    EXPECT_EQ(html.find("<b>&"), std::string::npos);
    // Only the page's own two scripts end.
    EXPECT_EQ(Count(html, "</script>"), 2u);
    for (const GallerySkin& skin : skins) {
        EXPECT_NE(html.find("href=\"skins/" + skin.id + "/index.html\""), std::string::npos);
    }
    // A skin without pictures has no thumbnail to load.
    EXPECT_NE(html.find("src=\"skins/0011223344556677/thumb.png\""), std::string::npos);
    EXPECT_EQ(html.find("skins/1111111111111111/thumb.png"), std::string::npos);
    EXPECT_NE(html.find(">Could not be rendered<"), std::string::npos);
    EXPECT_NE(html.find(">1 problem<"), std::string::npos);
    // No resource from elsewhere.
    EXPECT_EQ(html.find("http"), std::string::npos);

    const nlohmann::json data = IndexData(html);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0]["name"], kHostile.toStdString());
    EXPECT_EQ(data[1]["name"], "Blue</script><script>alert(1)</script>");
    EXPECT_EQ(data[0]["problems"], 1);
    EXPECT_EQ(data[2]["rendered"], false);
    EXPECT_EQ(data[2]["id"], "1111111111111111");
}

TEST(GalleryPage, ASkinsPageShowsItsPicturesAndFindings) {
    const std::string html =
        GallerySkinPage(Skin("0011223344556677", kHostileBytes, true, {kSizeRow, kLitterRow}));
    EXPECT_NE(html.find("<h1>" + kHostileEscaped + "</h1>"), std::string::npos);
    for (const char* file : {"preview.png", "preview-optional.png", "sheet.png"}) {
        EXPECT_NE(html.find(std::string("<img src=\"") + file + "\""), std::string::npos) << file;
    }
    EXPECT_NE(html.find("href=\"../../index.html\""), std::string::npos);
    EXPECT_NE(html.find("<th scope=\"col\">Kind</th><th scope=\"col\">File</th><th "
                        "scope=\"col\">Line</th><th scope=\"col\">Details</th>"),
              std::string::npos);
    EXPECT_NE(html.find("<tr><td>size</td><td>basic_interface/&lt;slot&gt;.bmp</td><td>86</td>"
                        "<td>36 x 40 pixels; setting.txt expects 40 x 40</td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find("<tr><td>litter</td><td>Thumbs.db</td><td></td>"), std::string::npos);
}

TEST(GalleryPage, ASkinThatCouldNotBeRenderedShowsWhyAndNoPicture) {
    GallerySkin skin = Skin("0011223344556677", "Broken", false);
    skin.failure = "kelvane-render ended with signal 11 (<crash>)";
    skin.log = "kelvane-render: a & b";
    const std::string html = GallerySkinPage(skin);
    EXPECT_NE(html.find("Could not be rendered"), std::string::npos);
    EXPECT_NE(html.find("kelvane-render ended with signal 11 (&lt;crash&gt;)"), std::string::npos);
    EXPECT_NE(html.find("<pre>kelvane-render: a &amp; b</pre>"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
}
