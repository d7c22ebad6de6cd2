/*
 * Turns a finished comparison of two versions into a report, either as text for reading or as
 * JSON. Both forms walk the same VersionChanges and share the change names and the summary line,
 * but they group differently: the text gathers picture and file changes under each window name,
 * while the JSON keeps files and windows as two flat arrays. Small helpers format one size, pixel
 * difference, file or window each, and the two public functions at the end put the pieces
 * together. Nothing is kept between calls.
 */
#include "present/compare_format.h"

#include "base/ansi.h"
#include "present/json.h"

#include <QStringList>
#include <algorithm>

namespace {

using nlohmann::ordered_json;

const char* ChangeName(Change c) {
    switch (c) {
    case Change::Changed:
        return "changed";
    case Change::Added:
        return "added";
    case Change::Removed:
        return "removed";
    }
    // Reached only by a value outside the three enumerators.
    return "";
}

QString Size(QSize s) {
    return QString("%1 x %2").arg(s.width()).arg(s.height());
}

// Right and Bottom lie one past the last changed pixel, so the printed ranges subtract 1 to be
// inclusive. One pixel with Left 4, Right 5, Top 7 and Bottom 8 reads "1 pixel changed in x 4..4,
// y 7..7".
QString Pixels(const PixelDifference& d) {
    return QString("%1 pixel%2 changed in x %3..%4, y %5..%6")
        .arg(d.count)
        .arg(d.count == 1 ? "" : "s")
        .arg(d.box.Left)
        .arg(d.box.Right - 1)
        .arg(d.box.Top)
        .arg(d.box.Bottom - 1);
}

QString FileDetails(const FileChange& f) {
    if (f.change != Change::Changed) {
        return ChangeName(f.change);
    }
    QStringList parts;
    if (f.unreadable) {
        // An empty reason means that side could be read, so the two sides tell a file that broke
        // from one that was repaired; with both filled, both reasons are shown.
        const auto& [before, now] = *f.unreadable;
        if (before.isEmpty()) {
            parts << "cannot be read now: " + now;
        } else if (now.isEmpty()) {
            parts << "can be read now (before: " + before + ")";
        } else {
            parts << "cannot be read: " + now + " (before: " + before + ")";
        }
    }
    if (f.bitsPerPixel) {
        parts << QString("depth %1 -> %2 bits per pixel")
                     .arg(f.bitsPerPixel->first)
                     .arg(f.bitsPerPixel->second);
    }
    if (f.size) {
        parts << "size " + Size(f.size->first) + " -> " + Size(f.size->second);
    }
    if (f.pixels) {
        // Said only when neither size nor readability differs. A depth change may still stand
        // before it, as in "depth 24 -> 8 bits per pixel; same pixels after loading".
        parts << Pixels(*f.pixels);
    } else if (!f.size && !f.unreadable) {
        parts << "same pixels after loading";
    }
    return parts.join("; ");
}

QString FileLine(const FileChange& f) {
    QString line = "  " + f.file;
    if (f.line != 0) {
        line += QString(" (setting.txt line %1)").arg(f.line);
    }
    return line + ": " + FileDetails(f) + "\n";
}

QString WindowDetails(const WindowChange& w) {
    switch (w.change) {
    case Change::Added:
        return "added, " + Size(w.newerSize);
    case Change::Removed:
        return "removed, " + Size(w.olderSize);
    case Change::Changed:
        break;
    }
    QString details;
    if (w.olderSize != w.newerSize) {
        // The trailing "; " is safe to add here because the pixel text always follows.
        details = "size " + Size(w.olderSize) + " -> " + Size(w.newerSize) + "; ";
    }
    return details + Pixels(w.pixels);
}

ordered_json SizeJson(QSize s) {
    return {{"width", s.width()}, {"height", s.height()}};
}

// Unlike the text, the box is given as origin and extent: Left 4 and Right 9 become x 4 and width
// 5. With a count of 0 the box is null.
ordered_json PixelsJson(const PixelDifference& d) {
    return {{"count", d.count},
            {"box", d.count == 0 ? ordered_json()
                                 : ordered_json{{"x", d.box.Left},
                                                {"y", d.box.Top},
                                                {"width", d.box.Right - d.box.Left},
                                                {"height", d.box.Bottom - d.box.Top}}}};
}

// Gives null when the property did not change, otherwise an object with both sides passed through
// `f`, which may itself return null for one side.
template <class T, class F> ordered_json OldNew(const std::optional<std::pair<T, T>>& v, F&& f) {
    if (!v) {
        return nullptr;
    }
    return {{"old", f(v->first)}, {"new", f(v->second)}};
}

ordered_json FileJson(const FileChange& f) {
    ordered_json out = {{"change", ChangeName(f.change)},
                        {"file", f.file},
                        {"line", f.line != 0 ? ordered_json(f.line) : ordered_json()},
                        {"windows", f.windows}};
    // Added and removed files lack these four keys altogether; a changed file has all of them,
    // null where nothing differs.
    if (f.change == Change::Changed) {
        out["pixels"] = f.pixels ? PixelsJson(*f.pixels) : ordered_json();
        out["bits_per_pixel"] = OldNew(f.bitsPerPixel, [](int b) { return b; });
        out["size"] = OldNew(f.size, SizeJson);
        out["unreadable"] = OldNew(f.unreadable, [](const QString& reason) {
            return reason.isEmpty() ? ordered_json() : ordered_json(reason);
        });
    }
    return out;
}

ordered_json WindowJson(const WindowChange& w) {
    return {{"change", ChangeName(w.change)},
            {"window", w.window},
            {"size",
             {{"old", w.change == Change::Added ? ordered_json() : SizeJson(w.olderSize)},
              {"new", w.change == Change::Removed ? ordered_json() : SizeJson(w.newerSize)}}},
            {"pixels", PixelsJson(w.pixels)}};
}

} // namespace

std::string ChangesText(const VersionChanges& changes) {
    QString out;
    for (const QString& name : changes.windowNames) {
        QString group;
        for (const WindowChange& w : changes.windows) {
            if (w.window == name) {
                group += "  picture: " + WindowDetails(w) + "\n";
            }
        }
        for (const FileChange& f : changes.files) {
            // A file drawn by several windows is repeated under each of them. Groups follow the
            // order of windowNames, so a name absent from that list gets no group.
            if (std::find(f.windows.begin(), f.windows.end(), name) != f.windows.end()) {
                group += FileLine(f);
            }
        }
        if (!group.isEmpty()) {
            out += "Window " + name + "\n" + group;
        }
    }
    QString unused;
    for (const FileChange& f : changes.files) {
        if (f.windows.empty()) {
            unused += FileLine(f);
        }
    }
    if (!unused.isEmpty()) {
        out += "Files no window draws\n" + unused;
    }
    if (changes.view.count != 0) {
        out += "View\n  " + Pixels(changes.view) + "\n";
    }
    out += ChangesSummary(changes) + "\n";
    return out.toStdString();
}

std::string ChangesJson(const VersionChanges& changes, const std::string& newer,
                        const std::string& older, const std::string& program) {
    // Made an array explicitly, since a default-constructed value would print as null instead of
    // [] when there are no changes.
    ordered_json files = ordered_json::array();
    for (const FileChange& f : changes.files) {
        files.push_back(FileJson(f));
    }
    ordered_json windows = ordered_json::array();
    for (const WindowChange& w : changes.windows) {
        windows.push_back(WindowJson(w));
    }
    const ordered_json out = {{"new", DisplayName(newer)},
                              {"old", DisplayName(older)},
                              {"program", DisplayName(program)},
                              {"summary", ChangesSummary(changes)},
                              {"files", files},
                              {"windows", windows},
                              {"view", PixelsJson(changes.view)}};
    // One line per file and per window.
    return JsonText(out, 2) + "\n";
}
