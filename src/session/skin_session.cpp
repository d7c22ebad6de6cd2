#include "session/skin_session.h"

#include "base/ansi.h"
#include "base/bitmap.h"
#include "base/limits.h"
#include "compose/arrangement.h"
#include "compose/compositor.h"
#include "compose/draw_mode.h"
#include "io/package.h"
#include "io/text_file.h"
#include "layout/layout_sets.h"
#include "skin/skin_names.h"
#include "skin/skin_place.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace {

// Reads the layout description into the staged viewer; false when the reading stopped at a
// line, which has then been told.
bool ReadLayout(Viewer& next, const LoadRequest& request, Host& host, LoadOutcome& outcome) {
    const MsgTable& msg = *request.msg;
    const std::filesystem::path setting = request.programDir / "setting.txt";
    const std::vector<AnsiString> lines =
        request.layoutLines ? *request.layoutLines : ReadLines(setting);
    const ReadLayoutResult result = ReadLayoutLines(lines, next.Layout);
    outcome.showItems = result.showItems;
    switch (result.status) {
    case ReadLayoutResult::Status::LineError: {
        const AnsiString message = LineErrorMessage(msg, result.lineNumber, result.rawLine);
        outcome.record.stop = LoadStop{LoadStop::Kind::Line, DecodeSjis(message), result.lineNumber,
                                       DecodeSjis(result.reason)};
        outcome.record.stop->reasonFault = result.reasonFault;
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
    LayoutSet* set = request.set >= 0 ? &next.Layout.Sets.at(size_t(request.set)) : nullptr;
    if (request.keepArrangementOf) {
        KeepArrangement(next, *request.keepArrangementOf, set);
    } else if (set) {
        PlaceWindows(next.Layout.Windows, *set);
    } else {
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
            stop.reasonFault = {ReadFault::Kind::ModeBeyond, window.DataList[size_t(e)].Mode,
                                kHighestMode};
            if (size_t(e) < window.DataLines.size()) {
                stop.line = window.DataLines[size_t(e)];
            }
        }
    }
    return stop;
}

// The files the load needs at once: the colorchip, which it samples, and every file that a
// shown image element draws in its normal look, which the view drawn at its end may show.
std::vector<bool> FilesDrawnAtOnce(const LayoutModel& layout, bool optionalShown) {
    std::vector<bool> drawn(FileCount(layout.FileList));
    auto mark = [&](int64_t index) {
        if (index >= 0 && size_t(index) < drawn.size()) {
            drawn[size_t(index)] = true;
        }
    };
    mark(layout.ColorChipIndex);
    for (const vWindow& window : layout.Windows) {
        for (const Data& e : window.DataList) {
            if (KindOfMode(e.Mode) == ModeKind::Image && ModeShown(e.Mode, optionalShown)) {
                mark(e.File);
            }
        }
    }
    return drawn;
}

// The load after the description: the files, the file check and the final stretch.
void LoadFiles(Viewer& next, const LoadRequest& request, Host& host, LoadOutcome& outcome) {
    const MsgTable& msg = *request.msg;
    const FileLists& lists = next.Layout.FileList;
    const int total = int(FileCount(lists));
    const std::unique_ptr<Progress> progress =
        host.NewProgress(kProgressTop, kProgressLeft, kProgressWidth, kProgressHeight, total);

    bool fileCheck = request.fileCheck;
    LoadSkinFiles(host, msg, lists, outcome.record.folders, next.SkinFiles, outcome.record.files,
                  fileCheck, *progress, FilesDrawnAtOnce(next.Layout, next.OptionalShown));
    CheckThumbsDb(host, msg, outcome.record.folders[kSkinList],
                  outcome.record.folders[kBasicInterfaceList], fileCheck);
    outcome.fileCheck = fileCheck;

    try {
        const int chip = next.Layout.ColorChipIndex;
        if (chip < 0 || size_t(chip) >= next.SkinFiles.size() ||
            !next.SkinFiles[size_t(chip)].Bitmap()) {
            throw std::out_of_range("the colorchip names no loaded file");
        }
        next.ColorChip = SampleColorChip(*next.SkinFiles[size_t(chip)].Bitmap());
        next.Loaded = true;
        outcome.commandsEnabled = true;
        next.BadMode = {};
        Arrange(next, request, host);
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

std::array<ListedFolder, 3> ListSkinFolders(std::shared_ptr<const FileSource> skin,
                                            const std::filesystem::path& programDir) {
    ListedFolder skinFolder = ListFolder(std::move(skin));
    ListedFolder basicInterface = ListBasicInterface(skinFolder);
    ListedFolder img = ListImgFolder(programDir);
    return {std::move(skinFolder), std::move(basicInterface), std::move(img)};
}

std::vector<QImage> NewWindowBuffers(const WindowList& windows,
                                     const std::filesystem::path& settingTxt) {
    int64_t pixels = 0;
    for (const vWindow& window : windows) {
        // A window beyond one bitmap's limit is told by its name below.
        if (window.Width > 0 && window.Height > 0 &&
            int64_t(window.Width) * window.Height <= limits::kMaxBitmapPixels) {
            pixels += int64_t(window.Width) * window.Height;
        }
    }
    if (pixels > limits::kMaxWindowPixels) {
        throw BitmapSizeError(settingTxt.string() + ": its windows hold " + std::to_string(pixels) +
                              " pixels together, more than this program accepts (" +
                              std::to_string(limits::kMaxWindowPixels) + ")");
    }
    std::vector<QImage> buffers;
    buffers.reserve(windows.size());
    // A layout's buffers are made together and dropped together.
    BitmapArena arena;
    arena.Expect(size_t(pixels) * 4);
    for (const vWindow& window : windows) {
        try {
            buffers.push_back(NewBitmap(window.Width, window.Height, kFuchsia, &arena));
        } catch (const BitmapSizeError& e) {
            throw BitmapSizeError(settingTxt.string() + ": the window " +
                                  DecodeSjis(window.Name).toStdString() + ": " + e.what());
        }
    }
    return buffers;
}

LoadOutcome StageLoad(Viewer& next, const LoadRequest& request, Host& host) {
    LoadOutcome outcome;
    next.Loaded = false;
    next.SkinFiles.clear();
    try {
        if ((request.readLayout || next.Layout.ColorChipIndex == -1) &&
            !ReadLayout(next, request, host, outcome)) {
            return outcome;
        }
        std::shared_ptr<const FileSource> skin;
        if (!request.place.IsPackage()) {
            skin = DiskFolder(request.place.Path());
        } else {
            if (request.package) {
                outcome.record.package = request.package;
            } else {
                auto read = ReadPackage(request.place.Path(), host);
                if (LoadStop* stop = std::get_if<LoadStop>(&read)) {
                    outcome.record.stop = std::move(*stop);
                    return outcome;
                }
                outcome.record.package = std::get<std::shared_ptr<const Package>>(read);
            }
            std::vector<AnsiString> names;
            for (const FileNameSize& entry : next.Layout.FileList[kSkinList]) {
                names.push_back(entry.Name);
            }
            skin = BestFolder(*outcome.record.package, names);
        }
        outcome.record.folders = ListSkinFolders(skin, request.programDir);
        LoadFiles(next, request, host, outcome);
    } catch (const std::exception& e) {
        outcome.record.stop =
            LoadStop{LoadStop::Kind::Error, QString::fromStdString(e.what()), 0, {}};
        next.Loaded = false;
    }
    outcome.loaded = next.Loaded;
    return outcome;
}

std::variant<std::shared_ptr<const Package>, LoadStop>
ReadPackage(const std::filesystem::path& file, Host& host) {
    // A large package takes a while: a bar of its own keeps the window painted.
    const std::unique_ptr<Progress> reading = host.NewProgress(
        kProgressTop, kProgressLeft, kProgressWidth, kProgressHeight, Package::kReadSteps);
    try {
        return Package::Open(file, [&] { reading->Step(); });
    } catch (const std::exception& e) {
        LoadStop stop{LoadStop::Kind::Error, QString::fromStdString(e.what()), 0, {}};
        stop.package = file.filename().string();
        if (const auto* read = dynamic_cast<const FileReadError*>(&e)) {
            stop.reasonFault = read->Fault();
        }
        return stop;
    }
}

namespace {

QuietFailure Failure(QuietFailure::Kind kind, QString name = {}, QString detail = {}) {
    QuietFailure failure;
    failure.kind = kind;
    failure.name = std::move(name);
    failure.detail = std::move(detail);
    return failure;
}

// A folder of the last load that this load found no more.
std::optional<QuietFailure> FolderFailure(const LoadRecord& record, const LoadRecord& before) {
    const ListedFolder& skin = record.folders[kSkinList];
    if (!skin.error.empty()) {
        std::error_code ec;
        const std::filesystem::path disk = skin.source->DiskPath();
        if (!disk.empty() && !std::filesystem::is_directory(disk, ec)) {
            return Failure(QuietFailure::Kind::FolderGone);
        }
        QuietFailure failure =
            Failure(QuietFailure::Kind::Error, DisplayName(disk.filename().string()),
                    QString::fromStdString(skin.error));
        failure.fault = skin.errorFault;
        return failure;
    }
    for (const size_t list : {kBasicInterfaceList, kImgList}) {
        if (before.folders[list].source && !record.folders[list].source) {
            return Failure(QuietFailure::Kind::FolderGone, DisplayName(before.folders[list].name));
        }
    }
    return std::nullopt;
}

// Why the load stopped, unless it stopped for want of a file, which the files tell better.
std::optional<QuietFailure> StopFailure(const LoadStop& stop,
                                        const std::vector<AnsiString>& lines) {
    using Kind = QuietFailure::Kind;
    switch (stop.kind) {
    case LoadStop::Kind::Line: {
        const bool known = stop.line >= 1 && size_t(stop.line) <= lines.size();
        QString detail = stop.reason;
        if (detail.isEmpty() && known) {
            detail = DecodeSjis(lines[size_t(stop.line - 1)]);
        }
        QuietFailure failure = Failure(Kind::Line, {}, detail);
        failure.line = stop.line;
        failure.fault = stop.reasonFault;
        // A description cut off while it is written ends at its bad line.
        failure.midWrite = known && size_t(stop.line) == lines.size();
        return failure;
    }
    case LoadStop::Kind::ColorChip: {
        QuietFailure failure = Failure(Kind::NoColorChip);
        failure.midWrite = true;
        return failure;
    }
    case LoadStop::Kind::Drawing:
        if (stop.line > 0 && !stop.reason.isEmpty()) {
            QuietFailure failure = Failure(Kind::Line, {}, stop.reason);
            failure.line = stop.line;
            failure.fault = stop.reasonFault;
            return failure;
        }
        return Failure(Kind::Drawing, {}, stop.message.simplified());
    case LoadStop::Kind::Error: {
        QuietFailure failure = Failure(Kind::Error, DisplayName(stop.package), stop.message);
        failure.fault = stop.reasonFault;
        return failure;
    }
    case LoadStop::Kind::LoadFailed:
        break;
    }
    return std::nullopt;
}

// Why a file that the last load read could not be read now. Each of these is also what a file
// looks like for a moment while an editor saves it.
QuietFailure FileFailure(const LoadedFile& file, const QString& name) {
    using Kind = QuietFailure::Kind;
    QuietFailure failure = Failure(Kind::FileUnreadable, name);
    failure.midWrite = true;
    if (!file.onDisk) {
        failure.kind = Kind::FileGone;
    } else if (file.bytes == 0) {
        failure.kind = Kind::FileEmpty;
    } else if (file.bytes > 0 && file.declaredBytes > file.bytes) {
        failure.kind = Kind::FileCutShort;
        failure.bytes = file.bytes;
        failure.declaredBytes = file.declaredBytes;
    } else {
        failure.detail = QString::fromStdString(file.unreadable);
        failure.fault = file.unreadableFault;
    }
    return failure;
}

} // namespace

std::optional<QuietFailure> QuietLoadFailure(const LoadOutcome& outcome, const FileLists& lists,
                                             const std::vector<SkinFile>& table,
                                             const LoadRecord& before, const FileLists& beforeLists,
                                             const std::vector<AnsiString>& lines) {
    const LoadRecord& record = outcome.record;
    // The folders are listed once the description has been read.
    if (record.folders[kSkinList].source) {
        if (std::optional<QuietFailure> gone = FolderFailure(record, before)) {
            return gone;
        }
    }
    if (record.stop) {
        if (std::optional<QuietFailure> stopped = StopFailure(*record.stop, lines)) {
            return stopped;
        }
    }
    // A zip is written from the front and its directory last: one cut short may be a save under
    // way, unless it was so when the skin was opened.
    if (record.package && !record.package->CutShort().empty() &&
        !(before.package && !before.package->CutShort().empty())) {
        QuietFailure cut = Failure(QuietFailure::Kind::PackageCutShort,
                                   DisplayName(record.package->Path().filename().string()),
                                   QString::fromStdString(record.package->CutShort()));
        cut.fault = record.package->CutShortFault();
        cut.midWrite = true;
        return cut;
    }
    // Files that could not be read before, by list and name.
    std::set<std::pair<size_t, AnsiString>> unreadableBefore;
    for (const FileOfLoad& f : FilesOfLoad(before, beforeLists)) {
        if (!f.file.unreadable.empty()) {
            unreadableBefore.emplace(f.slot.list, f.entry.Name);
        }
    }
    for (const FileOfLoad& f : FilesOfLoad(record, lists)) {
        if (!f.file.unreadable.empty() && !unreadableBefore.contains({f.slot.list, f.entry.Name})) {
            return FileFailure(f.file, FileLabel(record, lists, f.index));
        }
    }
    // A package's entries that the load looked at only as far as their headers, read whole now:
    // one damaged behind its header keeps the last load as any file that cannot be read does,
    // unless it was so before too.
    FileBuffer buffer;
    for (const FileOfLoad& f : FilesOfLoad(record, lists)) {
        if (size_t(f.index) >= table.size() || !table[size_t(f.index)].Waiting()) {
            continue; // read whole by the load, if at all
        }
        const LoadedFile whole = AsReadWhole(f.file, record.folders[f.slot.list], buffer);
        if (whole.unreadable.empty() || !f.file.unreadable.empty()) {
            continue;
        }
        const auto same = [&](const FileOfLoad& b) {
            return b.slot.list == f.slot.list && b.entry.Name == f.entry.Name;
        };
        const std::vector<FileOfLoad> last = FilesOfLoad(before, beforeLists);
        const auto was = std::find_if(last.begin(), last.end(), same);
        if (was == last.end() ||
            AsReadWhole(was->file, before.folders[was->slot.list], buffer).unreadable.empty()) {
            // Its size is the package's word, which the damage may belie: told by its fault.
            QuietFailure damaged =
                Failure(QuietFailure::Kind::FileUnreadable, FileLabel(record, lists, f.index),
                        QString::fromStdString(whole.unreadable));
            damaged.fault = whole.unreadableFault;
            // A zip written over in place may look so for a moment, as a file being saved does.
            damaged.midWrite = true;
            return damaged;
        }
    }
    if (record.stop) {
        return Failure(QuietFailure::Kind::Error, {}, record.stop->reason);
    }
    return std::nullopt;
}
