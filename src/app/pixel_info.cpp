#include "app/pixel_info.h"

#include "app/kelvane_form.h"
#include "base/ansi.h"
#include "base/limits.h"
#include "base/paths.h"
#include "base/text_file.h"
#include "compose/provenance.h"
#include "skin/bmp_decoder.h"

#include <span>

namespace {

// The folder of each file list as the skin author sees it.
const char* const kListFolders[] = {"", "basic_interface/", "img/"};

struct FileEntry {
    size_t list = 0;
    AnsiString name;
};

// The file list entry of a skin file index; nothing when it names none.
std::optional<FileEntry> EntryOf(const LayoutModel& layout, int32_t file) {
    if (file < 0) {
        return std::nullopt;
    }
    size_t index = size_t(file);
    for (size_t list = 0; list < layout.FileList.size(); ++list) {
        if (index < layout.FileList[list].size()) {
            return FileEntry{list, layout.FileList[list][index].Name};
        }
        index -= layout.FileList[list].size();
    }
    return std::nullopt;
}

// The pixel word of the file on disk at (x, y) as it is stored, before the colour reduction;
// nothing when the file cannot be read now.
std::optional<uint32_t> StoredPixel(const std::filesystem::path& path, int32_t x, int32_t y) {
    try {
        const std::string bytes = ReadFileBytes(path, limits::kMaxBmpFileBytes);
        const QImage image =
            DecodeBmp(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
            return std::nullopt;
        }
        return PixelAt(image, x, y);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

QString HexColour(uint32_t pixel) {
    // Only the low 24 bits count, padded to six digits: 0xFF00FF80 gives "#00FF80" and 0x1F gives
    // "#00001F".
    return QString("#%1").arg(pixel & 0xFFFFFF, 6, 16, QChar('0')).toUpper();
}

std::vector<PixelField> DescribePixel(const TKelvaneForm& form, int x, int y) {
    const std::optional<PixelOrigin> origin = FindPixelOrigin(form.V, x, y);
    if (!origin) {
        return {};
    }
    std::vector<PixelField> fields;
    if (origin->Window < 0) {
        fields.push_back({"view", "background"});
        fields.push_back({"reduced", HexColour(origin->Pixel)});
        return fields;
    }
    const LayoutModel& layout = form.V.Layout;
    const vWindow& window = layout.Windows[size_t(origin->Window)];
    fields.push_back({"window", DecodeSjis(window.Name)});
    if (origin->Element >= 0 && size_t(origin->Element) < window.DataLines.size()) {
        const int32_t line = window.DataLines[size_t(origin->Element)];
        fields.push_back({"line", QString::number(line)});
        if (line >= 1 && size_t(line) <= layout.Lines.size()) {
            fields.push_back({"element", DecodeSjis(layout.Lines[size_t(line - 1)])});
        }
    }
    std::optional<uint32_t> stored;
    if (const std::optional<FileEntry> entry = EntryOf(layout, origin->File)) {
        fields.push_back(
            {"file", QString(kListFolders[entry->list]) + DecodeSjis(entry->name) + ".bmp"});
        fields.push_back({"source", QString("%1,%2").arg(origin->SourceX).arg(origin->SourceY)});
        const std::filesystem::path dir = form.SkinFolders()[entry->list];
        stored = StoredPixel(FindIgnoringCase(dir, entry->name + ".bmp"), origin->SourceX,
                             origin->SourceY);
    } else if (origin->Source == PixelSourceKind::Text) {
        // A text's colour is written in setting.txt and drawn as it is.
        stored = origin->Pixel;
    }
    if (stored) {
        fields.push_back({"colour", HexColour(*stored)});
    }
    fields.push_back({"reduced", HexColour(origin->Pixel)});
    return fields;
}

QString PixelInfoLine(const std::vector<PixelField>& fields) {
    QStringList parts;
    QString element;
    for (const PixelField& f : fields) {
        const QString part = QString::fromStdString(f.Name) + ": " + f.Value;
        if (f.Name == "element") {
            element = part;
        } else {
            parts << part;
        }
    }
    // The line as written can be long: it comes last, so that a narrow window cuts it alone.
    if (!element.isEmpty()) {
        parts << element;
    }
    return parts.join("  ");
}
