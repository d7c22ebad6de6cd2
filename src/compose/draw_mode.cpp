/*
 * Looks up what an element's arguments name in a loaded viewer, be it a skin bitmap, palette cell,
 * colorchip pixel or font style, and turns it into the colour value to lay. Each lookup checks its
 * index or point first and answers null or nothing when it is out of range, so layout numbers can
 * be passed in unchecked. The colorchip is itself a skin file: FillColour and TextColour reach it
 * through ColorChipPixel, which uses SkinBitmap.
 */
#include "compose/draw_mode.h"

#include "compose/viewer.h"

const QImage* SkinBitmap(const Viewer& viewer, int64_t index) {
    if (index < 0 || index >= int64_t(viewer.SkinFiles.size())) {
        return nullptr;
    }
    return viewer.SkinFiles[size_t(index)].Bitmap();
}

std::optional<uint32_t> ColorChipPixel(const Viewer& viewer, int64_t x, int64_t y) {
    const QImage* chip = SkinBitmap(viewer, viewer.Layout.ColorChipIndex);
    if (!chip || x < 0 || y < 0 || x >= chip->width() || y >= chip->height()) {
        return std::nullopt;
    }
    return PixelAt(*chip, int(x), int(y));
}

std::optional<ChipColour> FillColour(const Viewer& viewer, const Data& e) {
    if (KindOfMode(e.Mode) == ModeKind::PaletteFill) {
        if (!NamesPaletteCell(e)) {
            return std::nullopt;
        }
        // The top byte is dropped so that mode 5's comparison with fuchsia sees the colour alone.
        const uint32_t palette = viewer.ColorChip[size_t(e.Arg1)] & 0xFFFFFF;
        if (const auto c = PaletteFillColour(e.Mode, palette)) {
            return ChipColour{*c, PaletteCellCentre(e.Arg1)};
        }
        return std::nullopt;
    }
    if (const auto p = ColorChipPixel(viewer, e.Arg1, e.Arg2)) {
        return ChipColour{ChipPixelFillColour(e.Mode, *p), {e.Arg1, e.Arg2}};
    }
    return std::nullopt;
}

const StrFontData* TextStyle(const Viewer& viewer, const Data& e) {
    if (e.Arg4 < 0 || e.Arg4 >= int64_t(viewer.Layout.Fonts.size())) {
        return nullptr;
    }
    return &viewer.Layout.Fonts[size_t(e.Arg4)];
}

std::optional<uint32_t> TextColour(const Viewer& viewer, int32_t mode, const StrFontData& style) {
    if (!TextFromColorChip(mode)) {
        return uint32_t(style.Color) & 0xFFFFFF;
    }
    if (const auto p = ColorChipPixel(viewer, style.ChipX, style.ChipY)) {
        return ChipTextColour(*p);
    }
    return std::nullopt;
}
