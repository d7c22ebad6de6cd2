/*
 * Traces one view pixel back to the window, setting.txt line and bitmap pixel behind it, and gives
 * the result as named text fields. DescribePixel gets the origin from FindPixelOrigin, then asks
 * StoredColours for the colour in the file and keeps it only if the loaded bitmap agrees with it.
 * PixelInfoLine and FieldValue work on the finished fields alone.
 */
#include "authoring/pixel_info.h"

#include "authoring/skin_report.h"
#include "base/ansi.h"
#include "compose/provenance.h"
#include "skin/quantise.h"
#include "skin/skin_names.h"

// Only the pointers are kept, so `load` and `lists` must stay alive until the next Reset, and a
// new load needs a new Reset.
void StoredColours::Reset(const LoadRecord* load, const FileLists* lists) {
    load_ = load;
    lists_ = lists;
    prepared_ = false;
    images_.clear();
}

void StoredColours::Prepare() {
    if (prepared_) {
        return;
    }
    // Set before the work, so that without a load the empty result stands until Reset and is not
    // tried again at each question.
    prepared_ = true;
    images_.clear();
    if (!load_ || !lists_) {
        return;
    }
    // One image is added per file, in the load's order, because At uses the file index as the
    // position in `images_`.
    for (size_t i = 0; i < load_->files.size(); ++i) {
        images_.push_back(ReadStoredPixels(*load_, *lists_, int64_t(i)));
    }
}

std::optional<uint32_t> StoredColours::At(int64_t index, int32_t x, int32_t y) {
    Prepare();
    if (index < 0 || size_t(index) >= images_.size()) {
        return std::nullopt;
    }
    const QImage& image = images_[size_t(index)];
    // A null image has width and height 0, so this check also answers nothing for a file without
    // pixels.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
        return std::nullopt;
    }
    return PixelAt(image, x, y);
}

namespace {

// Whether the loaded bitmap's pixel is the stored colour after the colour reduction.
bool LoadedFrom(const Viewer& viewer, int64_t file, int32_t x, int32_t y, uint32_t stored) {
    if (file < 0 || size_t(file) >= viewer.SkinFiles.size()) {
        return false;
    }
    const QImage* bitmap = viewer.SkinFiles[size_t(file)].Bitmap();
    // The loaded bitmap is already reduced, so the stored colour goes through the same reduction
    // before the two are compared. Stored colours that reduce to the same value therefore count as
    // equal.
    return bitmap && x >= 0 && y >= 0 && x < bitmap->width() && y < bitmap->height() &&
           PixelAt(*bitmap, x, y) == (QuantisePixel(stored) & 0xFFFFFF);
}

} // namespace

QString HexColour(uint32_t pixel) {
    // The top byte is dropped and the rest padded to six digits: 0xFF00000A gives "#00000A".
    return QString("#%1").arg(pixel & 0xFFFFFF, 6, 16, QChar('0')).toUpper();
}

std::vector<PixelField> DescribePixel(const Viewer& viewer, const LoadRecord& load,
                                      StoredColours& stored, int x, int y) {
    const std::optional<PixelOrigin> origin = FindPixelOrigin(viewer, x, y);
    if (!origin) {
        return {};
    }
    std::vector<PixelField> fields;
    if (origin->Window < 0) {
        fields.push_back({"view", "background"});
        fields.push_back({"reduced", HexColour(origin->Pixel)});
        return fields;
    }
    const LayoutModel& layout = viewer.Layout;
    const vWindow& window = layout.Windows[size_t(origin->Window)];
    fields.push_back({"window", DecodeSjis(window.Name)});
    // A pixel can belong to a window without a known element; it then gets no line and no element
    // field.
    if (origin->Element >= 0 && size_t(origin->Element) < window.DataLines.size()) {
        const int32_t line = window.DataLines[size_t(origin->Element)];
        fields.push_back({"line", QString::number(line)});
        if (line >= 1 && size_t(line) <= layout.Lines.size()) {
            fields.push_back({"element", DecodeSjis(layout.Lines[size_t(line - 1)])});
        }
    }
    // Stays empty when the pixel comes from neither a listed file nor a text; the colour field is
    // then left out, while "reduced" is still given.
    std::optional<uint32_t> colour;
    if (SlotOfFile(layout.FileList, origin->File)) {
        fields.push_back({"file", FileLabel(load, layout.FileList, origin->File)});
        fields.push_back({"source", QString("%1,%2").arg(origin->SourceX).arg(origin->SourceY)});
        colour = stored.At(origin->File, origin->SourceX, origin->SourceY);
        if (colour &&
            !LoadedFrom(viewer, origin->File, origin->SourceX, origin->SourceY, *colour)) {
            // The file changed on disk since this load (a version kept from before edits, or a
            // save not loaded yet): what it holds now is not what the view was drawn from.
            colour.reset();
        }
    } else if (origin->Source == PixelSourceKind::Text) {
        // A text's colour is written in setting.txt and drawn as it is.
        colour = origin->Pixel;
    }
    if (colour) {
        fields.push_back({"colour", HexColour(*colour)});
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

QString FieldValue(const std::vector<PixelField>& fields, std::string_view name) {
    for (const PixelField& f : fields) {
        if (f.Name == name) {
            return f.Value;
        }
    }
    // A missing field and a field with an empty value look the same to the caller.
    return {};
}
