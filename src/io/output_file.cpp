#include "io/output_file.h"

#include "io/text_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <memory>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mode a new file gets: what the process's umask leaves of rw-rw-rw-; a file written over
// keeps its own.
mode_t ModeFor(const std::filesystem::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        return st.st_mode & 07777;
    }
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

OutputFailure Error(const std::string& reason) {
    return {OutputFailure::Kind::Error, reason};
}

// Where the encoder's bytes go: a string, or an output file. False when it cannot take them.
struct PngSink {
    std::string* bytes = nullptr;
    OutputFile* file = nullptr;

    bool Put(std::string_view piece) const {
        if (file) {
            return file->Write(piece);
        }
        try {
            bytes->append(piece);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
};

void PutBigEndian(std::string& out, uint32_t value) {
    for (const int shift : {24, 16, 8, 0}) {
        out.push_back(char(uint8_t(value >> shift)));
    }
}

// One chunk: its length, type, data and the CRC of type and data.
bool PutChunk(const PngSink& sink, const char (&type)[5], std::string_view data) {
    std::string head;
    PutBigEndian(head, uint32_t(data.size()));
    head.append(type, 4);
    uint32_t crc = libdeflate_crc32(0, type, 4);
    if (!data.empty()) {
        // Without bytes libdeflate gives the starting value, not `crc`.
        crc = libdeflate_crc32(crc, data.data(), data.size());
    }
    std::string tail;
    PutBigEndian(tail, crc);
    return sink.Put(head) && sink.Put(data) && sink.Put(tail);
}

// The picture's rows as the file holds them, each behind its filter byte: none. Skin art
// repeats whole pixels (flat fills, frames, pieces drawn again, colours from few bits), which
// deflate finds as they are; a filter's differences repeat less, and made the files bigger and
// slower to write.
// Qt keeps a pixel as the word 0xAARRGGBB; the file wants red, green, blue (and alpha).
void PutRows(const QImage& pixels, bool alpha, uint8_t* out) {
    const int width = pixels.width();
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(pixels.constScanLine(y));
        *out++ = 0;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            out[0] = uint8_t(p >> 16);
            out[1] = uint8_t(p >> 8);
            out[2] = uint8_t(p);
            if (alpha) {
                out[3] = uint8_t(p >> 24);
            }
            out += alpha ? 4 : 3;
        }
    }
}

struct FreeCompressor {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, FreeCompressor>;

// libdeflate's level for pictures worth compressing: its fastest search still finds the runs,
// frames and repeated pieces of skin art.
constexpr int kPackedLevel = 1;
// Noise (a photograph, dithering, random pixels) is stored: the search would keep more than
// half its bytes and cost many times what writing them does.
constexpr int kStoredLevel = 0;

// Whether the rows are noise: pieces spread over them, each as long as deflate looks
// back, keep more than half their bytes. A small picture is never noise: it costs nothing.
bool LooksLikeNoise(const uint8_t* rows, size_t size, libdeflate_compressor* packer) {
    constexpr size_t kPiece = 32 * 1024;
    constexpr size_t kPieces = 4;
    if (size < 2 * kPiece * kPieces) {
        return false;
    }
    const auto sample = std::make_unique_for_overwrite<uint8_t[]>(kPiece * kPieces);
    for (size_t i = 0; i < kPieces; ++i) {
        const size_t from = (size - kPiece) * i / (kPieces - 1);
        std::memcpy(sample.get() + i * kPiece, rows + from, kPiece);
    }
    const size_t bound = libdeflate_zlib_compress_bound(packer, kPiece * kPieces);
    const auto packed = std::make_unique_for_overwrite<uint8_t[]>(bound);
    const size_t kept =
        libdeflate_zlib_compress(packer, sample.get(), kPiece * kPieces, packed.get(), bound);
    return kept == 0 || kept > kPiece * kPieces / 2;
}

// The temporary files of a write of `out`: "." + its name + "." + six letters or digits, the
// form mkstemp gives them.
bool IsTemporaryName(const std::string& name, const std::string& out) {
    const std::string prefix = "." + out + ".";
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) {
        return false;
    }
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            return false;
        }
    }
    return true;
}

// A write holds its temporary file locked from a moment after making it until it is renamed:
// one older than this and not locked was left by a write that was killed.
constexpr std::chrono::seconds kUnlockedTemporaryAge{1};

// Removes the temporary files that killed writes of `out` left beside it.
void RemoveLeftTemporaries(const std::filesystem::path& dir, const std::string& out) {
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return;
    }
    DIR* listing = ::fdopendir(dirFd);
    if (!listing) {
        ::close(dirFd);
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        if (!IsTemporaryName(entry->d_name, out)) {
            continue;
        }
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime >= kUnlockedTemporaryAge.count() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(dirFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(listing);
}

} // namespace

void ProtectedFiles::Add(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        files_.emplace(st.st_dev, st.st_ino);
    }
}

bool ProtectedFiles::Holds(const std::filesystem::path& file) const {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && files_.contains({st.st_dev, st.st_ino});
}

std::string OutputFailureText(const std::string& shown, const OutputFailure& failure) {
    switch (failure.kind) {
    case OutputFailure::Kind::NotRegularFile:
        return shown + " is not a regular file";
    case OutputFailure::Kind::ReadByRun:
        return shown + " is a file this run reads";
    case OutputFailure::Kind::Error:
        break;
    }
    return "cannot write " + shown + ": " + failure.reason;
}

std::optional<OutputFailure> RefusedTarget(const std::filesystem::path& target,
                                           const ProtectedFiles* inputs) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        return OutputFailure{OutputFailure::Kind::NotRegularFile, {}};
    }
    if (inputs && inputs->Holds(target)) {
        return OutputFailure{OutputFailure::Kind::ReadByRun, {}};
    }
    return std::nullopt;
}

OutputFile::OutputFile(std::filesystem::path target, const ProtectedFiles* inputs)
    : target_(std::move(target)) {
    failure_ = RefusedTarget(target_, inputs);
    if (failure_) {
        return;
    }
    const std::filesystem::path dir = target_.has_parent_path() ? target_.parent_path() : ".";
    RemoveLeftTemporaries(dir, target_.filename().string());
    temporary_ = (dir / ("." + target_.filename().string() + ".XXXXXX")).string();
    fd_ = mkstemp(temporary_.data());
    if (fd_ < 0) {
        failure_ = Error(std::strerror(errno));
        temporary_.clear();
        return;
    }
    // Held until the file is renamed or removed: a later write leaves it alone meanwhile.
    ::flock(fd_, LOCK_EX);
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        close(fd_);
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
    }
}

bool OutputFile::Write(std::string_view bytes) {
    while (fd_ >= 0 && !failure_ && !bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failure_ = Error(std::strerror(n < 0 ? errno : ENOSPC));
            break;
        }
        bytes.remove_prefix(size_t(n));
    }
    return !failure_;
}

std::optional<OutputFailure> OutputFile::Commit(bool durable) {
    if (failure_) {
        return failure_;
    }
    std::string why;
    if (fchmod(fd_, ModeFor(target_)) != 0 || (durable && fsync(fd_) != 0)) {
        why = std::strerror(errno);
    }
    if (close(fd_) != 0 && why.empty()) {
        why = std::strerror(errno);
    }
    fd_ = -1;
    if (why.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        why = std::strerror(errno);
    }
    if (!why.empty()) {
        failure_ = Error(why);
        return failure_;
    }
    temporary_.clear();
    return std::nullopt;
}

std::optional<OutputFailure> WriteOutput(const std::filesystem::path& target,
                                         std::string_view bytes, const ProtectedFiles* inputs) {
    OutputFile out(target, inputs);
    if (!out.Write(bytes)) {
        return out.Failure();
    }
    return out.Commit();
}

// Encodes `image` into `sink`; false when it could not (the sink may say why).
bool EncodePngInto(const QImage& image, const PngSink& sink) {
    const bool alpha = image.hasAlphaChannel();
    const QImage pixels =
        image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (pixels.isNull() || pixels.width() == 0 || pixels.height() == 0) {
        return false;
    }
    const size_t rowBytes = 1 + size_t(pixels.width()) * (alpha ? 4 : 3);
    const size_t size = rowBytes * size_t(pixels.height());
    Compressor packer(libdeflate_alloc_compressor(kPackedLevel));
    if (!packer) {
        return false;
    }
    // Written once before they are read, and megabytes for a contact sheet: not zero-filled,
    // in huge pages where there are some.
    ByteBlock rows;
    ByteBlock packed;
    size_t packedSize = 0;
    try {
        rows = ByteBlock(size);
        PutRows(pixels, alpha, rows.Data());
        if (LooksLikeNoise(rows.Data(), size, packer.get())) {
            packer.reset(libdeflate_alloc_compressor(kStoredLevel));
            if (!packer) {
                return false;
            }
        }
        packed = ByteBlock(libdeflate_zlib_compress_bound(packer.get(), size));
        packedSize =
            libdeflate_zlib_compress(packer.get(), rows.Data(), size, packed.Data(), packed.Size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (packedSize == 0) {
        return false;
    }
    rows = ByteBlock();

    std::string header;
    PutBigEndian(header, uint32_t(pixels.width()));
    PutBigEndian(header, uint32_t(pixels.height()));
    // 8 bits a sample, red-green-blue (with alpha), deflate, filtered by rows, not interlaced.
    for (const int field : {8, alpha ? 6 : 2, 0, 0, 0}) {
        header.push_back(char(field));
    }
    std::string resolution;
    PutBigEndian(resolution, kViewPictureDotsPerMeter);
    PutBigEndian(resolution, kViewPictureDotsPerMeter);
    resolution.push_back(1); // per metre
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    if (!sink.Put(kSignature) || !PutChunk(sink, "IHDR", header) ||
        !PutChunk(sink, "pHYs", resolution)) {
        return false;
    }
    // The stream in chunks of a size every reader takes in one piece.
    constexpr size_t kChunkBytes = 256 * 1024;
    for (size_t at = 0; at < packedSize; at += kChunkBytes) {
        const std::string_view piece(reinterpret_cast<const char*>(packed.Data()) + at,
                                     std::min(kChunkBytes, packedSize - at));
        if (!PutChunk(sink, "IDAT", piece)) {
            return false;
        }
    }
    return PutChunk(sink, "IEND", {});
}

std::string EncodePng(const QImage& image) {
    std::string bytes;
    return EncodePngInto(image, {&bytes, nullptr}) ? bytes : std::string();
}

std::optional<OutputFailure> WritePng(const QImage& image, const std::filesystem::path& target,
                                      const ProtectedFiles* inputs) {
    OutputFile out(target, inputs);
    if (out.Failure()) {
        return out.Failure();
    }
    if (!EncodePngInto(image, {nullptr, &out})) {
        return out.Failure() ? out.Failure() : Error("the picture cannot be encoded");
    }
    return out.Commit();
}
