/*
 * Writes the gallery's pages and JSON from GallerySkin records, and reads one record back from its
 * stored summary. GallerySkinJson and ReadGallerySkinJson are a pair: what the first writes, the
 * second checks member by member and refuses as a whole if one does not fit. SiteEntry makes the
 * element that both site.json and the index page carry, and the index's script searches, filters
 * and sorts by it. The page functions only build strings: text of a skin passes through HtmlEscape
 * once, at the place where it enters the markup, and no file is opened here.
 */
#include "present/gallery_page.h"

#include "present/json.h"
#include "present/report_format.h"

#include <QDateTime>
#include <cstdint>
#include <map>
#include <set>

namespace {

using nlohmann::ordered_json;

// The format of summary.json; a summary of another format is rendered again.
constexpr int kSummaryFormat = 2;
// site.json's schema; the version grows when a member changes its meaning or goes.
constexpr const char* kSiteSchema = "kelvane-gallery-site";
constexpr int kSiteVersion = 1;
// How much of a skin's text files the index searches, in characters: enough for a readme's
// words, little enough for an index of ten thousand skins.
constexpr qsizetype kSearchTextChars = 2000;

// Two lower-case digits for each byte, the high half first, so byte 0xE9 becomes "e9". The casts
// matter: a char above 0x7F may be negative and would index before the digits. Unhex turns the
// result back.
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

// Takes only what Hex writes: an odd length or another character, capital digits included, gives
// nothing. The test comes first because stoi would throw on some bad pairs and read others in
// part, "4g" as 4. An empty string gives empty bytes.
std::optional<std::string> Unhex(const std::string& hex) {
    if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdef") != std::string::npos) {
        return std::nullopt;
    }
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        // "41" is read as 65, the byte of 'A'.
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

// A path from the site's root, right for the index page. A skin's own page lies two folders
// further down and names its files directly.
std::string Href(const GallerySkin& skin, const char* file) {
    // The id is made of hexadecimal digits; escaped all the same.
    return HtmlEscape(QString::fromStdString("skins/" + skin.id + "/" + file));
}

// Leaves the head element open: each page adds its title and kStyle and then closes it. The empty
// data: icon keeps the browser from asking the site for a favicon.
constexpr const char* kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="icon" href="data:,">
)";

// Shared by both kinds of page, so its class names and ids have to agree with the markup built
// below. The rule for [hidden] is marked important so that no display rule can bring back an
// element that the script has hidden.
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
#more { margin: 1rem 0; padding: .4rem 1rem; }
.card a { display: block; height: 100%; padding: .6rem; color: inherit; text-decoration: none;
       background: #fff; border: 1px solid var(--line); border-radius: 6px; }
.card a:hover { border-color: #1560d4; }
.thumb { display: flex; align-items: center; justify-content: center; height: 170px;
       background: #eee; overflow: hidden; }
.thumb img { max-width: 100%; max-height: 170px; image-rendering: pixelated; }
.card .name { display: block; margin-top: .5rem; font-weight: 600; overflow-wrap: anywhere; }
.status { display: block; }
.status.good { color: var(--good); }
.status.bad { color: var(--bad); }
figure { margin: 0 0 1rem; }
figure img { max-width: 100%; height: auto; border: 1px solid var(--line); background: #fff;
       image-rendering: pixelated; }
figcaption { font-size: .9rem; }
.help { flex-basis: 100%; margin: 0; font-size: .9rem; }
pre.text { max-height: 30rem; overflow: auto; }
table { border-collapse: collapse; width: 100%; background: #fff; }
th, td { border: 1px solid var(--line); padding: .3rem .5rem; text-align: left;
       vertical-align: top; overflow-wrap: anywhere; }
th { background: #eef; }
pre { white-space: pre-wrap; background: #fff; border: 1px solid var(--line); padding: .5rem; }
.failure { color: var(--bad); font-weight: 600; }
</style>
)";

// Filters, orders and counts the cards from the data the page holds; the cards themselves are
// in the page, so that it reads without scripts too. The search, the filter and the order are
// kept in the page's address (#q=...&only=1&sort=...), so that a view of the index can be
// shared and comes back with the history.
constexpr const char* kIndexScript = R"js(<script>
(function () {
  "use strict";
  var data = JSON.parse(document.getElementById("skins").textContent);
  var list = document.getElementById("cards");
  var cards = data.map(function (skin) { return document.getElementById("card-" + skin.id); });
  var words = data.map(function (skin) { return (skin.name + " " + skin.words).toLowerCase(); });
  var search = document.getElementById("search");
  var only = document.getElementById("problems-only");
  var sort = document.getElementById("sort");
  var shown = document.getElementById("shown");
  var random = document.getElementById("random");
  var more = document.getElementById("more");
  // Only so many cards are in the page at a time, the rest a button away: however many skins
  // the site holds, a key typed lays out no more than these.
  var pageSize = 120;
  var limit = pageSize;
  var order = [];
  var sorted = null;
  var matching = [];
  function weight(skin) { return skin.rendered ? skin.problems : Infinity; }
  function byName(a, b) {
    var x = data[a].name.toLowerCase(), y = data[b].name.toLowerCase();
    return x < y ? -1 : x > y ? 1 : a - b;
  }
  var orders = {
    name: byName,
    problems: function (a, b) {
      var d = weight(data[b]) - weight(data[a]);
      return d > 0 ? 1 : d < 0 ? -1 : byName(a, b);
    },
    // The newest first; a skin of unknown date last.
    changed: function (a, b) {
      var x = data[a].changed || "", y = data[b].changed || "";
      return x > y ? -1 : x < y ? 1 : byName(a, b);
    }
  };
  function compare(value, op, wanted) {
    switch (op) {
      case ">": return value > wanted;
      case "<": return value < wanted;
      case ">=": return value >= wanted;
      case "<=": return value <= wanted;
      default: return value === wanted;
    }
  }
  // A test of a skin for each field a filter names; null when the value does not fit it.
  var fields = {
    problems: function (op, v) { return numberTest(op, v, weight); },
    windows: function (op, v) {
      return numberTest(op, v, function (s) { return s.rendered ? s.windows : -1; });
    },
    files: function (op, v) { return numberTest(op, v, function (s) { return s.files; }); },
    depth: function (op, v) {
      var n = Number(v);
      if (v === "" || isNaN(n)) { return null; }
      return function (s) {
        return s.depths.some(function (d) { return compare(d, op, n); });
      };
    },
    kind: function (op, v) {
      return op === ":" || op === "=" ? function (s) { return (s.kinds[v] || 0) > 0; } : null;
    },
    has: function (op, v) {
      if (op !== ":" && op !== "=") { return null; }
      if (v === "optional") { return function (s) { return s.optional; }; }
      if (v === "text" || v === "readme") { return function (s) { return s.texts > 0; }; }
      if (v === "problems") { return function (s) { return weight(s) > 0; }; }
      return function (s) { return (s.kinds[v] || 0) > 0; };
    }
  };
  function numberTest(op, v, value) {
    var n = Number(v);
    if (v === "" || isNaN(n)) { return null; }
    return function (s) { return compare(value(s), op, n); };
  }
  // Words and filters, separated by spaces; every one must hold. A word that is no filter is
  // looked for in the name and the text files.
  function parse(query) {
    var tests = [];
    query.toLowerCase().split(/\s+/).forEach(function (term) {
      var not = term.length > 1 && term.charAt(0) === "-";
      var body = not ? term.slice(1) : term;
      if (body === "") { return; }
      var m = /^([a-z]+)(>=|<=|:|=|>|<)(.*)$/.exec(body);
      var test = m && fields.hasOwnProperty(m[1]) ? fields[m[1]](m[2], m[3]) : null;
      tests.push({ not: not, test: test, word: test ? null : body });
    });
    return tests;
  }
  function matches(tests, i) {
    for (var t = 0; t < tests.length; ++t) {
      var term = tests[t];
      var yes = term.test ? term.test(data[i]) : words[i].indexOf(term.word) !== -1;
      if (yes === term.not) { return false; }
    }
    return !only.checked || weight(data[i]) > 0;
  }
  function keep() {
    var state = new URLSearchParams();
    if (search.value !== "") { state.set("q", search.value); }
    if (only.checked) { state.set("only", "1"); }
    if (sort.value !== "name") { state.set("sort", sort.value); }
    var hash = state.toString();
    if (hash !== location.hash.replace(/^#/, "")) {
      history.replaceState(null, "", hash === "" ? location.pathname + location.search :
          "#" + hash);
    }
  }
  // The address follows once the typing pauses: browsers refuse a page that rewrites its
  // address too often. A link followed or a page left takes it at once.
  var keeping = 0;
  function keepSoon() {
    clearTimeout(keeping);
    keeping = setTimeout(keep, 250);
  }
  function keepNow() {
    clearTimeout(keeping);
    keep();
  }
  document.addEventListener("click", keepNow, true);
  window.addEventListener("pagehide", keepNow);
  function restore() {
    var state = new URLSearchParams(location.hash.replace(/^#/, ""));
    search.value = state.get("q") || "";
    only.checked = state.get("only") === "1";
    sort.value = orders.hasOwnProperty(state.get("sort")) ? state.get("sort") : "name";
    sorted = null;
  }
  function show() {
    var page = document.createDocumentFragment();
    for (var k = 0; k < matching.length && k < limit; ++k) {
      page.appendChild(cards[matching[k]]);
    }
    list.replaceChildren(page);
    more.hidden = matching.length <= limit;
    more.textContent = "Show more (" + Math.min(limit, matching.length) + " of " +
        matching.length + " on the page)";
    shown.textContent = matching.length + " of " + data.length +
        (data.length === 1 ? " skin" : " skins") + " shown";
  }
  function update() {
    if (sorted !== sort.value) {
      order = data.map(function (skin, i) { return i; });
      order.sort(orders[sort.value] || byName);
      sorted = sort.value;
    }
    var tests = parse(search.value);
    matching = order.filter(function (i) { return matches(tests, i); });
    limit = pageSize;
    show();
    keepSoon();
  }
  more.addEventListener("click", function () {
    limit += pageSize;
    show();
  });
  search.addEventListener("input", update);
  only.addEventListener("change", update);
  sort.addEventListener("change", update);
  // A random one of the skins found (of all, when none is), picked as it is followed.
  if (random) {
    random.addEventListener("click", function () {
      var pool = matching.length > 0 ? matching : order;
      random.href = data[pool[Math.floor(Math.random() * pool.length)]].page;
    });
  }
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
  // An address typed or followed to another state of the index shows that state.
  window.addEventListener("hashchange", function () { restore(); update(); });
  // A page shown again from the history keeps its controls; the cards follow them.
  window.addEventListener("pageshow", update);
  if (location.hash.length > 1) { restore(); }
  update();
})();
</script>
)js";

// ".zip" of "download.zip".
std::string Extension(const std::string& file) {
    // Only the last dot counts, so "a.b.zip" gives ".zip"; a name without a dot gives an empty
    // string.
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? std::string() : file.substr(dot);
}

// The map orders the kinds by name, so the same findings give the same text in whatever order they
// came. A kind without findings has no entry, and the counts add up to the number of findings.
std::map<std::string, size_t> KindCounts(const GallerySkin& skin) {
    std::map<std::string, size_t> counts;
    for (const GalleryFinding& f : skin.findings) {
        ++counts[f.kind];
    }
    return counts;
}

// The depths of the files the load read as bitmaps, each once, from the smallest.
std::set<int> Depths(const GallerySkin& skin) {
    std::set<int> depths;
    for (const GalleryFile& f : skin.files) {
        // Depth 0 stands for a file without a bitmap's depth, here as in the files table.
        if (f.depth > 0) {
            depths.insert(f.depth);
        }
    }
    return depths;
}

// The words of the skin's text files for the search, runs of white space made one space.
QString SearchText(const GallerySkin& skin) {
    QString words;
    for (const GalleryText& t : skin.texts) {
        words += t.text.simplified() + " ";
        // Tested after each text, so that further texts are not processed once there is enough.
        // Texts of 1500 and 900 characters make 1501 + 901 = 2402 with their spaces, and the first
        // 2000 are kept; trimming comes after the cut and may leave fewer.
        if (words.size() >= kSearchTextChars) {
            break;
        }
    }
    return words.left(kSearchTextChars).trimmed();
}

// Null for an unknown time, else the time in UTC: 86400 gives "1970-01-02T00:00:00Z". The form has
// to stay one that sorts as text, because the index's script compares these strings to put the
// newest first and takes null as the oldest.
ordered_json IsoTime(int64_t seconds) {
    if (seconds <= 0) {
        return ordered_json();
    }
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate).toStdString();
}

// What the card and the index's search know of a skin: one element of site.json's "skins".
ordered_json SiteEntry(const GallerySkin& s) {
    // Made an object explicitly: a skin without findings would otherwise get null, on which the
    // script's lookup `s.kinds[v]` would throw.
    ordered_json kinds = ordered_json::object();
    for (const auto& [kind, count] : KindCounts(s)) {
        kinds[kind] = count;
    }
    // An array from the start for the same reason: the script calls `some` on it even when the
    // skin has no bitmaps.
    ordered_json depths = ordered_json::array();
    for (const int depth : Depths(s)) {
        depths.push_back(depth);
    }
    // The script reads these members by name, so a renamed one breaks the filters and orders as
    // well as readers of site.json. Paths run from the site's root. What a skin lacks is null, not
    // an empty string: the thumbnail when it was not rendered, the download and its size when
    // there is none.
    return {
        {"id", s.id},
        {"name", s.name},
        {"page", "skins/" + s.id + "/index.html"},
        {"thumbnail", s.rendered ? ordered_json("skins/" + s.id + "/thumb.png") : ordered_json()},
        {"rendered", s.rendered},
        {"problems", s.findings.size()},
        {"kinds", kinds},
        {"files", s.files.size()},
        {"windows", s.windows},
        {"depths", depths},
        {"optional", s.optional},
        {"texts", s.texts.size()},
        {"changed", IsoTime(s.changed)},
        {"download",
         s.download.empty() ? ordered_json() : ordered_json("skins/" + s.id + "/" + s.download)},
        {"download_bytes", s.download.empty() ? ordered_json() : ordered_json(s.downloadBytes)},
        {"words", SearchText(s)}};
}

// "4 problems: 2 depth, 1 size, 1 litter · 30 files · 12 windows shown".
std::string SummaryLine(const GallerySkin& skin) {
    // Put together as plain text and escaped once at the end. What comes back is HTML and must not
    // be escaped again.
    QString line = CardStatus(skin);
    const std::map<std::string, size_t> kinds = KindCounts(skin);
    if (!kinds.empty()) {
        QStringList parts;
        for (const auto& [kind, count] : kinds) {
            // The kind is filled in last, so a percent sign in it is not taken for a placeholder.
            parts << QString("%1 %2").arg(count).arg(QString::fromStdString(kind));
        }
        line += ": " + parts.join(", ");
    }
    const size_t files = skin.files.size();
    line += QString(" · %1 file%2").arg(files).arg(files == 1 ? "" : "s");
    // The number of windows means something only when a view was made, so it is left out
    // otherwise.
    if (skin.rendered) {
        line += QString(" · %1 window%2 shown").arg(skin.windows).arg(skin.windows == 1 ? "" : "s");
    }
    return HtmlEscape(line);
}

// A picture of the page, which links to itself at full size.
std::string Figure(const char* file, const QString& alt) {
    // `file` goes into the markup as it is, so it has to be a fixed name that needs no escaping,
    // as the literals in GallerySkinPage are. `alt` is escaped here and must arrive as plain text.
    return std::string("<figure><a href=\"") + file + "\"><img src=\"" + file + "\" alt=\"" +
           HtmlEscape(alt) + "\"></a><figcaption><a href=\"" + file +
           "\">Full size</a></figcaption></figure>\n";
}

std::string FilesTable(const std::vector<GalleryFile>& files) {
    std::string html = "<table>\n<thead><tr><th scope=\"col\">File</th><th scope=\"col\">Bytes"
                       "</th><th scope=\"col\">Depth</th><th scope=\"col\">Width x height</th>"
                       "</tr></thead>\n<tbody>\n";
    for (const GalleryFile& f : files) {
        // A negative size marks a file that could not be read and is told in words; 0 is a real
        // size and is shown. Without a depth the last two cells stay empty, since width and height
        // then say nothing.
        html += "<tr><td>" + HtmlEscape(f.name) + "</td><td>" +
                (f.bytes >= 0 ? std::to_string(f.bytes) : std::string("unreadable")) + "</td><td>" +
                (f.depth > 0 ? std::to_string(f.depth) + " bits" : std::string()) + "</td><td>" +
                (f.depth > 0 ? std::to_string(f.width) + " x " + std::to_string(f.height)
                             : std::string()) +
                "</td></tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

std::string Texts(const std::vector<GalleryText>& texts) {
    std::string html;
    // Each text is put in a pre element, which keeps its line breaks. The note on the cut names
    // the constant at which AddGalleryContent cuts, so it stays true when that number changes.
    for (const GalleryText& t : texts) {
        html += "<h3>" + HtmlEscape(t.name) + "</h3>\n<pre class=\"text\">" + HtmlEscape(t.text) +
                "</pre>\n";
        if (t.cut) {
            html += "<p class=\"muted\">Only the first " + std::to_string(kGalleryTextShown) +
                    " characters are shown.</p>\n";
        }
    }
    return html;
}

// The list item's id is "card-" and the skin's id, by which the index's script finds the card for
// each element of its data. A card without that id would leave the script with a null in its list.
std::string Card(const GallerySkin& skin) {
    const QString status = CardStatus(skin);
    // A skin that was not rendered is never good, even when its list of findings is empty.
    const bool good = skin.rendered && skin.findings.empty();
    std::string html = "<li class=\"card\" id=\"card-" +
                       HtmlEscape(QString::fromStdString(skin.id)) + "\"><a href=\"" +
                       Href(skin, "index.html") + "\"><span class=\"thumb\">";
    if (skin.rendered) {
        // The alt text is empty because the skin's name stands beside the picture in the same
        // link. Lazy loading leaves thumbnails far outside the visible part unfetched, which
        // matters with many cards.
        html += "<img src=\"" + Href(skin, "thumb.png") + "\" alt=\"\" loading=\"lazy\">";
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
    // Rows keep the order of the findings. A line of 0 means that the finding has none, and its
    // cell stays empty.
    for (const GalleryFinding& f : findings) {
        html += "<tr><td>" + HtmlEscape(QString::fromStdString(f.kind)) + "</td><td>" +
                HtmlEscape(f.file) + "</td><td>" + (f.line > 0 ? std::to_string(f.line) : "") +
                "</td><td>" + HtmlEscape(f.details) + "</td></tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

} // namespace

// Turns the findings of a check into the plain rows that the pages and the summary hold, one for
// one and in the same order. A finding without a file gets an empty name, which the table shows as
// an empty cell.
std::vector<GalleryFinding> GalleryFindings(const std::vector<Finding>& findings) {
    std::vector<GalleryFinding> rows;
    for (const Finding& f : findings) {
        rows.push_back(
            {std::string(KindName(f.kind)), f.file.value_or(QString()), f.line, FindingDetails(f)});
    }
    return rows;
}

// Failure to render comes before any count, so a skin that failed but has findings still reads
// "Could not be rendered". The text is not escaped; Card and SummaryLine do that.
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

// Works on the UTF-8 bytes: those of a character outside ASCII are all 0x80 or above, so none can
// be mistaken for one of the five. Both quotes are replaced, so the result fits an attribute in
// either kind. Applying it twice would show: "&" would become "&amp;amp;".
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

// Writes what ReadGallerySkinJson needs to make the same record again. The two have to change
// together, and kSummaryFormat has to grow when a member is added, dropped or changes its meaning,
// or an older summary would be read by the wrong rules.
std::string GallerySkinJson(const GallerySkin& skin) {
    ordered_json findings = ordered_json::array();
    for (const GalleryFinding& f : skin.findings) {
        // A line of 0 is written as null. The reader turns null back into 0 and refuses a written
        // 0, so the two must keep to this form.
        findings.push_back({{"kind", f.kind},
                            {"file", f.file},
                            {"line", f.line > 0 ? ordered_json(f.line) : ordered_json()},
                            {"details", f.details}});
    }
    ordered_json files = ordered_json::array();
    for (const GalleryFile& f : skin.files) {
        // Numbers go in raw, unlike in the table: a size of -1 stays -1, and the reader allows it
        // for this member alone.
        files.push_back({{"name", f.name},
                         {"bytes", f.bytes},
                         {"depth", f.depth},
                         {"width", f.width},
                         {"height", f.height}});
    }
    ordered_json texts = ordered_json::array();
    for (const GalleryText& t : skin.texts) {
        texts.push_back({{"name", t.name}, {"text", t.text}, {"cut", t.cut}});
    }
    // The name is stored twice, as text for display and as its bytes in hexadecimal, which carry
    // values that are not valid UTF-8 through JSON unchanged.
    const ordered_json j = {{"format", kSummaryFormat},
                            {"id", skin.id},
                            {"name", skin.name},
                            {"name_bytes", Hex(skin.nameBytes)},
                            {"rendered", skin.rendered},
                            {"failure", skin.failure},
                            {"log", skin.log},
                            {"summary", skin.summary},
                            {"stamp", skin.stamp},
                            {"findings", findings},
                            {"files", files},
                            {"texts", texts},
                            {"windows", skin.windows},
                            {"optional", skin.optional},
                            {"changed", skin.changed},
                            {"download", skin.download},
                            {"download_bytes", skin.downloadBytes}};
    return JsonText(j, 1) + "\n";
}

// Gives the record only if every member it needs is there with the right type and range; a single
// misfit refuses the whole summary. With exceptions turned off, text that is not JSON parses to a
// discarded value, which is no object and is refused below.
std::optional<GallerySkin> ReadGallerySkinJson(std::string_view text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    // A member, or null where there is none: a summary may have been written by anyone.
    const auto member = [](const nlohmann::json& object, const char* key) -> const nlohmann::json& {
        // Static, because the function returns a reference that has to outlive the call. find() on
        // a value that is no object gives end(), so a number or an array where an object belongs
        // also ends up as this null.
        static const nlohmann::json none;
        const auto it = object.find(key);
        return it != object.end() ? *it : none;
    };
    const auto textOf = [&](const nlohmann::json& object,
                            const char* key) -> std::optional<std::string> {
        // A missing member and one of another type are treated alike: no value. An empty string is
        // a value and passes.
        const nlohmann::json& v = member(object, key);
        return v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt;
    };
    const nlohmann::json& format = member(j, "format");
    const auto number = [&](const nlohmann::json& object, const char* key, int64_t low,
                            int64_t high) -> std::optional<int64_t> {
        // The type is tested before the value is taken, since get would throw on a string. A
        // number written with a fraction, even 3.0, is not an integer here and is refused.
        const nlohmann::json& v = member(object, key);
        if (!v.is_number_integer() || v.get<int64_t>() < low || v.get<int64_t>() > high) {
            return std::nullopt;
        }
        return v.get<int64_t>();
    };
    // These tests settle the types of the arrays and flags, so the loops and get<bool>() further
    // down need no test of their own. The format is compared here too, before any member is given
    // a meaning.
    if (!j.is_object() || !format.is_number_integer() || format.get<int64_t>() != kSummaryFormat ||
        !member(j, "findings").is_array() || !member(j, "rendered").is_boolean() ||
        !member(j, "files").is_array() || !member(j, "texts").is_array() ||
        !member(j, "optional").is_boolean()) {
        return std::nullopt;
    }
    // The upper bound is what lets the count be cast to int below without loss.
    const auto windows = number(j, "windows", 0, INT32_MAX);
    const auto changed = number(j, "changed", 0, INT64_MAX);
    const auto download = textOf(j, "download");
    const auto downloadBytes = number(j, "download_bytes", 0, INT64_MAX);
    // The download is a file of the skin's own folder of the site.
    if (!windows || !changed || !download || !downloadBytes ||
        download->find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.") != std::string::npos ||
        download->starts_with(".")) {
        // An empty name passes and means that there is no download. "download.zip" passes;
        // "../x.zip" fails on its leading dot and on the slash, and "Skin.zip" on its capital
        // letter.
        return std::nullopt;
    }
    const auto id = textOf(j, "id");
    const auto name = textOf(j, "name");
    const auto nameHex = textOf(j, "name_bytes");
    // Nothing both when the member is missing and when its text is not what Hex writes.
    const auto nameBytes = nameHex ? Unhex(*nameHex) : std::nullopt;
    const auto failure = textOf(j, "failure");
    const auto log = textOf(j, "log");
    const auto summary = textOf(j, "summary");
    const auto stamp = textOf(j, "stamp");
    // Asks whether each member was there, not whether it is empty: a rendered skin may well have
    // an empty failure and log.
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
    skin.windows = int(*windows);
    skin.optional = member(j, "optional").get<bool>();
    skin.changed = *changed;
    skin.download = *download;
    skin.downloadBytes = *downloadBytes;
    // An element that is no object fails like one with a missing name, because the lookups then
    // find nothing.
    for (const nlohmann::json& f : member(j, "files")) {
        const auto fileName = textOf(f, "name");
        // -1 is allowed for a file that could not be read; the other numbers start at 0.
        const auto bytes = number(f, "bytes", -1, INT64_MAX);
        const auto depth = number(f, "depth", 0, 64);
        const auto width = number(f, "width", 0, INT32_MAX);
        const auto height = number(f, "height", 0, INT32_MAX);
        if (!fileName || !bytes || !depth || !width || !height) {
            return std::nullopt;
        }
        // The casts to int lose nothing, as each range above lies within an int's.
        skin.files.push_back(
            {QString::fromStdString(*fileName), *bytes, int(*depth), int(*width), int(*height)});
    }
    for (const nlohmann::json& t : member(j, "texts")) {
        const auto textName = textOf(t, "name");
        const auto content = textOf(t, "text");
        const nlohmann::json& cut = member(t, "cut");
        // The flag is tested together with the strings, so get<bool>() below cannot throw.
        if (!textName || !content || !cut.is_boolean()) {
            return std::nullopt;
        }
        skin.texts.push_back(
            {QString::fromStdString(*textName), QString::fromStdString(*content), cut.get<bool>()});
    }
    for (const nlohmann::json& f : member(j, "findings")) {
        const auto kind = textOf(f, "kind");
        const auto file = textOf(f, "file");
        const auto details = textOf(f, "details");
        // Null, or no such member, means a finding without a line and becomes 0. A number has to
        // lie from 1 to INT32_MAX, so 0 or -3 refuses the summary.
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

// The skins stay in the order given. Each entry is the same as the one in the index page, so a
// script that reads this file sees what the page's own search sees.
std::string GallerySiteJson(const std::vector<GallerySkin>& skins) {
    ordered_json entries = ordered_json::array();
    for (const GallerySkin& s : skins) {
        entries.push_back(SiteEntry(s));
    }
    const ordered_json j = {{"schema", kSiteSchema}, {"version", kSiteVersion}, {"skins", entries}};
    return JsonText(j, 1) + "\n";
}

// Builds the whole index as one string: the counts, the controls, a card for each skin, the data
// and the script that ties them together. An empty list still gives a valid page, without the link
// to a random skin.
std::string GalleryIndexPage(const std::vector<GallerySkin>& skins) {
    size_t withProblems = 0;
    ordered_json data = ordered_json::array();
    for (const GallerySkin& s : skins) {
        // A skin that was not rendered counts even without findings. The script's `weight` gives
        // such a skin Infinity, so its "only skins with problems" agrees with this number.
        withProblems += !s.rendered || !s.findings.empty() ? 1 : 0;
        data.push_back(SiteEntry(s));
    }
    std::string html = kHead;
    html += "<title>Skins</title>\n";
    html += kStyle;
    html += "</head>\n<body>\n<h1>Skins</h1>\n<p class=\"muted\">" + std::to_string(skins.size()) +
            (skins.size() == 1 ? " skin, " : " skins, ") + std::to_string(withProblems) +
            " with problems";
    // front() needs at least one skin, and the script copes with the missing link. Until a click
    // sets another address, and without scripts, the link leads to the first skin.
    if (!skins.empty()) {
        html += " · <a id=\"random\" href=\"" + Href(skins.front(), "index.html") +
                "\">Random skin</a>";
    }
    html += " · <a href=\"site.json\">The data</a></p>\n";
    // The ids of the controls are looked up by the script, and the values of the options are the
    // names of its orders, so both have to change there too. Returning false on submit keeps the
    // Enter key from reloading the page and losing its state.
    html += "<form class=\"controls\" role=\"search\" onsubmit=\"return false\">\n"
            "<label for=\"search\">Search</label>"
            "<input type=\"search\" id=\"search\" autocomplete=\"off\" "
            "aria-keyshortcuts=\"/\" aria-describedby=\"search-help\" "
            "placeholder=\"Press / to search\">\n"
            "<label><input type=\"checkbox\" id=\"problems-only\"> Only skins with problems"
            "</label>\n"
            "<label for=\"sort\">Sort by</label><select id=\"sort\">"
            "<option value=\"name\">Name</option>"
            "<option value=\"problems\">Number of problems</option>"
            "<option value=\"changed\">Date changed</option></select>\n"
            "<output id=\"shown\" class=\"muted\" aria-live=\"polite\"></output>\n"
            "<p id=\"search-help\" class=\"muted help\">Words search the names and the skins' "
            "text files. Filters: <code>problems&gt;0</code>, <code>kind:depth</code>, "
            "<code>depth:16</code>, <code>has:optional</code>, <code>has:text</code>, "
            "<code>windows&gt;10</code>, <code>files&lt;40</code> (with <code>:</code>, "
            "<code>=</code>, <code>&lt;</code>, <code>&gt;</code>, <code>&lt;=</code>, "
            "<code>&gt;=</code>); a <code>-</code> before one means not.</p>\n</form>\n";
    html += "<ul id=\"cards\">\n";
    // Each skin needs its card here, since the script takes the cards it shows from the page and
    // makes none itself.
    for (const GallerySkin& s : skins) {
        html += Card(s);
    }
    // The button starts hidden and without a label, and only the script fills and shows it. A
    // script element of type application/json is not run; it just holds text for JSON.parse.
    html += "</ul>\n<button type=\"button\" id=\"more\" hidden></button>\n"
            "<script type=\"application/json\" id=\"skins\">" +
            ScriptJson(data) + "</script>\n";
    // Has to come after the controls, the cards and the data: it runs as soon as the browser
    // reaches it and looks them all up by id at once.
    html += kIndexScript;
    return html + "</body>\n</html>\n";
}

// Builds the page that lies in the skin's own folder of the site, which is why its links name
// files directly and the way back to the index goes up two folders. Sections without content are
// left out, so a skin that failed shows the reason and whatever else is known of it.
std::string GallerySkinPage(const GallerySkin& skin) {
    // The escaped form is for the title and the heading. Figure and the download link are given
    // skin.name itself, as they escape what they get and would otherwise do it twice.
    const std::string name = HtmlEscape(skin.name);
    std::string html = kHead;
    html += "<title>" + name + "</title>\n";
    html += kStyle;
    html += "</head>\n<body>\n<nav><a href=\"../../index.html\">All skins</a></nav>\n<h1>" + name +
            "</h1>\n";
    // A skin that failed gets its own heading and the reason further down instead.
    if (skin.rendered) {
        html += "<p class=\"summary\">" + SummaryLine(skin) + "</p>\n";
    }
    if (!skin.download.empty()) {
        // Saved under the skin's own name: a package's as it is, a folder's with ".zip".
        const QString extension = QString::fromStdString(Extension(skin.download));
        // With "download.zip", a skin named "Blue" is saved as "Blue.zip", while "Blue.ZIP" keeps
        // its name, since the case of the ending is ignored.
        const QString saved =
            skin.name.endsWith(extension, Qt::CaseInsensitive) ? skin.name : skin.name + extension;
        html += "<p><a id=\"download\" href=\"" +
                HtmlEscape(QString::fromStdString(skin.download)) + "\" download=\"" +
                HtmlEscape(saved) + "\">Download</a> <span class=\"muted\">(" +
                std::to_string(skin.downloadBytes) + " bytes)</span></p>\n";
    }
    if (!skin.rendered) {
        html += "<h2>Could not be rendered</h2>\n<p class=\"failure\">" + HtmlEscape(skin.failure) +
                "</p>\n";
        // The log may be empty even for a failure, and an empty box would tell nothing.
        if (!skin.log.isEmpty()) {
            html += "<pre>" + HtmlEscape(skin.log) + "</pre>\n";
        }
    }
    // A skin that could not be loaded may have nothing to report beyond why.
    if (skin.rendered || !skin.findings.empty()) {
        html += "<section id=\"findings\">\n<h2>Findings</h2>\n";
        // The first choice is made a std::string because both sides of the conditional need a
        // common type. "No problems" can appear only for a rendered skin, as the test above lets
        // others in only with findings.
        html += skin.findings.empty() ? std::string("<p>No problems</p>\n")
                                      : FindingsTable(skin.findings);
        html += "</section>\n";
    }
    if (skin.rendered) {
        // The pictures and the two JSON files are linked by fixed names and expected beside this
        // page. They belong to a rendered skin alone, so a failed one gets no dead links.
        html += "<h2>View</h2>\n" + Figure("preview.png", "The view of " + skin.name);
        html += "<h2>View with the optional images and texts</h2>\n" +
                Figure("preview-optional.png",
                       "The view of " + skin.name + " with the optional images and texts");
        html += "<h2>Contact sheet</h2>\n" +
                Figure("sheet.png", "Every look of every window of " + skin.name);
        html += "<p><a href=\"sheet.json\">The sheet's map</a> · <a href=\"report.json\">The "
                "report as JSON</a></p>\n";
    }
    // Not tied to `rendered`: AddGalleryContent collects texts and files before it asks whether a
    // view was made, so a failed skin can show them too.
    if (!skin.texts.empty()) {
        html +=
            "<section id=\"texts\">\n<h2>Text files</h2>\n" + Texts(skin.texts) + "</section>\n";
    }
    if (!skin.files.empty()) {
        html +=
            "<section id=\"files\">\n<h2>Files</h2>\n" + FilesTable(skin.files) + "</section>\n";
    }
    return html + "</body>\n</html>\n";
}
