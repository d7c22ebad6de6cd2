#include "skin/bmp_loader.h"

#include "base/limits.h"
#include "skin/bmp_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <string>

KeptBytes::~KeptBytes() {
    if (block_) {
        ReleaseBitmapPixels(block_);
    }
}

std::shared_ptr<const KeptBytes> KeepForDecoding(std::span<const uint8_t> file, BmpHeader& header,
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
    // The file header's pixel offset, little-endian.
    constexpr size_t kPixelOffsetAt = 10;
    header.PixelOffset = uint32_t(paletteEnd);
    for (size_t i = 0; i < 4; ++i) {
        copy[kPixelOffsetAt + i] = uint8_t(header.PixelOffset >> (8 * i));
    }
    return std::make_shared<KeptBytes>(std::span<const uint8_t>(copy, paletteEnd + rows), block);
}

namespace {

// Runs `read`, which reads a file and its header into `header`, raising BMPFileError for what
// keeps the file from being read, as LoadSkinBitmap does.
template <typename Read>
void ReadOrRefuse(const std::string& name, const BmpHeader& header, Read&& read) {
    try {
        read();
    } catch (const FileReadError& e) {
        throw BMPFileError(e.what(), e.Fault());
    } catch (const BMPFileError& e) {
        throw BMPFileError(name + ": " + e.what(), e.Fault());
    } catch (const std::bad_alloc&) {
        throw BMPFileError(name + ": out of memory for " + std::to_string(header.Width) + " x " +
                               std::to_string(header.Height) + " pixels",
                           {ReadFault::Kind::OutOfMemory, header.Width, header.Height});
    }
}

// Writes the bounds of a file read and `loaded`, then raises the check code of its rules.
void CheckRules(SkinFile& slot, const BmpHeader& header, int expectedWidth, int expectedHeight,
                LoadedHeader* loaded) {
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
    slot.Bounds = {0, 0, header.Width, header.Height};
    if (code != 0) {
        throw code;
    }
}

} // namespace

void LoadSkinBitmap(SkinFile& slot, const std::function<std::span<const uint8_t>()>& read,
                    const std::string& name, int expectedWidth, int expectedHeight,
                    SkinLoadMemory& memory, LoadedHeader* loaded,
                    std::shared_ptr<const void> keeper, bool decodeNow) {
    slot.Hold(QImage());

    BmpHeader header;
    std::shared_ptr<const KeptBytes> kept;
    QImage decoded;
    ReadOrRefuse(name, header, [&] {
        const std::span<const uint8_t> file = read();
        header = ReadBmpHeader(file);
        if (decodeNow || IsRle(header)) {
            decoded = DecodeBmpPixels(file, header, BmpColours::Quantised, memory.Pixels.get());
        } else if (keeper) {
            kept = std::make_shared<KeptBytes>(file, std::move(keeper));
        } else {
            kept = KeepForDecoding(file, header, memory.Bytes);
        }
    });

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
    CheckRules(slot, header, expectedWidth, expectedHeight, loaded);
}

void LoadHeldSkinBitmap(SkinFile& slot, const HeldFile& file, const std::string& name,
                        int expectedWidth, int expectedHeight, SkinLoadMemory& memory,
                        LoadedHeader* loaded, bool decodeNow) {
    slot.Hold(QImage());

    BmpHeader header;
    bool later = false;
    QImage decoded;
    ReadOrRefuse(name, header, [&] {
        const HeldStart start = file.start();
        header = ReadBmpHeader(start.bytes, size_t(start.size));
        later = !decodeNow && !IsRle(header);
        if (!later) {
            decoded = DecodeBmpPixels(file.whole(memory.File), header, BmpColours::Quantised,
                                      memory.Pixels.get());
        }
    });

    if (later) {
        slot.Defer([whole = file.whole, header, pixels = memory.Pixels, buffer = memory.Later,
                    path = name + ": "]() {
            try {
                return DecodeBmpPixels(whole(*buffer), header, BmpColours::Quantised, pixels.get());
            } catch (const FileReadError& e) {
                // Damage that only reading the whole file tells: drawn as an unreadable file
                // is, and the slot keeps why for the tools, in the words of the load's record.
                std::string why = e.what();
                if (why.starts_with(path)) {
                    why.erase(0, path.size());
                }
                throw BMPFileError(why, e.Fault());
            } catch (const std::bad_alloc&) {
                return QImage();
            }
        });
    } else {
        slot.Hold(std::move(decoded));
    }
    CheckRules(slot, header, expectedWidth, expectedHeight, loaded);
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
