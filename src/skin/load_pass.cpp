#include "skin/load_pass.h"

#include "base/ansi.h"
#include "base/bitmap.h"
#include "base/limits.h"
#include "skin/bmp_decoder.h"
#include "skin/bmp_loader.h"
#include "skin/palette.h"
#include "skin/skin_names.h"

#include <string>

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
    if (const size_t at = message.find(path); at != std::string::npos) {
        message.replace(at, path.size(), "the file");
    }
    return message;
}

// Loads one entry into the last slot of `table`, noting in `file` what was found.
void LoadEntry(const ListedFolder& folder, const FileNameSize& entry, SkinFile& slot,
               LoadedFile& file, SkinLoadMemory& memory, bool drawnAtOnce) {
    const std::optional<NameIndex::Found> found = folder.Find(SkinFileName(entry.Name));
    const std::string name = found ? found->name : SkinFileText(entry.Name).toStdString();
    const std::string path =
        folder.source ? folder.source->PathOf(name) : name; // a folder that is not there
    if (found && folder.source) {
        file.onDisk = found->name;
        file.caseOnly = found->match == NameIndex::Match::Folded;
    }
    auto read = [&]() -> std::span<const uint8_t> {
        if (!file.onDisk) {
            throw FileReadError(path + ": no such file");
        }
        const std::span<const uint8_t> bytes =
            folder.source->Read(*file.onDisk, limits::kMaxBmpFileBytes, memory.File);
        file.bytes = int64_t(bytes.size());
        file.declaredBytes = BmpDeclaredBytes(bytes);
        return bytes;
    };
    LoadedHeader header;
    try {
        LoadSkinBitmap(slot, read, path, entry.Width, entry.Height, memory, &header,
                       folder.source && folder.source->KeepsReadBytes() ? folder.source : nullptr,
                       drawnAtOnce);
    } catch (const BMPFileError& e) {
        file.unreadable = WithoutPath(e.what(), path);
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

// Refuses a skin whose bitmaps declare more pixels together than a skin may hold, before any of
// them is made; a file that cannot be read counts nothing here, as the load tells it.
void CheckSkinPixels(const FileLists& lists, const std::array<ListedFolder, 3>& folders) {
    int64_t total = 0;
    for (size_t i = 0; i < lists.size(); ++i) {
        const ListedFolder& folder = folders[i];
        for (const FileNameSize& entry : lists[i]) {
            const std::optional<NameIndex::Found> found = folder.Find(entry.Name + ".bmp");
            if (!found || !folder.source) {
                continue;
            }
            try {
                total += DeclaredPixels(folder.source->ReadStart(found->name, kDeclaredSizeBytes));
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
}

} // namespace

void LoadSkinFiles(Host& host, const MsgTable& msg, const FileLists& lists,
                   const std::array<ListedFolder, 3>& folders, std::vector<SkinFile>& table,
                   std::vector<LoadedFile>& files, bool& fileCheck, Progress& progress,
                   const std::vector<bool>& drawnAtOnce) {
    table.clear();
    files.clear();
    CheckSkinPixels(lists, folders);
    SkinLoadMemory memory;
    for (size_t i = 0; i < lists.size(); ++i) {
        for (const FileNameSize& entry : lists[i]) {
            const size_t index = table.size();
            table.emplace_back();
            try {
                LoadEntry(folders[i], entry, table.back(), files.emplace_back(), memory,
                          index < drawnAtOnce.size() && drawnAtOnce[index]);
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
        colours[size_t(i)] = (p.X < colorchip.width() && p.Y < colorchip.height())
                                 ? PixelToColorValue(PixelAt(colorchip, p.X, p.Y))
                                 : 0xFFFFFFFF;
    }
    return colours;
}
