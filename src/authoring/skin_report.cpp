#include "authoring/skin_report.h"

#include "base/ansi.h"
#include "base/limits.h"
#include "base/paths.h"
#include "io/text_file.h"
#include "skin/bmp_decoder.h"
#include "skin/skin_names.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <span>

namespace {

// A folder of the lists as it lies on disk: relative to the skin folder, or for the skin folder
// itself its own name.
std::string FolderBytes(const LoadRecord& load, size_t list) {
    if (list != kSkinList) {
        return load.folders[list].name;
    }
    const std::shared_ptr<const FileSource>& source = load.folders[list].source;
    return source ? source->DiskPath().filename().string() : std::string();
}

// Why a folder could not be listed, without its path, which the finding shows beside it.
QString FolderReason(const ListedFolder& folder) {
    std::string why = folder.error;
    const std::string listed = folder.source ? folder.source->DiskPath().string() : std::string();
    if (const size_t at = why.find(listed); !listed.empty() && at != std::string::npos) {
        why.replace(at, listed.size(), "the folder");
    }
    return QString::fromStdString(why);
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

// Reads the file the load found for a file index again, through the same folder and into
// `buffer`, but keeps its colours as stored; the pixels are decoded only when a key rule may
// pick one of them, unless `allPixels`. Nothing when it cannot be read; then, from a folder
// that holds its files unchanged since the load (a package's), `damage` says why: the load
// looked only at the start.
std::optional<StoredBitmap> ReadStored(const LoadRecord& load, size_t list,
                                       const std::string& onDisk, int nearDistance, bool allPixels,
                                       FileBuffer& buffer,
                                       std::optional<FileReadError>* damage = nullptr) {
    const ListedFolder& folder = load.folders[list];
    if (!folder.source) {
        return std::nullopt;
    }
    try {
        const std::span<const uint8_t> file =
            folder.source->Read(onDisk, limits::kMaxBmpFileBytes, buffer);
        StoredBitmap stored;
        stored.header = ReadBmpHeader(file);
        if (allPixels || stored.header.BitsPerPixel > 8 ||
            PaletteHasKeyColour(file, stored.header, nearDistance)) {
            stored.pixels = DecodeBmpPixels(file, stored.header);
        }
        return stored;
    } catch (const FileReadError& e) {
        if (damage && folder.source->HoldsFiles()) {
            damage->emplace(e);
        }
        return std::nullopt;
    } catch (const std::exception&) {
        // Changed since the load: the load's own findings stand.
        return std::nullopt;
    }
}

void ReportFile(std::vector<Finding>& out, const ReportRequest& request, const MsgTable& msg,
                FileSlot slot, int32_t fileIndex, FileBuffer& buffer) {
    const LayoutModel& layout = *request.layout;
    const LoadRecord& load = *request.load;
    const FileNameSize& entry = layout.FileList[slot.list][slot.entry];
    const auto& lines = layout.FileLines[slot.list];
    const LoadedFile& file = load.files[size_t(fileIndex)];

    auto add = [&](FindingKind kind) -> Finding& {
        Finding& f = out.emplace_back();
        f.kind = kind;
        f.file = FileLabel(load, layout.FileList, fileIndex);
        f.fileBytes = FileBytes(load, layout.FileList, fileIndex);
        f.line = slot.entry < lines.size() ? lines[slot.entry] : 0;
        f.fileIndex = fileIndex;
        return f;
    };
    auto cannotOpen = [&](const QString& reason, ReadFault fault) {
        Finding& f = add(slot.list == kImgList ? FindingKind::Img : FindingKind::Unreadable);
        if (slot.list == kImgList) {
            f.message = DecodeSjis(msg[kMsgImgFileUnreadable] + "\n" + entry.Name);
        }
        f.reason = reason;
        f.readFault = fault;
    };

    if (!file.onDisk) {
        if (slot.list == kImgList) {
            cannotOpen("no such file", {ReadFault::Kind::NoSuchFile});
        } else {
            add(FindingKind::Missing);
        }
        return;
    }
    if (file.caseOnly) {
        add(FindingKind::CaseOnly).names = {SkinFileText(entry.Name)};
    }
    if (!file.unreadable.empty()) {
        cannotOpen(QString::fromStdString(file.unreadable), file.unreadableFault);
        return;
    }
    std::optional<FileReadError> damage;
    const std::optional<StoredBitmap> stored =
        ReadStored(load, slot.list, *file.onDisk, request.nearDistance, false, buffer, &damage);
    if (damage) {
        // Told as the load tells a file it cannot read, without the path beside it.
        std::string why = damage->what();
        const std::string path = load.folders[slot.list].source->PathOf(*file.onDisk) + ": ";
        if (why.starts_with(path)) {
            why.erase(0, path.size());
        }
        cannotOpen(QString::fromStdString(why), damage->Fault());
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
    const QString prefix = FolderLabel(load, list);
    auto add = [&](FindingKind kind, const std::string& name) -> Finding& {
        Finding& f = out.emplace_back();
        f.kind = kind;
        f.file = prefix + DisplayName(name);
        f.fileBytes = FolderPrefix(load, list) + name;
        return f;
    };
    // Names whose bytes differ but read the same (one Shift-JIS, one UTF-8), then names that
    // differ only in letter case, each group told once at its first name.
    std::map<QString, std::vector<std::string>> byText;
    std::map<QString, std::vector<QString>> byFolded;
    for (const SourceEntry& e : folder.entries) {
        const QString text = DisplayName(e.name);
        std::vector<std::string>& same = byText[text];
        if (same.empty()) {
            byFolded[text.toCaseFolded()].push_back(text);
        }
        same.push_back(e.name);
    }
    if (listsRead) {
        for (const SourceEntry& e : folder.entries) {
            // A case duplicate is told as one; that one of its names is unused is no news.
            const bool caseDuplicate = byFolded[DisplayName(e.name).toCaseFolded()].size() > 1;
            if (EndsWithBmp(e.name) && !used.contains(e.name) && !IsLitter(e.name) &&
                e.type == SourceEntry::Type::File && !caseDuplicate) {
                add(FindingKind::Unused, e.name).list = kFileListLetters[list];
            }
        }
    }
    // What a package holds is looked at as a whole (PackageFindings).
    if (load.package) {
        return;
    }
    for (const SourceEntry& e : folder.entries) {
        const QString text = DisplayName(e.name);
        const std::vector<std::string>& same = byText[text];
        if (same.size() > 1 && same.front() == e.name) {
            Finding& f = add(FindingKind::SameName, e.name);
            f.names.assign(same.size() - 1, prefix + text);
        }
        const std::vector<QString>& cased = byFolded[text.toCaseFolded()];
        if (cased.size() > 1 && cased.front() == text && same.front() == e.name) {
            Finding& f = add(FindingKind::CaseDuplicate, e.name);
            for (size_t k = 1; k < cased.size(); ++k) {
                f.names.push_back(prefix + cased[k]);
            }
        }
    }
    for (const SourceEntry& e : folder.entries) {
        if (IsLitter(e.name)) {
            add(FindingKind::Litter, e.name);
        }
    }
}

QString EntryLabel(const PackageEntry& e, size_t index) {
    return e.name.empty() ? QString("(entry %1: its name cannot be read)").arg(index + 1)
                          : DisplayPath(e.name);
}

// What a package holds beyond the skin's files: an end cut short, names that are not safe to
// unpack, entries that collide on Windows, names that unpack garbled and litter, each in the
// package's order.
void PackageFindings(std::vector<Finding>& out, const Package& package) {
    const std::vector<PackageEntry>& entries = package.Entries();
    auto add = [&](FindingKind kind, const QString& file) -> Finding& {
        Finding& f = out.emplace_back();
        f.kind = kind;
        f.file = file;
        return f;
    };
    if (!package.CutShort().empty()) {
        const std::string name = package.Path().filename().string();
        Finding& f = add(FindingKind::CutShort, DisplayName(name));
        f.fileBytes = name;
        f.reason = QString::fromStdString(package.CutShort());
        f.readFault = package.CutShortFault();
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const PackageEntry& e = entries[i];
        QString reason;
        Finding::NameFault fault = Finding::NameFault::None;
        switch (e.problem) {
        case PackageEntry::NameProblem::Absolute:
            reason = "an absolute name";
            fault = Finding::NameFault::Absolute;
            break;
        case PackageEntry::NameProblem::DriveLetter:
            reason = "a name with a drive letter";
            fault = Finding::NameFault::DriveLetter;
            break;
        case PackageEntry::NameProblem::ClimbsOut:
            reason = "\"..\" climbs out of the package";
            fault = Finding::NameFault::ClimbsOut;
            break;
        case PackageEntry::NameProblem::None:
        case PackageEntry::NameProblem::Encoding:
            continue;
        }
        Finding& f = add(FindingKind::UnsafeName, EntryLabel(e, i));
        f.reason = reason;
        f.nameFault = fault;
    }
    for (const std::vector<size_t>& group : package.Collisions()) {
        Finding& f = add(FindingKind::Collision, EntryLabel(entries[group[0]], group[0]));
        for (size_t k = 1; k < group.size(); ++k) {
            f.names.push_back(EntryLabel(entries[group[k]], group[k]));
        }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const PackageEntry& e = entries[i];
        if (e.problem == PackageEntry::NameProblem::Encoding) {
            Finding& f = add(FindingKind::Encoding, EntryLabel(e, i));
            f.reason = e.name.empty() ? "flagged UTF-8, but no UTF-8"
                                      : "neither flagged UTF-8 nor valid Shift-JIS";
            f.nameFault =
                e.name.empty() ? Finding::NameFault::NotUtf8 : Finding::NameFault::NotShiftJis;
        }
    }
    // A litter folder such as __MACOSX once, however much it holds; litter files one by one.
    std::set<std::string> litterFolders;
    for (const PackageEntry& e : entries) {
        std::string path;
        size_t start = 0;
        while (start <= e.path.size() && !e.path.empty()) {
            const size_t slash = e.path.find('/', start);
            const bool last = slash == std::string::npos;
            const std::string part = e.path.substr(start, last ? std::string::npos : slash - start);
            path += (path.empty() ? "" : "/") + part;
            if (IsLitter(part)) {
                const bool folder = !last || e.type == SourceEntry::Type::Folder;
                if (!folder || litterFolders.insert(path).second) {
                    add(FindingKind::Litter, DisplayPath(path) + (folder ? "/" : ""));
                }
                break;
            }
            if (last) {
                break;
            }
            start = slash + 1;
        }
    }
}

// Whether the load read the whole description and went through every file of its lists.
bool ListsRead(const ReportRequest& request) {
    if (!request.layout || request.layout->ColorChipIndex == -1) {
        return false;
    }
    return request.load->files.size() == FileCount(request.layout->FileList);
}

} // namespace

Finding StopFinding(const LoadStop& stop) {
    Finding f;
    f.kind = FindingKind::Layout;
    f.line = stop.line;
    f.message = stop.message;
    f.reason = stop.reason;
    f.readFault = stop.reasonFault;
    if (!stop.package.empty()) {
        // The package could not be read: the finding is about it, not setting.txt.
        f.file = DisplayName(stop.package);
        f.fileBytes = stop.package;
    }
    return f;
}

std::vector<Finding> ReportSkin(const ReportRequest& request, const MsgTable& msg) {
    std::vector<Finding> out;
    const LoadRecord& load = *request.load;
    if (load.stop) {
        out.push_back(StopFinding(*load.stop));
    }
    // A description that was not read whole has lists that stop early: no file of them is
    // looked at, and no file counts as unused.
    const bool listsRead = ListsRead(request);
    std::array<std::set<std::string>, 3> used;
    std::array<bool, 3> folderTold{};
    if (listsRead) {
        // One buffer for every file read again: each read reuses what the one before allocated.
        FileBuffer buffer;
        for (const FileOfLoad& loaded : FilesOfLoad(load, request.layout->FileList)) {
            const FileSlot slot = loaded.slot;
            const ListedFolder& folder = load.folders[slot.list];
            if (!folder.error.empty()) {
                // One finding for the folder, not one for each file it keeps from view.
                if (!folderTold[slot.list]) {
                    folderTold[slot.list] = true;
                    Finding& f = out.emplace_back();
                    f.kind = FindingKind::Unreadable;
                    f.fileBytes = FolderBytes(load, slot.list);
                    f.file = DisplayName(f.fileBytes);
                    f.reason = FolderReason(folder);
                    f.readFault = folder.errorFault;
                }
                if (!loaded.file.unreadable.empty()) {
                    continue;
                }
            }
            if (loaded.file.onDisk) {
                used[slot.list].insert(*loaded.file.onDisk);
            }
            ReportFile(out, request, msg, slot, loaded.index, buffer);
        }
    }
    for (size_t list = 0; list < 3; ++list) {
        ReportFolder(out, load, list, listsRead, used[list]);
    }
    if (load.package) {
        PackageFindings(out, *load.package);
    }
    return out;
}

bool IsLitter(const std::string& name) {
    const QString folded = DisplayName(name).toCaseFolded();
    return folded == "thumbs.db" || folded == "desktop.ini" || folded == ".ds_store" ||
           folded == "__macosx" || name.starts_with("._");
}

ProblemCount CountProblems(const std::vector<Finding>& findings) {
    // By their bytes: two names may read alike.
    std::set<std::string> files;
    for (const Finding& f : findings) {
        files.insert(!f.fileBytes.empty() ? f.fileBytes
                                          : f.file.value_or("setting.txt").toStdString());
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
    FileBuffer buffer;
    const std::optional<StoredBitmap> stored =
        ReadStored(load, slot->list, *load.files[size_t(index)].onDisk, 0, true, buffer);
    return stored ? stored->pixels : QImage();
}
