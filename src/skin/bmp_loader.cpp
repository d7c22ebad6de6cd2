#include "skin/bmp_loader.h"

#include "base/limits.h"
#include "skin/bmp_decoder.h"

#include <new>
#include <span>
#include <string>

void LoadSkinBitmap(SkinFile& slot, const std::filesystem::path& path, int expectedWidth,
                    int expectedHeight, SkinLoadMemory* memory) {
    slot.Bitmap.reset();
    slot.Bitmap = std::make_unique<QImage>();

    BmpHeader header;
    QImage img;
    try {
        FileBuffer ownBuffer;
        const std::span<const uint8_t> file =
            (memory ? memory->File : ownBuffer).Read(path, limits::kMaxBmpFileBytes);
        header = ReadBmpHeader(file);
        // Quantised while each row is at hand (palettes through their entries): the same
        // result as a pass over the finished bitmap, without a second trip through memory.
        img = DecodeBmpPixels(file, header, BmpColours::Quantised,
                              memory ? &memory->Pixels : nullptr);
    } catch (const FileReadError& e) {
        throw BMPFileError(e.what());
    } catch (const BMPFileError& e) {
        throw BMPFileError(path.string() + ": " + e.what());
    } catch (const std::bad_alloc&) {
        throw BMPFileError(path.string() + ": out of memory for " + std::to_string(header.Width) +
                           " x " + std::to_string(header.Height) + " pixels");
    }

    int code = 0;
    if (header.BitsPerPixel != 8 && header.BitsPerPixel != 24) {
        code |= BadDepth;
    }
    if (expectedWidth != 0 && expectedHeight != 0 &&
        (img.width() != expectedWidth || img.height() != expectedHeight)) {
        code |= BadSize;
    }
    *slot.Bitmap = std::move(img);
    slot.Bounds = {0, 0, slot.Bitmap->width(), slot.Bitmap->height()};
    if (code != 0) {
        throw code;
    }
}
