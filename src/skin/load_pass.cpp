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
               LoadedFile& file, SkinLoadMemory& memory) {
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
        LoadSkinBitmap(slot, read, path, entry.Width, entry.Height, &memory.Pixels, &header);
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

} // namespace

void LoadSkinFiles(Host& host, const MsgTable& msg, const FileLists& lists,
                   const std::array<ListedFolder, 3>& folders, std::vector<SkinFile>& table,
                   std::vector<LoadedFile>& files, bool& fileCheck, Progress& progress) {
    table.clear();
    files.clear();
    SkinLoadMemory memory;
    for (size_t i = 0; i < lists.size(); ++i) {
        for (const FileNameSize& entry : lists[i]) {
            table.emplace_back();
            try {
                LoadEntry(folders[i], entry, table.back(), files.emplace_back(), memory);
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
