#include "authoring/usage.h"

#include "compose/compositor.h"
#include "compose/draw_mode.h"
#include "skin/palette.h"

#include <algorithm>
#include <limits>

namespace {

// One read before the bitmap's size is known: the pixels from (x, y) on, as far as `reach`
// goes (the window's edge for an image, one pixel for a sampled colour), in file coordinates.
struct Read {
    UsedRect used;
    int64_t x = 0;
    int64_t y = 0;
    int64_t reachX = 0;
    int64_t reachY = 0;
};

int32_t Clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

// The size of the file: its header's as the load read it, its bitmap's where it has one, else
// the one setting.txt gives; zero when none of them knows.
QSize KnownSize(const Viewer& viewer, const LoadRecord& load, int fileIndex, bool& fromLayout) {
    fromLayout = false;
    const size_t i = size_t(fileIndex);
    if (i < load.files.size()) {
        // A package's entry damaged behind its header is as unknown as a file the load could
        // not read.
        const LoadedFile file = i < viewer.SkinFiles.size()
                                    ? AsReadWhole(load.files[i], viewer.SkinFiles[i])
                                    : load.files[i];
        if (file.width > 0 && file.height > 0) {
            return {file.width, file.height};
        }
    }
    if (const QImage* bitmap = SkinBitmap(viewer, fileIndex); bitmap && !bitmap->isNull()) {
        return bitmap->size();
    }
    fromLayout = true;
    if (const std::optional<FileSlot> slot = SlotOfFile(viewer.Layout.FileList, fileIndex)) {
        const FileNameSize& entry = viewer.Layout.FileList[slot->list][slot->entry];
        if (entry.Width > 0 && entry.Height > 0) {
            return {entry.Width, entry.Height};
        }
    }
    return {};
}

// Every read of the file by the elements of every window, in list order.
class ReadCollector {
public:
    ReadCollector(const Viewer& viewer, int fileIndex) : viewer_(viewer), file_(fileIndex) {}

    std::vector<Read> Collect() {
        const WindowList& windows = viewer_.Layout.Windows;
        for (size_t w = 0; w < windows.size(); ++w) {
            const vWindow& window = windows[w];
            for (size_t i = 0; i < window.DataList.size(); ++i) {
                Element(window, int(w), int(i));
            }
        }
        return std::move(reads_);
    }

private:
    UsedRect Base(const vWindow& window, int w, int i, int look) const {
        UsedRect used;
        used.window = w;
        used.element = i;
        used.line = size_t(i) < window.DataLines.size() ? window.DataLines[size_t(i)] : 0;
        used.look = look;
        used.shown = window.Visible;
        used.optional = !ModeShown(window.DataList[size_t(i)].Mode, false);
        return used;
    }

    void Element(const vWindow& window, int w, int i) {
        const Data& e = window.DataList[size_t(i)];
        const ModeKind kind = KindOfMode(e.Mode);
        if (kind == ModeKind::Image) {
            std::vector<int> looks = ElementLooks(e, true);
            looks.insert(looks.begin(), kLookNormal);
            for (const int look : looks) {
                if (LookSource(e, look) == file_) {
                    ImageRead(window, e, Base(window, w, i, look));
                }
            }
            return;
        }
        if (file_ != viewer_.Layout.ColorChipIndex) {
            return;
        }
        UsedRect used = Base(window, w, i, kLookNormal);
        if (kind == ModeKind::PaletteFill) {
            if (NamesPaletteCell(e)) {
                used.reader = UsageReader::PaletteCell;
                used.paletteIndex = e.Arg1;
                PointRead(used, PaletteCellCentre(e.Arg1));
            }
        } else if (kind == ModeKind::ChipPixelFill) {
            used.reader = UsageReader::ChipPixel;
            PointRead(used, {e.Arg1, e.Arg2});
        } else if (kind == ModeKind::Text && TextFromColorChip(e.Mode)) {
            if (const StrFontData* style = TextStyle(viewer_, e)) {
                used.reader = UsageReader::ChipText;
                PointRead(used, {style->ChipX, style->ChipY});
            }
        }
    }

    // An image is laid with its top left at the element's point; the window (for a group, the
    // scratch image, which has the window's size) cuts off what lies beyond its edges.
    void ImageRead(const vWindow& window, const Data& e, UsedRect used) {
        used.reader =
            LayingOf(e.Mode) == ImageLaying::Direct ? UsageReader::Image : UsageReader::Piece;
        reads_.push_back({std::move(used), -int64_t(e.X), -int64_t(e.Y),
                          int64_t(window.Width) - e.X, int64_t(window.Height) - e.Y});
    }

    void PointRead(UsedRect used, ChipPoint p) {
        reads_.push_back({std::move(used), p.X, p.Y, int64_t(p.X) + 1, int64_t(p.Y) + 1});
    }

    const Viewer& viewer_;
    int file_;
    std::vector<Read> reads_;
};

bool Overlap(const Rect& a, const Rect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

} // namespace

const char* ReaderName(UsageReader reader) {
    switch (reader) {
    case UsageReader::Image:
        return "image";
    case UsageReader::Piece:
        return "piece";
    case UsageReader::PaletteCell:
        return "palette-cell";
    case UsageReader::ChipPixel:
        return "chip-pixel";
    case UsageReader::ChipText:
        return "chip-text";
    }
    return "";
}

BitmapUsage UsageOfBitmap(const Viewer& viewer, const LoadRecord& load, int fileIndex) {
    BitmapUsage usage;
    usage.fileIndex = fileIndex;
    const std::vector<Read> reads = ReadCollector(viewer, fileIndex).Collect();
    QSize size = KnownSize(viewer, load, fileIndex, usage.sizeFromLayout);
    if (size.isEmpty() && usage.sizeFromLayout) {
        // Any size passes the size rule: take as much as the layout can show.
        int64_t w = 0;
        int64_t h = 0;
        for (const Read& r : reads) {
            w = std::max(w, r.reachX);
            h = std::max(h, r.reachY);
        }
        // The load samples every palette colour, used or not: a colorchip holds the whole grid
        // of palette cells.
        if (fileIndex == viewer.Layout.ColorChipIndex) {
            const ChipPoint last = PaletteCellCentre(kPaletteSize - 1);
            w = std::max<int64_t>(w, last.X + 2);
            h = std::max<int64_t>(h, last.Y + 2);
        }
        size = w > 0 && h > 0 ? QSize(Clamp32(w), Clamp32(h)) : QSize();
    }
    usage.width = std::max(0, size.width());
    usage.height = std::max(0, size.height());

    for (const Read& r : reads) {
        const Rect rect{Clamp32(r.x), Clamp32(r.y),
                        Clamp32(std::min<int64_t>(r.reachX, usage.width)),
                        Clamp32(std::min<int64_t>(r.reachY, usage.height))};
        if (rect.Left >= rect.Right || rect.Top >= rect.Bottom) {
            continue;
        }
        UsedRect used = r.used;
        used.rect = rect;
        used.number = int(usage.rects.size()) + 1;
        usage.rects.push_back(std::move(used));
    }
    for (UsedRect& a : usage.rects) {
        for (const UsedRect& b : usage.rects) {
            if (a.number != b.number && Overlap(a.rect, b.rect)) {
                a.sharedWith.push_back(b.number);
            }
        }
    }
    const std::vector<uint16_t> counts = UseCounts(usage);
    usage.unusedPixels = std::count(counts.begin(), counts.end(), uint16_t(0));
    return usage;
}

bool RepeatsAnEarlierRect(const BitmapUsage& usage, const UsedRect& used) {
    const auto end = usage.rects.begin() +
                     std::clamp<ptrdiff_t>(used.number - 1, 0, ptrdiff_t(usage.rects.size()));
    return std::any_of(usage.rects.begin(), end,
                       [&](const UsedRect& earlier) { return earlier.rect == used.rect; });
}

std::vector<uint16_t> UseCounts(const BitmapUsage& usage) {
    std::vector<uint16_t> counts(size_t(usage.width) * size_t(usage.height), 0);
    for (const UsedRect& used : usage.rects) {
        for (int32_t y = used.rect.Top; y < used.rect.Bottom; ++y) {
            uint16_t* row = counts.data() + size_t(y) * size_t(usage.width);
            for (int32_t x = used.rect.Left; x < used.rect.Right; ++x) {
                row[x] = uint16_t(std::min<int>(row[x] + 1, std::numeric_limits<uint16_t>::max()));
            }
        }
    }
    return counts;
}
