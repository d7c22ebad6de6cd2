// The gallery's pages and summaries, from data: what a browser is given to show.
#include "base/ansi.h"
#include "present/gallery_page.h"
#include "present/report_format.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// A name with every character that means something in HTML, and Shift-JIS bytes (スキン).
const std::string kHostileBytes = "<b>&\"x'\x83\x58\x83\x4c\x83\x93";
// Must stay the decoded form of kHostileBytes: the index test builds a skin from the bytes and
// expects this text back, so a change to one means a change to the other.
const QString kHostile = QString::fromUtf8("<b>&\"x'スキン");
// Five characters turn into entities, the apostrophe into the numeric one; the katakana stay as
// plain UTF-8.
const std::string kHostileEscaped = "&lt;b&gt;&amp;&quot;x&#39;スキン";

GallerySkin Skin(const std::string& id, const std::string& nameBytes, bool rendered,
                 std::vector<GalleryFinding> findings = {}) {
    GallerySkin skin;
    skin.id = id;
    skin.nameBytes = nameBytes;
    skin.name = DisplayName(nameBytes);
    skin.rendered = rendered;
    skin.findings = std::move(findings);
    // Asks the member, because the parameter was moved from above and its content can no longer be
    // relied on.
    skin.summary = skin.findings.empty() ? "No problems" : "some problems";
    skin.stamp = rendered ? "0123abcd" : "";
    return skin;
}

// The data that the index's script reads, as the browser reads it.
nlohmann::json IndexData(const std::string& html) {
    // Has to match the page's tag byte for byte, the order of the attributes included.
    const std::string open = "<script type=\"application/json\" id=\"skins\">";
    const size_t begin = html.find(open);
    // Not ASSERT_, which needs a function that returns void.
    EXPECT_NE(begin, std::string::npos);
    // The first closing tag ends the block, just as in a browser. A name with an unescaped
    // "</script>" would cut the JSON short here, and parse would throw.
    const size_t end = html.find("</script>", begin);
    return nlohmann::json::parse(html.substr(begin + open.size(), end - begin - open.size()));
}

// Moves on by one character after a hit, so overlapping matches count too: "aa" is found twice in
// "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// The angle brackets in the file name check the escaping of table cells, and the refusal test
// looks for the line number 86 in the written JSON.
const GalleryFinding kSizeRow{"size", "basic_interface/<slot>.bmp", 86,
                              "36 x 40 pixels; setting.txt expects 40 x 40"};
const GalleryFinding kLitterRow{"litter", "Thumbs.db", 0, "left by a file manager"};

} // namespace

// The ampersands of the entities must not be escaped again: "<" has to give "&lt;" and not
// "&amp;lt;".
TEST(GalleryPage, EscapesEveryCharacterThatMeansSomethingInHtml) {
    EXPECT_EQ(HtmlEscape(kHostile), kHostileEscaped);
    EXPECT_EQ(HtmlEscape("plain text"), "plain text");
}

// A failed rendering outranks the findings: with one finding the card still says that it could not
// be rendered. The singular is for exactly 1.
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

// The expected details come from FindingDetails itself, so the gallery's wording is tied to that
// function and not to a copy of its text. A finding without a file or line gives an empty name and
// 0.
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
    // Fatal, because the rows are indexed below.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (GalleryFinding{"size", "slot.bmp", 86, FindingDetails(size)}));
    EXPECT_EQ(rows[1], (GalleryFinding{"litter", "Thumbs.db", 0, FindingDetails(litter)}));
    EXPECT_EQ(rows[2], (GalleryFinding{"layout", "", 0, FindingDetails(stop)}));
    // Without this, the comparisons above would also pass if FindingDetails returned nothing.
    EXPECT_FALSE(rows[0].details.isEmpty());
}

// Writes two summaries and compares what is read back with ==. One is a rendered skin with files,
// texts and a download, the other a failed one with a failure and a log, so both kinds of summary
// are covered.
TEST(GalleryPage, ASummaryReadsBackAsItWasWritten) {
    GallerySkin rendered = Skin("0011223344556677", kHostileBytes, true, {kSizeRow, kLitterRow});
    // The fields are name, size in bytes, colour depth, width and height. A size of -1 and a depth
    // of 0 must come back unchanged.
    rendered.files = {{"back.bmp", 1078, 8, 20, 10},
                      {"Thumbs.db", 512, 0, 0, 0},
                      {"basic_interface/broken.bmp", -1, 0, 0, 0}};
    // The last field tells whether the text was cut. The line break must keep both its characters.
    rendered.texts = {{"readme.txt", "by <me>\r\n", false}, {"long.txt", "cut", true}};
    rendered.windows = 7;
    rendered.optional = true;
    rendered.changed = 1798000000;
    rendered.download = "download.lzh";
    rendered.downloadBytes = 4096;
    // These bytes are not valid UTF-8, so JSON text cannot hold them as they are; the summary has
    // to carry them in the hex digits of name_bytes.
    GallerySkin failed = Skin("8899aabbccddeeff", "\xff\xfe broken", false);
    failed.failure = "the load stopped <here>";
    failed.log = "kelvane-render: line 1\nline 2";
    for (const GallerySkin& skin : {rendered, failed}) {
        const std::optional<GallerySkin> back = ReadGallerySkinJson(GallerySkinJson(skin));
        ASSERT_TRUE(back) << skin.id;
        EXPECT_EQ(*back, skin) << skin.id;
    }
}

// Apart from the first few texts, each case is a good summary with one spot altered, so a refusal
// points to that spot.
TEST(GalleryPage, WhatIsNoSummaryIsRefused) {
    // Fills the fields that the cases below alter; each one needs its key and value in the written
    // text.
    GallerySkin skin = Skin("0011223344556677", "Blue", true, {kSizeRow});
    skin.files = {{"back.bmp", 1078, 8, 20, 10}};
    skin.texts = {{"readme.txt", "hello", false}};
    skin.windows = 7;
    skin.optional = true;
    skin.download = "download.zip";
    skin.downloadBytes = 4096;
    const std::string good = GallerySkinJson(skin);
    // Alters the first match in a copy of the good text. The pattern must be spelled as the writer
    // spells it, with one space after the colon; if it is missing, replace throws on npos and the
    // test ends there.
    const auto changed = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // replace returns a reference to the local string, but the lambda's deduced return type is
        // a plain std::string, so the caller gets a copy.
        return text.replace(at, from.size(), to);
    };
    // Some cases are still valid JSON and must fail on their content. Cutting "42" to "4" leaves
    // name_bytes with an odd number of hex digits. The object put in place of the findings list
    // opens one more brace, which the "}" added at the end closes. 1e99 is a number, but far too
    // large for a line.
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
          changed("\"findings\": [{", "\"findings\": [7, {"), changed("\"files\"", "\"file\""),
          changed("\"optional\": true", "\"optional\": 1"),
          changed("\"windows\": 7", "\"windows\": -7"), changed("\"depth\": 8", "\"depth\": \"8\""),
          changed("\"cut\": false", "\"cut\": 0"), changed("\"texts\": [", "\"texts\": [[], "),
          // A download is a file of the skin's own folder, never a path out of it.
          changed("\"download.zip\"", "\"../../index.html\""),
          changed("\"download.zip\"", "\".htaccess\""),
          changed("\"download_bytes\": 4096", "\"download_bytes\": -1")}) {
        EXPECT_FALSE(ReadGallerySkinJson(text)) << text;
    }
}

TEST(GalleryPage, TheIndexHasACardPerSkinWithItsNameEscapedAndItsDataIntact) {
    const std::vector<GallerySkin> skins = {
        Skin("0011223344556677", kHostileBytes, true, {kSizeRow}),
        Skin("8899aabbccddeeff", "Blue</script><script>alert(1)</script>", true),
        Skin("1111111111111111", "Broken", false)};
    const std::string html = GalleryIndexPage(skins);
    // The tag is left open in the pattern so that a card may have further attributes.
    EXPECT_EQ(Count(html, "<li class=\"card\""), 3u);
    EXPECT_NE(html.find("<span class=\"name\">" + kHostileEscaped + "</span>"), std::string::npos);
    // This looks through the whole page, the script's data included, so the name may not stand raw
    // there either.
    EXPECT_EQ(html.find("<b>&"), std::string::npos);
    // Only the page's own two scripts end.
    EXPECT_EQ(Count(html, "</script>"), 2u);
    for (const GallerySkin& skin : skins) {
        EXPECT_NE(html.find("href=\"skins/" + skin.id + "/index.html\""), std::string::npos);
    }
    // A skin without pictures has no thumbnail to load.
    EXPECT_NE(html.find("src=\"skins/0011223344556677/thumb.png\""), std::string::npos);
    // Searched without "src=", so the path may not turn up in the data either.
    EXPECT_EQ(html.find("skins/1111111111111111/thumb.png"), std::string::npos);
    // The brackets tie the match to an element's whole text: ">1 problem<" matches neither "1
    // problems" nor "11 problem".
    EXPECT_NE(html.find(">Could not be rendered<"), std::string::npos);
    EXPECT_NE(html.find(">1 problem<"), std::string::npos);
    // No resource from elsewhere.
    EXPECT_EQ(html.find("http"), std::string::npos);

    // The parsed names must be the real ones. HTML entities would fail here, since a browser does
    // not decode them inside a script; the escaping in the data has to be one that JSON parsing
    // undoes.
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
    // The pictures lie beside the page, so their paths have no folder.
    for (const char* file : {"preview.png", "preview-optional.png", "sheet.png"}) {
        EXPECT_NE(html.find(std::string("<img src=\"") + file + "\""), std::string::npos) << file;
    }
    // Two levels up, because the page is at skins/<id>/index.html.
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
    // The pattern has no attributes, so an image of any kind would be found.
    EXPECT_EQ(html.find("<img"), std::string::npos);
}

TEST(GalleryPage, SiteJsonTellsWhatEachSkinIsMadeOfAndTheIndexHoldsTheSame) {
    // Two rows of one kind among four, so that the count per kind differs from the number of
    // kinds.
    GallerySkin blue = Skin("0011223344556677", "Blue", true,
                            {kSizeRow, kLitterRow, {"depth", "a.bmp", 9, "16 bits"}, kSizeRow});
    // Depths 16, 8, 8 and 0 must come out as 8 and 16: sorted, without duplicates, and without the
    // 0 of a file that is no picture.
    blue.files = {{"a.bmp", 100, 16, 2, 2},
                  {"b.bmp", 100, 8, 2, 2},
                  {"c.bmp", 100, 8, 2, 2},
                  {"Thumbs.db", 5, 0, 0, 0}};
    // The double space and the line break test the joining of white space; the 3000 characters
    // push the words past their limit.
    blue.texts = {{"readme.txt", "Made  by\r\n<Someone>", false},
                  {"long.txt", QString(3000, 'x'), true}};
    blue.windows = 12;
    blue.optional = true;
    blue.changed = 1798000000;
    const GallerySkin broken = Skin("8899aabbccddeeff", "Broken", false);
    const std::string text = GallerySiteJson({blue, broken});
    const nlohmann::json site = nlohmann::json::parse(text);
    EXPECT_EQ(site["schema"], "kelvane-gallery-site");
    EXPECT_EQ(site["version"], 1);
    ASSERT_EQ(site["skins"].size(), 2u);
    const nlohmann::json& b = site["skins"][0];
    EXPECT_EQ(b["id"], "0011223344556677");
    EXPECT_EQ(b["page"], "skins/0011223344556677/index.html");
    EXPECT_EQ(b["thumbnail"], "skins/0011223344556677/thumb.png");
    EXPECT_EQ(b["problems"], 4);
    // A braced list of pairs that start with a string becomes a JSON object, while the plain
    // numbers expected for the depths become an array.
    EXPECT_EQ(b["kinds"], nlohmann::json({{"depth", 1}, {"litter", 1}, {"size", 2}}));
    EXPECT_EQ(b["files"], 4);
    EXPECT_EQ(b["windows"], 12);
    EXPECT_EQ(b["depths"], nlohmann::json({8, 16}));
    EXPECT_EQ(b["optional"], true);
    EXPECT_EQ(b["texts"], 2);
    EXPECT_EQ(b["changed"], "2026-12-23T04:26:40Z");
    // The texts' words, white space made single, as much as the search needs.
    const std::string words = b["words"];
    // "Made by <Someone>" is 17 characters, then one space between the texts and five of the x's:
    // 23.
    EXPECT_EQ(words.substr(0, 23), "Made by <Someone> xxxxx");
    // Uncut it would be 17 + 1 + 3000 = 3018 characters.
    EXPECT_EQ(words.size(), 2000u);
    const nlohmann::json& n = site["skins"][1];
    EXPECT_EQ(n["rendered"], false);
    // The key must be there with a null value; looking up a missing key in a const json is
    // undefined.
    EXPECT_TRUE(n["thumbnail"].is_null());
    EXPECT_TRUE(n["changed"].is_null());
    EXPECT_EQ(n["depths"], nlohmann::json::array());

    const std::string html = GalleryIndexPage({blue, broken});
    // Compares parsed values, so the page may escape its data differently from the site's file.
    EXPECT_EQ(IndexData(html), site["skins"]);
    // The markup in the texts cannot end the page's data.
    EXPECT_EQ(html.find("<Someone>"), std::string::npos);
    EXPECT_NE(html.find("id=\"random\" href=\"skins/0011223344556677/index.html\""),
              std::string::npos);
}

TEST(GalleryPage, ASkinsPageComesInTheOrderAnAuthorReadsIt) {
    // The size rows are not adjacent, yet the summary line must group them: "1 litter, 2 size".
    GallerySkin skin = Skin("0011223344556677", "Blue", true, {kSizeRow, kLitterRow, kSizeRow});
    skin.files = {{"back.bmp", 1078, 8, 20, 10}, {"Thumbs.db", 512, 0, 0, 0}};
    skin.texts = {{"readme.txt", "<script>alert(1)</script> & more", false},
                  {"long.txt", "cut here", true}};
    skin.windows = 1;
    const std::string html = GallerySkinPage(skin);
    const std::vector<std::string> order = {
        "<p class=\"summary\">3 problems: 1 litter, 2 size · 2 files · 1 window shown</p>",
        "<h2>Findings</h2>",
        "<h2>View</h2>",
        "<h2>View with the optional images and texts</h2>",
        "<h2>Contact sheet</h2>",
        "<h2>Text files</h2>",
        "<h2>Files</h2>"};
    // Each part must start after the one before it. The search begins at the top every time, so
    // the closing tag in "<h2>View</h2>" matters: without it the longer heading would match too.
    size_t at = 0;
    for (const std::string& part : order) {
        const size_t found = html.find(part);
        ASSERT_NE(found, std::string::npos) << part;
        EXPECT_GT(found, at) << part;
        at = found;
    }
    for (const char* file : {"preview.png", "preview-optional.png", "sheet.png"}) {
        EXPECT_NE(html.find(std::string("<a href=\"") + file + "\"><img src=\"" + file + "\""),
                  std::string::npos)
            << file;
    }
    EXPECT_NE(html.find("<h3>readme.txt</h3>\n<pre class=\"text\">&lt;script&gt;alert(1)&lt;/"
                        "script&gt; &amp; more</pre>"),
              std::string::npos);
    // Holds for the page's own markup as well: a skin's page has no script at all.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // The note depends on the cut flag and not on the length: "cut here" is short and gets it, the
    // readme does not.
    EXPECT_EQ(Count(html, "Only the first 16384 characters are shown."), 1u);
    EXPECT_NE(html.find("<tr><td>back.bmp</td><td>1078</td><td>8 bits</td><td>20 x 10</td></tr>"),
              std::string::npos);
    // A depth of 0 leaves both the depth and the dimensions blank instead of showing "0 bits" and
    // "0 x 0".
    EXPECT_NE(html.find("<tr><td>Thumbs.db</td><td>512</td><td></td><td></td></tr>"),
              std::string::npos);
}
