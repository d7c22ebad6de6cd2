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

namespace {

// Where the part of a file that decoding reads lies: its headers and palette from the start,
// then its rows from the pixel offset, as far as the file has them.
struct KeptParts {
    size_t paletteEnd = 0;
    size_t rows = 0;
};

KeptParts PartsOf(std::span<const uint8_t> file, const BmpHeader& header) {
    const size_t paletteEnd =
        header.PaletteOffset + header.PaletteEntries * (header.CoreHeader ? 3 : 4);
    const int64_t rowBytes = (int64_t(header.Width) * header.BitsPerPixel + 31) / 32 * 4;
    return {paletteEnd, size_t(std::min<int64_t>(rowBytes * header.Height,
                                                 int64_t(file.size()) - header.PixelOffset))};
}

// Writes those parts into `to`, which may be `file` itself, as a BMP file of its own (see
// KeepForDecoding), and returns its size.
size_t WriteKept(std::span<const uint8_t> file, BmpHeader& header, uint8_t* to) {
    const KeptParts parts = PartsOf(file, header);
    if (to != file.data()) {
        std::memcpy(to, file.data(), parts.paletteEnd);
    }
    // The rows never start before the palette ends: moving them up is safe in place.
    if (to + parts.paletteEnd != file.data() + header.PixelOffset) {
        std::memmove(to + parts.paletteEnd, file.data() + header.PixelOffset, parts.rows);
    }
    // The file header's pixel offset, little-endian.
    constexpr size_t kPixelOffsetAt = 10;
    header.PixelOffset = uint32_t(parts.paletteEnd);
    for (size_t i = 0; i < 4; ++i) {
        to[kPixelOffsetAt + i] = uint8_t(header.PixelOffset >> (8 * i));
    }
    return parts.paletteEnd + parts.rows;
}

} // namespace

std::shared_ptr<const KeptBytes> KeepForDecoding(std::span<const uint8_t> file, BmpHeader& header,
                                                 BitmapArena& arena) {
    const KeptParts parts = PartsOf(file, header);
    void* block = nullptr;
    uint8_t* copy = arena.Allocate(parts.paletteEnd + parts.rows, block);
    const size_t size = WriteKept(file, header, copy);
    return std::make_shared<KeptBytes>(std::span<const uint8_t>(copy, size), block);
}

std::shared_ptr<const KeptBytes> KeepInPlace(std::span<uint8_t> file, void* block,
                                             BmpHeader& header, BitmapArena& arena) {
    const size_t size = WriteKept(file, header, file.data());
    arena.Shrink(file.data(), file.size(), size);
    try {
        return std::make_shared<KeptBytes>(std::span<const uint8_t>(file.data(), size), block);
    } catch (const std::bad_alloc&) {
        ReleaseBitmapPixels(block);
        throw;
    }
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
            kept = KeepForDecoding(file, header, memory.Bytes());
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
