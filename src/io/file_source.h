// The one door through which a load reads a skin: a folder that can be listed and whose files
// can be read by name. The loader sees nothing else of where a skin lies, so that a folder on
// disk and a folder inside a package load alike.
#pragma once

#include "io/text_file.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct SourceEntry {
    enum class Type { File, Folder, Other };
    std::string name; // as the folder holds it: bytes, in no particular encoding
    Type type = Type::Other;
};

// The start of a file that its source holds: at least its first kBytes bytes, or all of a
// shorter file (valid while the source lives), and the size of the whole. kBytes covers a BMP's
// file header and its largest info header, all that checking its header looks at.
struct HeldStart {
    static constexpr size_t kBytes = 14 + 124;
    std::span<const uint8_t> bytes;
    int64_t size = 0;
};

class FileSource {
public:
    virtual ~FileSource() = default;

    // The folder's entries in byte order of their names. Raises FileReadError, naming the folder
    // and why, when it cannot be listed.
    virtual std::vector<SourceEntry> List() const = 0;
    // The whole file `name` (as List names it), valid until `buffer` reads again and while this
    // source lives (a package's files are handed out where they lie in its memory, or inflated
    // into `buffer`). Raises FileReadError, naming the file and why: there is none, it is no
    // regular file, it is larger than maxBytes, or it cannot be read.
    virtual std::span<const uint8_t> Read(const std::string& name, int64_t maxBytes,
                                          FileBuffer& buffer) const = 0;
    // Whether this source holds its files in its own memory, unchanged while it lives (a
    // package's), so that a load may look at a file's start now (ReadHeldStart) and read it whole
    // again, with the same bytes, whenever its pixels are needed.
    virtual bool HoldsFiles() const { return false; }
    // Of a source that holds its files: the start of the file `name` and the size of the whole,
    // without reading the rest. Raises FileReadError as Read does, and std::logic_error from a
    // source that does not hold its files.
    virtual HeldStart ReadHeldStart(const std::string& name, int64_t maxBytes) const;
    // As Read, but into the memory that `place` gives for the file's size (see ReadFileInto),
    // for bytes that are kept.
    virtual std::span<uint8_t> ReadInto(const std::string& name, int64_t maxBytes,
                                        const std::function<uint8_t*(size_t)>& place) const;
    // The file `name` opened to be read later (see OpenedFile), for a source whose files lie on
    // disk; null for one that hands out its files from its own memory. Raises FileReadError as
    // Read does.
    virtual std::unique_ptr<OpenedFile> Open(const std::string& name, int64_t maxBytes) const;
    // At most the first `bytes` bytes of the file `name`, read without reading the rest of it;
    // raises FileReadError as Read does.
    virtual std::vector<uint8_t> ReadStart(const std::string& name, size_t bytes) const;
    // The folder `name` in this one (as List names it); null when there is none.
    virtual std::shared_ptr<const FileSource> Folder(const std::string& name) const = 0;
    // Where a file of this folder is, for people and messages.
    virtual std::string PathOf(const std::string& name) const = 0;
    // The folder on disk, which can be watched for changes; empty for one inside a package.
    virtual std::filesystem::path DiskPath() const = 0;
    // The folder's path inside its package, ending in "/" ("Blue/basic_interface/"); empty for
    // a folder on disk and for a package's top level.
    virtual std::string PathInPackage() const = 0;
};

// A folder on disk; the empty path is the current folder.
std::shared_ptr<const FileSource> DiskFolder(const std::filesystem::path& dir);
