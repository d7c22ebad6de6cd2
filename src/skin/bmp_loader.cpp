#include "skin/bmp_loader.h"

#include "base/limits.h"
#include "skin/bmp_decoder.h"

#include <cstring>
#include <new>
#include <span>
#include <string>

namespace {

// The bytes that the decoding of a bitmap reads, kept until it has read them: a copy on the
// load's byte arena, or the file's own bytes while `keeper` holds them.
class KeptBytes {
public:
    KeptBytes(std::span<const uint8_t> bytes, std::shared_ptr<const void> keeper)
        : bytes_(bytes), keeper_(std::move(keeper)) {}
    // Bytes on an arena's block, which they release when they go.
    KeptBytes(std::span<const uint8_t> bytes, void* block) : bytes_(bytes), block_(block) {}
    KeptBytes(const KeptBytes&) = delete;
    KeptBytes& operator=(const KeptBytes&) = delete;
    ~KeptBytes() {
        if (block_) {
            ReleaseBitmapPixels(block_);
        }
    }

    std::span<const uint8_t> Bytes() const { return bytes_; }

private:
    std::span<const uint8_t> bytes_;
    std::shared_ptr<const void> keeper_;
    void* block_ = nullptr;
};

// What decoding `file` reads, copied onto `arena`: the headers and the palette, then the rows,
// which `header` is set to find right after them. Bytes between the palette and the rows and
// after the rows are left out, so that what waits is never much more than the pixels.
std::unique_ptr<KeptBytes> CopyForDecoding(std::span<const uint8_t> file, BmpHeader& header,
                                           BitmapArena& arena) {
    const size_t paletteEnd =
        header.PaletteOffset + header.PaletteEntries * (header.CoreHeader ? 3 : 4);
    const int64_t rowBytes = (int64_t(header.Width) * header.BitsPerPixel + 31) / 32 * 4;
    const size_t rows = size_t(
        std::min<int64_t>(rowBytes * header.Height, int64_t(file.size()) - header.PixelOffset));
    void* block = nullptr;
    uint8_t* copy = arena.Allocate(paletteEnd + rows, block);
    std::memcpy(copy, file.data(), paletteEnd);
    std::memcpy(copy + paletteEnd, file.data() + header.PixelOffset, rows);
    header.PixelOffset = uint32_t(paletteEnd);
    return std::make_unique<KeptBytes>(std::span<const uint8_t>(copy, paletteEnd + rows), block);
}

bool IsRle(const BmpHeader& header) {
    return header.Compression == 1 || header.Compression == 2;
}

} // namespace

void LoadSkinBitmap(SkinFile& slot, const std::function<std::span<const uint8_t>()>& read,
                    const std::string& name, int expectedWidth, int expectedHeight,
                    SkinLoadMemory& memory, LoadedHeader* loaded,
                    std::shared_ptr<const void> keeper, bool decodeNow) {
    slot.Hold(QImage());

    BmpHeader header;
    std::shared_ptr<KeptBytes> kept;
    QImage decoded;
    try {
        const std::span<const uint8_t> file = read();
        header = ReadBmpHeader(file);
        if (decodeNow || IsRle(header)) {
            decoded = DecodeBmpPixels(file, header, BmpColours::Quantised, memory.Pixels.get());
        } else if (keeper) {
            kept = std::make_shared<KeptBytes>(file, std::move(keeper));
        } else {
            kept = CopyForDecoding(file, header, memory.Bytes);
        }
    } catch (const FileReadError& e) {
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
        (header.Width != expectedWidth || header.Height != expectedHeight)) {
        code |= BadSize;
    }
    if (loaded) {
        *loaded = {header.BitsPerPixel, header.Width, header.Height};
    }
    if (kept) {
        slot.Defer([kept = std::move(kept), header, pixels = memory.Pixels]() {
            try {
                // Quantised while each row is at hand (palettes through their entries): the
                // same result as a pass over the finished bitmap, without a second trip
                // through memory.
                return DecodeBmpPixels(kept->Bytes(), header, BmpColours::Quantised, pixels.get());
            } catch (const std::bad_alloc&) {
                // Drawn as an unreadable file is; the load held the skin's pixels to what a
                // skin may have before any was made, so memory runs short only when the
                // system's does.
                return QImage();
            }
        });
    } else {
        slot.Hold(std::move(decoded));
    }
    slot.Bounds = {0, 0, header.Width, header.Height};
    if (code != 0) {
        throw code;
    }
}

void LoadSkinBitmap(SkinFile& slot, const std::filesystem::path& path, int expectedWidth,
                    int expectedHeight, SkinLoadMemory* memory) {
    // Alone, the bitmap's pixels get memory of their own.
    SkinLoadMemory own;
    own.Pixels = nullptr;
    SkinLoadMemory& used = memory ? *memory : own;
    LoadSkinBitmap(
        slot, [&] { return used.File.Read(path, limits::kMaxBmpFileBytes); }, path.string(),
        expectedWidth, expectedHeight, used);
}
