#include "base/text_file.h"

#include "base/limits.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

std::string ReadFileBytes(const std::filesystem::path& path, int64_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw FileReadError("cannot open " + path.string());
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        throw FileReadError("cannot read " + path.string());
    }
    if (size > maxBytes) {
        throw FileReadError(path.string() + " is larger than this program reads (" +
                            std::to_string(maxBytes) + " bytes)");
    }
    in.seekg(0, std::ios::beg);
    std::string bytes(size_t(size), '\0');
    if (!in.read(bytes.data(), size)) {
        throw FileReadError("cannot read " + path.string());
    }
    return bytes;
}

namespace {

// Files up to this size keep their memory for the next read; a larger one gives it back then.
constexpr size_t kLargestKeptBytes = size_t(16) << 20;
// Enough for most skin bitmaps, so that a skin's files rarely allocate twice.
constexpr size_t kFirstBufferBytes = size_t(256) << 10;

// Closes the file descriptor it holds when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::span<const uint8_t> FileBuffer::Read(const std::filesystem::path& path, int64_t maxBytes) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        throw FileReadError("cannot open " + path.string());
    }
    const off_t size = ::lseek(file.get(), 0, SEEK_END);
    if (size < 0) {
        throw FileReadError("cannot read " + path.string());
    }
    if (size > maxBytes) {
        throw FileReadError(path.string() + " is larger than this program reads (" +
                            std::to_string(maxBytes) + " bytes)");
    }
    const size_t bytes = size_t(size);
    if (bytes > capacity_ || (capacity_ > kLargestKeptBytes && bytes <= kLargestKeptBytes)) {
        // Freed first, so that the old and the new buffer are never held together.
        bytes_.reset();
        capacity_ = 0;
        const size_t wanted =
            bytes <= kLargestKeptBytes ? std::max(bytes, kFirstBufferBytes) : bytes;
        bytes_ = std::make_unique_for_overwrite<uint8_t[]>(wanted);
        capacity_ = wanted;
    }
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::pread(file.get(), bytes_.get() + done, bytes - done, off_t(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw FileReadError("cannot read " + path.string());
        }
        done += size_t(n);
    }
    return {bytes_.get(), bytes};
}

namespace {

// The number of lines SplitLines makes of `bytes`.
int64_t CountLines(std::string_view bytes) {
    int64_t lines = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) {
            ++lines;
        }
    }
    const char last = bytes.empty() ? '\n' : bytes.back();
    return lines + (last != '\n' && last != '\r' ? 1 : 0);
}

} // namespace

std::vector<AnsiString> SplitLines(std::string_view bytes) {
    std::vector<AnsiString> lines;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            lines.emplace_back(bytes.substr(start, i - start));
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < bytes.size()) {
        lines.emplace_back(bytes.substr(start));
    }
    return lines;
}

std::vector<AnsiString> ReadLines(const std::filesystem::path& path) {
    const std::string bytes = ReadFileBytes(path, limits::kMaxTextFileBytes);
    // Counted before splitting: a file of nothing but line breaks would otherwise become a list
    // of lines many times the size of its bytes.
    if (CountLines(bytes) > limits::kMaxTextLines) {
        throw FileReadError(path.string() + " has more lines than this program reads (" +
                            std::to_string(limits::kMaxTextLines) + ")");
    }
    return SplitLines(bytes);
}
