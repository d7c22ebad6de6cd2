/*
 * Fills one SkinFile slot from BMP bytes, then judges the picture by the depth and size rules. The
 * first overload works on bytes that a callback supplies; the second wraps a path in such a
 * callback. BMPFileError means that no picture was decoded, while a bare int leaves only after the
 * slot is completely filled.
 */
#include "skin/bmp_loader.h"

#include "base/limits.h"
#include "skin/bmp_decoder.h"

#include <new>
#include <span>
#include <string>

void LoadSkinBitmap(SkinFile& slot, const std::function<std::span<const uint8_t>()>& read,
                    const std::string& name, int expectedWidth, int expectedHeight,
                    BitmapArena* arena, LoadedHeader* loaded) {
    slot.Bitmap.reset();
    slot.Bitmap = std::make_unique<QImage>();

    // Declared outside the try so that the out-of-memory message can give the size; it reads 0 x 0
    // when memory ran out before the header was known.
    BmpHeader header;
    QImage img;
    try {
        const std::span<const uint8_t> file = read();
        header = ReadBmpHeader(file);
        // Quantised while each row is at hand (palettes through their entries): the same
        // result as a pass over the finished bitmap, without a second trip through memory.
        img = DecodeBmpPixels(file, header, BmpColours::Quantised, arena);
    } catch (const FileReadError& e) {
        // Unlike the two cases below, `name` is not put in front, so a `read` callback has to name
        // the file itself.
        throw BMPFileError(e.what());
    } catch (const BMPFileError& e) {
        throw BMPFileError(name + ": " + e.what());
    } catch (const std::bad_alloc&) {
        throw BMPFileError(name + ": out of memory for " + std::to_string(header.Width) + " x " +
                           std::to_string(header.Height) + " pixels");
    }

    int code = 0;
    if (header.BitsPerPixel != 8 && header.BitsPerPixel != 24) {
        code |= BadDepth;
    }
    if (expectedWidth != 0 && expectedHeight != 0 &&
        (img.width() != expectedWidth || img.height() != expectedHeight)) {
        code |= BadSize;
    }
    if (loaded) {
        *loaded = {header.BitsPerPixel, img.width(), img.height()};
    }
    *slot.Bitmap = std::move(img);
    slot.Bounds = {0, 0, slot.Bitmap->width(), slot.Bitmap->height()};
    if (code != 0) {
        throw code;
    }
}

void LoadSkinBitmap(SkinFile& slot, const std::filesystem::path& path, int expectedWidth,
                    int expectedHeight, SkinLoadMemory* memory) {
    // Declared outside the lambda because the decoder still uses the bytes after the lambda has
    // returned.
    FileBuffer ownBuffer;
    LoadSkinBitmap(
        slot,
        [&] { return (memory ? memory->File : ownBuffer).Read(path, limits::kMaxBmpFileBytes); },
        path.string(), expectedWidth, expectedHeight, memory ? &memory->Pixels : nullptr);
}
