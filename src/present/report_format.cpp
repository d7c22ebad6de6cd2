/*
 * Turns a list of findings into a report, as text for people or as JSON for scripts. The text
 * gathers the findings under a heading per file and words each through FindingDetails, while the
 * JSON keeps them as a flat list in the order given, with the raw values under keys that depend on
 * the kind. Both end with the same ReportSummary. A new kind of finding needs a case in both
 * switches, or its details stay empty and its JSON has only the common keys.
 */
#include "present/report_format.h"

#include "authoring/skin_report.h"
#include "present/json.h"

#include <QStringList>
#include <map>

namespace {

// The right and bottom edges are exclusive, so 1 is taken off to name the last column and row:
// left 3 and right 10 read "x 3..9". The points of p.first follow as "3,5 4,5", parted by blanks.
QString Pixels(const PixelSet& p) {
    QStringList first;
    for (const Point& pt : p.first) {
        first << QString("%1,%2").arg(pt.x).arg(pt.y);
    }
    return QString("%1 pixel%2 in x %3..%4, y %5..%6, first at %7")
        .arg(p.count)
        .arg(p.count == 1 ? "" : "s")
        .arg(p.left)
        .arg(p.right - 1)
        .arg(p.top)
        .arg(p.bottom - 1)
        .arg(first.join(" "));
}

// Takes a copy because replace changes the text in place. A message of two lines "a" and "b"
// becomes "a / b", which must happen before Printable sees the line feed.
QString OneLine(QString text) {
    return text.replace('\n', " / ");
}

} // namespace

QString FindingDetails(const Finding& f) {
    switch (f.kind) {
    case FindingKind::Unreadable:
        return "cannot be read: " + f.reason;
    case FindingKind::Missing:
        return "no such file in the folder";
    case FindingKind::Depth:
        return QString("%1 bits per pixel; a skin file has 8 (256 colours) or 24 (16M colours)")
            .arg(f.bitsPerPixel);
    case FindingKind::Size:
        return QString("%1 x %2 pixels; setting.txt expects %3 x %4")
            .arg(f.width)
            .arg(f.height)
            .arg(f.expectedWidth)
            .arg(f.expectedHeight);
    case FindingKind::BecomesKey:
        return Pixels(f.pixels) + "; not fuchsia, but transparent after the colour reduction";
    case FindingKind::NearKey:
        return Pixels(f.pixels) + "; close to fuchsia but opaque: a magenta fringe";
    case FindingKind::Unused:
        return QString("no file line of list -%1 names it").arg(f.list);
    case FindingKind::CaseOnly:
        // The list of names may be empty, and front() on an empty one is undefined.
        return QString("setting.txt names %1: found only with another letter case")
            .arg(f.names.empty() ? QString() : f.names.front());
    case FindingKind::CaseDuplicate:
        return QString("differs only in letter case from %1: unpacked on Windows, one "
                       "overwrites the other")
            .arg(QStringList(f.names.begin(), f.names.end()).join(", "));
    case FindingKind::SameName:
        return QString("its bytes differ from those of another name that reads %1 (one Shift-JIS, "
                       "one UTF-8): which of them a program opens is left to chance")
            .arg(f.file.value_or(QString()));
    case FindingKind::Litter:
        return "left by a file manager or zip tool; delete it before you hand the skin out";
    case FindingKind::Img:
        return OneLine(f.message) + " (" + f.reason + ")";
    case FindingKind::Layout:
        // Unlike the case above, the brackets are left out when there is no reason, so no empty
        // "()" trails the message.
        return OneLine(f.message) + (f.reason.isEmpty() ? QString() : " (" + f.reason + ")");
    case FindingKind::UnsafeName:
        return f.reason + ": it would unpack outside the folder it is unpacked in; not used";
    case FindingKind::Collision:
        return QString("unpacks onto the same file as %1 on Windows, where letter case is "
                       "ignored: one overwrites the other")
            .arg(QStringList(f.names.begin(), f.names.end()).join(", "));
    case FindingKind::Encoding:
        return f.reason + ": the name unpacks garbled";
    case FindingKind::CutShort:
        return "the zip is cut short: " + f.reason + "; unzip and Windows refuse it";
    }
    return {};
}

std::string ReportText(const std::vector<Finding>& findings) {
    // Groups in the order their files first appear; files by their bytes, as two names may
    // read alike.
    std::vector<std::string> order;
    // The map sorts by bytes, so the order of first appearance is kept apart in the list above.
    // The pointers refer to elements of the caller's vector, which outlives this call.
    std::map<std::string, std::vector<const Finding*>> groups;
    for (const Finding& f : findings) {
        // The key is the name's bytes, else its text, else "setting.txt", so findings about no
        // file share a group with those whose name is setting.txt.
        const std::string file =
            !f.fileBytes.empty() ? f.fileBytes : f.file.value_or("setting.txt").toStdString();
        auto& group = groups[file];
        // The lookup has just created the group if it was new, so an empty one means this file is
        // seen for the first time.
        if (group.empty()) {
            order.push_back(file);
        }
        group.push_back(&f);
    }
    // Names and reasons may hold any character: each line is kept to one line. A layout error
    // shows its line of setting.txt as the file holds it, tabs and all.
    QString out;
    for (const std::string& file : order) {
        const std::vector<const Finding*>& group = groups[file];
        // A group holds at least one finding, so front() is valid. The heading takes its name and
        // line from that first finding alone.
        out += Printable(group.front()->file.value_or("setting.txt"));
        if (group.front()->line != 0) {
            out += QString(" (setting.txt line %1)").arg(group.front()->line);
        }
        out += "\n";
        for (const Finding* f : group) {
            const Tabs tabs = f->kind == FindingKind::Layout ? Tabs::Kept : Tabs::Escaped;
            out += "  " + QString::fromUtf8(KindName(f->kind)) + ": " +
                   Printable(FindingDetails(*f), tabs) + "\n";
        }
    }
    // Without findings this line is the whole report.
    out += ReportSummary(findings) + "\n";
    return out.toStdString();
}

namespace {

using nlohmann::ordered_json;

// Pairs that each start with a string make the library build an object here, not an array of
// arrays.
ordered_json Size(int w, int h) {
    return {{"width", w}, {"height", h}};
}

// Adds its keys to the finding's own object. The box is given as a corner and a size, so the
// exclusive edges need no correction: left 3 and right 10 give x 3 and width 7, where the text
// says 3..9.
void AddPixels(ordered_json& out, const PixelSet& p) {
    out["count"] = p.count;
    out["box"] = {
        {"x", p.left}, {"y", p.top}, {"width", p.right - p.left}, {"height", p.bottom - p.top}};
    ordered_json first = ordered_json::array();
    for (const Point& pt : p.first) {
        // Two numbers make an array, so a point is written as [3, 5].
        first.push_back({pt.x, pt.y});
    }
    out["first"] = first;
}

// Keys come out in the order they are set here: kind, file, file_bytes where needed, line, then
// those of the kind. A finding about no file has a null file and never file_bytes.
ordered_json FindingJson(const Finding& f, int nearDistance) {
    ordered_json out = {{"kind", KindName(f.kind)},
                        {"file", f.file ? ordered_json(*f.file) : ordered_json()}};
    // Where the text does not give the bytes back, the bytes themselves.
    if (const std::optional<std::string> bytes = FileBytesHex(f.fileBytes); bytes && f.file) {
        out["file_bytes"] = *bytes;
    }
    out["line"] = f.line != 0 ? ordered_json(f.line) : ordered_json();
    switch (f.kind) {
    case FindingKind::Unreadable:
        out["reason"] = f.reason;
        break;
    // Kind and file already say everything about these two.
    case FindingKind::Missing:
    case FindingKind::Litter:
        break;
    case FindingKind::Depth:
        out["bits_per_pixel"] = f.bitsPerPixel;
        break;
    case FindingKind::Size:
        out["expected"] = Size(f.expectedWidth, f.expectedHeight);
        out["found"] = Size(f.width, f.height);
        break;
    case FindingKind::BecomesKey:
        AddPixels(out, f.pixels);
        break;
    case FindingKind::NearKey:
        AddPixels(out, f.pixels);
        // The distance is the caller's nearDistance, the same for each finding of this kind, not
        // one measured on these pixels.
        out["distance"] = nearDistance;
        break;
    case FindingKind::Unused:
        out["list"] = f.list;
        break;
    case FindingKind::CaseOnly:
        // Without a name this is an empty string, not null.
        out["named"] = f.names.empty() ? QString() : f.names.front();
        break;
    case FindingKind::CaseDuplicate:
    case FindingKind::SameName:
    case FindingKind::Collision:
        out["others"] = f.names;
        break;
    case FindingKind::UnsafeName:
    case FindingKind::Encoding:
    case FindingKind::CutShort:
        out["reason"] = f.reason;
        break;
    case FindingKind::Img:
        out["message"] = f.message;
        out["reason"] = f.reason;
        break;
    case FindingKind::Layout:
        out["message"] = f.message;
        // An empty reason is null here, while the Img case above writes it as an empty string.
        out["reason"] = f.reason.isEmpty() ? ordered_json() : ordered_json(f.reason);
        break;
    }
    return out;
}

} // namespace

std::string ReportJson(const std::string& skin, const std::string& program,
                       const std::vector<Finding>& findings, int nearDistance) {
    // Starts as an array so that a skin without findings gets [] and not null.
    ordered_json list = ordered_json::array();
    for (const Finding& f : findings) {
        list.push_back(FindingJson(f, nearDistance));
    }
    const ordered_json report = {{"skin", DisplayName(skin)},
                                 {"program", DisplayName(program)},
                                 {"summary", ReportSummary(findings)},
                                 {"findings", list}};
    // One line per finding.
    return JsonText(report, 2) + "\n";
}
