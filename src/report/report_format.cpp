/*
 * Writes a list of findings as a text report or as JSON. ReportText groups the findings by file
 * and words each with FindingDetails; ReportJson keeps them as one flat list in the order given
 * and lets FindingJson pick the fields. Both switch on the kind and read just the fields that
 * belong to it, so a new kind needs a case in both. The JSON is put together by hand: the
 * findings' texts pass through Json, which quotes and escapes them.
 */
#include "report/report_format.h"

#include "report/skin_report.h"

#include <QStringList>
#include <map>

namespace {

// right and bottom lie one past the last pixel, hence the - 1: a single pixel at 3,5 has left 3
// and right 4 and reads "x 3..3, y 5..5".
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

// An img message is built with a line feed before the file name, but the text report gives a
// finding one line, so the two parts are joined as "message / name".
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
    // front() on an empty list is undefined, so a finding without names gives an empty name here.
    case FindingKind::CaseOnly:
        return QString("setting.txt names %1: found only with another letter case")
            .arg(f.names.empty() ? QString() : f.names.front());
    case FindingKind::CaseDuplicate:
        return QString("differs only in letter case from %1: unpacked on Windows, one "
                       "overwrites the other")
            .arg(QStringList(f.names.begin(), f.names.end()).join(", "));
    case FindingKind::Litter:
        return "left by a file manager or zip tool; delete it before you hand the skin out";
    case FindingKind::Img:
        return OneLine(f.message) + " (" + f.reason + ")";
    // The reason is optional for this kind, and without one its brackets go too.
    case FindingKind::Layout:
        return OneLine(f.message) + (f.reason.isEmpty() ? QString() : " (" + f.reason + ")");
    }
    // Reached only by a value outside the cases above; with no default label a compiler can warn
    // of a kind left out.
    return {};
}

std::string ReportText(const std::vector<Finding>& findings) {
    // Groups in the order their files first appear.
    std::vector<QString> order;
    // The map sorts by name, so order keeps the sequence apart. The groups point into findings,
    // which must not change while they are in use.
    std::map<QString, std::vector<const Finding*>> groups;
    for (const Finding& f : findings) {
        // A finding without a file, as for a load that stopped, goes under setting.txt.
        // CountProblems uses the same name, so the groups and the summary agree on the number of
        // files.
        const QString file = f.file.value_or("setting.txt");
        auto& group = groups[file];
        // Empty only when the file is new, since a finding is added just below; so order holds a
        // file once.
        if (group.empty()) {
            order.push_back(file);
        }
        group.push_back(&f);
    }
    QString out;
    for (const QString& file : order) {
        const std::vector<const Finding*>& group = groups[file];
        out += file;
        // The first finding's line stands for the whole group; 0 means that no line is known.
        if (group.front()->line != 0) {
            out += QString(" (setting.txt line %1)").arg(group.front()->line);
        }
        out += "\n";
        for (const Finding* f : group) {
            out += "  " + QString::fromUtf8(KindName(f->kind)) + ": " + FindingDetails(*f) + "\n";
        }
    }
    out += ReportSummary(findings) + "\n";
    return out.toStdString();
}

namespace {

// Works on the UTF-8 bytes of the text: quotes, backslashes and control characters below 0x20 are
// escaped, the bytes of other characters are copied as they are.
std::string Json(const QString& text) {
    std::string out = "\"";
    for (const char c : text.toStdString()) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char* hex = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xF];
                out += hex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string Size(int w, int h) {
    return "{\"width\": " + std::to_string(w) + ", \"height\": " + std::to_string(h) + "}";
}

// A fragment for an object that is already open, hence the leading comma. The box gives a size
// where the text gives the last pixel: left 3 and right 5 are width 2 here, "3..4" there.
std::string PixelsJson(const PixelSet& p) {
    std::string first;
    for (const Point& pt : p.first) {
        first += (first.empty() ? "" : ", ") + std::string("[") + std::to_string(pt.x) + ", " +
                 std::to_string(pt.y) + "]";
    }
    return ", \"count\": " + std::to_string(p.count) +
           ", \"box\": {\"x\": " + std::to_string(p.left) + ", \"y\": " + std::to_string(p.top) +
           ", \"width\": " + std::to_string(p.right - p.left) +
           ", \"height\": " + std::to_string(p.bottom - p.top) + "}, \"first\": [" + first + "]";
}

// No names give an empty array, [].
std::string Names(const std::vector<QString>& names) {
    std::string out;
    for (const QString& n : names) {
        out += (out.empty() ? "" : ", ") + Json(n);
    }
    return "[" + out + "]";
}

// Kind, file and line come first, with null for an unknown file or line; the switch then appends
// the kind's own fields, each with its comma in front, and the brace is closed last.
std::string FindingJson(const Finding& f, int nearDistance) {
    std::string out = "{\"kind\": \"" + std::string(KindName(f.kind)) +
                      "\", \"file\": " + (f.file ? Json(*f.file) : "null") +
                      ", \"line\": " + (f.line != 0 ? std::to_string(f.line) : "null");
    switch (f.kind) {
    case FindingKind::Unreadable:
        out += ", \"reason\": " + Json(f.reason);
        break;
    // Kind and file already say it all for these two.
    case FindingKind::Missing:
    case FindingKind::Litter:
        break;
    case FindingKind::Depth:
        out += ", \"bits_per_pixel\": " + std::to_string(f.bitsPerPixel);
        break;
    case FindingKind::Size:
        out += ", \"expected\": " + Size(f.expectedWidth, f.expectedHeight) +
               ", \"found\": " + Size(f.width, f.height);
        break;
    case FindingKind::BecomesKey:
        out += PixelsJson(f.pixels);
        break;
    case FindingKind::NearKey:
        // The limit the caller passed in, the same for all findings, not a distance measured on
        // these pixels.
        out += PixelsJson(f.pixels) + ", \"distance\": " + std::to_string(nearDistance);
        break;
    case FindingKind::Unused:
        out += ", \"list\": " + Json(f.list);
        break;
    case FindingKind::CaseOnly:
        out += ", \"named\": " + Json(f.names.empty() ? QString() : f.names.front());
        break;
    case FindingKind::CaseDuplicate:
        out += ", \"others\": " + Names(f.names);
        break;
    case FindingKind::Img:
        out += ", \"message\": " + Json(f.message) + ", \"reason\": " + Json(f.reason);
        break;
    case FindingKind::Layout:
        // An empty reason becomes null here, while an img finding writes its reason as a string in
        // any case.
        out += ", \"message\": " + Json(f.message) +
               ", \"reason\": " + (f.reason.isEmpty() ? "null" : Json(f.reason));
        break;
    }
    return out + "}";
}

} // namespace

std::string ReportJson(const std::string& skin, const std::string& program,
                       const std::vector<Finding>& findings, int nearDistance) {
    std::string out = "{\n  \"skin\": " + Json(DisplayName(skin)) +
                      ",\n  \"program\": " + Json(DisplayName(program)) +
                      ",\n  \"summary\": " + Json(ReportSummary(findings)) + ",\n  \"findings\": [";
    for (size_t i = 0; i < findings.size(); ++i) {
        // The separator goes before an item, so none trails after the last one, which JSON does
        // not allow.
        out += (i == 0 ? "\n    " : ",\n    ") + FindingJson(findings[i], nearDistance);
    }
    // With no findings the bracket closes on the line it was opened on, as "findings": [].
    out += findings.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}
