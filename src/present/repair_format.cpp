/*
 * Builds the text and the JSON account of a repaired copy from the same RepairResult. Both go
 * through the repairs in the order the result holds them, and both take their details and summary
 * from the same two functions, so the wording agrees. The text passes through Printable line by
 * line, while the JSON leaves escaping to JsonText.
 */
#include "present/repair_format.h"

#include "base/ansi.h"
#include "present/json.h"

namespace {

using nlohmann::ordered_json;

// A 0 is written as null instead of being left out, so each repair object has the same keys.
ordered_json NumberOrNull(int64_t n) {
    return n != 0 ? ordered_json(n) : ordered_json();
}

} // namespace

QString RepairDetails(const Repair& r) {
    // A kind without a case here gives empty details.
    switch (r.kind) {
    case RepairKind::Converted:
        return QString("%1 bits to %2 bits, every pixel kept").arg(r.fromBits).arg(r.toBits);
    case RepairKind::NotConverted:
        return r.reason + "; copied as it is";
    case RepairKind::Renamed:
        return "to " + r.to + ", as setting.txt spells it";
    case RepairKind::LeftOut:
        return r.reason + "; not in the copy";
    case RepairKind::Snapped:
        // Here r.to picks the wording: 3 pixels with "away" give "3 pixels near fuchsia moved away
        // from it", and any other value gives "made fuchsia".
        return QString("%1 pixel%2 near fuchsia %3")
            .arg(r.pixels)
            .arg(r.pixels == 1 ? "" : "s")
            .arg(r.to == "away" ? "moved away from it" : "made fuchsia");
    }
    return {};
}

QString RepairSummary(const RepairResult& result) {
    const size_t n = result.repairs.size();
    return n == 0 ? QString("nothing to repair")
                  : QString("%1 repair%2").arg(n).arg(n == 1 ? "" : "s");
}

std::string RepairText(const RepairResult& result, const std::string& out) {
    std::string text;
    for (const Repair& r : result.repairs) {
        // The line feed is added outside Printable, so that only the content of the line goes
        // through it.
        text += Printable(QString::fromUtf8(RepairKindName(r.kind)) + " " + r.file + ": " +
                          RepairDetails(r))
                    .toStdString() +
                "\n";
    }
    text += Printable(RepairSummary(result) +
                      QString(", %1 file%2 written to ")
                          .arg(result.written.size())
                          .arg(result.written.size() == 1 ? "" : "s") +
                      DisplayName(out))
                .toStdString() +
            "\n";
    return text;
}

std::string RepairJson(const RepairResult& result, const std::string& skin,
                       const std::string& out) {
    // Made an array explicitly: a default value is null, and a result without repairs must give
    // [].
    ordered_json repairs = ordered_json::array();
    for (const Repair& r : result.repairs) {
        repairs.push_back({{"kind", RepairKindName(r.kind)},
                           {"file", r.file},
                           {"to", r.to.isEmpty() ? ordered_json() : ordered_json(r.to)},
                           {"from_bits", NumberOrNull(r.fromBits)},
                           {"to_bits", NumberOrNull(r.toBits)},
                           {"pixels", NumberOrNull(r.pixels)},
                           {"reason", r.reason.isEmpty() ? ordered_json() : ordered_json(r.reason)},
                           {"details", RepairDetails(r)}});
    }
    ordered_json written = ordered_json::array();
    for (const std::string& name : result.written) {
        written.push_back(DisplayName(name));
    }
    const ordered_json summary = {{"skin", DisplayName(skin)},
                                  {"out", DisplayName(out)},
                                  {"summary", RepairSummary(result)},
                                  {"repairs", repairs},
                                  {"written", written}};
    // Two expanded levels put each repair and each written name on a line of its own.
    return JsonText(summary, 2) + "\n";
}
