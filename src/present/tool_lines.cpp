/*
 * Puts what the author tools know into one line of text each. For a failed reload, the failure's
 * kind picks a sentence from ToolTextOf, ReadFaultIn translates the cause where there is a code
 * for it, and the whole is set into the reload sentence. The comparison, pixel and usage lines are
 * joined from short parts, and parts without a value are left out. Nothing is kept between calls:
 * each string is built from the arguments alone.
 */
#include "present/tool_lines.h"

#include <QStringList>
#include <algorithm>

QString UnreadablePlaceIn(const QString& name, const ReadFault& fault, const QString& words,
                          ToolLanguage language) {
    // An Unknown fault has no translation, so its English words are returned whole and not set
    // into a second sentence.
    if (language == ToolLanguage::English || fault.kind == ReadFault::Kind::Unknown) {
        return words;
    }
    if (name.isEmpty()) {
        return ReadFaultIn(fault, words, language);
    }
    // Both values go in with one arg call, so a percent marker inside the name is not filled with
    // the reason.
    return ToolTextOf(ToolText::FileUnreadable, language)
        .arg(name, ReadFaultIn(fault, words, language));
}

QString QuietFailureText(const QuietFailure& failure, ToolLanguage language) {
    using Kind = QuietFailure::Kind;
    auto text = [language](ToolText t) { return ToolTextOf(t, language); };
    QString cause;
    switch (failure.kind) {
    case Kind::FolderGone:
        cause = failure.name.isEmpty() ? text(ToolText::SkinFolderGone)
                                       : text(ToolText::FolderGone).arg(failure.name);
        break;
    case Kind::FileGone:
        cause = text(ToolText::FileGone).arg(failure.name);
        break;
    case Kind::FileEmpty:
        cause = text(ToolText::FileEmpty).arg(failure.name);
        break;
    case Kind::FileCutShort:
        // The numbers become strings so that all three values fit the one arg call.
        cause = text(ToolText::FileCutShort)
                    .arg(failure.name, QString::number(failure.bytes),
                         QString::number(failure.declaredBytes));
        break;
    case Kind::FileUnreadable:
        cause = text(ToolText::FileUnreadable)
                    .arg(failure.name, ReadFaultIn(failure.fault, failure.detail, language));
        break;
    case Kind::Line:
        cause = text(ToolText::LayoutLine)
                    .arg(QString::number(failure.line),
                         ReadFaultIn(failure.fault, failure.detail, language));
        break;
    case Kind::NoColorChip:
        cause = text(ToolText::NoColorChip);
        break;
    case Kind::Drawing:
        cause = text(ToolText::LayoutDrawing).arg(failure.detail);
        break;
    case Kind::PackageCutShort:
        cause = text(ToolText::PackageCutShort)
                    .arg(failure.name, ReadFaultIn(failure.fault, failure.detail, language));
        break;
    case Kind::Error:
        cause = UnreadablePlaceIn(failure.name, failure.fault, failure.detail, language);
        break;
    }
    return text(ToolText::ReloadFailed).arg(cause);
}

QString LiveReloadStatus(const LiveReload& reload, ToolLanguage language) {
    const std::optional<QuietFailure>& failure = reload.Failure();
    return failure ? QuietFailureText(*failure, language) : QString();
}

QString ComparisonStatus(const VersionComparison& comparison, ToolLanguage language) {
    if (!comparison.Active()) {
        return {};
    }
    // While the other version is not shown, the view holds the current one.
    const QString onView = comparison.OtherShown() ? comparison.OtherName()
                                                   : ToolTextOf(ToolText::CurrentVersion, language);
    return ToolTextOf(ToolText::CompareStatus, language)
        .arg(comparison.OtherName(), ChangesSummaryIn(comparison.Changes(), language), onView);
}

namespace {

// The name with its middle left out when it is longer than `limit` characters.
QString Shortened(const QString& name, int limit) {
    if (name.size() <= limit) {
        return name;
    }
    // One place goes to the ellipsis: limit 10 keeps 9, the first 5 and the last 4. At least 2 are
    // kept, so a limit below 3 still gives 3 characters.
    const int kept = std::max(limit - 1, 2);
    return name.left((kept + 1) / 2) + QChar(0x2026) + name.right(kept / 2);
}

} // namespace

QString PixelInfoShort(const std::vector<PixelField>& fields, ToolLanguage language,
                       int nameLimit) {
    const QString reduced = FieldValue(fields, "reduced");
    // On the background only the reduced colour is told; window, line and file are not looked at.
    if (FieldValue(fields, "view") == "background") {
        return ToolTextOf(ToolText::ViewBackground, language) + " · " + reduced;
    }
    QStringList parts;
    if (const QString window = FieldValue(fields, "window"); !window.isEmpty()) {
        parts << Shortened(window, nameLimit);
    }
    if (const QString line = FieldValue(fields, "line"); !line.isEmpty()) {
        parts << ToolTextOf(ToolText::ShortLine, language).arg(line);
    }
    if (const QString file = FieldValue(fields, "file"); !file.isEmpty()) {
        parts << Shortened(file, nameLimit) + " " + FieldValue(fields, "source");
    }
    const QString colour = FieldValue(fields, "colour");
    if (!reduced.isEmpty()) {
        // The colour appears only together with a reduced one; without a colour the reduced one
        // stands alone.
        parts << (colour.isEmpty() ? reduced : colour + " → " + reduced);
    }
    return parts.join(" · ");
}

QString AlsoUsedByLine(const Viewer& viewer, const std::vector<UsedRect>& others,
                       ToolLanguage language) {
    QStringList places;
    for (const UsedRect& used : others) {
        places << UsedPlaceIn(viewer, used, language);
    }
    // The cells of one palette fill are one place.
    places.removeDuplicates();
    // Without this the label would stand there with nothing after its colon.
    if (places.isEmpty()) {
        return {};
    }
    return ToolTextOf(ToolText::AlsoUsedBy, language) + ": " + places.join("; ");
}
