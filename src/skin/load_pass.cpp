#include "skin/load_pass.h"

#include "base/ansi.h"
#include "base/bitmap.h"
#include "base/paths.h"
#include "skin/bmp_loader.h"
#include "skin/palette.h"

#include <string>

namespace {

// Asks one question of the file check; anything but Yes ends the checking.
void Ask(Host& host, const AnsiString& text, bool& fileCheck) {
    if (!host.AskYesNo(text)) {
        fileCheck = false;
    }
}

} // namespace

void LoadSkinFiles(Host& host, const MsgTable& msg, const FileLists& lists,
                   const std::array<std::filesystem::path, 3>& dirs, std::vector<SkinFile>& table,
                   bool& fileCheck, Progress& progress) {
    table.clear();
    SkinLoadMemory memory;
    for (size_t i = 0; i < lists.size(); ++i) {
        for (const FileNameSize& entry : lists[i]) {
            table.emplace_back();
            try {
                LoadSkinBitmap(table.back(), FindIgnoringCase(dirs[i], entry.Name + ".bmp"),
                               entry.Width, entry.Height, &memory);
            } catch (const BMPFileError&) {
                if (i == 2) {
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

void CheckThumbsDb(Host& host, const MsgTable& msg, const std::filesystem::path& dir0,
                   const std::filesystem::path& dir1, bool& fileCheck) {
    if (!fileCheck) {
        return;
    }
    for (const auto& dir : {dir0, dir1}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(FindIgnoringCase(dir, "Thumbs.db"), ec)) {
            Ask(host,
                msg[kMsgThumbsDb] + "\n" + msg[kMsgDeleteBeforeHandingOut] + "\n\n" +
                    msg[kMsgContinueChecking],
                fileCheck);
            return;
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
