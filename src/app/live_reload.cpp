#include "app/live_reload.h"

#include "app/kelvane_form.h"
#include "base/headless_host.h"
#include "base/paths.h"
#include "base/text_file.h"
#include "compose/compositor.h"
#include "layout/reader.h"
#include "skin/load_pass.h"
#include "zoom/zoom_form.h"

#include <algorithm>
#include <set>

namespace {

// The folder of each file list as skin authors name it in messages.
const char* const kListFolders[] = {"", "basic_interface/", "img/"};

// A failed live reload, with the reason shown on the status line.
struct ReloadFailure {
    QString reason;
};

// The file list entries whose bitmap could not be read, as "folder/name.bmp".
std::set<QString> UnreadableFiles(const FileLists& lists, const std::vector<SkinFile>& table) {
    std::set<QString> unreadable;
    size_t slot = 0;
    for (size_t list = 0; list < lists.size(); ++list) {
        for (const FileNameSize& entry : lists[list]) {
            if (slot < table.size() && table[slot].Bitmap && table[slot].Bitmap->isNull()) {
                unreadable.insert(kListFolders[list] + DecodeSjis(entry.Name) + ".bmp");
            }
            ++slot;
        }
    }
    return unreadable;
}

// The first message the quiet host recorded, on one line.
QString FirstMessage(const HeadlessHost& quiet) {
    return quiet.events.front().text.simplified();
}

} // namespace

bool LiveReload::Active() {
    return form_.Item("LiveReload").Checked() && form_.V.Loaded;
}

std::vector<std::filesystem::path> LiveReload::WatchedPaths() {
    std::vector<std::filesystem::path> paths;
    if (!Active()) {
        return paths;
    }
    std::error_code ec;
    paths.push_back(form_.ProgramDir() / "setting.txt");
    const auto dirs = form_.SkinFolders();
    for (size_t list = 0; list < dirs.size(); ++list) {
        if (std::filesystem::is_directory(dirs[list], ec)) {
            // Without the final separator, as the watcher names the folder back.
            paths.push_back(dirs[list].has_filename() ? dirs[list] : dirs[list].parent_path());
        }
        for (const FileNameSize& entry : form_.V.Layout.FileList[list]) {
            const std::filesystem::path file = FindIgnoringCase(dirs[list], entry.Name + ".bmp");
            if (std::filesystem::is_regular_file(file, ec)) {
                paths.push_back(file);
            }
        }
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

void LiveReload::SetStatus(const QString& status) {
    if (status != status_) {
        status_ = status;
        host_.StateChanged(Aspect::StatusLine);
    }
}

void LiveReload::FilesChanged(const std::vector<std::filesystem::path>& changed) {
    if (!Active()) {
        return;
    }
    Viewer& current = form_.V;
    const std::filesystem::path setting = form_.ProgramDir() / "setting.txt";
    // Whatever the load says goes to this host, never to a message box.
    HeadlessHost quiet;
    quiet.defaultAnswer = false;
    try {
        Viewer next;
        next.OptionalShown = current.OptionalShown;
        next.BackBitmap = current.BackBitmap;
        next.Scratch = current.Scratch;
        next.Layout = current.Layout;
        std::optional<std::vector<ShowItem>> showItems;
        if (std::find(changed.begin(), changed.end(), setting) != changed.end()) {
            std::vector<AnsiString> lines;
            try {
                lines = ReadLines(setting);
            } catch (const std::exception& e) {
                throw ReloadFailure{QString::fromStdString(e.what())};
            }
            if (lines != current.Layout.Lines) {
                const ReadLayoutResult read = ReadLayoutLines(lines, next.Layout);
                if (read.status == ReadLayoutResult::Status::LineError) {
                    throw ReloadFailure{QString("setting.txt line %1: %2")
                                            .arg(read.lineNumber)
                                            .arg(DecodeSjis(read.rawLine))};
                }
                if (read.status == ReadLayoutResult::Status::NoColorChip) {
                    throw ReloadFailure{"setting.txt names no colorchip with @"};
                }
                showItems = read.showItems;
            }
        }

        const FileLists& lists = next.Layout.FileList;
        const int total = int(lists[0].size() + lists[1].size() + lists[2].size());
        const std::unique_ptr<Progress> progress = quiet.NewProgress(0, 0, 0, 0, total);
        bool fileCheck = false;
        LoadSkinFiles(quiet, form_.Msg, lists, form_.SkinFolders(), next.SkinFiles, fileCheck,
                      *progress);
        // A file that could not be read before either is the skin's own; one that was read
        // before is being written, or was taken away.
        const std::set<QString> before =
            UnreadableFiles(current.Layout.FileList, current.SkinFiles);
        for (const QString& file : UnreadableFiles(lists, next.SkinFiles)) {
            if (!before.contains(file)) {
                throw ReloadFailure{"cannot read " + file};
            }
        }
        const int chip = next.Layout.ColorChipIndex;
        if (chip < 0 || size_t(chip) >= next.SkinFiles.size() ||
            next.SkinFiles[size_t(chip)].Bitmap->isNull()) {
            throw ReloadFailure{"cannot read the colorchip"};
        }
        next.ColorChip = SampleColorChip(*next.SkinFiles[size_t(chip)].Bitmap);

        // The arrangement stays: windows known before keep their place, visibility and
        // stacking; new windows take what the checked set gives them and go to the back.
        const LayoutSet* checkedSet = nullptr;
        MenuItem& sets = form_.Item("S1");
        for (size_t i = 2; i < sets.Count(); ++i) {
            if (sets[i].Checked()) {
                checkedSet = &next.Layout.Sets.at(size_t(sets[i].Tag));
            }
        }
        std::vector<bool> placed(next.Layout.Windows.size(), false);
        auto indexOf = [&](const AnsiString& name) {
            for (size_t w = 0; w < next.Layout.Windows.size(); ++w) {
                if (next.Layout.Windows[w].Name == name && !placed[w]) {
                    return int(w);
                }
            }
            return -1;
        };
        for (const unsigned u : current.ZOrder) {
            const vWindow& old = current.Layout.Windows[u];
            const int w = indexOf(old.Name);
            if (w >= 0) {
                vWindow& win = next.Layout.Windows[size_t(w)];
                win.Left = old.Left;
                win.Top = old.Top;
                win.Visible = old.Visible;
                placed[size_t(w)] = true;
                next.ZOrder.push_back(unsigned(w));
            }
        }
        for (size_t w = 0; w < next.Layout.Windows.size(); ++w) {
            if (placed[w]) {
                continue;
            }
            vWindow& win = next.Layout.Windows[w];
            if (checkedSet) {
                if (const auto entry = checkedSet->find(win.Name); entry != checkedSet->end()) {
                    win.Left = entry->second.Left;
                    win.Top = entry->second.Top;
                    win.Visible = entry->second.Visible;
                }
            }
            next.ZOrder.push_back(unsigned(w));
        }

        for (const vWindow& win : next.Layout.Windows) {
            try {
                next.WindowBuffers.push_back(NewBitmap(win.Width, win.Height, kFuchsia));
            } catch (const BitmapSizeError& e) {
                throw ReloadFailure{"the window " + DecodeSjis(win.Name) + ": " + e.what()};
            }
        }
        next.Loaded = true;
        next.View = next.BackBitmap.copy();
        ::RedrawAllWindows(next, quiet, form_.Msg);
        if (!next.Loaded || !quiet.events.empty()) {
            throw ReloadFailure{"setting.txt: " + FirstMessage(quiet)};
        }

        // The view keeps its place in memory: the windows of the shell show it by reference.
        current = std::move(next);
        if (showItems) {
            form_.FillShowMenu(*showItems);
        }
        MenuItem& show = form_.Item("Show1");
        for (size_t i = 0; i < show.Count(); ++i) {
            const size_t w = size_t(show[i].Tag);
            if (w < current.Layout.Windows.size()) {
                show[i].SetChecked(current.Layout.Windows[w].Visible);
            }
        }
    } catch (const ReloadFailure& failure) {
        SetStatus("Live reload failed: " + failure.reason);
        return;
    } catch (const std::exception& e) {
        SetStatus("Live reload failed: " + QString::fromStdString(e.what()));
        return;
    }
    host_.ViewChanged(0, 0, current.View.width(), current.View.height());
    host_.StateChanged(Aspect::MainMenu);
    if (form_.ZoomForm && form_.ZoomForm->Visible()) {
        form_.ZoomForm->ZoomAt(form_.ZoomForm->PointX(), form_.ZoomForm->PointY());
    }
    SetStatus({});
}
