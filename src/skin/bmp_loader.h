// Loads one skin bitmap into its slot of the skin file table: decoded to 32-bit pixel words,
// its colours reduced to 5-6-5 bits and widened back, and checked against the depth and size
// rules.
#pragma once

#include "base/bitmap.h"
#include "io/file_source.h"
#include "io/text_file.h"
#include "skin/bmp_decoder.h"
#include "skin/skin_file.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

// What the bitmaps of one load share: the arena their pixels come from (kept by every bitmap
// still to be decoded; none: each gets memory of its own), the arena where the bytes they are
// decoded from wait until then (Bytes()), the buffer each file is read into first, and the one
// that a file its source holds is read into again when its pixels are decoded later.
struct SkinLoadMemory {
    std::shared_ptr<BitmapArena> Pixels = std::make_shared<BitmapArena>();
    FileBuffer File;
    std::shared_ptr<FileBuffer> Later = std::make_shared<FileBuffer>();

    // The pixels' arena where there is one: the bytes and the pixels then end in one huge page
    // at most partly used, not one each.
    BitmapArena& Bytes() { return Pixels ? *Pixels : ownBytes_; }

private:
    BitmapArena ownBytes_;
};

// The bytes that a bitmap's pixels are decoded from, kept until then: the file's own bytes
// while `keeper` holds them, or a copy on an arena's block, which it releases when it goes.
class KeptBytes {
public:
    KeptBytes(std::span<const uint8_t> bytes, std::shared_ptr<const void> keeper)
        : bytes_(bytes), keeper_(std::move(keeper)) {}
    KeptBytes(std::span<const uint8_t> bytes, void* block) : bytes_(bytes), block_(block) {}
    KeptBytes(const KeptBytes&) = delete;
    KeptBytes& operator=(const KeptBytes&) = delete;
    ~KeptBytes();

    std::span<const uint8_t> Bytes() const { return bytes_; }

private:
    std::span<const uint8_t> bytes_;
    std::shared_ptr<const void> keeper_;
    void* block_ = nullptr;
};

// What decoding `file` (not RLE) reads, copied onto `arena` as a BMP file of its own: its
// headers and palette, then its rows, its pixel offset set to find them there, and `header` set
// to read the copy as ReadBmpHeader reads it. Bytes between the palette and the rows and after
// the rows are left out, so that what waits is never much more than the pixels. Raises
// std::bad_alloc when the memory cannot be had.
std::shared_ptr<const KeptBytes> KeepForDecoding(std::span<const uint8_t> file, BmpHeader& header,
                                                 BitmapArena& arena);

// The same for a file read onto `arena` where it stays: `file` is its newest allocation, held on
// `block`. What decoding does not read is left out as above, by moving the rows up to the
// palette; the allocation's end goes back to the arena, and the hold on `block` to the result.
std::shared_ptr<const KeptBytes> KeepInPlace(std::span<uint8_t> file, void* block,
                                             BmpHeader& header, BitmapArena& arena);

// What the header of a loaded file said.
struct LoadedHeader {
    int BitsPerPixel = 0;
    int Width = 0;
    int Height = 0;
};

// Deletes the slot's bitmap, stores a new one at once and loads the file's bytes, as `read`
// gives them, into it. Raises BMPFileError when the file cannot be read (the slot keeps an
// empty bitmap and its Bounds stay as they were; the error names the file as `name`); else
// writes Bounds and `header` and raises the check code (an int of BadDepth and BadSize) when
// the file is neither 8 nor 24 bits per pixel or differs from the expected size (0 in either
// disables the size rule). The pixels are decoded and quantised (QuantisePixel) when the slot's
// bitmap is first asked for, from the bytes read now: a copy of those the decoding reads, or,
// while `keeper` lives and holds them unchanged, the bytes themselves. They are decoded now when
// `decodeNow` says that they are needed at once, and so is an RLE stream: how much of its file
// it reads, only decoding tells.
void LoadSkinBitmap(SkinFile& slot, const std::function<std::span<const uint8_t>()>& read,
                    const std::string& name, int expectedWidth, int expectedHeight,
                    SkinLoadMemory& memory, LoadedHeader* header = nullptr,
                    std::shared_ptr<const void> keeper = nullptr, bool decodeNow = false);

// The same for the file at `path`. The loads of one pass share `memory`; without it the bitmap
// gets memory of its own.
void LoadSkinBitmap(SkinFile& slot, const std::filesystem::path& path, int expectedWidth,
                    int expectedHeight, SkinLoadMemory* memory = nullptr);

// A file that its source holds unchanged while it lives (FileSource::HoldsFiles, a package's):
// its start and size, and the whole of it read again into the buffer given, now or later.
struct HeldFile {
    std::function<HeldStart()> start;
    std::function<std::span<const uint8_t>(FileBuffer&)> whole;
};

// LoadSkinBitmap for a held file: its header is checked from its start alone, and the whole file
// is read again for its pixels, now when `decodeNow` says so or it is RLE, else when the slot's
// bitmap is first asked for. Nothing of it is copied to wait. A file whose whole cannot be read
// then (damage that only reading all of it tells) leaves an empty bitmap, as an unreadable file
// does, and the slot's LateFailure says why.
void LoadHeldSkinBitmap(SkinFile& slot, const HeldFile& file, const std::string& name,
                        int expectedWidth, int expectedHeight, SkinLoadMemory& memory,
                        LoadedHeader* header = nullptr, bool decodeNow = false);
