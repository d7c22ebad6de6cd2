// Files read whole, as bytes, and text files as lists of lines.
#pragma once

#include "base/ansi.h"
#include "base/read_fault.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

// A file could not be read; the message names the file, Fault() says why as a code.
class FileReadError : public std::runtime_error {
public:
    explicit FileReadError(const std::string& why, ReadFault fault = {})
        : std::runtime_error(why), fault_(fault) {}
    const ReadFault& Fault() const { return fault_; }

private:
    ReadFault fault_;
};

// The whole file as bytes. Raises FileReadError when it is missing, unreadable, not a regular
// file (a FIFO, socket, device or folder, refused without waiting for it) or larger than
// maxBytes (checked before reading).
std::string ReadFileBytes(const std::filesystem::path& path, int64_t maxBytes);

// A regular file opened for reading, its size taken then: a reader that looks at the start of a
// file first and reads it whole later opens it once.
class OpenedFile {
public:
    // Raises FileReadError as ReadFileBytes does, before a byte is read.
    OpenedFile(std::filesystem::path path, int64_t maxBytes);
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    ~OpenedFile();

    size_t Size() const { return size_; }
    // At most the first `bytes` bytes.
    std::vector<uint8_t> Start(size_t bytes) const;
    // The whole file into `into`, which holds Size() bytes. A file cut short since it was opened
    // is a failed read (FileReadError).
    void ReadAll(uint8_t* into) const;
    // The same into `into` with room for one byte more, which tells a file grown since it was
    // opened: that too is a failed read.
    void ReadUnchanged(uint8_t* into) const;

private:
    // Up to `bytes` bytes from the start, stopping once `enough` are read; fewer at the file's
    // end or on a failed read.
    size_t ReadUpTo(uint8_t* into, size_t bytes, size_t enough) const;
    void Close();

    std::filesystem::path path_;
    int fd_;
    size_t size_ = 0;
};

// Bytes written once before they are read, such as a whole package and what it unpacks to: not
// zero-filled first, and in huge pages where the system offers them, so that filling many
// megabytes does not take a page fault for every few kilobytes.
class ByteBlock {
public:
    ByteBlock() = default;
    // Raises std::bad_alloc when the memory cannot be had.
    explicit ByteBlock(size_t size);
    ByteBlock(ByteBlock&& other) noexcept;
    ByteBlock& operator=(ByteBlock&& other) noexcept;
    ByteBlock(const ByteBlock&) = delete;
    ByteBlock& operator=(const ByteBlock&) = delete;
    ~ByteBlock();

    uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    std::span<const uint8_t> Bytes() const { return {data_, size_}; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// The whole file in a ByteBlock; raises FileReadError as ReadFileBytes does.
ByteBlock ReadFileBlock(const std::filesystem::path& path, int64_t maxBytes);

// The whole file, read into the memory that `place` gives for its size: called once, when the
// size is known and before a byte is read, so that bytes to be kept are read where they stay
// instead of being copied there. Raises FileReadError as ReadFileBytes does; the memory placed
// is then the caller's to take back.
std::span<uint8_t> ReadFileInto(const std::filesystem::path& path, int64_t maxBytes,
                                const std::function<uint8_t*(size_t)>& place);

// Memory that files are read into one after another: each read reuses what the one before
// allocated, so that reading many files neither allocates nor zero-fills for each.
class FileBuffer {
public:
    // The whole file, valid until the next Read. Raises FileReadError as ReadFileBytes does.
    std::span<const uint8_t> Read(const std::filesystem::path& path, int64_t maxBytes);
    // Room for `bytes` bytes that the caller writes, as Read would make for a file of that size:
    // valid until the next Read or Room, what the buffer held before lost. Raises
    // std::bad_alloc when the memory cannot be had.
    uint8_t* Room(size_t bytes);
    // The whole of a file opened before, valid until the next Read; a file cut short or grown
    // since it was opened is a failed read (FileReadError).
    std::span<const uint8_t> Read(const OpenedFile& file);

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t capacity_ = 0;
};

// Splits bytes into lines at CR LF, LF or CR. A final line break does not start another line;
// no other byte is changed.
std::vector<AnsiString> SplitLines(std::string_view bytes);

// ReadFileBytes with the text-file limit, split into lines. Raises FileReadError also for a file
// of more lines than limits::kMaxTextLines (checked before splitting).
std::vector<AnsiString> ReadLines(const std::filesystem::path& path);
