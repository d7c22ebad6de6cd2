/*
 * Finds what differs between two versions of a skin and reports it by file, by window and by pixel
 * of the view. Files are matched by list and case-folded name, windows by name and order, and both
 * lead to picture comparisons that share one row scanner, which yields runs of differing pixels.
 * Runs are either summed into a count and one box, or grouped into nearby regions for outlining.
 * Windows are drawn anew on copies of the viewers, so the versions passed in stay as they were.
 * Pairs in the results hold the older value first, though the functions take the newer version
 * first.
 */
#include "authoring/compare.h"

#include "base/headless_host.h"
#include "base/msg_table.h"
#include "compose/arrangement.h"
#include "compose/draw_mode.h"
#include "compose/drawing_copy.h"
#include "skin/skin_names.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <numeric>
#include <set>
#include <unordered_map>

namespace {

// Masks off the top byte of a 32-bit pixel, so 0xFF102030 and 0x00102030 count as the same colour.
constexpr uint32_t kRgb = 0xFFFFFF;

// Edges are half-open, so a box with Left equal to Right covers nothing. Extend takes such a box
// as not started yet.
bool IsEmpty(const Rect& r) {
    return r.Left >= r.Right || r.Top >= r.Bottom;
}

// Grows the box to cover one more rectangle: {5, 2, 8, 3} extended by 3, 4, 6, 5 becomes {3, 2, 8,
// 5}. An empty box is replaced, not merged, or its zero corner would stretch every result to the
// top left of the picture.
void Extend(Rect& box, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (IsEmpty(box)) {
        box = {left, top, right, bottom};
        return;
    }
    box = {std::min(box.Left, left), std::min(box.Top, top), std::max(box.Right, right),
           std::max(box.Bottom, bottom)};
}

// The row's differing pixels as runs [start, end), the columns beyond `common` (covered by one
// picture only) included up to `width`.
template <class OnRun>
void DifferingRuns(const QImage& a, const QImage& b, int y, int width, OnRun&& onRun) {
    const bool inA = y < a.height();
    const bool inB = y < b.height();
    // A row that only one picture has gets no common columns, so the last step reports it as a
    // single run over the full width.
    const int common = inA && inB ? std::min(a.width(), b.width()) : 0;
    if (common > 0) {
        const auto* ra = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const uint32_t*>(b.constScanLine(y));
        // Equal rows are passed over quickly here. The comparison also sees the top byte, so a
        // mismatch only means the row needs the masked look at each pixel, which may still find no
        // run.
        if (std::memcmp(ra, rb, size_t(common) * 4) != 0) {
            int x = 0;
            while (x < common) {
                if (((ra[x] ^ rb[x]) & kRgb) == 0) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < common && ((ra[x] ^ rb[x]) & kRgb) != 0) {
                    ++x;
                }
                onRun(start, x);
            }
        }
    }
    // With widths 10 and 12 this reports [10, 12) on each row both pictures have. The run may
    // directly follow one that ended at `common`; the two are reported apart.
    if (common < width) {
        onRun(common, width);
    }
}

// Why a file could not be read; empty when it was. A file that is not there has no state.
struct FileState {
    // Stays false for an index outside the load or a listed file that was not found on disk; the
    // other fields then keep their defaults.
    bool present = false;
    QString unreadable;
    // 0 stands for a depth that is not known, which CompareFile leaves out of the comparison.
    int bitsPerPixel = 0;
    // Points into the viewer's own slot, so it is good only as long as that viewer and its
    // SkinFiles are left alone. Null when the file was unreadable or has no slot.
    const QImage* bitmap = nullptr;
};

FileState StateOf(const SkinVersion& v, int64_t index) {
    FileState s;
    // CompareFiles passes -1 for a file the other version does not list, which ends here as a file
    // that is not present.
    if (index < 0 || size_t(index) >= v.load->files.size()) {
        return s;
    }
    // A copy, because AsReadWhole below may return it altered while the load record must stay as
    // it is.
    LoadedFile f = v.load->files[size_t(index)];
    if (!f.onDisk) {
        return s;
    }
    const SkinFile* slot =
        size_t(index) < v.viewer->SkinFiles.size() ? &v.viewer->SkinFiles[size_t(index)] : nullptr;
    if (slot) {
        // A package's entry damaged behind its header is told as a file the load could not read.
        f = AsReadWhole(std::move(f), *slot);
    }
    s.present = true;
    s.unreadable = QString::fromStdString(f.unreadable);
    s.bitsPerPixel = f.bitsPerPixel;
    // The bitmap of an unreadable file is withheld, so CompareFile reports the change of
    // readability without comparing pixels as well.
    if (s.unreadable.isEmpty() && slot) {
        s.bitmap = slot->Bitmap();
    }
    return s;
}

// A file by its list and its name in setting.txt, in any letter case.
using FileKey = std::pair<size_t, QString>;

// The list is part of the key, so one name in two lists makes two files, while Main.bmp and
// MAIN.BMP in the same list are one.
FileKey KeyOf(const FileLists& lists, FileSlot slot) {
    return {slot.list, DecodeSjis(lists[slot.list][slot.entry].Name).toCaseFolded()};
}

// The first file index of each key, in load order.
std::vector<std::pair<FileKey, int32_t>> FilesByKey(const FileLists& lists) {
    std::vector<std::pair<FileKey, int32_t>> out;
    std::set<FileKey> seen;
    for (size_t list = 0; list < lists.size(); ++list) {
        for (size_t entry = 0; entry < lists[list].size(); ++entry) {
            FileKey key = KeyOf(lists, {list, entry});
            // A name listed twice in one list keeps its first index; later entries are dropped, so
            // each key occurs once in the result.
            if (seen.insert(key).second) {
                out.emplace_back(std::move(key), FileIndexOf(lists, {list, entry}));
            }
        }
    }
    return out;
}

// Gives 0 when the index belongs to no slot or no line was recorded for it.
int32_t LineOf(const LayoutModel& layout, int64_t index) {
    const std::optional<FileSlot> slot = SlotOfFile(layout.FileList, index);
    if (!slot || slot->entry >= layout.FileLines[slot->list].size()) {
        return 0;
    }
    return layout.FileLines[slot->list][slot->entry];
}

// The file indexes an element takes pixels or colours from, in the looks it has.
void FilesOfElement(const Viewer& viewer, const Data& d, std::set<int64_t>& files) {
    // An optional element that is not shown at present adds no files, so its window is not named
    // for them.
    if (!ModeShown(d.Mode, viewer.OptionalShown)) {
        return;
    }
    const ModeKind kind = KindOfMode(d.Mode);
    if (kind == ModeKind::Image) {
        // A look may name a keyword (BUFFEREXPORT) instead of a file: only indexes are files.
        for (const int32_t f :
             {d.File, HasHoverLook(d) ? d.Arg1 : NONFILE, HasPressedLook(d) ? d.Arg2 : NONFILE}) {
            if (f >= 0) {
                files.insert(f);
            }
        }
    } else if (IsFill(kind) || (kind == ModeKind::Text && TextFromColorChip(d.Mode))) {
        // Fills, and text coloured from the chip, name no file of their own: a change to the
        // colour chip file is what alters them.
        files.insert(viewer.Layout.ColorChipIndex);
    }
}

// The names of the windows of `v` that draw each file index.
std::map<int64_t, std::vector<QString>> WindowsByFile(const Viewer& v) {
    std::map<int64_t, std::vector<QString>> out;
    for (const vWindow& w : v.Layout.Windows) {
        // A set for each window, so ten elements drawing from one file still add the window's name
        // only once.
        std::set<int64_t> files;
        for (const Data& d : w.DataList) {
            FilesOfElement(v, d, files);
        }
        for (const int64_t f : files) {
            out[f].push_back(DecodeSjis(w.Name));
        }
    }
    return out;
}

// Keeps the order in which names first came, so names added from the newer version stay ahead of
// those only the older one has.
void AddNames(std::vector<QString>& names, const std::vector<QString>& more) {
    for (const QString& n : more) {
        if (std::find(names.begin(), names.end(), n) == names.end()) {
            names.push_back(n);
        }
    }
}

// What changed in a file both versions list; nothing when it did not.
std::optional<FileChange> CompareFile(const FileState& newer, const FileState& older) {
    FileChange c;
    if (newer.unreadable != older.unreadable) {
        c.unreadable = std::pair(older.unreadable, newer.unreadable);
    }
    // A change from 8 to 24 bits is stored as (8, 24).
    if (newer.bitsPerPixel != older.bitsPerPixel && newer.bitsPerPixel != 0 &&
        older.bitsPerPixel != 0) {
        c.bitsPerPixel = std::pair(older.bitsPerPixel, newer.bitsPerPixel);
    }
    // Size and pixels exclude each other: pixels are compared only between bitmaps of equal size,
    // so a resized bitmap reports its two sizes and no count.
    if (newer.bitmap && older.bitmap) {
        if (newer.bitmap->size() != older.bitmap->size()) {
            c.size = std::pair(older.bitmap->size(), newer.bitmap->size());
        } else if (const PixelDifference d = ComparePictures(*newer.bitmap, *older.bitmap);
                   d.count != 0) {
            c.pixels = d;
        }
    }
    if (!c.unreadable && !c.bitsPerPixel && !c.size && !c.pixels) {
        return std::nullopt;
    }
    return c;
}

// The bitmaps of the skin's two folders that no line of `lists` names, as Windows finds them
// (case-folded), each with its label.
std::map<std::pair<size_t, QString>, QString> UnnamedBitmaps(const LoadRecord& load,
                                                             const FileLists& lists) {
    // One set for each file list. They hold the names found on disk, not those written in
    // setting.txt, so the folder entries below can be looked up exactly, without case folding.
    std::array<std::set<std::string>, 3> named;
    for (size_t i = 0; i < load.files.size(); ++i) {
        const std::optional<FileSlot> slot = SlotOfFile(lists, int64_t(i));
        if (slot && load.files[i].onDisk) {
            named[slot->list].insert(*load.files[i].onDisk);
        }
    }
    std::map<std::pair<size_t, QString>, QString> out;
    for (const size_t list : {kSkinList, kBasicInterfaceList}) {
        for (const SourceEntry& e : load.folders[list].entries) {
            if (e.type == SourceEntry::Type::File && EndsWithBmp(e.name) &&
                !named[list].contains(e.name)) {
                out.emplace(std::pair(list, DisplayName(e.name).toCaseFolded()),
                            FolderLabel(load, list) + DisplayName(e.name));
            }
        }
    }
    return out;
}

// Every bitmap of the skin's two folders, as Windows finds them (case-folded).
std::set<std::pair<size_t, QString>> AllBitmaps(const LoadRecord& load) {
    // Takes in the bitmaps that lines name as well, so that CompareFiles can tell a bitmap missing
    // from a folder from one that merely gained or lost its line.
    std::set<std::pair<size_t, QString>> out;
    for (const size_t list : {kSkinList, kBasicInterfaceList}) {
        for (const SourceEntry& e : load.folders[list].entries) {
            if (e.type == SourceEntry::Type::File && EndsWithBmp(e.name)) {
                out.emplace(list, DisplayName(e.name).toCaseFolded());
            }
        }
    }
    return out;
}

// Works in three passes, which also set the order of the result: files the newer version lists,
// files only the older one lists, then bitmaps no line names.
std::vector<FileChange> CompareFiles(const SkinVersion& newer, const SkinVersion& older) {
    const FileLists& newLists = newer.viewer->Layout.FileList;
    const FileLists& oldLists = older.viewer->Layout.FileList;
    const auto newWindows = WindowsByFile(*newer.viewer);
    const auto oldWindows = WindowsByFile(*older.viewer);
    auto windowsOf = [](const std::map<int64_t, std::vector<QString>>& byFile, int64_t index) {
        const auto it = byFile.find(index);
        return it == byFile.end() ? std::vector<QString>() : it->second;
    };

    std::map<FileKey, int32_t> oldByKey;
    const auto oldFiles = FilesByKey(oldLists);
    for (const auto& [key, index] : oldFiles) {
        oldByKey.emplace(key, index);
    }
    std::set<FileKey> matched;
    std::vector<FileChange> out;
    for (const auto& [key, index] : FilesByKey(newLists)) {
        const FileState now = StateOf(newer, index);
        const auto old = oldByKey.find(key);
        const int32_t oldIndex = old == oldByKey.end() ? -1 : old->second;
        // Marked even if the file turns out unchanged, since the second pass takes every unmarked
        // older file as removed.
        if (old != oldByKey.end()) {
            matched.insert(key);
        }
        const FileState before = StateOf(older, oldIndex);
        std::optional<FileChange> c;
        // Being present decides, not being listed: a file both versions list but only the newer
        // has on disk is added. One that neither has on disk gives no change.
        if (now.present && !before.present) {
            c = FileChange{};
            c->change = Change::Added;
        } else if (!now.present && before.present) {
            c = FileChange{};
            c->change = Change::Removed;
        } else if (now.present) {
            c = CompareFile(now, before);
        }
        if (!c) {
            continue;
        }
        // Label and line come from the version that has the file. For a removal oldIndex is valid
        // here, because a file with index -1 is never present.
        const bool fromOlder = c->change == Change::Removed;
        c->file = fromOlder ? FileLabel(*older.load, oldLists, oldIndex)
                            : FileLabel(*newer.load, newLists, index);
        c->line = fromOlder ? LineOf(older.viewer->Layout, oldIndex)
                            : LineOf(newer.viewer->Layout, index);
        // Windows of both versions are named, so a window that stopped drawing from the file still
        // appears.
        AddNames(c->windows, windowsOf(newWindows, index));
        if (oldIndex >= 0) {
            AddNames(c->windows, windowsOf(oldWindows, oldIndex));
        }
        out.push_back(std::move(*c));
    }
    for (const auto& [key, index] : oldFiles) {
        // An older listing whose file was not on disk either is passed over, as nothing was lost.
        if (matched.contains(key) || !StateOf(older, index).present) {
            continue;
        }
        FileChange c;
        c.change = Change::Removed;
        c.file = FileLabel(*older.load, oldLists, index);
        c.line = LineOf(older.viewer->Layout, index);
        c.windows = windowsOf(oldWindows, index);
        out.push_back(std::move(c));
    }
    // A bitmap that no line names is still handed out: one the other version's folder lacks
    // was added or removed.
    const auto newBitmaps = AllBitmaps(*newer.load);
    const auto oldBitmaps = AllBitmaps(*older.load);
    for (const auto& [key, label] : UnnamedBitmaps(*newer.load, newLists)) {
        // Looked up among all the older bitmaps, named or not: a file that only lost its line in
        // setting.txt was not added.
        if (!oldBitmaps.contains(key)) {
            FileChange& c = out.emplace_back();
            c.change = Change::Added;
            c.file = label;
        }
    }
    for (const auto& [key, label] : UnnamedBitmaps(*older.load, oldLists)) {
        if (!newBitmaps.contains(key)) {
            FileChange& c = out.emplace_back();
            c.change = Change::Removed;
            c.file = label;
        }
    }
    return out;
}

// Every window's normal-look picture, shown or hidden.
std::vector<QImage> NormalLooks(const Viewer& viewer) {
    HeadlessHost quiet;
    // One working copy serves all the windows, and the caller's viewer is not drawn on. The
    // pictures keep the order of Layout.Windows, which CompareWindows relies on to index them.
    Viewer work = DrawingCopy(viewer);
    std::vector<QImage> looks;
    looks.reserve(work.Layout.Windows.size());
    for (size_t w = 0; w < work.Layout.Windows.size(); ++w) {
        looks.push_back(DrawWindowAlone(work, quiet, BuiltInMessages(), int(w)));
    }
    return looks;
}

// Counts every pixel of an added or removed window as differing: 100 by 40 gives 4000 and the box
// {0, 0, 100, 40}. The product is taken in 64 bits.
PixelDifference Whole(const QImage& picture) {
    return {int64_t(picture.width()) * picture.height(),
            IsEmpty({0, 0, picture.width(), picture.height()})
                ? Rect{}
                : Rect{0, 0, picture.width(), picture.height()}};
}

std::vector<WindowChange> CompareWindows(const Viewer& newer, const Viewer& older) {
    const std::vector<QImage> newLooks = NormalLooks(newer);
    const std::vector<QImage> oldLooks = NormalLooks(older);
    // The older windows of each name, in order; the n-th of a name answers the n-th.
    std::unordered_map<AnsiString, std::vector<size_t>> oldByName;
    // Filled from the last window to the first, so that back() is the earliest one left. Older
    // windows 0 and 3 of one name are stored as 3, 0; the first newer namesake takes 0, the second
    // 3, and a third counts as added.
    for (size_t w = older.Layout.Windows.size(); w-- > 0;) {
        oldByName[older.Layout.Windows[w].Name].push_back(w);
    }
    std::vector<bool> oldMatched(older.Layout.Windows.size(), false);
    std::vector<WindowChange> out;
    for (size_t w = 0; w < newer.Layout.Windows.size(); ++w) {
        const vWindow& win = newer.Layout.Windows[w];
        WindowChange c;
        c.window = DecodeSjis(win.Name);
        c.newerSize = newLooks[w].size();
        // Creates an empty list for a name the older version lacks, so an unknown name and one
        // whose windows are used up are handled alike.
        auto& same = oldByName[win.Name];
        if (same.empty()) {
            c.change = Change::Added;
            c.pixels = Whole(newLooks[w]);
            out.push_back(std::move(c));
            continue;
        }
        const size_t o = same.back();
        same.pop_back();
        oldMatched[o] = true;
        c.olderSize = oldLooks[o].size();
        c.pixels = ComparePictures(newLooks[w], oldLooks[o]);
        // Only the pictures decide: a matched window that looks the same is left out whatever else
        // about it changed. A new size does count, as columns or rows beyond the smaller picture
        // differ.
        if (c.pixels.count != 0) {
            out.push_back(std::move(c));
        }
    }
    for (size_t o = 0; o < older.Layout.Windows.size(); ++o) {
        if (!oldMatched[o]) {
            WindowChange c;
            c.change = Change::Removed;
            c.window = DecodeSjis(older.Layout.Windows[o].Name);
            c.olderSize = oldLooks[o].size();
            c.pixels = Whole(oldLooks[o]);
            out.push_back(std::move(c));
        }
    }
    return out;
}

// Groups of runs that touch, through a union-find over the runs.
class RunGroups {
public:
    // Each run starts as its own root, and its index is its place in the order of adding: top row
    // first, left to right within a row.
    size_t Add(int y, int start, int end) {
        runs_.push_back({y, start, end});
        parent_.push_back(parent_.size());
        return runs_.size() - 1;
    }
    // The smaller root stays, so a group's root is always its earliest run. ChangedRegions depends
    // on this for the order of its boxes.
    void Join(size_t a, size_t b) {
        a = Root(a);
        b = Root(b);
        if (a != b) {
            parent_[std::max(a, b)] = std::min(a, b);
        }
    }
    size_t Root(size_t a) {
        while (parent_[a] != a) {
            // Halves the path while climbing, which keeps later lookups short; this is why Root is
            // not const.
            parent_[a] = parent_[parent_[a]];
            a = parent_[a];
        }
        return a;
    }
    struct Run {
        int y, start, end;
    };
    // References to single runs do not survive the next Add, which may move the storage.
    const std::vector<Run>& Runs() const { return runs_; }

private:
    std::vector<Run> runs_;
    std::vector<size_t> parent_;
};

// Differing pixels this close (in rows and in columns) belong to one region.
constexpr int kRegionGap = 2;
// More regions than this are boxed by tiles of the view instead: an outline per pixel of a
// changed background would hide the view.
constexpr size_t kMostRegions = 256;
// Side of a square tile in pixels, counted from the top left corner of the view.
constexpr int kRegionTile = 32;

} // namespace

// Compares over the larger width and the larger height. Pictures of 10 by 4 and 12 by 4 that agree
// in their common part give a count of 8 and the box {10, 0, 12, 4}; two null pictures give 0.
PixelDifference ComparePictures(const QImage& a, const QImage& b) {
    PixelDifference d;
    const int width = std::max(a.width(), b.width());
    const int height = std::max(a.height(), b.height());
    for (int y = 0; y < height; ++y) {
        DifferingRuns(a, b, y, width, [&](int start, int end) {
            d.count += end - start;
            Extend(d.box, start, y, end, y + 1);
        });
    }
    return d;
}

// Sweeps the rows from top to bottom, joining each new run to those near it, then boxes each
// group. Runs come left to right within a row, so only the previous one has to be checked there.
std::vector<Rect> ChangedRegions(const QImage& a, const QImage& b) {
    const int width = std::max(a.width(), b.width());
    const int height = std::max(a.height(), b.height());
    RunGroups groups;
    // The runs of the last kRegionGap rows, which the runs of this row may touch.
    std::vector<size_t> recent;
    size_t firstOfRow = 0;
    for (int y = 0; y < height; ++y) {
        firstOfRow = groups.Runs().size();
        DifferingRuns(a, b, y, width, [&](int start, int end) {
            const size_t run = groups.Add(y, start, end);
            // The gap is the number of equal columns between the runs: [0, 5) and [7, 9) are 2
            // apart and join, [0, 5) and [8, 9) are not joined by this test.
            if (run > firstOfRow && start - groups.Runs()[run - 1].end <= kRegionGap) {
                groups.Join(run - 1, run);
            }
            for (const size_t r : recent) {
                const auto& other = groups.Runs()[r];
                // True when the column ranges overlap or lie at most kRegionGap apart, whichever
                // of the two is further left.
                if (start <= other.end + kRegionGap && other.start <= end + kRegionGap) {
                    groups.Join(r, run);
                }
            }
        });
        // After row 10 the runs of rows 8 to 10 remain, so row 11 can still join row 8 across two
        // unchanged rows, the same gap as allowed between columns. This row's runs are added only
        // now, so the loop above meets earlier rows alone.
        recent.erase(std::remove_if(recent.begin(), recent.end(),
                                    [&](size_t r) { return groups.Runs()[r].y < y - kRegionGap; }),
                     recent.end());
        for (size_t r = firstOfRow; r < groups.Runs().size(); ++r) {
            recent.push_back(r);
        }
    }
    std::map<size_t, Rect> boxes;
    for (size_t r = 0; r < groups.Runs().size(); ++r) {
        const auto& run = groups.Runs()[r];
        Extend(boxes[groups.Root(r)], run.start, run.y, run.end, run.y + 1);
    }
    if (boxes.size() > kMostRegions) {
        std::map<std::pair<int, int>, Rect> tiles;
        for (const auto& run : groups.Runs()) {
            for (int x = run.start; x < run.end;) {
                // Cuts the run at tile borders: [30, 70) becomes [30, 32), [32, 64) and [64, 70).
                // Each box hugs the differing pixels in its tile and does not fill the tile.
                const int tileEnd = std::min(run.end, (x / kRegionTile + 1) * kRegionTile);
                Extend(tiles[{run.y / kRegionTile, x / kRegionTile}], x, run.y, tileEnd, run.y + 1);
                x = tileEnd;
            }
        }
        std::vector<Rect> out;
        for (const auto& [tile, box] : tiles) {
            out.push_back(box);
        }
        return out;
    }
    // The roots are the groups' first runs: their order is the order of the top rows.
    std::vector<Rect> out;
    for (const auto& [root, box] : boxes) {
        out.push_back(box);
    }
    return out;
}

QImage NormalView(const Viewer& viewer) {
    HeadlessHost quiet;
    Viewer work = DrawingCopy(viewer);
    // Drops the picture that came with the copy, so nothing drawn earlier can remain in the
    // result.
    work.View = QImage();
    RedrawView(work, quiet, BuiltInMessages());
    return work.View;
}

VersionChanges CompareVersions(const SkinVersion& newer, const SkinVersion& older) {
    VersionChanges changes;
    changes.files = CompareFiles(newer, older);
    changes.windows = CompareWindows(*newer.viewer, *older.viewer);
    // Compares the views as both viewers hold them now, without drawing them again. A caller that
    // wants hover or pressed looks left out has to see to that beforehand.
    changes.view = ComparePictures(newer.viewer->View, older.viewer->View);
    for (const Viewer* v : {newer.viewer, older.viewer}) {
        std::vector<QString> names;
        for (const vWindow& w : v->Layout.Windows) {
            names.push_back(DecodeSjis(w.Name));
        }
        // Names from the newer version come first, then those only the older one has, each once.
        AddNames(changes.windowNames, names);
    }
    return changes;
}

// Gives one line such as "2 windows changed, 1 pixel; 3 files changed". The pixels are summed over
// the windows, with added and removed ones counted in full.
QString ChangesSummary(const VersionChanges& changes) {
    auto count = [](int64_t n, const char* one, const char* many) {
        return QString("%1 %2").arg(n).arg(n == 1 ? one : many);
    };
    QStringList parts;
    if (!changes.windows.empty()) {
        const int64_t pixels = std::accumulate(
            changes.windows.begin(), changes.windows.end(), int64_t(0),
            [](int64_t sum, const WindowChange& w) { return sum + w.pixels.count; });
        parts << count(int64_t(changes.windows.size()), "window", "windows") + " changed, " +
                     count(pixels, "pixel", "pixels");
    }
    if (!changes.files.empty()) {
        parts << count(int64_t(changes.files.size()), "file", "files") + " changed";
    }
    // The view is mentioned only when neither a window nor a file changed, since otherwise those
    // already tell of the change.
    if (parts.isEmpty() && changes.view.count != 0) {
        parts << "the view changed, " + count(changes.view.count, "pixel", "pixels");
    }
    return parts.isEmpty() ? QString("No changes") : parts.join("; ");
}
