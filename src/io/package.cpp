#include "io/package.h"

#include "base/limits.h"
#include "base/paths.h"
#include "io/archive_locale.h"
#include "io/text_file.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <libdeflate.h>
#include <map>
#include <new>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <zlib.h>

struct Package::Node {
    std::string name; // as the package spells it; for folders of several spellings, the first
    SourceEntry::Type type = SourceEntry::Type::Folder;
    std::vector<std::unique_ptr<Node>> children; // in byte order once the package is read
    // Files: the entry, its size as the package gives it, its bytes and why they are not there.
    size_t entry = 0;
    int64_t size = -1;
    bool read = false;             // only bitmaps are unpacked
    std::span<const uint8_t> data; // in the package's unpacked block, or in `grown`
    std::string grown;             // the bytes of a file whose size the package does not give
    ReadFault unreadable;          // Unknown while the bytes are there
    // A zip entry unpacked only when it is read: its packed data in the package's bytes, how it
    // is packed (0 stored, 8 deflated), its CRC, and its start, inflated as the package was read.
    bool later = false;
    std::span<const uint8_t> packed;
    uint32_t method = 0, crc = 0;
    std::vector<uint8_t> start;

    // The child of this name that is a folder, or that is none, once the children are sorted;
    // a file and a folder may share a name (the file "a" and the folder of "a/b.bmp"), which
    // unpacking reports as a collision.
    Node* Child(const std::string& childName, bool folder) const {
        auto it = std::lower_bound(children.begin(), children.end(), childName,
                                   [](const auto& c, const std::string& n) { return c->name < n; });
        for (; it != children.end() && (*it)->name == childName; ++it) {
            if (((*it)->type == SourceEntry::Type::Folder) == folder) {
                return it->get();
            }
        }
        return nullptr;
    }
};

namespace {

using Node = Package::Node;
using NameProblem = PackageEntry::NameProblem;

// One reading of the package's bytes. With `decodeNames`, names not flagged UTF-8 are read as
// Shift-JIS (code page 932), as Japanese Windows unpacks them, and come as UTF-8. With
// `fromFront`, a zip is read entry after entry from its start, without its central directory.
class Reader {
public:
    Reader(std::span<const uint8_t> bytes, bool decodeNames, bool fromFront)
        : a_(archive_read_new()) {
        if (!a_) {
            throw std::bad_alloc();
        }
        // Only the formats skins come in: no format that reads files from disk (mtree) and no
        // filter that runs an outside program.
        if (fromFront) {
            archive_read_support_format_zip_streamable(a_);
        } else {
            archive_read_support_format_zip(a_);
        }
        archive_read_support_format_7zip(a_);
        archive_read_support_format_lha(a_);
        if (decodeNames) {
            archive_read_set_options(a_, "zip:hdrcharset=CP932,lha:hdrcharset=CP932");
        }
        opened_ = archive_read_open_memory(a_, bytes.data(), bytes.size()) == ARCHIVE_OK;
    }
    ~Reader() { archive_read_free(a_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool Opened() const { return opened_; }
    archive* A() const { return a_; }
    std::string Error() const {
        const char* e = archive_error_string(a_);
        return e && *e ? e : "the library gives no reason";
    }

private:
    archive* a_;
    bool opened_ = false;
};

// How far the passes over a package's bytes are, as steps of Package::kReadSteps: each of the
// three passes (names as Windows reads them, names as stored, the bitmaps' data) is a third,
// and within a pass the share of the bytes the library has consumed.
class ReadProgress {
public:
    explicit ReadProgress(const std::function<void()>& step) : step_(step) {}

    void Pass(int index, archive* a, size_t size) {
        if (!step_) {
            return;
        }
        const int64_t consumed = std::clamp<int64_t>(archive_filter_bytes(a, -1), 0, int64_t(size));
        To(int((index * int64_t(size) + consumed) * Package::kReadSteps /
               (3 * std::max<int64_t>(int64_t(size), 1))));
    }
    void To(int steps) {
        while (step_ && done_ < std::min(steps, Package::kReadSteps)) {
            ++done_;
            step_();
        }
    }

private:
    const std::function<void()>& step_;
    int done_ = 0;
};

// What one header pass found of an entry.
struct Header {
    std::string name; // empty when the name could not be given
    SourceEntry::Type type = SourceEntry::Type::Other;
    int64_t size = -1;
};

struct HeaderPass {
    std::vector<Header> headers;
    std::string fatal; // why the pass stopped before the end; empty when it did not
    int format = 0;
};

HeaderPass ReadHeaders(std::span<const uint8_t> bytes, bool decodeNames, bool fromFront,
                       const std::filesystem::path& path, ReadProgress& progress, int passIndex) {
    HeaderPass pass;
    Reader r(bytes, decodeNames, fromFront);
    if (!r.Opened()) {
        pass.fatal = r.Error();
        return pass;
    }
    archive_entry* e = nullptr;
    for (;;) {
        progress.Pass(passIndex, r.A(), bytes.size());
        const int rc = archive_read_next_header(r.A(), &e);
        if (rc == ARCHIVE_EOF) {
            break;
        }
        if (rc < ARCHIVE_WARN) {
            // Read from the front, a zip cut short ends in the remains of its directory, which
            // its cut tells already.
            if (!fromFront || pass.headers.empty()) {
                pass.fatal = r.Error();
            }
            break;
        }
        if (int64_t(pass.headers.size()) >= limits::kMaxPackageEntries) {
            throw FileReadError(path.string() + " holds more entries than this program reads (" +
                                    std::to_string(limits::kMaxPackageEntries) + ")",
                                {ReadFault::Kind::TooManyEntries, limits::kMaxPackageEntries});
        }
        Header& h = pass.headers.emplace_back();
        if (const char* name = archive_entry_pathname(e)) {
            h.name = name;
        }
        switch (archive_entry_filetype(e)) {
        case AE_IFREG:
            h.type = SourceEntry::Type::File;
            break;
        case AE_IFDIR:
            h.type = SourceEntry::Type::Folder;
            break;
        default:
            h.type = SourceEntry::Type::Other;
            break;
        }
        if (archive_entry_size_is_set(e)) {
            h.size = std::max<int64_t>(archive_entry_size(e), 0);
        }
    }
    pass.format = archive_format(r.A());
    return pass;
}

uint64_t LittleEndian(std::span<const uint8_t> bytes, size_t at, int width) {
    uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + size_t(i)];
    }
    return value;
}

bool SignatureAt(std::span<const uint8_t> bytes, uint64_t at, uint32_t signature, size_t room) {
    return at <= bytes.size() && bytes.size() - at >= room &&
           LittleEndian(bytes, size_t(at), 4) == signature;
}

// What of a zip's end is missing or damaged: its end record, which tells where its central
// directory lies, and that directory, which unzip and Windows read the entries from. Empty for
// a whole one. Reading the entries one after another from the front, as the library does
// without the end record, passes a zip cut anywhere after its last entry's data.
// A zip read from the front without the remains of an end record at its tail, where the
// library would take them for a whole one and fail on them.
std::span<const uint8_t> WithoutBrokenEnd(std::span<const uint8_t> bytes) {
    const size_t from = bytes.size() - std::min<size_t>(bytes.size(), 22 + 0xFFFF);
    for (size_t at = bytes.size(); at-- > from;) {
        if (bytes.size() - at >= 4 && LittleEndian(bytes, at, 4) == 0x06054B50) {
            return bytes.first(at);
        }
    }
    return bytes;
}

// What is missing or damaged at the end of a zip; Unknown for a whole one.
ReadFault::Kind ZipEndProblem(std::span<const uint8_t> bytes) {
    constexpr size_t kEndRecord = 22;
    constexpr uint32_t kEndSignature = 0x06054B50, kCentralSignature = 0x02014B50;
    constexpr uint32_t kZip64Locator = 0x07064B50, kZip64End = 0x06064B50;
    // The end record lies last, after a comment of at most 65 535 bytes that it gives the size of.
    // Bytes beyond the comment (a file padded on its way) cannot come from a cut, and unzip reads
    // past them: an end record whose comment is whole counts where none ends the file exactly.
    std::optional<size_t> end, padded;
    for (size_t back = kEndRecord; back <= std::min<size_t>(bytes.size(), kEndRecord + 0xFFFF);
         ++back) {
        const size_t at = bytes.size() - back;
        if (!SignatureAt(bytes, at, kEndSignature, kEndRecord)) {
            continue;
        }
        const size_t recordEnd = at + kEndRecord + LittleEndian(bytes, at + 20, 2);
        if (recordEnd == bytes.size()) {
            end = at;
            break;
        }
        if (recordEnd < bytes.size() && !padded) {
            padded = at;
        }
    }
    if (!end) {
        end = padded;
    }
    if (!end) {
        return ReadFault::Kind::EndRecordMissing;
    }
    uint64_t count = LittleEndian(bytes, *end + 10, 2);
    uint64_t size = LittleEndian(bytes, *end + 12, 4);
    uint64_t offset = LittleEndian(bytes, *end + 16, 4);
    uint64_t directoryEnd = *end;
    if (count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) {
        if (*end < 20 || !SignatureAt(bytes, *end - 20, kZip64Locator, 20)) {
            return ReadFault::Kind::Zip64EndRecordMissing;
        }
        const uint64_t at = LittleEndian(bytes, *end - 20 + 8, 8);
        if (!SignatureAt(bytes, at, kZip64End, 56)) {
            return ReadFault::Kind::Zip64EndRecordMissing;
        }
        count = LittleEndian(bytes, size_t(at) + 32, 8);
        size = LittleEndian(bytes, size_t(at) + 40, 8);
        offset = LittleEndian(bytes, size_t(at) + 48, 8);
        directoryEnd = at;
    }
    if (offset > directoryEnd || size > directoryEnd - offset) {
        return ReadFault::Kind::DirectoryMissing;
    }
    // Every record of the directory where the end record says, and nothing else there.
    uint64_t at = offset;
    for (uint64_t i = 0; i < count; ++i) {
        constexpr size_t kRecord = 46;
        if (at + kRecord > offset + size || !SignatureAt(bytes, at, kCentralSignature, kRecord)) {
            return ReadFault::Kind::DirectoryDamaged;
        }
        at += kRecord + LittleEndian(bytes, size_t(at) + 28, 2) +
              LittleEndian(bytes, size_t(at) + 30, 2) + LittleEndian(bytes, size_t(at) + 32, 2);
    }
    if (at != offset + size) {
        return ReadFault::Kind::DirectoryDamaged;
    }
    return ReadFault::Kind::Unknown;
}

// What a zip of that problem lacks, in words.
std::string CutShortWords(ReadFault::Kind problem) {
    switch (problem) {
    case ReadFault::Kind::EndRecordMissing:
        return "its end record is missing";
    case ReadFault::Kind::Zip64EndRecordMissing:
        return "its zip64 end record is missing";
    case ReadFault::Kind::DirectoryMissing:
        return "its central directory is missing";
    case ReadFault::Kind::DirectoryDamaged:
        return "its central directory is damaged";
    default:
        return {};
    }
}

// Why a file of a package cannot be read, in words.
std::string UnreadableWords(const ReadFault& fault) {
    switch (fault.kind) {
    case ReadFault::Kind::EntryDamaged:
        return fault.text;
    case ReadFault::Kind::DamagedBefore:
        return "the package is damaged before this file: " + fault.text;
    case ReadFault::Kind::EndsBefore:
        return "the package is damaged before this file: the package ends early";
    case ReadFault::Kind::DataLonger:
        return "its data is longer than the package says";
    case ReadFault::Kind::DataShorter:
        return "its data is shorter than the package says";
    case ReadFault::Kind::EntryTooBig:
        return "larger than this program reads";
    default:
        return {};
    }
}

bool IsSjisTrailByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The components of a name and why it may not be used. Windows separates with "\" as well as
// "/"; in a Shift-JIS name a "\" byte after a lead byte is half of a character instead.
struct SplitName {
    std::vector<std::string> parts;
    NameProblem problem = NameProblem::None;
};

SplitName Split(const std::string& name, bool utf8) {
    std::vector<std::string> raw(1);
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (!utf8 && IsSjisLeadByte(c) && i + 1 < name.size() && IsSjisTrailByte(name[i + 1])) {
            raw.back() += c;
            raw.back() += name[++i];
        } else if (c == '/' || c == '\\') {
            raw.emplace_back();
        } else {
            raw.back() += c;
        }
    }
    SplitName split;
    const std::string& first = raw.front();
    if (raw.size() > 1 && first.empty()) {
        split.problem = NameProblem::Absolute;
        return split;
    }
    if (first.size() >= 2 && first[1] == ':' &&
        ((first[0] >= 'A' && first[0] <= 'Z') || (first[0] >= 'a' && first[0] <= 'z'))) {
        split.problem = NameProblem::DriveLetter;
        return split;
    }
    for (const std::string& part : raw) {
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (split.parts.empty()) {
                split.problem = NameProblem::ClimbsOut;
                return split;
            }
            split.parts.pop_back();
        } else {
            split.parts.push_back(part);
        }
    }
    return split;
}

// A component as Windows compares it: its reading, case-folded; bytes that read as no text
// compare as themselves.
QString FoldKey(const std::string& part, bool utf8) {
    const QString reading = utf8 ? QString::fromUtf8(part) : DecodeSjis(part);
    if (reading.contains(QChar::ReplacementCharacter)) {
        return QString::fromLatin1("\x01") + QString::fromLatin1(part);
    }
    return reading.toCaseFolded();
}

QString FoldPath(const std::vector<std::string>& parts, bool utf8) {
    QString key;
    for (const std::string& part : parts) {
        key += FoldKey(part, utf8) + QChar('/');
    }
    return key;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& part : parts) {
        path += (path.empty() ? "" : "/") + part;
    }
    return path;
}

// Hashes a child's name together with its parent.
struct NodeNameHash {
    size_t operator()(const std::pair<const Node*, QString>& k) const {
        return std::hash<const Node*>()(k.first) ^ (qHash(k.second) * 31);
    }
    size_t operator()(const std::pair<const Node*, std::string>& k) const {
        return std::hash<const Node*>()(k.first) ^ (std::hash<std::string>()(k.second) * 31);
    }
};

void SortTree(Node& node) {
    std::sort(node.children.begin(), node.children.end(),
              [](const auto& a, const auto& b) { return a->name < b->name; });
    for (auto& c : node.children) {
        SortTree(*c);
    }
}

struct Deflater {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The whole of an entry unpacked only when it is read, checked against its size and its CRC: a
// stored one where it lies in the package, a deflated one inflated into `buffer`.
std::span<const uint8_t> Unpack(const Node& file, const std::string& path, FileBuffer& buffer) {
    const auto refuse = [&](const char* why, ReadFault::Kind kind) {
        throw FileReadError(path + ": " + why, {kind});
    };
    std::span<const uint8_t> data = file.packed;
    if (file.method != 0) {
        const size_t size = size_t(file.size);
        uint8_t* into = buffer.Room(size);
        const std::unique_ptr<libdeflate_decompressor, Deflater> inflater(
            libdeflate_alloc_decompressor());
        if (!inflater) {
            throw std::bad_alloc();
        }
        size_t out = 0;
        switch (libdeflate_deflate_decompress_ex(inflater.get(), file.packed.data(),
                                                 file.packed.size(), into, size, nullptr, &out)) {
        case LIBDEFLATE_SUCCESS:
            if (out != size) {
                refuse("its data is shorter than the package says", ReadFault::Kind::DataShorter);
            }
            break;
        case LIBDEFLATE_INSUFFICIENT_SPACE:
            refuse("its data is longer than the package says", ReadFault::Kind::DataLonger);
            break;
        default:
            refuse("its packed data is damaged: it does not inflate",
                   ReadFault::Kind::DoesNotInflate);
        }
        data = {into, size};
    }
    if (libdeflate_crc32(0, data.data(), data.size()) != file.crc) {
        refuse("its data does not match its CRC: the package is damaged",
               ReadFault::Kind::EntryCrc);
    }
    return data;
}

// A folder of a package: the door through which the load reads it.
class PackageFolder : public FileSource {
public:
    PackageFolder(std::shared_ptr<const Package> package, const Node* node, std::string inside)
        : package_(std::move(package)), node_(node), inside_(std::move(inside)) {}

    std::vector<SourceEntry> List() const override {
        std::vector<SourceEntry> entries;
        entries.reserve(node_->children.size());
        for (const auto& c : node_->children) {
            entries.push_back({c->name, c->type});
        }
        return entries;
    }

    std::span<const uint8_t> Read(const std::string& name, int64_t maxBytes,
                                  FileBuffer& buffer) const override {
        const Node& file = Readable(name, maxBytes);
        return file.later ? Unpack(file, PathOf(name), buffer) : file.data;
    }

    bool HoldsFiles() const override { return true; }

    HeldStart ReadHeldStart(const std::string& name, int64_t maxBytes) const override {
        const Node& file = Readable(name, maxBytes);
        if (file.later) {
            return {file.start, file.size};
        }
        return {file.data.first(std::min(file.data.size(), HeldStart::kBytes)),
                int64_t(file.data.size())};
    }

    std::vector<uint8_t> ReadStart(const std::string& name, size_t bytes) const override {
        const HeldStart start = ReadHeldStart(name, limits::kMaxBmpFileBytes);
        if (bytes > start.bytes.size() && int64_t(start.bytes.size()) < start.size) {
            return FileSource::ReadStart(name, bytes);
        }
        const std::span<const uint8_t> first =
            start.bytes.first(std::min(bytes, start.bytes.size()));
        return {first.begin(), first.end()};
    }

    std::shared_ptr<const FileSource> Folder(const std::string& name) const override {
        const Node* folder = node_->Child(name, true);
        if (!folder) {
            return nullptr;
        }
        return std::make_shared<PackageFolder>(package_, folder, inside_ + name + "/");
    }

    std::string PathOf(const std::string& name) const override {
        return package_->Path().string() + "/" + inside_ + name;
    }

    std::filesystem::path DiskPath() const override { return {}; }

    std::string PathInPackage() const override { return inside_; }

private:
    // The file `name` as Read gives it, once Read's checks pass.
    const Node& Readable(const std::string& name, int64_t maxBytes) const {
        const std::string path = PathOf(name);
        const Node* file = node_->Child(name, false);
        if (!file) {
            if (node_->Child(name, true)) {
                throw FileReadError(path + " is not a regular file",
                                    {ReadFault::Kind::NotRegularFile});
            }
            throw FileReadError(path + ": no such file", {ReadFault::Kind::NoSuchFile});
        }
        if (file->type != SourceEntry::Type::File) {
            throw FileReadError(path + " is not a regular file", {ReadFault::Kind::NotRegularFile});
        }
        if (file->unreadable.kind != ReadFault::Kind::Unknown) {
            throw FileReadError(path + ": " + UnreadableWords(file->unreadable), file->unreadable);
        }
        const int64_t size = file->size >= 0 ? file->size : int64_t(file->data.size());
        if (size > maxBytes || size > limits::kMaxBmpFileBytes) {
            throw FileReadError(path + " is larger than this program reads (" +
                                    std::to_string(size) + " bytes)",
                                {ReadFault::Kind::TooBig, size});
        }
        if (!file->read) {
            throw FileReadError(path + ": only bitmaps are read from a package",
                                {ReadFault::Kind::OnlyBitmaps});
        }
        return *file;
    }

    std::shared_ptr<const Package> package_;
    const Node* node_;
    std::string inside_;
};

// The little-endian fields of a zip's records.
uint32_t Le16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t Le32(const uint8_t* p) {
    return Le16(p) | Le16(p + 2) << 16;
}

// An entry of a zip's central directory.
struct ZipRecord {
    std::string_view name;
    uint32_t flags = 0, method = 0, crc = 0;
    uint64_t packed = 0, size = 0, localHeader = 0;
};

// The central directory of a plain zip (one disk, no zip64), in the order of the entries' local
// headers, which is the order libarchive lists them in; nothing when it is anything else.
std::optional<std::vector<ZipRecord>> ZipDirectory(std::span<const uint8_t> zip) {
    constexpr size_t kEnd = 22, kRecord = 46;
    if (zip.size() < kEnd) {
        return std::nullopt;
    }
    // The end record, behind a comment of up to 65535 bytes.
    const size_t lowest = zip.size() - kEnd - std::min<size_t>(zip.size() - kEnd, 0xFFFF);
    size_t end = zip.size() - kEnd + 1;
    do {
        --end;
    } while (end > lowest && Le32(&zip[end]) != 0x06054b50);
    if (Le32(&zip[end]) != 0x06054b50 || end + kEnd + Le16(&zip[end + 20]) != zip.size()) {
        return std::nullopt;
    }
    const uint8_t* e = &zip[end];
    const uint32_t count = Le16(e + 10), at = Le32(e + 16), bytes = Le32(e + 12);
    if (Le16(e + 4) != 0 || Le16(e + 6) != 0 || Le16(e + 8) != count || count == 0xFFFF ||
        at == 0xFFFFFFFF || uint64_t(at) + bytes > end) {
        return std::nullopt;
    }
    std::vector<ZipRecord> records;
    records.reserve(count);
    size_t p = at;
    for (uint32_t i = 0; i < count; ++i) {
        if (p + kRecord > at + uint64_t(bytes) || Le32(&zip[p]) != 0x02014b50) {
            return std::nullopt;
        }
        const uint8_t* r = &zip[p];
        ZipRecord& record = records.emplace_back();
        const size_t nameBytes = Le16(r + 28);
        const size_t next = p + kRecord + nameBytes + Le16(r + 30) + Le16(r + 32);
        if (next > at + uint64_t(bytes) || Le16(r + 34) != 0) {
            return std::nullopt;
        }
        record.name = {reinterpret_cast<const char*>(r + kRecord), nameBytes};
        record.flags = Le16(r + 8);
        record.method = Le16(r + 10);
        record.crc = Le32(r + 16);
        record.packed = Le32(r + 20);
        record.size = Le32(r + 24);
        record.localHeader = Le32(r + 42);
        if (record.packed == 0xFFFFFFFF || record.size == 0xFFFFFFFF ||
            record.localHeader == 0xFFFFFFFF) {
            return std::nullopt;
        }
        p = next;
    }
    std::stable_sort(records.begin(), records.end(), [](const ZipRecord& a, const ZipRecord& b) {
        return a.localHeader < b.localHeader;
    });
    return records;
}

// The packed data of a plain stored or deflated zip entry whose local header, and data
// descriptor where it has one, agree with its directory record; nothing for any other.
std::optional<std::span<const uint8_t>> PackedData(std::span<const uint8_t> zip,
                                                   const ZipRecord& record) {
    constexpr size_t kLocal = 30;
    if ((record.flags & 1) != 0 || (record.method != 0 && record.method != 8) ||
        record.localHeader + kLocal > zip.size()) {
        return std::nullopt;
    }
    const uint8_t* local = &zip[record.localHeader];
    if (Le32(local) != 0x04034b50 || (Le16(local + 6) & 1) != 0 ||
        Le16(local + 8) != record.method) {
        return std::nullopt;
    }
    const uint64_t start = record.localHeader + kLocal + Le16(local + 26) + Le16(local + 28);
    uint64_t end = start + record.packed;
    if (end > zip.size()) {
        return std::nullopt;
    }
    if ((record.flags & 8) != 0) {
        // The descriptor behind the data, with or without its signature.
        if (end + 4 <= zip.size() && Le32(&zip[end]) == 0x08074b50) {
            end += 4;
        }
        if (end + 12 > zip.size() || Le32(&zip[end]) != record.crc ||
            Le32(&zip[end + 4]) != record.packed || Le32(&zip[end + 8]) != record.size) {
            return std::nullopt;
        }
    }
    return zip.subspan(start, record.packed);
}

// The first bytes of deflated data, inflated without the rest of it.
class StartInflater {
public:
    StartInflater() {
        if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~StartInflater() { inflateEnd(&z_); }
    StartInflater(const StartInflater&) = delete;
    StartInflater& operator=(const StartInflater&) = delete;

    // Fills `out` from the front of `packed`; false when the data does not give that much.
    bool Inflate(std::span<const uint8_t> packed, std::span<uint8_t> out) {
        if (out.empty()) {
            return true;
        }
        inflateReset(&z_);
        z_.next_in = const_cast<Bytef*>(packed.data());
        z_.avail_in = uInt(packed.size());
        z_.next_out = out.data();
        z_.avail_out = uInt(out.size());
        const int rc = inflate(&z_, Z_SYNC_FLUSH);
        return (rc == Z_OK || rc == Z_STREAM_END) && z_.avail_out == 0;
    }

private:
    z_stream z_{};
};

// Readies the wanted bitmaps of a healthy zip to be unpacked when they are read, from the
// package's bytes, so that a load pays for inflating only the bitmaps whose pixels it needs.
// libarchive still walks the headers, so that a package it finds damaged is refused as before,
// and each entry's start is inflated now, for the load to check its header. Anything out of the
// ordinary (a directory that does not agree with the listing, encryption, another method, a
// start that does not inflate) returns false having set no node: the reading through libarchive
// then tells what is wrong in its own words. What only inflating an entry whole can tell (data
// damaged further on, too short or too long, or failing its CRC) Read tells each time it reads
// the entry. The walk is the last pass of `progress`, stepped as it goes.
bool HoldZipEntries(std::span<const uint8_t> zip, const std::vector<PackageEntry>& entries,
                    const std::vector<Node*>& wanted, ReadProgress& progress) {
    const std::optional<std::vector<ZipRecord>> records = ZipDirectory(zip);
    if (!records || records->size() != entries.size()) {
        return false;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if ((*records)[i].name != entries[i].name ||
            (entries[i].type == SourceEntry::Type::File &&
             int64_t((*records)[i].size) != entries[i].size)) {
            return false;
        }
    }
    Reader r(zip, true, false);
    if (!r.Opened()) {
        return false;
    }
    StartInflater inflater;
    std::vector<std::span<const uint8_t>> packed(entries.size());
    std::vector<std::vector<uint8_t>> starts(entries.size());
    std::vector<bool> held(entries.size());
    archive_entry* header = nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        progress.Pass(2, r.A(), zip.size());
        const int rc = archive_read_next_header(r.A(), &header);
        if (rc == ARCHIVE_EOF || rc < ARCHIVE_WARN) {
            return false;
        }
        const Node* node = wanted[i];
        if (!node || node->size > limits::kMaxBmpFileBytes) {
            continue;
        }
        const ZipRecord& record = (*records)[i];
        const std::optional<std::span<const uint8_t>> data = PackedData(zip, record);
        if (node->size < 0 || !data || (record.method == 0 && record.packed != record.size)) {
            return false;
        }
        starts[i].resize(std::min<size_t>(record.size, HeldStart::kBytes));
        if (record.method == 0) {
            std::copy_n(data->begin(), starts[i].size(), starts[i].begin());
        } else if (!inflater.Inflate(*data, starts[i])) {
            return false;
        }
        packed[i] = *data;
        held[i] = true;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (Node* node = wanted[i]; held[i]) {
            node->read = true;
            node->later = true;
            node->packed = packed[i];
            node->method = (*records)[i].method;
            node->crc = (*records)[i].crc;
            node->start = std::move(starts[i]);
        }
    }
    return true;
}

} // namespace

Package::Package() : root_(std::make_unique<Node>()) {}
Package::~Package() = default;

bool Package::IsPackageName(const std::filesystem::path& path) {
    QString ext = QString::fromStdString(path.extension().string()).toLower();
    return ext == ".zip" || ext == ".lzh" || ext == ".lha" || ext == ".7z";
}

std::shared_ptr<const Package> Package::Open(const std::filesystem::path& file,
                                             const std::function<void()>& step) {
    return Make(ReadFileBlock(file, limits::kMaxPackageFileBytes), file, step);
}

std::shared_ptr<const Package> Package::FromBytes(std::span<const uint8_t> bytes,
                                                  const std::filesystem::path& path,
                                                  const std::function<void()>& step) {
    ByteBlock copy(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.Data());
    return Make(std::move(copy), path, step);
}

std::shared_ptr<const Package> Package::Make(ByteBlock bytes, const std::filesystem::path& path,
                                             const std::function<void()>& step) {
    // The constructor is private: make_shared cannot reach it.
    std::shared_ptr<Package> package(new Package());
    package->path_ = path;
    package->Read(bytes.Bytes(), step);
    // Entries unpacked when they are read are unpacked from the package's own bytes; without
    // them, those bytes are needed no more.
    if (package->holdsEntries_) {
        package->packed_ = std::move(bytes);
    }
    return package;
}

void Package::Read(std::span<const uint8_t> bytes, const std::function<void()>& step) {
    ReadProgress progress(step);
    // In a UTF-8 locale a name flagged UTF-8 comes as it is stored, and without a conversion
    // asked for, an unflagged one does too.
    const ArchiveLocale utf8Names(ArchiveLocale::Names::Utf8);
    if (!utf8Names.Held()) {
        throw FileReadError("packages cannot be read without the locale C.UTF-8",
                            {ReadFault::Kind::NoUtf8Locale});
    }
    const std::string where = path_.string();

    // A zip whose end is missing or damaged is read from the front: its directory, which the
    // library reads entries from otherwise, cannot be trusted.
    static constexpr std::string_view kZipStart = "PK\x03\x04";
    if (bytes.size() >= kZipStart.size() &&
        std::equal(kZipStart.begin(), kZipStart.end(), bytes.begin())) {
        cutShortFault_.kind = ZipEndProblem(bytes);
        cutShort_ = CutShortWords(cutShortFault_.kind);
    }
    const bool fromFront = !cutShort_.empty();
    // Read from the front, the library looks a few bytes past each entry's data for what comes
    // next: a copy ends in the start of a directory record, where it stops.
    std::vector<uint8_t> front;
    if (fromFront) {
        const std::span<const uint8_t> kept = WithoutBrokenEnd(bytes);
        front.reserve(kept.size() + 46);
        front.assign(kept.begin(), kept.end());
        for (const uint8_t b : {0x50, 0x4B, 0x01, 0x02}) {
            front.push_back(b);
        }
        front.resize(front.size() + 42);
        bytes = front;
    }
    // The names as Windows reads them, and every entry's type and size.
    const HeaderPass decoded = ReadHeaders(bytes, true, fromFront, path_, progress, 0);
    if (!decoded.fatal.empty()) {
        if (decoded.headers.empty()) {
            throw FileReadError(
                where + " is not a package this program reads (zip, LZH, 7z): " + decoded.fatal,
                {ReadFault::Kind::NotPackage, 0, 0, decoded.fatal});
        }
        throw FileReadError(where + " is damaged: " + decoded.fatal,
                            {ReadFault::Kind::PackageDamaged, 0, 0, decoded.fatal});
    }
    // A zip's names as stored. An entry flagged UTF-8 reads the same both ways; one without the
    // flag is Shift-JIS bytes that the first pass decoded.
    const bool zip = (decoded.format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP;
    // Names that came out as ASCII were stored as ASCII: their bytes need no second look.
    const bool allAscii =
        std::all_of(decoded.headers.begin(), decoded.headers.end(), [](const Header& h) {
            return !h.name.empty() && std::all_of(h.name.begin(), h.name.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x80;
            });
        });
    std::optional<HeaderPass> stored;
    if (zip && !allAscii) {
        stored = ReadHeaders(bytes, false, fromFront, path_, progress, 1);
        if (!stored->fatal.empty() || stored->headers.size() != decoded.headers.size()) {
            stored.reset();
        }
    }

    int64_t total = 0;
    for (size_t i = 0; i < decoded.headers.size(); ++i) {
        const Header& d = decoded.headers[i];
        PackageEntry& e = entries_.emplace_back();
        e.type = d.type;
        e.size = d.size;
        if (d.type == SourceEntry::Type::File) {
            total += std::max<int64_t>(d.size, 0);
        }
        const std::string raw = stored ? stored->headers[i].name : d.name;
        if (d.name.empty()) {
            // Neither flagged UTF-8 nor Shift-JIS: kept by its bytes where the package gave them.
            e.problem = NameProblem::Encoding;
            e.name = raw;
            e.unicode = false;
        } else {
            e.name = raw.empty() ? d.name : raw;
            e.unicode = !zip || e.name == d.name;
        }
        if (e.name.empty()) {
            continue;
        }
        const SplitName split = Split(e.name, e.unicode);
        if (split.problem != NameProblem::None) {
            e.problem = split.problem;
            continue;
        }
        if (split.parts.size() > limits::kMaxPackageDepth + 1) {
            throw FileReadError(where + " holds a name deeper than this program reads (" +
                                    std::to_string(limits::kMaxPackageDepth) + " folders)",
                                {ReadFault::Kind::TooDeep, int64_t(limits::kMaxPackageDepth)});
        }
        e.path = Join(split.parts);
        if (e.path.empty()) {
            e.type = SourceEntry::Type::Folder; // "./" is the top level itself
        }
    }
    if (total > limits::kMaxPackageBytes) {
        throw FileReadError(where + " unpacks to more than this program reads (" +
                                std::to_string(total) + " bytes in its entries)",
                            {ReadFault::Kind::UnpacksTooMuch, total});
    }
    if (total > limits::kPackageRatioFloor &&
        total / std::max<int64_t>(int64_t(bytes.size()), 1) > limits::kMaxPackageRatio) {
        const int64_t ratio = total / std::max<int64_t>(int64_t(bytes.size()), 1);
        throw FileReadError(where + " unpacks to " + std::to_string(ratio) +
                                " times its own size, far beyond what bitmaps pack to: refused as "
                                "a zip bomb",
                            {ReadFault::Kind::ZipBomb, ratio});
    }

    // The folders. Windows makes one folder of names that differ only in letter case. Looked up
    // by hashing, as a skin's folder may hold every entry of the package.
    std::unordered_map<std::pair<const Node*, QString>, Node*, NodeNameHash> folders;
    std::unordered_set<std::pair<const Node*, std::string>, NodeNameHash> files;
    auto folderIn = [&](Node& parent, const std::string& name, bool utf8) -> Node& {
        Node*& folder = folders[{&parent, FoldKey(name, utf8)}];
        if (!folder) {
            auto& made = parent.children.emplace_back(std::make_unique<Node>());
            made->name = name;
            folder = made.get();
        }
        return *folder;
    };
    std::vector<Node*> wanted(entries_.size(), nullptr);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const PackageEntry& e = entries_[i];
        if (e.name.empty() || e.path.empty() ||
            (e.problem != NameProblem::None && e.problem != NameProblem::Encoding)) {
            continue;
        }
        const SplitName split = Split(e.path, e.unicode);
        Node* parent = root_.get();
        for (size_t k = 0; k + 1 < split.parts.size(); ++k) {
            parent = &folderIn(*parent, split.parts[k], e.unicode);
        }
        const std::string& last = split.parts.back();
        if (e.type == SourceEntry::Type::Folder) {
            folderIn(*parent, last, e.unicode);
            continue;
        }
        if (!files.emplace(parent, last).second) {
            continue; // the same name twice: the first stays, Collisions() tells
        }
        auto& node = parent->children.emplace_back(std::make_unique<Node>());
        node->name = last;
        node->type = e.type;
        node->entry = i;
        node->size = e.size;
        if (e.type == SourceEntry::Type::File && EndsWithBmp(last)) {
            wanted[i] = node.get();
        }
    }
    SortTree(*root_);

    if (zip && !fromFront && HoldZipEntries(bytes, entries_, wanted, progress)) {
        holdsEntries_ = true;
        progress.To(kReadSteps);
        return;
    }

    // One block for every bitmap whose size the package gives, each with a byte to spare to
    // notice data that runs on: unpacking fills it without an allocation per file.
    size_t blockBytes = 0;
    for (const Node* node : wanted) {
        if (node && node->size >= 0 && node->size <= limits::kMaxBmpFileBytes) {
            blockBytes += size_t(node->size) + 1;
        }
    }
    unpacked_ = ByteBlock(blockBytes);
    size_t blockUsed = 0;

    // The bitmaps' bytes, each within the limit of a BMP file and all within the package's.
    Reader r(bytes, true, fromFront);
    if (!r.Opened()) {
        throw FileReadError(where + " is damaged: " + r.Error(),
                            {ReadFault::Kind::PackageDamaged, 0, 0, r.Error()});
    }
    int64_t unpacked = 0;
    // Why no file past here can be read; Unknown while they can.
    ReadFault damage;
    archive_entry* header = nullptr;
    for (size_t i = 0; i < entries_.size(); ++i) {
        progress.Pass(2, r.A(), bytes.size());
        if (damage.kind == ReadFault::Kind::Unknown) {
            const int rc = archive_read_next_header(r.A(), &header);
            if (rc == ARCHIVE_EOF) {
                damage = {ReadFault::Kind::EndsBefore};
            } else if (rc < ARCHIVE_WARN) {
                damage = {ReadFault::Kind::DamagedBefore, 0, 0, r.Error()};
            }
        }
        Node* node = wanted[i];
        if (!node) {
            continue;
        }
        if (damage.kind != ReadFault::Kind::Unknown) {
            node->unreadable = damage;
            continue;
        }
        if (node->size > limits::kMaxBmpFileBytes) {
            continue; // Read() refuses it by its size
        }
        node->read = true;
        // One byte more than the package says, to notice data that runs on.
        const int64_t most = node->size >= 0 ? node->size + 1 : limits::kMaxBmpFileBytes + 1;
        uint8_t* into = nullptr;
        size_t room = 0;
        if (node->size >= 0) {
            into = unpacked_.Data() + blockUsed;
            room = size_t(most);
            blockUsed += room;
        }
        size_t filled = 0;
        for (;;) {
            if (filled == room) {
                if (int64_t(filled) >= most) {
                    node->unreadable = {node->size >= 0 ? ReadFault::Kind::DataLonger
                                                        : ReadFault::Kind::EntryTooBig};
                    break;
                }
                node->grown.resize(
                    size_t(std::min<int64_t>(most, std::max<int64_t>(2 * int64_t(filled), 65536))));
                into = reinterpret_cast<uint8_t*>(node->grown.data());
                room = node->grown.size();
            }
            const la_ssize_t got = archive_read_data(r.A(), into + filled, room - filled);
            if (got < 0 && fromFront && filled > 0 &&
                (node->size < 0 || int64_t(filled) == node->size)) {
                // What failed is the look past the file at the zip's lost end; the bitmap's own
                // header tells whether the file itself is whole.
                break;
            }
            if (got < 0) {
                node->unreadable = {ReadFault::Kind::EntryDamaged, 0, 0, r.Error()};
                if (got < ARCHIVE_FAILED) {
                    damage = {ReadFault::Kind::DamagedBefore, 0, 0, r.Error()};
                }
                break;
            }
            if (got == 0) {
                break;
            }
            filled += size_t(got);
            unpacked += got;
            if (unpacked > limits::kMaxPackageBytes) {
                throw FileReadError(where + " unpacks to more than this program reads (over " +
                                        std::to_string(limits::kMaxPackageBytes) + " bytes)",
                                    {ReadFault::Kind::UnpacksBeyond, limits::kMaxPackageBytes});
            }
        }
        if (node->unreadable.kind != ReadFault::Kind::Unknown) {
            node->grown = std::string();
        } else if (node->size >= 0 && int64_t(filled) != node->size) {
            node->unreadable = {ReadFault::Kind::DataShorter};
        } else {
            node->data = {into, filled};
        }
    }
    progress.To(kReadSteps);
}

std::shared_ptr<const FileSource> Package::Root() const {
    return std::make_shared<PackageFolder>(shared_from_this(), root_.get(), std::string());
}

std::vector<std::vector<size_t>> Package::Collisions() const {
    // Files by where they unpack, and every folder that unpacking makes.
    std::map<QString, std::vector<size_t>> files;
    std::map<QString, size_t> folders;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const PackageEntry& e = entries_[i];
        if (e.path.empty()) {
            continue;
        }
        const std::vector<std::string> parts = Split(e.path, e.unicode).parts;
        for (size_t k = 1; k < parts.size(); ++k) {
            folders.emplace(
                FoldPath(std::vector<std::string>(parts.begin(), parts.begin() + ptrdiff_t(k)),
                         e.unicode),
                i);
        }
        const QString key = FoldPath(parts, e.unicode);
        if (e.type == SourceEntry::Type::Folder) {
            folders.emplace(key, i);
        } else {
            files[key].push_back(i);
        }
    }
    std::vector<std::vector<size_t>> groups;
    for (auto& [key, group] : files) {
        if (const auto folder = folders.find(key); folder != folders.end()) {
            group.push_back(folder->second);
            std::sort(group.begin(), group.end());
        }
        if (group.size() > 1) {
            groups.push_back(group);
        }
    }
    std::sort(groups.begin(), groups.end());
    return groups;
}

QString DisplayPath(std::string_view bytes) {
    QString text;
    size_t start = 0;
    for (;;) {
        const size_t slash = bytes.find('/', start);
        text += DisplayName(bytes.substr(start, slash - start));
        if (slash == std::string_view::npos) {
            return text;
        }
        text += QChar('/');
        start = slash + 1;
    }
}
