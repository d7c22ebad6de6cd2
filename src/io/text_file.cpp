#include "io/text_file.h"

#include "base/limits.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Files up to this size keep their memory for the next read; a larger one gives it back then.
constexpr size_t kLargestKeptBytes = size_t(16) << 20;
// Enough for most skin bitmaps, so that a skin's files rarely allocate twice.
constexpr size_t kFirstBufferBytes = size_t(256) << 10;

} // namespace

// Opening never waits: a FIFO without a writer, a device or a socket would hold the program
// forever. Anything but a regular file is refused once opened, before a byte is read.
OpenedFile::OpenedFile(std::filesystem::path path, int64_t maxBytes)
    : path_(std::move(path)), fd_(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (fd_ < 0) {
        // A missing file says enough; any other failure says why.
        const int error = errno;
        throw FileReadError("cannot open " + path_.string() +
                                (error == ENOENT ? "" : ": " + std::string(std::strerror(error))),
                            {ReadFault::Kind::CannotOpen});
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        Close();
        throw FileReadError("cannot read " + path_.string(), {ReadFault::Kind::CannotRead});
    }
    if (!S_ISREG(st.st_mode)) {
        Close();
        throw FileReadError(path_.string() + " is not a regular file",
                            {ReadFault::Kind::NotRegularFile});
    }
    if (st.st_size > maxBytes) {
        Close();
        throw FileReadError(path_.string() + " is larger than this program reads (" +
                                std::to_string(maxBytes) + " bytes)",
                            {ReadFault::Kind::TooBig, maxBytes});
    }
    size_ = size_t(st.st_size);
}

OpenedFile::~OpenedFile() {
    Close();
}

void OpenedFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

size_t OpenedFile::ReadUpTo(uint8_t* into, size_t bytes, size_t enough) const {
    size_t done = 0;
    while (done < enough) {
        const ssize_t n = ::pread(fd_, into + done, bytes - done, off_t(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += size_t(n);
    }
    return done;
}

void OpenedFile::ReadAll(uint8_t* into) const {
    if (ReadUpTo(into, size_, size_) != size_) {
        throw FileReadError("cannot read " + path_.string(), {ReadFault::Kind::CannotRead});
    }
}

void OpenedFile::ReadUnchanged(uint8_t* into) const {
    // The byte more is asked for with the rest: an unchanged file costs no read of its own.
    if (ReadUpTo(into, size_ + 1, size_) != size_) {
        throw FileReadError("cannot read " + path_.string(), {ReadFault::Kind::CannotRead});
    }
}

std::vector<uint8_t> OpenedFile::Start(size_t bytes) const {
    std::vector<uint8_t> start(bytes);
    start.resize(ReadUpTo(start.data(), bytes, bytes));
    return start;
}

std::string ReadFileBytes(const std::filesystem::path& path, int64_t maxBytes) {
    const OpenedFile file(path, maxBytes);
    std::string bytes(file.Size(), '\0');
    file.ReadAll(reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

ByteBlock::ByteBlock(size_t size) {
    if (size == 0) {
        return;
    }
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        throw std::bad_alloc();
    }
    // Only a hint: without it the block works the same, in small pages.
    ::madvise(block, size, MADV_HUGEPAGE);
    data_ = static_cast<uint8_t*>(block);
    size_ = size;
}

ByteBlock::ByteBlock(ByteBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ByteBlock& ByteBlock::operator=(ByteBlock&& other) noexcept {
    // What this held goes with `other`.
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
}

ByteBlock::~ByteBlock() {
    if (data_) {
        ::munmap(data_, size_);
    }
}

ByteBlock ReadFileBlock(const std::filesystem::path& path, int64_t maxBytes) {
    const OpenedFile file(path, maxBytes);
    ByteBlock block(file.Size());
    file.ReadAll(block.Data());
    return block;
}

std::span<uint8_t> ReadFileInto(const std::filesystem::path& path, int64_t maxBytes,
                                const std::function<uint8_t*(size_t)>& place) {
    const OpenedFile file(path, maxBytes);
    uint8_t* into = place(file.Size());
    file.ReadAll(into);
    return {into, file.Size()};
}

std::span<const uint8_t> FileBuffer::Read(const std::filesystem::path& path, int64_t maxBytes) {
    const OpenedFile file(path, maxBytes);
    file.ReadAll(Room(file.Size()));
    return {bytes_.get(), file.Size()};
}

std::span<const uint8_t> FileBuffer::Read(const OpenedFile& file) {
    file.ReadUnchanged(Room(file.Size() + 1));
    return {bytes_.get(), file.Size()};
}

uint8_t* FileBuffer::Room(size_t bytes) {
    if (bytes > capacity_ || (capacity_ > kLargestKeptBytes && bytes <= kLargestKeptBytes)) {
        // Freed first, so that the old and the new buffer are never held together.
        bytes_.reset();
        capacity_ = 0;
        const size_t wanted =
            bytes <= kLargestKeptBytes ? std::max(bytes, kFirstBufferBytes) : bytes;
        bytes_ = std::make_unique_for_overwrite<uint8_t[]>(wanted);
        capacity_ = wanted;
    }
    return bytes_.get();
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
