// Skin packages: a zip, LZH or 7z archive read whole into memory through libarchive and offered
// as folders through the same door as a folder on disk. Nothing is ever unpacked to disk.
#pragma once

#include "base/read_fault.h"
#include "io/file_source.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One entry of a package, as the package lists it.
struct PackageEntry {
    // Why an entry's name keeps it out of the package's folders, or makes it unpack garbled.
    enum class NameProblem {
        None,
        Absolute,    // begins with a separator: unpacks from the top of the disk
        DriveLetter, // begins with a drive letter such as "C:"
        ClimbsOut,   // ".." climbs out of the package
        Encoding,    // neither flagged UTF-8 nor valid Shift-JIS: unpacks garbled
    };

    // The name as the package stores it, as bytes: UTF-8 where the entry is flagged so (or the
    // format keeps names in Unicode), else the bytes as written, usually Shift-JIS. Empty when
    // the library could not give it at all (a name flagged UTF-8 that is none).
    std::string name;
    // Where it unpacks: the name's components without "." and "..", joined by "/". Empty for
    // an entry of the problems Absolute, DriveLetter and ClimbsOut and one without a name:
    // those are never used.
    std::string path;
    SourceEntry::Type type = SourceEntry::Type::Other;
    // The size the package gives for the unpacked data; -1 when it gives none.
    int64_t size = -1;
    // The name is stored as Unicode, not in a code page.
    bool unicode = false;
    NameProblem problem = NameProblem::None;
};

class Package : public std::enable_shared_from_this<Package> {
public:
    // Reads the package file into memory and readies its bitmaps to be read out of it: a
    // healthy zip's are inflated as each is read (only their starts now), the others' are
    // unpacked now. Raises FileReadError, naming the package, when it cannot be read, is no
    // package this program reads (zip, LZH, 7z), or goes beyond a limit of base/limits.h (more
    // than 1 GiB unpacked, a ratio of a zip bomb, too many entries, names too deep): checked from
    // the entries' headers before any is unpacked.
    // `step`, when given, is called kReadSteps times in all as the read goes on, for a progress
    // bar that keeps the window painted through a large package.
    static std::shared_ptr<const Package> Open(const std::filesystem::path& file,
                                               const std::function<void()>& step = {});
    // The same for a package's bytes; `path` names it in messages.
    static std::shared_ptr<const Package> FromBytes(std::span<const uint8_t> bytes,
                                                    const std::filesystem::path& path,
                                                    const std::function<void()>& step = {});
    static constexpr int kReadSteps = 100;

    // Whether a path names a package by its extension (.zip, .lzh, .lha, .7z in any case).
    static bool IsPackageName(const std::filesystem::path& path);

    const std::filesystem::path& Path() const { return path_; }
    // Every entry in the package's order.
    const std::vector<PackageEntry>& Entries() const { return entries_; }
    // The package as a folder: its top level. Entries whose names differ only in letter case
    // stay apart, as on a disk that tells case; folders so named are one, as on Windows.
    std::shared_ptr<const FileSource> Root() const;
    // Entries that unpack onto the same file on Windows, where letter case is ignored: groups
    // of indexes into Entries(), each in the package's order, the groups by their first.
    std::vector<std::vector<size_t>> Collisions() const;
    // What a zip that is cut short or damaged at its end lacks ("its end record is missing",
    // "its central directory is damaged"): its entries were read from the front, but unzip and
    // Windows refuse it. Empty for a whole package.
    const std::string& CutShort() const { return cutShort_; }
    // The same as a code, for texts in other languages.
    const ReadFault& CutShortFault() const { return cutShortFault_; }

    struct Node;
    ~Package();

private:
    Package();
    static std::shared_ptr<const Package> Make(ByteBlock bytes, const std::filesystem::path& path,
                                               const std::function<void()>& step);
    void Read(std::span<const uint8_t> bytes, const std::function<void()>& step);

    std::filesystem::path path_;
    std::vector<PackageEntry> entries_;
    std::unique_ptr<Node> root_;
    std::string cutShort_;
    ReadFault cutShortFault_;
    // The unpacked bitmaps whose sizes the package gives, one after another.
    ByteBlock unpacked_;
    // The package's own bytes, kept while its zip entries are unpacked from them as each is read:
    // a healthy zip's bitmaps are inflated only when their pixels are needed.
    ByteBlock packed_;
    bool holdsEntries_ = false;
};

// A path inside a package ("Blue/basic_interface/a.bmp") for people: each component read as
// DisplayName reads a name.
QString DisplayPath(std::string_view bytes);
