/*
 * Loads a skin into a viewer that the caller stages, and records how far the load came. StageLoad
 * reads the layout description if needed, finds the skin's folders on disk or in a package, loads
 * the files, then places the windows and draws the view. A failure ends up as a stop in the
 * outcome's record and leaves the viewer's Loaded flag false. QuietLoadFailure later turns such a
 * record into one line of text, measured against the load before it.
 */
#include "app/skin_session.h"

#include "base/ansi.h"
#include "base/bitmap.h"
#include "base/package.h"
#include "base/text_file.h"
#include "compose/arrangement.h"
#include "compose/compositor.h"
#include "layout/layout_sets.h"

#include <set>
#include <stdexcept>

namespace {

// Reads the layout description into the staged viewer; false when the reading stopped at a
// line, which has then been told.
bool ReadLayout(Viewer& next, const LoadRequest& request, Host& host, LoadOutcome& outcome) {
    const MsgTable& msg = *request.msg;
    const std::filesystem::path setting = request.programDir / "setting.txt";
    // Lines handed over in the request take the place of the file, but the path is still used
    // below to name the description in errors.
    const std::vector<AnsiString> lines =
        request.layoutLines ? *request.layoutLines : ReadLines(setting);
    const ReadLayoutResult result = ReadLayoutLines(lines, next.Layout);
    // Stored before the status is looked at, so a reading that stopped reports its items too.
    outcome.showItems = result.showItems;
    switch (result.status) {
    case ReadLayoutResult::Status::LineError: {
        const AnsiString message = LineErrorMessage(msg, result.lineNumber, result.rawLine);
        outcome.record.stop = LoadStop{LoadStop::Kind::Line, DecodeSjis(message), result.lineNumber,
                                       DecodeSjis(result.reason)};
        host.ShowMessage(message);
        return false;
    }
    case ReadLayoutResult::Status::NoColorChip:
        outcome.record.stop =
            LoadStop{LoadStop::Kind::ColorChip, DecodeSjis(ColorChipMessage(msg)), 0, {}};
        host.ShowMessage(ColorChipMessage(msg));
        return false;
    case ReadLayoutResult::Status::Ok:
        break;
    }
    // The old buffers and order go first: if making the new ones throws, none are left over that
    // belong to the former windows.
    next.WindowBuffers.clear();
    next.ZOrder.clear();
    try {
        next.WindowBuffers = NewWindowBuffers(next.Layout.Windows, setting);
    } catch (const BitmapSizeError&) {
        // The model must not reach drawing without its buffers, and the next load reads the
        // description again.
        next.Layout.ColorChipIndex = -1;
        throw;
    }
    // The order starts as the description's own: three windows give 0, 1, 2.
    for (size_t w = 0; w < next.Layout.Windows.size(); ++w) {
        next.ZOrder.push_back(unsigned(w));
    }
    if (request.readUserSets) {
        ReadLayoutSets(request.settingsFile, next.Layout.Sets);
    }
    return true;
}

// The windows' places, then the view drawn from them.
void Arrange(Viewer& next, const LoadRequest& request, Host& host) {
    // A negative set means that none is asked for. An index past the sets throws from at(), and
    // LoadFiles reports that as a failed load.
    LayoutSet* set = request.set >= 0 ? &next.Layout.Sets.at(size_t(request.set)) : nullptr;
    if (request.keepArrangementOf) {
        // An arrangement to keep goes before a plain set; the set, which may be null, is passed
        // along with it.
        KeepArrangement(next, *request.keepArrangementOf, set);
    } else if (set) {
        PlaceWindows(next.Layout.Windows, *set);
    } else {
        // With neither, the windows stay as they were read and nothing is drawn here.
        return;
    }
    RedrawView(next, host, *request.msg);
}

// Why the drawing stopped at an element.
LoadStop DrawingStop(const Viewer& viewer, const MsgTable& msg) {
    LoadStop stop{LoadStop::Kind::Drawing, DecodeSjis(ModeRangeMessage(msg)), 0, {}};
    const auto [w, e] = viewer.BadMode;
    if (w >= 0 && size_t(w) < viewer.Layout.Windows.size()) {
        const vWindow& window = viewer.Layout.Windows[size_t(w)];
        if (e >= 0 && size_t(e) < window.DataList.size()) {
            stop.reason = QString("drawing mode %1 is beyond %2")
                              .arg(window.DataList[size_t(e)].Mode)
                              .arg(kHighestMode);
            if (size_t(e) < window.DataLines.size()) {
                stop.line = window.DataLines[size_t(e)];
            }
        }
    }
    return stop;
}

// The load after the description: the files, the file check and the final stretch.
void LoadFiles(Viewer& next, const LoadRequest& request, Host& host, LoadOutcome& outcome) {
    const MsgTable& msg = *request.msg;
    const FileLists& lists = next.Layout.FileList;
    // The progress counts the files of all three lists: 40, 12 and 3 files give a total of 55.
    const int total = int(lists[0].size() + lists[1].size() + lists[2].size());
    const std::unique_ptr<Progress> progress =
        host.NewProgress(kProgressTop, kProgressLeft, kProgressWidth, kProgressHeight, total);

    // The request is const, so the flag is worked on as a copy, and its final value goes to the
    // outcome.
    bool fileCheck = request.fileCheck;
    LoadSkinFiles(host, msg, lists, outcome.record.folders, next.SkinFiles, outcome.record.files,
                  fileCheck, *progress);
    CheckThumbsDb(host, msg, outcome.record.folders[kSkinList],
                  outcome.record.folders[kBasicInterfaceList], fileCheck);
    outcome.fileCheck = fileCheck;

    try {
        const int chip = next.Layout.ColorChipIndex;
        if (chip < 0 || size_t(chip) >= next.SkinFiles.size() ||
            !next.SkinFiles[size_t(chip)].Bitmap) {
            // Thrown to reach the handler below, which makes this text the reason of the stop. The
            // index is tested before it is used, since a negative one would become a huge size_t.
            throw std::out_of_range("the colorchip names no loaded file");
        }
        next.ColorChip = SampleColorChip(*next.SkinFiles[size_t(chip)].Bitmap);
        // Must be set before Arrange, because the flag is tested again after it: a drawing that
        // stops at an element lowers it, and setting it later would hide that stop.
        next.Loaded = true;
        outcome.commandsEnabled = true;
        next.BadMode = {};
        Arrange(next, request, host);
        // Also set when the drawing stopped at an element, but not when Arrange threw;
        // commandsEnabled stays true in both cases.
        outcome.arranged = true;
        if (!next.Loaded) {
            outcome.record.stop = DrawingStop(next, msg);
        }
    } catch (const std::exception& e) {
        outcome.record.stop = LoadStop{LoadStop::Kind::LoadFailed, DecodeSjis(msg[kMsgLoadFailed]),
                                       0, QString::fromStdString(e.what())};
        host.ShowMessage(msg[kMsgLoadFailed]);
        next.Loaded = false;
    }
}

} // namespace

void SetSkinPlace(LoadRequest& request, const std::filesystem::path& path) {
    std::error_code ec;
    // Both places are emptied first. StageLoad looks at the package before the folder, so one left
    // from an earlier request would win over a new folder.
    request.skin = nullptr;
    request.package.clear();
    std::filesystem::path file = path;
    // The form keeps its skin folder with a final separator; a package's path has none.
    if (!file.has_filename() && file.has_relative_path()) {
        // "skins/a.zip/" becomes "skins/a.zip", so that its name can be tested. A bare root has no
        // relative path and is left alone.
        file = file.parent_path();
    }
    // A folder that merely has a package's name is still opened as a folder.
    if (!file.empty() && Package::IsPackageName(file) && !std::filesystem::is_directory(file, ec)) {
        request.package = file;
    } else {
        request.skin = DiskFolder(path);
    }
}

bool IsSkinPlace(const std::filesystem::path& path) {
    // With an error code the tests do not throw: a path that cannot be examined is simply no skin
    // place.
    std::error_code ec;
    return std::filesystem::is_directory(path, ec) ||
           (Package::IsPackageName(path) && std::filesystem::is_regular_file(path, ec));
}

std::array<ListedFolder, 3> ListSkinFolders(std::shared_ptr<const FileSource> skin,
                                            const std::filesystem::path& programDir) {
    ListedFolder skinFolder = ListFolder(std::move(skin));
    // The subfolder is looked up before skinFolder is moved into the result; img comes from the
    // program's folder, not from the skin.
    ListedFolder basicInterface = ListSubFolder(skinFolder, "basic_interface");
    ListedFolder img = ListSubFolder(ListFolder(DiskFolder(programDir)), "img");
    return {std::move(skinFolder), std::move(basicInterface), std::move(img)};
}

std::vector<QImage> NewWindowBuffers(const WindowList& windows,
                                     const std::filesystem::path& settingTxt) {
    std::vector<QImage> buffers;
    buffers.reserve(windows.size());
    // A layout's buffers are made together and dropped together.
    BitmapArena arena;
    for (const vWindow& window : windows) {
        try {
            buffers.push_back(NewBitmap(window.Width, window.Height, kFuchsia, &arena));
        } catch (const BitmapSizeError& e) {
            // Thrown anew with the description's path and the window's name, so the user can tell
            // which window has the bad size.
            throw BitmapSizeError(settingTxt.string() + ": the window " +
                                  DecodeSjis(window.Name).toStdString() + ": " + e.what());
        }
    }
    return buffers;
}

LoadOutcome StageLoad(Viewer& next, const LoadRequest& request, Host& host) {
    LoadOutcome outcome;
    // Lowered before anything can fail, so each early way out leaves the viewer marked as not
    // loaded.
    next.Loaded = false;
    next.SkinFiles.clear();
    try {
        // A ColorChipIndex of -1 forces a reading even when the request asks for none, since there
        // is no usable description to build on.
        if ((request.readLayout || next.Layout.ColorChipIndex == -1) &&
            !ReadLayout(next, request, host, outcome)) {
            return outcome;
        }
        std::shared_ptr<const FileSource> skin = request.skin;
        if (!request.package.empty()) {
            // The record keeps the package, and the names of the skin list decide which folder
            // inside it is taken as the skin.
            outcome.record.package = Package::Open(request.package);
            std::vector<AnsiString> names;
            for (const FileNameSize& entry : next.Layout.FileList[kSkinList]) {
                names.push_back(entry.Name);
            }
            skin = outcome.record.package->BestFolder(names);
        }
        outcome.record.folders = ListSkinFolders(skin, request.programDir);
        LoadFiles(next, request, host, outcome);
    } catch (const std::exception& e) {
        // Unlike the handler in LoadFiles, this one shows no message: the caller learns of the
        // error from the record alone.
        outcome.record.stop =
            LoadStop{LoadStop::Kind::Error, QString::fromStdString(e.what()), 0, {}};
        next.Loaded = false;
    }
    outcome.loaded = next.Loaded;
    return outcome;
}

std::optional<QString> QuietLoadFailure(const LoadOutcome& outcome, const FileLists& lists,
                                        const LoadRecord& before, const FileLists& beforeLists,
                                        const std::vector<AnsiString>& lines) {
    // A stop is answered first, and each kind returns, so single files are compared only after a
    // load that ran through.
    if (const std::optional<LoadStop>& stop = outcome.record.stop) {
        switch (stop->kind) {
        case LoadStop::Kind::Line:
            return QString("setting.txt line %1: %2")
                .arg(stop->line)
                .arg(stop->line >= 1 && size_t(stop->line) <= lines.size()
                         ? DecodeSjis(lines[size_t(stop->line - 1)])
                         : stop->reason);
        case LoadStop::Kind::ColorChip:
            return QString("setting.txt names no colorchip with @");
        case LoadStop::Kind::Drawing:
            return "setting.txt: " + stop->message.simplified();
        case LoadStop::Kind::LoadFailed:
            return stop->reason;
        case LoadStop::Kind::Error:
            return stop->message;
        }
    }
    // Files that could not be read before, by list and name.
    std::set<std::pair<size_t, AnsiString>> unreadableBefore;
    for (size_t i = 0; i < before.files.size(); ++i) {
        const std::optional<FileSlot> slot = SlotOfFile(beforeLists, int64_t(i));
        if (slot && !before.files[i].unreadable.empty()) {
            // Files are matched by list and name, not by index, because an edit of the description
            // can shift the indexes between two loads.
            unreadableBefore.emplace(slot->list, beforeLists[slot->list][slot->entry].Name);
        }
    }
    for (size_t i = 0; i < outcome.record.files.size(); ++i) {
        const std::optional<FileSlot> slot = SlotOfFile(lists, int64_t(i));
        if (slot && !outcome.record.files[i].unreadable.empty() &&
            !unreadableBefore.contains({slot->list, lists[slot->list][slot->entry].Name})) {
            // Only the first newly unreadable file is named. One that was already unreadable
            // before is passed over.
            return "cannot read " + FileLabel(outcome.record, lists, int64_t(i));
        }
    }
    return std::nullopt;
}
