#include "authoring/repair.h"

#include "authoring/handout_report.h"
#include "authoring/skin_report.h"
#include "base/ansi.h"
#include "base/bitmap.h"
#include "base/limits.h"
#include "io/package_writer.h"
#include "session/run_inputs.h"
#include "skin/bmp_decoder.h"
#include "skin/bmp_writer.h"
#include "skin/skin_names.h"

#include <algorithm>
#include <bit>
#include <set>

namespace {

int64_t RowBytes(int64_t width, int bpp) {
    return (width * bpp + 31) / 32 * 4;
}

// What a file holds that no accepted depth keeps: its words and its code.
struct Lost {
    QString words;
    Repair::Why why = Repair::Why::None;
    int channelBits = 0;
};

// Why a 16- or 32-bit file holds more than 24 bits can keep, if it does: a channel of more than
// 8 bits (the decoder keeps its top 8), or bits beside the colour masks that are not the same
// everywhere, or not all clear or all set (an alpha channel, or data the viewer never reads).
Lost LostBeyondColours(std::span<const uint8_t> file, const BmpHeader& h) {
    uint32_t colours = 0;
    for (const uint32_t mask : h.Masks) {
        if (std::popcount(mask) > 8) {
            return {QString("a channel of %1 bits").arg(std::popcount(mask)),
                    Repair::Why::ChannelBits, std::popcount(mask)};
        }
        colours |= mask;
    }
    const uint32_t other = (h.BitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFFFu) & ~colours;
    if (other == 0) {
        return {};
    }
    uint32_t anySet = 0;
    uint32_t allSet = other;
    const int bytes = h.BitsPerPixel / 8;
    const int64_t rowBytes = RowBytes(h.Width, h.BitsPerPixel);
    for (int64_t y = 0; y < h.Height; ++y) {
        const uint8_t* row = file.data() + h.PixelOffset + y * rowBytes;
        for (int64_t x = 0; x < h.Width; ++x) {
            uint32_t p = 0;
            for (int k = bytes - 1; k >= 0; --k) {
                p = p << 8 | row[x * bytes + k];
            }
            anySet |= p & other;
            allSet &= p;
        }
    }
    if (anySet == 0 || allSet == other) {
        return {};
    }
    return {"an alpha channel", Repair::Why::AlphaChannel};
}

// The folder of the copy that list `list`'s files go to: "" or "basic_interface/".
QString CopyFolder(size_t list) {
    return list == kBasicInterfaceList ? QString(kBasicInterfaceFolder) + "/" : QString();
}

// A bitmap as setting.txt's folder layout names it in the copy: "a.bmp", "basic_interface/b.bmp".
std::string CopyName(size_t list, const QString& name) {
    return (CopyFolder(list) + name).toStdString();
}

// A file of the copy, with what a zip names it after.
struct CopiedFile {
    size_t list;
    // A file of the lists: the entry that names it, whose bytes a Shift-JIS zip keeps.
    std::optional<AnsiString> entry;
    // Its name in the copy (UTF-8).
    std::string name;
    std::string data;
};

// The copy's files as a zip holds them, named in `names`; raises PackageWriteError when a name
// cannot be written so. The data is moved out of `files`.
std::vector<PackedFile> ZipFiles(std::vector<CopiedFile>& files, PackedNames names) {
    std::vector<PackedFile> zipped;
    zipped.reserve(files.size());
    for (CopiedFile& f : files) {
        zipped.push_back({f.entry ? PackedFileName(CopyFolder(f.list), *f.entry, names)
                                  : PackedName(QString::fromStdString(f.name), names),
                          std::move(f.data)});
    }
    return zipped;
}

void NotRepairable(DepthRepair& repair, const Lost& lost, int bits) {
    repair.notRepairable =
        QString("%1 bits with %2: no depth the file check accepts holds it as it is")
            .arg(bits)
            .arg(lost.words);
    repair.why = lost.why;
    repair.channelBits = lost.channelBits;
}

// A colour near fuchsia moved just far enough away that it is neither near the key nor reduced
// to it: fuchsia has no green, so the green channel alone is raised past the near distance, and
// to at least 4, which the reduction to six bits of green keeps above none.
uint32_t AwayFromKey(uint32_t pixel, int nearDistance) {
    const int green = std::min(std::max(nearDistance + 1, 4), 255);
    return (pixel & 0xFFFF00FFu) | (uint32_t(std::max(int((pixel >> 8) & 0xFF), green)) << 8);
}

Repair LeftOut(const QString& file, const QString& reason, Repair::Why why) {
    Repair r;
    r.kind = RepairKind::LeftOut;
    r.file = file;
    r.reason = reason;
    r.why = why;
    return r;
}

} // namespace

std::string_view RepairKindName(RepairKind kind) {
    switch (kind) {
    case RepairKind::Converted:
        return "converted";
    case RepairKind::NotConverted:
        return "not-converted";
    case RepairKind::Renamed:
        return "renamed";
    case RepairKind::LeftOut:
        return "left-out";
    case RepairKind::Snapped:
        return "snapped";
    }
    return "";
}

DepthRepair ConvertDepth(std::span<const uint8_t> file) {
    const BmpHeader h = ReadBmpHeader(file);
    DepthRepair repair;
    // Up to 16 colours go to 8 bits; 16 and 32 bits to 24 when their colours are all they hold.
    const int target = h.BitsPerPixel < 8 ? 8 : 24;
    if (h.BitsPerPixel > 8) {
        if (const Lost lost = LostBeyondColours(file, h); lost.why != Repair::Why::None) {
            NotRepairable(repair, lost, h.BitsPerPixel);
            return repair;
        }
    }
    const QImage pixels = DecodeBmpPixels(file, h);
    std::string bytes = SkinBmpBytes(pixels, target);
    // What the viewer reads of the copy is what it read of the original, pixel for pixel.
    if (DecodeBmp({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}) != pixels) {
        NotRepairable(repair, {"colours that change", Repair::Why::ColoursChange}, h.BitsPerPixel);
        return repair;
    }
    repair.bytes = std::move(bytes);
    repair.bitsPerPixel = target;
    return repair;
}

RepairResult RepairSkin(const SkinSession& session, const RepairRequest& request) {
    const LoadRecord& load = session.CurrentLoad();
    const FileLists& lists = session.Current().Layout.FileList;
    if (session.Current().Layout.ColorChipIndex == -1 || load.files.size() != FileCount(lists)) {
        throw RepairError("no skin is loaded: nothing to repair", RepairError::Why::NothingLoaded);
    }
    const std::filesystem::path& out = request.out;
    const bool zip = QString::fromStdString(out.extension().string()).toLower() == ".zip";
    std::error_code ec;
    if (std::filesystem::exists(out, ec)) {
        if (!request.force) {
            throw RepairError(out.string() + " is there already: nothing was written",
                              RepairError::Why::OutThere, out.string());
        }
        if (!zip && !std::filesystem::is_directory(out, ec)) {
            throw RepairError(out.string() + " is not a folder: nothing was written",
                              RepairError::Why::NotFolder, out.string());
        }
        // Never into the skin, whose files it is made from, nor into the program's folders.
        std::vector<std::filesystem::path> read = {session.ProgramDir()};
        for (size_t list = 0; list < 3; ++list) {
            const ListedFolder& folder = load.folders[list];
            if (folder.source && (!load.package || list == kImgList)) {
                read.push_back(folder.source->DiskPath());
            }
        }
        for (const std::filesystem::path& folder : read) {
            if (std::filesystem::equivalent(out, folder, ec)) {
                throw RepairError(out.string() + " holds what the copy is made from: nothing " +
                                      "was written",
                                  RepairError::Why::HoldsInput, out.string());
            }
        }
    }
    ProtectedFiles inputs = request.inputs ? *request.inputs : ProtectedFiles();
    AddProgramFiles(inputs, session.ProgramDir(), session.SettingsFile());
    AddLoadedFiles(inputs, load, lists);

    RepairResult result;
    std::vector<CopiedFile> files;
    // The copy's names, case-folded: a name that differs from one of them only in letter case
    // would land on it on Windows.
    std::set<QString> taken;
    std::set<std::pair<size_t, std::string>> copied;
    FileBuffer buffer;
    // The file's bytes; nothing for one that cannot be read, which the copy cannot hold as it
    // is: a package's entry that does not unpack is named as left out, `label` and why (a
    // package's files but its bitmaps are never read, and stay out unnamed).
    auto read = [&](size_t list, const std::string& name,
                    const QString& label) -> std::optional<std::string> {
        const FileSource& source = *load.folders[list].source;
        try {
            const std::span<const uint8_t> bytes =
                source.Read(name, limits::kMaxBmpFileBytes, buffer);
            return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        } catch (const FileReadError& e) {
            if (e.Fault().kind == ReadFault::Kind::OnlyBitmaps) {
                return std::nullopt;
            }
            std::string why = e.what();
            if (const std::string path = source.PathOf(name) + ": "; why.starts_with(path)) {
                why.erase(0, path.size());
            }
            Repair& left = result.repairs.emplace_back(LeftOut(
                label, "cannot be read: " + QString::fromStdString(why), Repair::Why::CannotRead));
            left.readFault = e.Fault();
            return std::nullopt;
        }
    };

    for (const FileOfLoad& f : FilesOfLoad(load, lists)) {
        if (f.slot.list == kImgList || !f.file.onDisk) {
            continue;
        }
        const std::string name = CopyName(f.slot.list, SkinFileText(f.entry.Name));
        if (!taken.insert(DisplayName(name).toCaseFolded()).second) {
            continue; // named twice by the lists
        }
        copied.emplace(f.slot.list, *f.file.onDisk);
        const QString label = FileLabel(load, lists, f.index);
        std::optional<std::string> bytes = read(f.slot.list, *f.file.onDisk, label);
        if (!bytes) {
            continue;
        }
        if (f.file.caseOnly) {
            Repair& r = result.repairs.emplace_back();
            r.kind = RepairKind::Renamed;
            r.file = label;
            r.to = DisplayName(name);
        }
        const std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes->data()),
                                            bytes->size());
        int bits = f.file.bitsPerPixel;
        bool repairable = f.file.unreadable.empty();
        if (repairable && bits != 8 && bits != 24) {
            const DepthRepair depth = ConvertDepth(span);
            Repair& r = result.repairs.emplace_back();
            r.file = label;
            r.fromBits = bits;
            if (depth.notRepairable.isEmpty()) {
                r.kind = RepairKind::Converted;
                r.toBits = bits = depth.bitsPerPixel;
                *bytes = depth.bytes;
            } else {
                r.kind = RepairKind::NotConverted;
                r.reason = depth.notRepairable;
                r.why = depth.why;
                r.channelBits = depth.channelBits;
                repairable = false;
            }
        }
        if (repairable && request.snap != RepairRequest::Snap::None) {
            QImage pixels =
                DecodeBmp({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
            const std::vector<Point> near =
                KeyPixelPoints(pixels, KeyClass::NearKey, request.nearDistance);
            std::vector<Point> points =
                KeyPixelPoints(pixels, KeyClass::BecomesKey, request.nearDistance);
            points.insert(points.end(), near.begin(), near.end());
            if (!points.empty()) {
                const bool away = request.snap == RepairRequest::Snap::Away;
                for (const Point& p : points) {
                    pixels.setPixel(p.x, p.y,
                                    away ? AwayFromKey(pixels.pixel(p.x, p.y), request.nearDistance)
                                         : 0xFF000000u | kFuchsia);
                }
                *bytes = SkinBmpBytes(pixels, bits == 8 && FitsEightBits(pixels) ? 8 : 24);
                Repair& r = result.repairs.emplace_back();
                r.kind = RepairKind::Snapped;
                r.file = label;
                r.to = away ? "away" : "fuchsia";
                r.pixels = int64_t(points.size());
            }
        }
        files.push_back({f.slot.list, f.entry.Name, name, std::move(*bytes)});
    }

    // The folders' other files go along, but litter and names that would land on one of them.
    for (const size_t list : {size_t(kSkinList), size_t(kBasicInterfaceList)}) {
        const ListedFolder& folder = load.folders[list];
        if (!folder.source) {
            continue;
        }
        for (const SourceEntry& e : folder.entries) {
            const QString label = FolderLabel(load, list) + DisplayName(e.name);
            if (IsLitter(e.name)) {
                // A package's litter is named with the rest of what it holds, below.
                if (!load.package) {
                    result.repairs.push_back(
                        LeftOut(label + (e.type == SourceEntry::Type::Folder ? "/" : ""), "litter",
                                Repair::Why::Litter));
                }
                continue;
            }
            if (e.type != SourceEntry::Type::File || copied.contains({list, e.name})) {
                continue;
            }
            const std::string name = CopyName(list, DisplayName(e.name));
            if (!taken.insert(DisplayName(name).toCaseFolded()).second) {
                // A package's names that collide are named with the rest of what it holds.
                if (load.package) {
                    continue;
                }
                result.repairs.push_back(LeftOut(label,
                                                 "named as another file of the copy but for "
                                                 "letter case or encoding",
                                                 Repair::Why::NameTaken));
                continue;
            }
            if (std::optional<std::string> bytes = read(list, e.name, label)) {
                files.push_back({list, std::nullopt, name, std::move(*bytes)});
            }
        }
    }

    // What a package holds beside its skin folder never goes along; what would unpack wrongly
    // is named.
    if (load.package) {
        for (const Finding& f : HandOutReport(session, request.nearDistance)) {
            if (f.kind == FindingKind::Litter) {
                result.repairs.push_back(
                    LeftOut(f.file.value_or(""), "litter", Repair::Why::Litter));
            } else if (f.kind == FindingKind::UnsafeName || f.kind == FindingKind::Collision ||
                       f.kind == FindingKind::Encoding) {
                Repair r = LeftOut(f.file.value_or(""),
                                   QString::fromUtf8(KindName(f.kind)) +
                                       ": every file of the copy has its listed name",
                                   Repair::Why::UnpacksWrongly);
                r.finding = f.kind;
                result.repairs.push_back(std::move(r));
            }
        }
    }

    if (zip) {
        try {
            WriteZip(out, ZipFiles(files, request.names), request.names, &inputs);
        } catch (const PackageWriteError& e) {
            RepairError error(std::string(e.what()) + ": nothing was written",
                              RepairError::Why::ZipFailed, out.string());
            error.zip = e;
            throw error;
        }
    } else {
        std::filesystem::create_directories(out, ec);
        for (const CopiedFile& f : files) {
            const std::filesystem::path target = out / f.name;
            std::filesystem::create_directories(target.parent_path(), ec);
            if (const std::optional<OutputFailure> failure = WriteOutput(target, f.data, &inputs)) {
                // The files before it stay: the author sees what was written, and why not all.
                RepairError error(OutputFailureText(target.string(), *failure) + ": the copy in " +
                                      out.string() + " is incomplete",
                                  RepairError::Why::Incomplete, target.string());
                error.folder = out.string();
                error.output = *failure;
                throw error;
            }
        }
    }
    for (CopiedFile& f : files) {
        result.written.push_back(std::move(f.name));
    }
    return result;
}
