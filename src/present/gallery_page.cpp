#include "present/gallery_page.h"

#include "present/json.h"
#include "present/report_format.h"

#include <cstdint>

namespace {

using nlohmann::ordered_json;

// The format of summary.json; a summary of another format is rendered again.
constexpr int kSummaryFormat = 1;

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

std::optional<std::string> Unhex(const std::string& hex) {
    if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdef") != std::string::npos) {
        return std::nullopt;
    }
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// JSON inside <script>: no name can end the element or start a comment there.
std::string ScriptJson(const ordered_json& value) {
    std::string text;
    for (const char c : JsonText(value, 1)) {
        switch (c) {
        case '<':
            text += "\\u003c";
            break;
        case '>':
            text += "\\u003e";
            break;
        case '&':
            text += "\\u0026";
            break;
        default:
            text += c;
        }
    }
    return text;
}

std::string Href(const GallerySkin& skin, const char* file) {
    // The id is made of hexadecimal digits; escaped all the same.
    return HtmlEscape(QString::fromStdString("skins/" + skin.id + "/" + file));
}

constexpr const char* kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="icon" href="data:,">
)";

constexpr const char* kStyle = R"(<style>
:root { color-scheme: light; --line: #c8c8d0; --muted: #555; --bad: #a00; --good: #1a6b2a; }
* { box-sizing: border-box; }
body { margin: 0 auto; max-width: 1400px; padding: 1rem 1.5rem 3rem;
       font: 15px/1.4 system-ui, sans-serif; color: #111; background: #fafafa; }
h1 { font-size: 1.6rem; margin: .5rem 0; overflow-wrap: anywhere; }
h2 { font-size: 1.2rem; margin: 1.5rem 0 .5rem; }
a:focus-visible, input:focus-visible, select:focus-visible { outline: 3px solid #1560d4;
       outline-offset: 2px; }
[hidden] { display: none !important; }
.controls { display: flex; flex-wrap: wrap; gap: .75rem 1.5rem; align-items: center;
       margin: 1rem 0; }
.controls input[type=search] { width: 16rem; padding: .3rem; }
.muted { color: var(--muted); }
#cards { list-style: none; padding: 0; margin: 0; display: grid; gap: 1rem;
       grid-template-columns: repeat(auto-fill, minmax(260px, 1fr)); }
.card a { display: block; height: 100%; padding: .6rem; color: inherit; text-decoration: none;
       background: #fff; border: 1px solid var(--line); border-radius: 6px; }
.card a:hover { border-color: #1560d4; }
.thumb { display: flex; align-items: center; justify-content: center; height: 170px;
       background: #eee; overflow: hidden; }
.thumb img { max-width: 100%; max-height: 170px; image-rendering: auto; }
.card .name { display: block; margin-top: .5rem; font-weight: 600; overflow-wrap: anywhere; }
.status { display: block; }
.status.good { color: var(--good); }
.status.bad { color: var(--bad); }
figure { margin: 0 0 1rem; }
figure img { max-width: 100%; height: auto; border: 1px solid var(--line); background: #fff; }
table { border-collapse: collapse; width: 100%; background: #fff; }
th, td { border: 1px solid var(--line); padding: .3rem .5rem; text-align: left;
       vertical-align: top; overflow-wrap: anywhere; }
th { background: #eef; }
pre { white-space: pre-wrap; background: #fff; border: 1px solid var(--line); padding: .5rem; }
.failure { color: var(--bad); font-weight: 600; }
</style>
)";

// Filters, orders and counts the cards from the data the page holds; the cards themselves are
// in the page, so that it reads without scripts too.
constexpr const char* kIndexScript = R"(<script>
(function () {
  "use strict";
  var data = JSON.parse(document.getElementById("skins").textContent);
  var list = document.getElementById("cards");
  var cards = data.map(function (skin) { return document.getElementById("card-" + skin.id); });
  var search = document.getElementById("search");
  var only = document.getElementById("problems-only");
  var sort = document.getElementById("sort");
  var shown = document.getElementById("shown");
  function weight(skin) { return skin.rendered ? skin.problems : Infinity; }
  function byName(a, b) {
    var x = data[a].name.toLowerCase(), y = data[b].name.toLowerCase();
    return x < y ? -1 : x > y ? 1 : a - b;
  }
  function update() {
    var text = search.value.trim().toLowerCase();
    var order = data.map(function (skin, i) { return i; });
    order.sort(sort.value === "problems" ? function (a, b) {
      var d = weight(data[b]) - weight(data[a]);
      return d > 0 ? 1 : d < 0 ? -1 : byName(a, b);
    } : byName);
    var count = 0;
    order.forEach(function (i) {
      var skin = data[i];
      var visible = skin.name.toLowerCase().indexOf(text) !== -1 &&
          (!only.checked || !skin.rendered || skin.problems > 0);
      cards[i].hidden = !visible;
      count += visible ? 1 : 0;
      list.appendChild(cards[i]);
    });
    shown.textContent = count + " of " + data.length + (data.length === 1 ? " skin" : " skins") +
        " shown";
  }
  search.addEventListener("input", update);
  only.addEventListener("change", update);
  sort.addEventListener("change", update);
  // "/" goes to the search box, as on many sites, unless a text is being typed.
  document.addEventListener("keydown", function (event) {
    var target = event.target;
    if (event.key === "/" && !event.ctrlKey && !event.altKey && !event.metaKey &&
        !(target instanceof HTMLInputElement || target instanceof HTMLSelectElement ||
          target instanceof HTMLTextAreaElement)) {
      event.preventDefault();
      search.focus();
    }
  });
  // A page shown again from the history keeps its controls; the cards follow them.
  window.addEventListener("pageshow", update);
  update();
})();
</script>
)";

std::string Card(const GallerySkin& skin) {
    const QString status = CardStatus(skin);
    const bool good = skin.rendered && skin.findings.empty();
    std::string html = "<li class=\"card\" id=\"card-" +
                       HtmlEscape(QString::fromStdString(skin.id)) + "\"><a href=\"" +
                       Href(skin, "index.html") + "\"><span class=\"thumb\">";
    if (skin.rendered) {
        html += "<img src=\"" + Href(skin, "thumb.png") + "\" alt=\"\">";
    } else {
        html += "<span class=\"muted\">No picture</span>";
    }
    html += "</span><span class=\"name\">" + HtmlEscape(skin.name) +
            "</span><span class=\"status " + (good ? "good" : "bad") + "\">" + HtmlEscape(status) +
            "</span></a></li>\n";
    return html;
}

std::string FindingsTable(const std::vector<GalleryFinding>& findings) {
    std::string html = "<table>\n<thead><tr><th scope=\"col\">Kind</th><th scope=\"col\">File</th>"
                       "<th scope=\"col\">Line</th><th scope=\"col\">Details</th></tr></thead>\n"
                       "<tbody>\n";
    for (const GalleryFinding& f : findings) {
        html += "<tr><td>" + HtmlEscape(QString::fromStdString(f.kind)) + "</td><td>" +
                HtmlEscape(f.file) + "</td><td>" + (f.line > 0 ? std::to_string(f.line) : "") +
                "</td><td>" + HtmlEscape(f.details) + "</td></tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

} // namespace

std::vector<GalleryFinding> GalleryFindings(const std::vector<Finding>& findings) {
    std::vector<GalleryFinding> rows;
    for (const Finding& f : findings) {
        rows.push_back(
            {std::string(KindName(f.kind)), f.file.value_or(QString()), f.line, FindingDetails(f)});
    }
    return rows;
}

QString CardStatus(const GallerySkin& skin) {
    if (!skin.rendered) {
        return "Could not be rendered";
    }
    const size_t n = skin.findings.size();
    if (n == 0) {
        return "No problems";
    }
    return QString("%1 problem%2").arg(n).arg(n == 1 ? "" : "s");
}

std::string HtmlEscape(const QString& text) {
    std::string html;
    for (const char c : text.toStdString()) {
        switch (c) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        case '\'':
            html += "&#39;";
            break;
        default:
            html += c;
        }
    }
    return html;
}

std::string GallerySkinJson(const GallerySkin& skin) {
    ordered_json findings = ordered_json::array();
    for (const GalleryFinding& f : skin.findings) {
        findings.push_back({{"kind", f.kind},
                            {"file", f.file},
                            {"line", f.line > 0 ? ordered_json(f.line) : ordered_json()},
                            {"details", f.details}});
    }
    const ordered_json j = {{"format", kSummaryFormat},  {"id", skin.id},
                            {"name", skin.name},         {"name_bytes", Hex(skin.nameBytes)},
                            {"rendered", skin.rendered}, {"failure", skin.failure},
                            {"log", skin.log},           {"summary", skin.summary},
                            {"stamp", skin.stamp},       {"findings", findings}};
    return JsonText(j, 1) + "\n";
}

std::optional<GallerySkin> ReadGallerySkinJson(std::string_view text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    // A member, or null where there is none: a summary may have been written by anyone.
    const auto member = [](const nlohmann::json& object, const char* key) -> const nlohmann::json& {
        static const nlohmann::json none;
        const auto it = object.find(key);
        return it != object.end() ? *it : none;
    };
    const auto textOf = [&](const nlohmann::json& object,
                            const char* key) -> std::optional<std::string> {
        const nlohmann::json& v = member(object, key);
        return v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt;
    };
    const nlohmann::json& format = member(j, "format");
    if (!j.is_object() || !format.is_number_integer() || format.get<int64_t>() != kSummaryFormat ||
        !member(j, "findings").is_array() || !member(j, "rendered").is_boolean()) {
        return std::nullopt;
    }
    const auto id = textOf(j, "id");
    const auto name = textOf(j, "name");
    const auto nameHex = textOf(j, "name_bytes");
    const auto nameBytes = nameHex ? Unhex(*nameHex) : std::nullopt;
    const auto failure = textOf(j, "failure");
    const auto log = textOf(j, "log");
    const auto summary = textOf(j, "summary");
    const auto stamp = textOf(j, "stamp");
    if (!id || !name || !nameBytes || !failure || !log || !summary || !stamp) {
        return std::nullopt;
    }
    GallerySkin skin;
    skin.id = *id;
    skin.name = QString::fromStdString(*name);
    skin.nameBytes = *nameBytes;
    skin.rendered = member(j, "rendered").get<bool>();
    skin.failure = QString::fromStdString(*failure);
    skin.log = QString::fromStdString(*log);
    skin.summary = QString::fromStdString(*summary);
    skin.stamp = *stamp;
    for (const nlohmann::json& f : member(j, "findings")) {
        const auto kind = textOf(f, "kind");
        const auto file = textOf(f, "file");
        const auto details = textOf(f, "details");
        const nlohmann::json& line = member(f, "line");
        if (!kind || !file || !details ||
            !(line.is_null() || (line.is_number_integer() && line.get<int64_t>() > 0 &&
                                 line.get<int64_t>() <= INT32_MAX))) {
            return std::nullopt;
        }
        skin.findings.push_back({*kind, QString::fromStdString(*file),
                                 line.is_null() ? 0 : line.get<int32_t>(),
                                 QString::fromStdString(*details)});
    }
    return skin;
}

std::string GalleryIndexPage(const std::vector<GallerySkin>& skins) {
    size_t withProblems = 0;
    ordered_json data = ordered_json::array();
    for (const GallerySkin& s : skins) {
        withProblems += !s.rendered || !s.findings.empty() ? 1 : 0;
        data.push_back({{"id", s.id},
                        {"name", s.name},
                        {"rendered", s.rendered},
                        {"problems", s.findings.size()}});
    }
    std::string html = kHead;
    html += "<title>Skins</title>\n";
    html += kStyle;
    html += "</head>\n<body>\n<h1>Skins</h1>\n<p class=\"muted\">" + std::to_string(skins.size()) +
            (skins.size() == 1 ? " skin, " : " skins, ") + std::to_string(withProblems) +
            " with problems</p>\n";
    html += "<form class=\"controls\" role=\"search\" onsubmit=\"return false\">\n"
            "<label for=\"search\">Search by name</label>"
            "<input type=\"search\" id=\"search\" autocomplete=\"off\" "
            "aria-keyshortcuts=\"/\" placeholder=\"Press / to search\">\n"
            "<label><input type=\"checkbox\" id=\"problems-only\"> Only skins with problems"
            "</label>\n"
            "<label for=\"sort\">Sort by</label><select id=\"sort\">"
            "<option value=\"name\">Name</option>"
            "<option value=\"problems\">Number of problems</option></select>\n"
            "<output id=\"shown\" class=\"muted\" aria-live=\"polite\"></output>\n</form>\n";
    html += "<ul id=\"cards\">\n";
    for (const GallerySkin& s : skins) {
        html += Card(s);
    }
    html +=
        "</ul>\n<script type=\"application/json\" id=\"skins\">" + ScriptJson(data) + "</script>\n";
    html += kIndexScript;
    return html + "</body>\n</html>\n";
}

std::string GallerySkinPage(const GallerySkin& skin) {
    const std::string name = HtmlEscape(skin.name);
    std::string html = kHead;
    html += "<title>" + name + "</title>\n";
    html += kStyle;
    html += "</head>\n<body>\n<nav><a href=\"../../index.html\">All skins</a></nav>\n<h1>" + name +
            "</h1>\n";
    if (skin.rendered) {
        html += "<p>" + HtmlEscape(skin.summary) + "</p>\n";
        html += "<h2>View</h2>\n<figure><img src=\"preview.png\" alt=\"The view of " + name +
                "\"></figure>\n";
        html += "<h2>View with the optional images and texts</h2>\n<figure><img "
                "src=\"preview-optional.png\" alt=\"The view of " +
                name + " with the optional images and texts\"></figure>\n";
        html += "<h2>Contact sheet</h2>\n<figure><img src=\"sheet.png\" alt=\"Every look of every "
                "window of " +
                name + "\"></figure>\n";
        html += "<p><a href=\"sheet.json\">The sheet's map</a> · <a href=\"report.json\">The "
                "report as JSON</a></p>\n";
    } else {
        html += "<h2>Could not be rendered</h2>\n<p class=\"failure\">" + HtmlEscape(skin.failure) +
                "</p>\n";
        if (!skin.log.isEmpty()) {
            html += "<pre>" + HtmlEscape(skin.log) + "</pre>\n";
        }
    }
    // A skin that could not be loaded may have nothing to report beyond why.
    if (skin.rendered || !skin.findings.empty()) {
        html += "<h2>Findings</h2>\n";
        html += skin.findings.empty() ? std::string("<p>No problems</p>\n")
                                      : FindingsTable(skin.findings);
    }
    return html + "</body>\n</html>\n";
}
