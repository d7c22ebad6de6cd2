#include "report/skin_report.h"

#include "base/ansi.h"
#include "base/limits.h"
#include "base/paths.h"
#include "base/text_file.h"
#include "skin/bmp_decoder.h"

#include <QStringDecoder>
#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <span>

QString DisplayName(const std::string& bytes) {
    // Stateless: a sequence cut short by the end of the name is an error too, not left pending.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return utf8.hasError() ? DecodeSjis(bytes) : text;
}

namespace {

constexpr const char* kListLetters[3] = {"A", "B", "C"};

// The folder's own name, also when the path ends in a separator.
std::string FolderName(std::filesystem::path dir) {
    if (!dir.has_filename()) {
        dir = dir.parent_path();
    }
    return dir.filename().string();
}

// What a file of list i is called in the report: relative to the skin folder, or to the
// program's folder for the img folder.
QString Prefix(const std::array<std::filesystem::path, 3>& dirs, size_t list) {
    return list == 0 ? QString() : DisplayName(FolderName(dirs[list])) + "/";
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

// Reads the file as the loader does, but keeps its colours as stored; the pixels are decoded
// only when a key rule may pick one of them, unless `allPixels`. Raises BMPFileError with the
// reason, without the folder.
StoredBitmap ReadStored(const std::filesystem::path& path, int nearDistance, bool allPixels) {
    try {
        const std::string bytes = ReadFileBytes(path, limits::kMaxBmpFileBytes);
        const std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(bytes.data()),
                                            bytes.size());
        StoredBitmap stored;
        stored.header = ReadBmpHeader(file);
        if (allPixels || stored.header.BitsPerPixel > 8 ||
            PaletteHasKeyColour(file, stored.header, nearDistance)) {
            stored.pixels = DecodeBmpPixels(file, stored.header);
        }
        return stored;
    } catch (const FileReadError& e) {
        std::string why = e.what();
        const std::string full = path.string();
        if (const size_t at = why.find(full); at != std::string::npos) {
            why.replace(at, full.size(), "the file");
        }
        throw BMPFileError(why);
    } catch (const std::bad_alloc&) {
        throw BMPFileError("out of memory for its pixels");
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
                size_t list, size_t entryIndex, int32_t fileIndex, std::set<std::string>& used) {
    const LayoutModel& layout = *request.layout;
    const FileNameSize& entry = layout.FileList[list][entryIndex];
    const auto& lines = layout.FileLines[list];
    const std::filesystem::path& dir = request.dirs[list];
    const std::string name = DecodeSjis(entry.Name).toStdString() + ".bmp";
    const std::filesystem::path found = FindIgnoringCase(dir, name);
    const std::string onDisk = found.filename().string();

    auto add = [&](FindingKind kind) -> Finding& {
        Finding& f = out.emplace_back();
        f.kind = kind;
        f.file = Prefix(request.dirs, list) + DisplayName(onDisk);
        f.path = found;
        f.line = entryIndex < lines.size() ? lines[entryIndex] : 0;
        f.fileIndex = fileIndex;
        return f;
    };
    auto cannotOpen = [&](const QString& reason) {
        if (list == 2) {
            Finding& f = add(FindingKind::Img);
            f.message = DecodeSjis(msg[kMsgImgFileUnreadable] + "\n" + entry.Name);
            f.reason = reason;
        } else {
            add(FindingKind::Unreadable).reason = reason;
        }
    };

    std::error_code ec;
    if (!std::filesystem::exists(found, ec)) {
        if (list == 2) {
            cannotOpen("no such file");
        } else {
            add(FindingKind::Missing);
        }
        return;
    }
    used.insert(onDisk);
    if (DisplayName(onDisk) != QString::fromStdString(name)) {
        add(FindingKind::CaseOnly).names = {QString::fromStdString(name)};
    }
    if (!std::filesystem::is_regular_file(found, ec)) {
        cannotOpen("not a file");
        return;
    }
    StoredBitmap stored;
    try {
        stored = ReadStored(found, request.nearDistance, false);
    } catch (const BMPFileError& e) {
        cannotOpen(QString::fromStdString(e.what()));
        return;
    }
    if (stored.header.BitsPerPixel != 8 && stored.header.BitsPerPixel != 24) {
        add(FindingKind::Depth).bitsPerPixel = stored.header.BitsPerPixel;
    }
    const int w = stored.header.Width, h = stored.header.Height;
    if (entry.Width != 0 && entry.Height != 0 && (w != entry.Width || h != entry.Height)) {
        Finding& f = add(FindingKind::Size);
        f.expectedWidth = entry.Width;
        f.expectedHeight = entry.Height;
        f.width = w;
        f.height = h;
    }
    KeyPixelScan scan = ScanKeyPixels(stored.pixels, request.nearDistance);
    if (scan.becomesKey.count > 0) {
        add(FindingKind::BecomesKey).pixels = std::move(scan.becomesKey);
    }
    if (scan.nearKey.count > 0) {
        add(FindingKind::NearKey).pixels = std::move(scan.nearKey);
    }
}

// The names in a folder, in byte order; none when it cannot be listed.
std::vector<std::string> FolderEntries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void ReportFolder(std::vector<Finding>& out, const ReportRequest& request, size_t list,
                  bool listsRead, const std::set<std::string>& used) {
    const std::filesystem::path& dir = request.dirs[list];
    const QString prefix = Prefix(request.dirs, list);
    const std::vector<std::string> names = FolderEntries(dir);
    auto add = [&](FindingKind kind, const std::string& name) -> Finding& {
        Finding& f = out.emplace_back();
        f.kind = kind;
        f.file = prefix + DisplayName(name);
        f.path = dir / name;
        return f;
    };
    if (listsRead) {
        for (const std::string& name : names) {
            std::error_code ec;
            if (EndsWithBmp(name) && !used.contains(name) && !IsLitter(name) &&
                std::filesystem::is_regular_file(dir / name, ec)) {
                add(FindingKind::Unused, name).list = kListLetters[list];
            }
        }
    }
    // Only the skin's own folders are handed out; the img folder is the program's.
    if (list == 2) {
        return;
    }
    std::map<QString, std::vector<std::string>> byFolded;
    for (const std::string& name : names) {
        byFolded[DisplayName(name).toCaseFolded()].push_back(name);
    }
    for (const std::string& name : names) {
        const std::vector<std::string>& same = byFolded[DisplayName(name).toCaseFolded()];
        if (same.size() > 1 && same.front() == name) {
            Finding& f = add(FindingKind::CaseDuplicate, name);
            for (size_t k = 1; k < same.size(); ++k) {
                f.names.push_back(prefix + DisplayName(same[k]));
            }
        }
    }
    for (const std::string& name : names) {
        if (IsLitter(name)) {
            add(FindingKind::Litter, name);
        }
    }
}

} // namespace

std::vector<Finding> ReportSkin(const ReportRequest& request, const MsgTable& msg) {
    std::vector<Finding> out;
    if (request.stop) {
        Finding& f = out.emplace_back();
        f.kind = FindingKind::Layout;
        f.line = request.stop->line;
        f.message = request.stop->message;
        f.reason = request.stop->reason;
    }
    // A description that was not read whole has lists that stop early: no file of them is
    // looked at, and no file counts as unused.
    const bool listsRead = request.layout && request.layout->ColorChipIndex != -1;
    std::array<std::set<std::string>, 3> used;
    if (listsRead) {
        int32_t fileIndex = 0;
        for (size_t list = 0; list < 3; ++list) {
            for (size_t j = 0; j < request.layout->FileList[list].size(); ++j) {
                ReportFile(out, request, msg, list, j, fileIndex++, used[list]);
            }
        }
    }
    for (size_t list = 0; list < 3; ++list) {
        ReportFolder(out, request, list, listsRead, used[list]);
    }
    return out;
}

QString ReportSummary(const std::vector<Finding>& findings) {
    if (findings.empty()) {
        return "No problems";
    }
    std::set<QString> files;
    for (const Finding& f : findings) {
        files.insert(f.file.value_or("setting.txt"));
    }
    const size_t n = findings.size(), m = files.size();
    return QString("%1 problem%2 in %3 file%4")
        .arg(n)
        .arg(n == 1 ? "" : "s")
        .arg(m)
        .arg(m == 1 ? "" : "s");
}

QImage ReadStoredPixels(const std::filesystem::path& path) {
    try {
        return ReadStored(path, 0, true).pixels;
    } catch (const BMPFileError&) {
        return QImage();
    }
}
