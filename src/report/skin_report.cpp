#include "report/skin_report.h"

#include "base/ansi.h"
#include "base/limits.h"
#include "skin/bmp_decoder.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <span>

namespace {

// What a file of list i is called in the report: relative to the skin folder, or to the
// program's folder for the img folder.
QString Prefix(const LoadRecord& load, size_t list) {
    return list == kSkinList ? QString() : DisplayName(load.folders[list].name) + "/";
}

struct StoredBitmap {
    BmpHeader header;
    // Null when no pixel can break a key rule.
    QImage pixels;
};

// Whether a palette file can hold a pixel that a key rule picks: only when one of its entries
// does (pixels beyond the palette are black).
bool PaletteHasKeyColour(std::span<const uint8_t> file, const BmpHeader& h, int nearDistance) {
    const size_t entrySize = h.CoreHeader ? 3 : 4;
    for (uint32_t i = 0; i < h.PaletteEntries; ++i) {
        const size_t at = h.PaletteOffset + i * entrySize;
        if (at + 3 > file.size()) {
            break;
        }
        const uint32_t pixel =
            (uint32_t(file[at + 2]) << 16) | (uint32_t(file[at + 1]) << 8) | file[at];
        if (ClassifyKeyPixel(pixel, nearDistance) != KeyClass::None) {
            return true;
        }
    }
    return false;
}

// Reads the file the load found for a file index again, through the same folder, but keeps
// its colours as stored; the pixels are decoded only when a key rule may pick one of them,
// unless `allPixels`. Nothing when it cannot be read.
std::optional<StoredBitmap> ReadStored(const LoadRecord& load, size_t list,
                                       const std::string& onDisk, int nearDistance,
                                       bool allPixels) {
    const ListedFolder& folder = load.folders[list];
    if (!folder.source) {
        return std::nullopt;
    }
    try {
        FileBuffer buffer;
        const std::span<const uint8_t> file =
            folder.source->Read(onDisk, limits::kMaxBmpFileBytes, buffer);
        StoredBitmap stored;
        stored.header = ReadBmpHeader(file);
        if (allPixels || stored.header.BitsPerPixel > 8 ||
            PaletteHasKeyColour(file, stored.header, nearDistance)) {
            stored.pixels = DecodeBmpPixels(file, stored.header);
        }
        return stored;
    } catch (const std::exception&) {
        // Changed since the load: the load's own findings stand.
        return std::nullopt;
    }
}

bool EndsWithBmp(const std::string& name) {
    if (name.size() < 4) {
        return false;
    }
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; });
    return ext == ".bmp";
}

// Files that file managers and zip tools leave behind.
bool IsLitter(const std::string& name) {
    const QString folded = DisplayName(name).toCaseFolded();
    return folded == "thumbs.db" || folded == "desktop.ini" || folded == ".ds_store" ||
           folded == "__macosx" || name.starts_with("._");
}

void ReportFile(std::vector<Finding>& out, const ReportRequest& request, const MsgTable& msg,
                FileSlot slot, int32_t fileIndex) {
    const LayoutModel& layout = *request.layout;
    const LoadRecord& load = *request.load;
    const FileNameSize& entry = layout.FileList[slot.list][slot.entry];
    const auto& lines = layout.FileLines[slot.list];
    const LoadedFile& file = load.files[size_t(fileIndex)];

    auto add = [&](FindingKind kind) -> Finding& {
        Finding& f = out.emplace_back();
        f.kind = kind;
        f.file = FileLabel(load, layout.FileList, fileIndex);
        f.line = slot.entry < lines.size() ? lines[slot.entry] : 0;
        f.fileIndex = fileIndex;
        return f;
    };
    auto cannotOpen = [&](const QString& reason) {
        if (slot.list == kImgList) {
            Finding& f = add(FindingKind::Img);
            f.message = DecodeSjis(msg[kMsgImgFileUnreadable] + "\n" + entry.Name);
            f.reason = reason;
        } else {
            add(FindingKind::Unreadable).reason = reason;
        }
    };

    if (!file.onDisk) {
        if (slot.list == kImgList) {
            cannotOpen("no such file");
        } else {
            add(FindingKind::Missing);
        }
        return;
    }
    if (file.caseOnly) {
        add(FindingKind::CaseOnly).names = {DecodeSjis(entry.Name) + ".bmp"};
    }
    if (!file.unreadable.empty()) {
        cannotOpen(QString::fromStdString(file.unreadable));
        return;
    }
    if (file.bitsPerPixel != 8 && file.bitsPerPixel != 24) {
        add(FindingKind::Depth).bitsPerPixel = file.bitsPerPixel;
    }
    if (file.checkCode & BadSize) {
        Finding& f = add(FindingKind::Size);
        f.expectedWidth = entry.Width;
        f.expectedHeight = entry.Height;
        f.width = file.width;
        f.height = file.height;
    }
    const std::optional<StoredBitmap> stored =
        ReadStored(load, slot.list, *file.onDisk, request.nearDistance, false);
    if (!stored) {
        return;
    }
    KeyPixelScan scan = ScanKeyPixels(stored->pixels, request.nearDistance);
    if (scan.becomesKey.count > 0) {
        add(FindingKind::BecomesKey).pixels = std::move(scan.becomesKey);
    }
    if (scan.nearKey.count > 0) {
        add(FindingKind::NearKey).pixels = std::move(scan.nearKey);
    }
}

void ReportFolder(std::vector<Finding>& out, const LoadRecord& load, size_t list, bool listsRead,
                  const std::set<std::string>& used) {
    // Only the skin's own folders are handed out; the img folder is the program's.
    if (list == kImgList) {
        return;
    }
    const ListedFolder& folder = load.folders[list];
    const QString prefix = Prefix(load, list);
    auto add = [&](FindingKind kind, const std::string& name) -> Finding& {
        Finding& f = out.emplace_back();
        f.kind = kind;
        f.file = prefix + DisplayName(name);
        return f;
    };
    std::map<QString, std::vector<std::string>> byFolded;
    for (const SourceEntry& e : folder.entries) {
        byFolded[DisplayName(e.name).toCaseFolded()].push_back(e.name);
    }
    auto sameNames = [&](const std::string& name) -> const std::vector<std::string>& {
        return byFolded[DisplayName(name).toCaseFolded()];
    };
    if (listsRead) {
        for (const SourceEntry& e : folder.entries) {
            // A case duplicate is told as one; that one of its names is unused is no news.
            if (EndsWithBmp(e.name) && !used.contains(e.name) && !IsLitter(e.name) &&
                e.type == SourceEntry::Type::File && sameNames(e.name).size() == 1) {
                add(FindingKind::Unused, e.name).list = kFileListLetters[list];
            }
        }
    }
    for (const SourceEntry& e : folder.entries) {
        const std::vector<std::string>& same = sameNames(e.name);
        if (same.size() > 1 && same.front() == e.name) {
            Finding& f = add(FindingKind::CaseDuplicate, e.name);
            for (size_t k = 1; k < same.size(); ++k) {
                f.names.push_back(prefix + DisplayName(same[k]));
            }
        }
    }
    for (const SourceEntry& e : folder.entries) {
        if (IsLitter(e.name)) {
            add(FindingKind::Litter, e.name);
        }
    }
}

// Whether the load read the whole description and went through every file of its lists.
bool ListsRead(const ReportRequest& request) {
    if (!request.layout || request.layout->ColorChipIndex == -1) {
        return false;
    }
    const FileLists& lists = request.layout->FileList;
    return request.load->files.size() == lists[0].size() + lists[1].size() + lists[2].size();
}

} // namespace

std::vector<Finding> ReportSkin(const ReportRequest& request, const MsgTable& msg) {
    std::vector<Finding> out;
    const LoadRecord& load = *request.load;
    if (load.stop) {
        Finding& f = out.emplace_back();
        f.kind = FindingKind::Layout;
        f.line = load.stop->line;
        f.message = load.stop->message;
        f.reason = load.stop->reason;
    }
    // A description that was not read whole has lists that stop early: no file of them is
    // looked at, and no file counts as unused.
    const bool listsRead = ListsRead(request);
    std::array<std::set<std::string>, 3> used;
    if (listsRead) {
        for (int32_t i = 0; i < int32_t(load.files.size()); ++i) {
            const FileSlot slot = *SlotOfFile(request.layout->FileList, i);
            if (load.files[size_t(i)].onDisk) {
                used[slot.list].insert(*load.files[size_t(i)].onDisk);
            }
            ReportFile(out, request, msg, slot, i);
        }
    }
    for (size_t list = 0; list < 3; ++list) {
        ReportFolder(out, load, list, listsRead, used[list]);
    }
    return out;
}

ProblemCount CountProblems(const std::vector<Finding>& findings) {
    std::set<QString> files;
    for (const Finding& f : findings) {
        files.insert(f.file.value_or("setting.txt"));
    }
    return {findings.size(), files.size()};
}

QString ReportSummary(const std::vector<Finding>& findings) {
    const auto [n, m] = CountProblems(findings);
    if (n == 0) {
        return "No problems";
    }
    return QString("%1 problem%2 in %3 file%4")
        .arg(n)
        .arg(n == 1 ? "" : "s")
        .arg(m)
        .arg(m == 1 ? "" : "s");
}

QImage ReadStoredPixels(const LoadRecord& load, const FileLists& lists, int64_t index) {
    const std::optional<FileSlot> slot = SlotOfFile(lists, index);
    if (!slot || size_t(index) >= load.files.size() || !load.files[size_t(index)].onDisk) {
        return QImage();
    }
    const std::optional<StoredBitmap> stored =
        ReadStored(load, slot->list, *load.files[size_t(index)].onDisk, 0, true);
    return stored ? stored->pixels : QImage();
}
