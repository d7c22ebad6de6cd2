#include "authoring/starter_skin.h"

#include "authoring/labels.h"
#include "base/bitmap.h"
#include "compose/arrangement.h"
#include "skin/bmp_writer.h"
#include "skin/palette.h"
#include "skin/skin_names.h"

namespace {

// The levels the colours are made of, each one the colour reduction keeps: 5 bits of red and
// blue, 6 of green, light enough for a black number on them; green from 0x51 up keeps every
// colour more than 32 away from fuchsia's.
constexpr int kRedLevels = 20;   // 5-bit levels 12 to 31
constexpr int kBlueLevels = 20;  // 5-bit levels 12 to 31
constexpr int kGreenLevels = 44; // 6-bit levels 20 to 63
constexpr int kColours = kRedLevels * kBlueLevels * kGreenLevels;
// Coprime with kColours: neighbouring numbers get colours far apart.
constexpr int kStride = 7919;

constexpr uint32_t Widen5(int level) {
    return uint32_t((level << 3) | (level >> 2));
}
constexpr uint32_t Widen6(int level) {
    return uint32_t((level << 2) | (level >> 4));
}

// The 4 x 4 pixels of palette cell `index`.
Rect PaletteCell(int index) {
    const ChipPoint centre = PaletteCellCentre(index);
    return {centre.X - 2, centre.Y - 2, centre.X + 2, centre.Y + 2};
}

bool IsPoint(const UsedRect& used) {
    return used.reader == UsageReader::PaletteCell || used.reader == UsageReader::ChipPixel ||
           used.reader == UsageReader::ChipText;
}

// The picture of one file; its rectangle n takes colour `first` + n, the colorchip's cells the
// colours after its rectangles'.
QImage Picture(const BitmapUsage& usage, bool colorChip, int first) {
    QImage image = NewBitmap(std::max(usage.width, 1), std::max(usage.height, 1), kFuchsia);
    for (const UsedRect& used : usage.rects) {
        if (!IsPoint(used) && !RepeatsAnEarlierRect(usage, used)) {
            FillRect(image, used.rect, StarterColour(first + used.number));
        }
    }
    if (colorChip) {
        const int cells = first + int(usage.rects.size()) + 1;
        for (int cell = 0; cell < kPaletteSize; ++cell) {
            FillRect(image, PaletteCell(cell), StarterColour(cells + cell));
        }
        // A pixel sampled for a fill or a text colour keeps its own colour, unless it is the
        // point a palette colour is read at.
        for (const UsedRect& used : usage.rects) {
            const ChipPoint at{used.rect.Left, used.rect.Top};
            bool centre = false;
            for (int cell = 0; cell < kPaletteSize; ++cell) {
                centre = centre || PaletteCellCentre(cell) == at;
            }
            if (IsPoint(used) && used.reader != UsageReader::PaletteCell && !centre) {
                FillRect(image, used.rect, StarterColour(first + used.number));
            }
        }
    }
    const int labelHeight = LabelHeight();
    for (const UsedRect& used : usage.rects) {
        const QString number = QString::number(used.number);
        const Rect& r = used.rect;
        if (!IsPoint(used) && !RepeatsAnEarlierRect(usage, used) &&
            LabelWidth(number) + 2 <= r.Right - r.Left && labelHeight <= r.Bottom - r.Top) {
            DrawLabel(image, r.Left + 1, r.Top, r.Right - r.Left - 1, number);
        }
    }
    return image;
}

} // namespace

uint32_t StarterColour(int number) {
    const int n = int((int64_t(std::max(number, 1) - 1) * kStride) % kColours);
    const int red = 12 + n % kRedLevels;
    const int blue = 12 + (n / kRedLevels) % kBlueLevels;
    const int green = 20 + n / (kRedLevels * kBlueLevels);
    return (Widen5(red) << 16) | (Widen6(green) << 8) | Widen5(blue);
}

StarterSkin MakeStarterSkin(const LayoutModel& layout) {
    StarterSkin skin;
    skin.viewer.Layout = layout;
    // Which windows the usage calls shown: those of the preset a first start shows.
    PlaceWindows(skin.viewer.Layout.Windows, skin.viewer.Layout.Sets[kPresetUsual]);
    skin.load.folders[kBasicInterfaceList].name = "basic_interface";
    skin.load.folders[kImgList].name = "img";
    const size_t count =
        layout.FileList[kSkinList].size() + layout.FileList[kBasicInterfaceList].size();
    // Colours are counted through the whole skin: no two rectangles of it look the same.
    int first = 0;
    for (size_t index = 0; index < count; ++index) {
        BitmapUsage usage = UsageOfBitmap(skin.viewer, skin.load, int(index));
        const bool colorChip = int(index) == layout.ColorChipIndex;
        StarterFile file;
        file.relative = std::filesystem::path(
            FileLabel(skin.load, layout.FileList, int64_t(index)).toStdString());
        file.image = Picture(usage, colorChip, first);
        first += int(usage.rects.size()) + (colorChip ? kPaletteSize : 0);
        file.bitsPerPixel = FitsEightBits(file.image) ? 8 : 24;
        file.bytes = SkinBmpBytes(file.image, file.bitsPerPixel);
        skin.usages.push_back(std::move(usage));
        skin.files.push_back(std::move(file));
    }
    return skin;
}
