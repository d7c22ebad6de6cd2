// What changed between two versions of a skin, each as its load left it: the files judged by
// their pixels after loading, the windows by their pictures in the normal look, and the
// composed view. kelvane-render prints it; the viewer outlines the view's changes and blinks
// between the two versions.
#pragma once

#include "base/bitmap.h"
#include "compose/viewer.h"
#include "skin/load_pass.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// One version of a skin: the viewer a load staged or committed, and what that load found.
struct SkinVersion {
    const Viewer* viewer = nullptr;
    const LoadRecord* load = nullptr;
};

// The pixels that differ between two pictures laid over each other at their top-left corners;
// a pixel that only one of them covers differs.
struct PixelDifference {
    int64_t count = 0;
    // Bounding box of the differing pixels; empty when there are none.
    Rect box;
};

enum class Change { Changed, Added, Removed };

struct FileChange {
    Change change = Change::Changed;
    // As FileLabel names it, in the version that has it (the newer one when both have it).
    QString file;
    // The line of setting.txt that names the file in that version.
    int32_t line = 0;
    // For a changed file, what changed: any of these.
    // Bits per pixel of the older and the newer file, where both headers were read.
    std::optional<std::pair<int, int>> bitsPerPixel;
    // Sizes of the older and the newer bitmap.
    std::optional<std::pair<QSize, QSize>> size;
    // Why the older and the newer file could not be read; empty for one that was read.
    std::optional<std::pair<QString, QString>> unreadable;
    // Pixels after loading that differ, where both were read with the same size.
    std::optional<PixelDifference> pixels;
    // The windows that draw the file in either version, in any look; the newer version's window
    // order, then the windows only the older one has.
    std::vector<QString> windows;
};

struct WindowChange {
    Change change = Change::Changed;
    QString window;
    // The window's size in the older and the newer version (0 x 0 where it has none).
    QSize olderSize{0, 0};
    QSize newerSize{0, 0};
    // Pixels of the normal-look pictures that differ, in window coordinates; an added or a
    // removed window differs in all of its pixels.
    PixelDifference pixels;
};

struct VersionChanges {
    // In the newer version's load order (lists A, B, C), then the files only the older one has;
    // then the bitmaps of the skin's folders that no line names, added (the newer version's)
    // and removed (the older one's), each without a line.
    std::vector<FileChange> files;
    // The newer version's windows in window-list order, then those only the older one has.
    std::vector<WindowChange> windows;
    // The composed views, as given.
    PixelDifference view;
    // Every window's name: the newer version's in window-list order, then those only the older
    // one has; each name once.
    std::vector<QString> windowNames;

    bool Any() const { return !files.empty() || !windows.empty() || view.count != 0; }
};

// Compares two loaded versions. Files are matched by their list and their name in setting.txt
// (in any letter case); windows by name, the n-th window of a name with the n-th. The views are
// compared as they are: callers give versions drawn in their normal look with one arrangement.
// Raises WindowDrawingError when a window cannot be drawn.
VersionChanges CompareVersions(const SkinVersion& newer, const SkinVersion& older);

PixelDifference ComparePictures(const QImage& a, const QImage& b);

// The differing pixels of two pictures of one size in boxes for outlining: one box around each
// group of differing pixels that touch (or lie within two pixels of each other), in the order
// of their top rows.
std::vector<Rect> ChangedRegions(const QImage& a, const QImage& b);

// The view of `viewer` drawn anew in the normal look, as arranged, without touching `viewer`.
QImage NormalView(const Viewer& viewer);

// "3 windows changed, 41 pixels; 2 files changed" or "No changes": the windows that differ
// (changed, added or removed) and their differing pixels, then the files that differ.
QString ChangesSummary(const VersionChanges& changes);
