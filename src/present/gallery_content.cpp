/*
 * Turns what a load and its viewer hold into the gallery's own data for one skin.
 * AddGalleryContent joins the folder listings with what the load read of each file, then takes the
 * window count and the optional flag from the viewer if a view was made. GallerySkinChanged asks
 * the file system alone and needs no load. GalleryThumbnail copies the covered part of the view
 * into a grey image and averages it down in square blocks. No state is kept between calls.
 */
#include "present/gallery_content.h"

#include "base/ansi.h"
#include "base/bitmap.h"
#include "base/limits.h"
#include "compose/draw_mode.h"
#include "skin/skin_names.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Where the shown windows leave the view: a grey no skin is likely to be made of.
constexpr uint32_t kNeutral = 0xD8D8D8;

bool EndsWithTxt(const std::string& name) {
    // Without this test, size() - 4 would wrap around for a short name and substr would throw.
    // "README.TXT" passes, as the ending is compared in lower case.
    if (name.size() < 4) {
        return false;
    }
    std::string end = name.substr(name.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return end == ".txt";
}

// The file's bytes, or nothing when it cannot be read; at most `maxBytes` of them.
std::optional<std::string> ReadEntry(const FileSource& source, const std::string& name,
                                     int64_t maxBytes) {
    FileBuffer buffer;
    try {
        const std::span<const uint8_t> bytes = source.Read(name, maxBytes, buffer);
        // Copied out, because the span may point into `buffer`, which ends with this function.
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    } catch (const FileReadError&) {
        return std::nullopt;
    }
}

// The size in bytes, or -1 when it cannot be told. A source with a path on disk is asked through
// the file system; another has to be read to be measured.
int64_t EntrySize(const FileSource& source, const std::string& name) {
    const fs::path disk = source.DiskPath();
    if (!disk.empty()) {
        std::error_code ec;
        const uintmax_t size = fs::file_size(disk / name, ec);
        return ec ? -1 : int64_t(size);
    }
    const std::optional<std::string> bytes = ReadEntry(source, name, limits::kMaxPackageFileBytes);
    return bytes ? int64_t(bytes->size()) : -1;
}

// The file clock's epoch is up to the library, so the time is moved to the system clock first;
// fractions of a second are dropped.
int64_t Seconds(fs::file_time_type time) {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::file_clock::to_sys(time).time_since_epoch())
        .count();
}

} // namespace

void AddGalleryContent(GallerySkin& skin, const LoadRecord& record, const Viewer& viewer) {
    // What the load read of each file, a package's entry damaged behind its header told as the
    // file that cannot be read that it is.
    std::vector<LoadedFile> files = record.files;
    for (size_t i = 0; i < files.size() && i < viewer.SkinFiles.size(); ++i) {
        files[i] = AsReadWhole(std::move(files[i]), viewer.SkinFiles[i]);
    }
    // The same for the files of the skin's two folders, by list and name on disk.
    std::map<std::pair<size_t, std::string>, const LoadedFile*> read;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::optional<FileSlot> slot = SlotOfFile(viewer.Layout.FileList, int64_t(i));
        if (slot && slot->list != kImgList && files[i].onDisk) {
            // The list is part of the key because both folders may hold a file of the same name.
            // The pointers stay good only while `files` is not resized.
            read[{slot->list, *files[i].onDisk}] = &files[i];
        }
    }
    skin.files.clear();
    skin.texts.clear();
    for (const size_t list : {size_t(kSkinList), size_t(kBasicInterfaceList)}) {
        const ListedFolder& folder = record.folders[list];
        if (!folder.source) {
            continue;
        }
        // Goes by the folder's entries, not by the load's files, so a file that the load did not
        // read is listed too.
        for (const SourceEntry& entry : folder.entries) {
            if (entry.type != SourceEntry::Type::File) {
                continue;
            }
            GalleryFile file;
            file.name = FolderLabel(record, list) + DisplayName(entry.name);
            const auto it = read.find({list, entry.name});
            if (it != read.end() && it->second->bytes >= 0) {
                file.bytes = it->second->bytes;
                file.depth = it->second->bitsPerPixel;
                file.width = it->second->width;
                file.height = it->second->height;
            } else {
                // Only the size is found here; depth and dimensions keep their initial values.
                file.bytes = EntrySize(*folder.source, entry.name);
            }
            skin.files.push_back(file);
            if (list == kSkinList && EndsWithTxt(entry.name)) {
                const std::optional<std::string> bytes =
                    ReadEntry(*folder.source, entry.name, limits::kMaxTextFileBytes);
                // A text that cannot be read stays in the list with empty text. The cut counts
                // QString characters after decoding, not bytes of the file.
                GalleryText text{file.name, bytes ? DisplayName(*bytes) : QString(), false};
                if (text.text.size() > kGalleryTextShown) {
                    text.text.truncate(kGalleryTextShown);
                    text.cut = true;
                }
                skin.texts.push_back(text);
            }
        }
    }
    if (!viewer.Loaded) {
        // Files and texts are filled by now even without a view; `windows` and `optional` stay as
        // the caller had them.
        return;
    }
    skin.windows = 0;
    skin.optional = false;
    for (const vWindow& window : viewer.Layout.Windows) {
        skin.windows += window.Visible ? 1 : 0;
        for (const Data& element : window.DataList) {
            // An optional image of the skin's own files, read as a bitmap.
            const std::optional<FileSlot> slot =
                IsOptionalImage(element.Mode) ? SlotOfFile(viewer.Layout.FileList, element.File)
                                              : std::nullopt;
            // A negative File turns into a huge size_t and fails the bound, so it never indexes
            // `files`.
            if (slot && slot->list != kImgList && size_t(element.File) < files.size() &&
                files[size_t(element.File)].onDisk &&
                files[size_t(element.File)].unreadable.empty()) {
                skin.optional = true;
            }
        }
    }
}

int64_t GallerySkinChanged(const fs::path& skin) {
    std::error_code ec;
    fs::file_time_type newest = fs::last_write_time(skin, ec);
    if (ec) {
        return 0;
    }
    if (fs::is_directory(skin, ec)) {
        // An error in the walk ends it with the newest time found so far. A time that cannot be
        // read has its own error code and comes back as the smallest value, which max() passes
        // over.
        for (fs::recursive_directory_iterator it(skin, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code time;
            newest = std::max(newest, it->last_write_time(time));
            // Entries of the skin folder itself have depth 0: for a/b/c the times of a and b
            // count, and c is not visited.
            if (it.depth() >= 1) {
                it.disable_recursion_pending();
            }
        }
    }
    return Seconds(newest);
}

QImage GalleryThumbnail(const Viewer& viewer) {
    const QImage& view = viewer.View;
    const QRect whole = view.rect();
    QRect box;
    std::vector<QRect> shown;
    for (const vWindow& window : viewer.Layout.Windows) {
        // Clipped to the view, so that the copy below stays inside its rows and columns.
        const QRect rect = QRect(window.Left, window.Top, window.Width, window.Height) & whole;
        if (window.Visible && !rect.isEmpty()) {
            shown.push_back(rect);
            box |= rect;
        }
    }
    if (box.isEmpty()) {
        box = whole;
        shown = {whole};
    }
    QImage part = NewBitmap(box.width(), box.height(), kNeutral);
    // Rows taken once, not through scanLine() for every row.
    const uchar* viewBits = view.constBits();
    const qsizetype viewStride = view.bytesPerLine();
    uchar* partBits = part.bits();
    const qsizetype partStride = part.bytesPerLine();
    for (const QRect& rect : shown) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto* from = reinterpret_cast<const uint32_t*>(viewBits + y * viewStride);
            auto* to = reinterpret_cast<uint32_t*>(partBits + (y - box.top()) * partStride);
            for (int x = rect.left(); x <= rect.right(); ++x) {
                // The top byte is dropped so that alpha cannot hide the key colour, and written
                // back as opaque.
                const uint32_t pixel = from[x] & 0xFFFFFF;
                to[x - box.left()] = 0xFF000000u | (pixel == kFuchsia ? kNeutral : pixel);
            }
        }
    }
    // Rounded up: 500 wide gives 739 / 240 = 3 and a thumbnail 166 wide, the last 2 columns left
    // out; 240 wide gives 1 and is returned as it is.
    const int step = (box.width() + kGalleryThumbWidth - 1) / kGalleryThumbWidth;
    if (step <= 1) {
        return part;
    }
    const int w = box.width() / step;
    // A part lower than one step would otherwise come out 0 high.
    const int h = std::max(1, box.height() / step);
    QImage thumb = NewBitmap(w, h);
    uchar* thumbBits = thumb.bits();
    const qsizetype thumbStride = thumb.bytesPerLine();
    // Each thumbnail row is the mean of `step` rows of the part, summed row by row.
    std::vector<uint32_t> sums(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        // Less than `step` only in that low case: 2 rows at step 3 give 2, and the divisor `n`
        // follows, so the mean stays right.
        const int rows = std::min(step, part.height() - y * step);
        for (int dy = 0; dy < rows; ++dy) {
            const auto* from =
                reinterpret_cast<const uint32_t*>(partBits + (y * step + dy) * partStride);
            for (int x = 0; x < w; ++x) {
                for (int dx = 0; dx < step; ++dx) {
                    const uint32_t p = from[x * step + dx];
                    sums[3 * size_t(x)] += p >> 16 & 0xFF;
                    sums[3 * size_t(x) + 1] += p >> 8 & 0xFF;
                    sums[3 * size_t(x) + 2] += p & 0xFF;
                }
            }
        }
        const auto n = uint32_t(rows * step);
        auto* to = reinterpret_cast<uint32_t*>(thumbBits + y * thumbStride);
        for (int x = 0; x < w; ++x) {
            const uint32_t* sum = &sums[3 * size_t(x)];
            to[x] = 0xFF000000u | (sum[0] / n) << 16 | (sum[1] / n) << 8 | (sum[2] / n);
        }
    }
    return thumb;
}
