#include "skin/load_pass.h"

#include "base/ansi.h"
#include "base/bitmap.h"
#include "base/limits.h"
#include "skin/bmp_decoder.h"
#include "skin/bmp_loader.h"
#include "skin/palette.h"
#include "skin/skin_names.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>

namespace {

// Asks one question of the file check; anything but Yes ends the checking.
void Ask(Host& host, const AnsiString& text, bool& fileCheck) {
    if (!host.AskYesNo(text)) {
        fileCheck = false;
    }
}

// A reader's message about `path` as the report tells it: the path, which the report shows
// beside it, left out.
std::string WithoutPath(std::string message, const std::string& path) {
    if (message.starts_with(path + ": ")) {
        return message.substr(path.size() + 2);
    }
    // Covers messages with the path elsewhere: for the path "s/a.bmp", "cannot open s/a.bmp"
    // becomes "cannot open the file". Only the first occurrence is replaced.
    if (const size_t at = message.find(path); at != std::string::npos) {
        message.replace(at, path.size(), "the file");
    }
    return message;
}

// A file read whole while the skin's pixels were added up: what its pixels are decoded from, and
// its size and the size its file header gives.
struct EarlyRead {
    std::shared_ptr<const KeptBytes> bytes;
    int64_t size = 0;
    int64_t declaredBytes = 0;
};

// Loads one entry into the last slot of `table`, noting in `file` what was found; from `early`
// when the file was read before, through `opened` when it was opened before.
void LoadEntry(const ListedFolder& folder, const FileNameSize& entry, SkinFile& slot,
               LoadedFile& file, SkinLoadMemory& memory, bool drawnAtOnce,
               const std::optional<EarlyRead>& early, std::unique_ptr<OpenedFile> opened) {
    const std::optional<NameIndex::Found> found = folder.Find(SkinFileName(entry.Name));
    const std::string name = found ? found->name : SkinFileText(entry.Name).toStdString();
    const std::string path =
        folder.source ? folder.source->PathOf(name) : name; // a folder that is not there
    if (found && folder.source) {
        file.onDisk = found->name;
        file.caseOnly = found->match == NameIndex::Match::Folded;
    }
    auto onDisk = [&]() -> const std::string& {
        if (!file.onDisk) {
            throw FileReadError(path + ": no such file", {ReadFault::Kind::NoSuchFile});
        }
        return *file.onDisk;
    };
    auto read = [&]() -> std::span<const uint8_t> {
        const std::string& inFolder = onDisk();
        if (early) {
            file.bytes = early->size;
            file.declaredBytes = early->declaredBytes;
            return early->bytes->Bytes();
        }
        std::span<const uint8_t> bytes;
        bool whole = false;
        if (opened) {
            try {
                bytes = memory.File.Read(*opened);
                whole = true;
            } catch (const FileReadError&) {
                // Cut short or grown since it was opened: read as it is now, as if it had not
                // been opened.
            }
            opened.reset();
        }
        if (!whole) {
            bytes = folder.source->Read(inFolder, limits::kMaxBmpFileBytes, memory.File);
        }
        file.bytes = int64_t(bytes.size());
        file.declaredBytes = BmpDeclaredBytes(bytes);
        return bytes;
    };
    LoadedHeader header;
    try {
        if (folder.source && folder.source->HoldsFiles()) {
            // Only the start now: the whole is read when the pixels are needed.
            HeldFile held;
            held.start = [&] {
                const HeldStart start =
                    folder.source->ReadHeldStart(onDisk(), limits::kMaxBmpFileBytes);
                file.bytes = start.size;
                file.declaredBytes = BmpDeclaredBytes(start.bytes);
                return start;
            };
            held.whole = [source = folder.source,
                          name = file.onDisk.value_or(std::string())](FileBuffer& buffer) {
                return source->Read(name, limits::kMaxBmpFileBytes, buffer);
            };
            LoadHeldSkinBitmap(slot, held, path, entry.Width, entry.Height, memory, &header,
                               drawnAtOnce);
        } else {
            LoadSkinBitmap(slot, read, path, entry.Width, entry.Height, memory, &header,
                           early ? early->bytes : nullptr, drawnAtOnce);
        }
    } catch (const BMPFileError& e) {
        file.unreadable = WithoutPath(e.what(), path);
        file.unreadableFault = e.Fault();
        throw;
    } catch (int code) {
        file.checkCode = code;
        file.bitsPerPixel = header.BitsPerPixel;
        file.width = header.Width;
        file.height = header.Height;
        throw;
    }
    file.bitsPerPixel = header.BitsPerPixel;
    file.width = header.Width;
    file.height = header.Height;
}

// The pixels a BMP's header declares, from its first bytes: the file header, then the size of
// the info header and the width and height (16 bits each in the OS/2 1.x core header, 32
// otherwise). Zero for a file the decoder refuses whatever the skin's sum: no BMP, or a bitmap
// beyond the limits of one.
constexpr size_t kDeclaredSizeBytes = 26;
// Files left open between the sum and the load: at most a quarter of what the process may have
// open, so that every other file still opens, and never many.
size_t MostFilesHeldOpen() {
    constexpr size_t kMost = 256;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return kMost;
    }
    return std::min<size_t>(kMost, size_t(limit.rlim_cur / 4));
}

int64_t DeclaredPixels(std::span<const uint8_t> start) {
    auto le = [&](size_t at, int width) {
        int64_t value = 0;
        for (int i = width - 1; i >= 0; --i) {
            value = value << 8 | start[at + size_t(i)];
        }
        return value;
    };
    if (start.size() < kDeclaredSizeBytes || start[0] != 'B' || start[1] != 'M') {
        return 0;
    }
    int64_t w = 0, h = 0;
    if (le(14, 4) == 12) {
        w = le(18, 2);
        h = le(20, 2);
    } else {
        w = int32_t(uint32_t(le(18, 4)));
        h = int32_t(uint32_t(le(22, 4)));
    }
    w = w < 0 ? -w : w;
    h = h < 0 ? -h : h;
    if (w > limits::kMaxBitmapSide || h > limits::kMaxBitmapSide ||
        w * h > limits::kMaxBitmapPixels) {
        return 0;
    }
    return w * h;
}

// A file read whole onto `arena` for the sum, its bytes kept there for its pixels: nothing, and
// the memory back to the arena, when the sum is already beyond what a skin may hold, or when
// the load must read the file again to tell why it cannot be read or to decode an RLE stream.
std::optional<EarlyRead> KeepEarly(std::span<uint8_t> bytes, void* block, bool withinSum,
                                   BitmapArena& arena) {
    std::optional<BmpHeader> header;
    if (withinSum) {
        try {
            header = ReadBmpHeader(bytes);
        } catch (const BMPFileError&) {
        }
    }
    if (header && !IsRle(*header)) {
        const int64_t declared = BmpDeclaredBytes(bytes);
        try {
            return EarlyRead{KeepInPlace(bytes, block, *header, arena), int64_t(bytes.size()),
                             declared};
        } catch (const std::bad_alloc&) {
            // KeepInPlace gave its hold back.
            return std::nullopt;
        }
    }
    arena.Shrink(bytes.data(), bytes.size(), 0);
    ReleaseBitmapPixels(block);
    return std::nullopt;
}

// The file `name` read whole onto `arena`, where its bytes stay if they are kept, and the block
// they are held on; raises FileReadError, the memory back to the arena, when it cannot be read.
std::pair<std::span<uint8_t>, void*> ReadOnto(const FileSource& source, const std::string& name,
                                              BitmapArena& arena) {
    void* block = nullptr;
    uint8_t* at = nullptr;
    size_t placed = 0;
    try {
        const std::span<uint8_t> bytes =
            source.ReadInto(name, limits::kMaxBmpFileBytes, [&](size_t size) {
                at = arena.Allocate(size, block);
                placed = size;
                return at;
            });
        return {bytes, block};
    } catch (const FileReadError&) {
        if (block) {
            arena.Shrink(at, placed, 0);
            ReleaseBitmapPixels(block);
        }
        throw;
    }
}

// Refuses a skin whose bitmaps declare more pixels together than a skin may hold, before any of
// them is made; a file that cannot be read counts nothing here, as the load tells it. Files
// that the load decodes at once are looked at only where their headers begin; the others are
// read whole, into `early` by file index, so that the load need not open them again; those on
// disk are left open, in `opened` by file index, for the same reason. Returns the bytes that the
// pixels of the files decoded at once take.
int64_t CheckSkinPixels(const FileLists& lists, const std::array<ListedFolder, 3>& folders,
                        const std::vector<bool>& drawnAtOnce, SkinLoadMemory& memory,
                        std::vector<std::optional<EarlyRead>>& early,
                        std::vector<std::unique_ptr<OpenedFile>>& opened) {
    int64_t total = 0;
    int64_t atOnce = 0;
    const size_t mostHeld = MostFilesHeldOpen();
    size_t held = 0;
    size_t index = 0;
    for (size_t i = 0; i < lists.size(); ++i) {
        const ListedFolder& folder = folders[i];
        for (const FileNameSize& entry : lists[i]) {
            const size_t at = index++;
            early.emplace_back();
            opened.emplace_back();
            const std::optional<NameIndex::Found> found = folder.Find(SkinFileName(entry.Name));
            if (!found || !folder.source) {
                continue;
            }
            const bool decodedAtOnce = at < drawnAtOnce.size() && drawnAtOnce[at];
            const bool readWhole =
                !decodedAtOnce && !folder.source->HoldsFiles() && total <= limits::kMaxSkinPixels;
            try {
                if (readWhole) {
                    const auto [bytes, block] =
                        ReadOnto(*folder.source, found->name, memory.Bytes());
                    total +=
                        DeclaredPixels(bytes.first(std::min(bytes.size(), kDeclaredSizeBytes)));
                    early.back() =
                        KeepEarly(bytes, block, total <= limits::kMaxSkinPixels, memory.Bytes());
                    continue;
                }
            } catch (const FileReadError&) {
                // Looked at again below, as a file that is not read whole: one larger than a
                // bitmap may be still declares its pixels.
            }
            if (decodedAtOnce && held < mostHeld) {
                // Kept open for the load, which then need not open it again.
                try {
                    opened[at] = folder.source->Open(found->name, limits::kMaxBmpFileBytes);
                } catch (const FileReadError&) {
                    // Looked at below as before; the load tells why it cannot be read.
                }
            }
            try {
                const int64_t pixels = DeclaredPixels(
                    opened[at] ? opened[at]->Start(kDeclaredSizeBytes)
                               : folder.source->ReadStart(found->name, kDeclaredSizeBytes));
                held += opened[at] ? 1 : 0;
                total += pixels;
                if (decodedAtOnce) {
                    atOnce += pixels * 4;
                }
            } catch (const FileReadError&) {
            }
        }
    }
    if (total > limits::kMaxSkinPixels) {
        const ListedFolder& skin = folders[kSkinList];
        std::string name = skin.source ? skin.source->PathOf("") : std::string("the skin");
        if (name.size() > 1 && name.back() == '/') {
            name.pop_back();
        }
        throw SkinSizeError(name + ": its bitmaps declare " + std::to_string(total) +
                            " pixels together, more than this program loads for a skin (" +
                            std::to_string(limits::kMaxSkinPixels) + ")");
    }
    return atOnce;
}

} // namespace

void LoadSkinFiles(Host& host, const MsgTable& msg, const FileLists& lists,
                   const std::array<ListedFolder, 3>& folders, std::vector<SkinFile>& table,
                   std::vector<LoadedFile>& files, bool& fileCheck, Progress& progress,
                   const std::vector<bool>& drawnAtOnce) {
    table.clear();
    files.clear();
    SkinLoadMemory memory;
    std::vector<std::optional<EarlyRead>> early;
    std::vector<std::unique_ptr<OpenedFile>> opened;
    memory.Pixels->Expect(
        size_t(CheckSkinPixels(lists, folders, drawnAtOnce, memory, early, opened)));
    for (size_t i = 0; i < lists.size(); ++i) {
        for (const FileNameSize& entry : lists[i]) {
            const size_t index = table.size();
            table.emplace_back();
            try {
                LoadEntry(folders[i], entry, table.back(), files.emplace_back(), memory,
                          index < drawnAtOnce.size() && drawnAtOnce[index], early[index],
                          std::move(opened[index]));
            } catch (const BMPFileError&) {
                if (i == kImgList) {
                    host.ShowMessage(msg[kMsgImgFileUnreadable] + "\n" + entry.Name);
                } else if (fileCheck) {
                    Ask(host,
                        msg[kMsgFileUnreadable] + "\n" + entry.Name + "\n" +
                            msg[kMsgContinueChecking],
                        fileCheck);
                }
            } catch (int code) {
                // The loader raises its check code as a bare int, as its contract says.
                if (fileCheck) {
                    if (code & BadDepth) {
                        Ask(host,
                            msg[kMsgWrongDepth] + "\n" + entry.Name + "\n" +
                                msg[kMsgContinueChecking],
                            fileCheck);
                    }
                    // Asked even when the depth question was just answered No.
                    if (code & BadSize) {
                        Ask(host,
                            msg[kMsgWrongSize] + "\n" + entry.Name +
                                "\n W=" + std::to_string(entry.Width) + "dot H=" +
                                std::to_string(entry.Height) + "dot\n" + msg[kMsgContinueChecking],
                            fileCheck);
                    }
                }
            }
            progress.Step();
        }
    }
}

void CheckThumbsDb(Host& host, const MsgTable& msg, const ListedFolder& skin,
                   const ListedFolder& basicInterface, bool& fileCheck) {
    if (!fileCheck) {
        return;
    }
    for (const ListedFolder* folder : {&skin, &basicInterface}) {
        const std::optional<NameIndex::Found> found = folder->Find("Thumbs.db");
        if (!found) {
            continue;
        }
        // Find alone is not enough: the match may be a folder of that name, and a folder that
        // could not be listed returns the wanted name unchecked. Requiring a listed entry of type
        // File rules out both.
        for (const SourceEntry& e : folder->entries) {
            if (e.name == found->name && e.type == SourceEntry::Type::File) {
                Ask(host,
                    msg[kMsgThumbsDb] + "\n" + msg[kMsgDeleteBeforeHandingOut] + "\n\n" +
                        msg[kMsgContinueChecking],
                    fileCheck);
                return;
            }
        }
    }
}

std::array<uint32_t, 16> SampleColorChip(const QImage& colorchip) {
    std::array<uint32_t, 16> colours;
    for (int i = 0; i < 16; ++i) {
        const ChipPoint p = PaletteCellCentre(i);
        // Each point is tested by itself, so a bitmap that is too small loses only the cells whose
        // point lies outside. One of 32 x 4 pixels still gives the upper eight colours, read at y
        // = 2, while the lower eight, at y = 6, become invalid.
        colours[size_t(i)] = (p.X < colorchip.width() && p.Y < colorchip.height())
                                 ? PixelToColorValue(PixelAt(colorchip, p.X, p.Y))
                                 : 0xFFFFFFFF;
    }
    return colours;
}
