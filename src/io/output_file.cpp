#include "io/output_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <png.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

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

// Where the encoder's bytes go: a string, or an output file. A sink that cannot take them
// stops the encoding.
struct PngSink {
    std::string* bytes = nullptr;
    OutputFile* file = nullptr;
};

void WriteBytes(png_structp png, png_bytep data, size_t size) {
    PngSink& sink = *static_cast<PngSink*>(png_get_io_ptr(png));
    const std::string_view piece(reinterpret_cast<const char*>(data), size);
    bool taken = true;
    if (sink.bytes) {
        // No exception may pass through libpng's frames: it is told by its own jump instead.
        try {
            sink.bytes->append(piece);
        } catch (const std::bad_alloc&) {
            taken = false;
        }
    } else {
        taken = sink.file->Write(piece);
    }
    if (!taken) {
        png_error(png, "the bytes could not be kept");
    }
}

void NoFlush(png_structp) {}

// libpng reports its errors by jumping back to where the encoding began. Quiet: the caller
// says that the picture cannot be encoded.
[[noreturn]] void JumpBack(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void IgnoreWarning(png_structp, png_const_charp) {}

// Whether the picture is noise to zlib (a photograph, dithering, random pixels): rows spread
// over it, filtered with Sub, keep more than half their bytes under zlib's search for runs.
// There a search for longer matches finds as little and costs twice as much; everywhere else
// it pays.
bool LooksLikeNoise(const QImage& pixels, bool alpha) {
    constexpr int kSampleRows = 16;
    const int channels = alpha ? 4 : 3;
    const int step = std::max(1, pixels.height() / kSampleRows);
    std::vector<uint8_t> sample;
    sample.reserve(size_t(kSampleRows + 1) * size_t(pixels.width()) * size_t(channels));
    for (int y = step / 2; y < pixels.height(); y += step) {
        const uint8_t* row = pixels.constScanLine(y);
        uint8_t left[4] = {};
        for (int x = 0; x < pixels.width(); ++x) {
            // Qt's bytes are blue, green, red, alpha; the file's red, green, blue, alpha.
            const uint8_t* p = row + 4 * x;
            const uint8_t rgba[4] = {p[2], p[1], p[0], p[3]};
            for (int c = 0; c < channels; ++c) {
                sample.push_back(uint8_t(rgba[c] - left[c]));
                left[c] = rgba[c];
            }
        }
    }
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) {
        return false;
    }
    std::vector<uint8_t> packed(deflateBound(&z, uLong(sample.size())));
    z.next_in = sample.data();
    z.avail_in = uInt(sample.size());
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    const bool finished = deflate(&z, Z_FINISH) == Z_STREAM_END;
    const uLong kept = z.total_out;
    deflateEnd(&z);
    return finished && kept > sample.size() / 2;
}

// Kept free of objects with destructors: a jump back out of libpng skips them.
bool EncodeRows(png_structp png, png_infop info, const QImage& image, bool alpha, bool noise,
                png_bytepp rows, PngSink* out) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, out, WriteBytes, NoFlush);
    // One filter and a fast level instead of every filter tried at level 6: skin art, of flat
    // fills, frames and repeated pieces, comes out under twice that size with Up at level 2, in
    // a fifth of the time. Noise is filtered with Sub and searched for runs only.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, noise ? PNG_FILTER_SUB : PNG_FILTER_UP);
    png_set_compression_level(png, noise ? 1 : 2);
    png_set_compression_strategy(png, noise ? Z_RLE : Z_DEFAULT_STRATEGY);
    png_set_compression_buffer_size(png, 1 << 16);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_pHYs(png, info, kViewPictureDotsPerMeter, kViewPictureDotsPerMeter,
                 PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // Qt keeps a pixel as one 32-bit word 0xAARRGGBB: blue first in memory on this byte order,
    // and without alpha its top byte is filler.
    png_set_bgr(png);
    if (!alpha) {
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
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
bool EncodePngInto(const QImage& image, PngSink& sink) {
    const bool alpha = image.hasAlphaChannel();
    const QImage pixels =
        image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (pixels.isNull() || pixels.width() == 0 || pixels.height() == 0) {
        return false;
    }
    std::vector<png_bytep> rows(size_t(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y) {
        // libpng only reads the rows; constScanLine keeps the image from being copied.
        rows[size_t(y)] = const_cast<png_bytep>(pixels.constScanLine(y));
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool done = info && EncodeRows(png, info, pixels, alpha, LooksLikeNoise(pixels, alpha),
                                         rows.data(), &sink);
    png_destroy_write_struct(&png, &info);
    return done;
}

std::string EncodePng(const QImage& image) {
    std::string bytes;
    PngSink sink{&bytes, nullptr};
    return EncodePngInto(image, sink) ? bytes : std::string();
}

std::optional<OutputFailure> WritePng(const QImage& image, const std::filesystem::path& target,
                                      const ProtectedFiles* inputs) {
    // Straight into the file, in pieces as the encoder makes them: the whole picture never
    // waits in memory.
    OutputFile out(target, inputs);
    if (out.Failure()) {
        return out.Failure();
    }
    PngSink sink{nullptr, &out};
    if (!EncodePngInto(image, sink)) {
        return out.Failure() ? out.Failure() : Error("the picture cannot be encoded");
    }
    return out.Commit();
}
