/*
 * Reads files by name from a folder on disk, and gives the base class's fallbacks for sources that
 * do not override them. DiskFolder wraps a path in a DiskSource, whose only state is that path:
 * its calls join a name to it and go to the disk anew, so two calls can disagree when the folder
 * changes in between. The fallbacks ReadStart and ReadInto are built on Read.
 */
#include "io/file_source.h"

#include "base/limits.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DiskSource : public FileSource {
public:
    explicit DiskSource(std::filesystem::path dir) : dir_(std::move(dir)) {
        // Without a final separator, as the file watcher names the folder.
        if (!dir_.has_filename() && dir_.has_relative_path()) {
            // "skins/blue/" has an empty filename, so its parent path is "skins/blue"; the root
            // "/" has no relative path and stays.
            dir_ = dir_.parent_path();
        }
    }

    std::vector<SourceEntry> List() const override {
        std::vector<SourceEntry> entries;
        std::error_code ec;
        std::filesystem::directory_iterator it(Listed(), ec);
        for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
            SourceEntry& e = entries.emplace_back();
            e.name = it->path().filename().string();
            // Kept apart from ec, so that an entry whose type cannot be found, such as a dangling
            // link, becomes Other instead of ending the listing.
            std::error_code typeError;
            // Links count as what they lead to, as opening them does; the type of anything else
            // comes with the listing, without a look at each entry.
            e.type = it->is_regular_file(typeError) ? SourceEntry::Type::File
                     : it->is_directory(typeError)  ? SourceEntry::Type::Folder
                                                    : SourceEntry::Type::Other;
        }
        // An error in opening or in stepping also ends the loop; the partial list is dropped, not
        // returned.
        if (ec) {
            throw FileReadError(dir_.string() + " cannot be listed: " + ec.message(),
                                {ReadFault::Kind::CannotList});
        }
        // The iterator gives entries in no set order.
        std::sort(entries.begin(), entries.end(),
                  [](const SourceEntry& a, const SourceEntry& b) { return a.name < b.name; });
        return entries;
    }

    std::span<const uint8_t> Read(const std::string& name, int64_t maxBytes,
                                  FileBuffer& buffer) const override {
        return buffer.Read(dir_ / name, maxBytes);
    }

    std::span<uint8_t> ReadInto(const std::string& name, int64_t maxBytes,
                                const std::function<uint8_t*(size_t)>& place) const override {
        return ReadFileInto(dir_ / name, maxBytes, place);
    }

    std::unique_ptr<OpenedFile> Open(const std::string& name, int64_t maxBytes) const override {
        return std::make_unique<OpenedFile>(dir_ / name, maxBytes);
    }

    std::vector<uint8_t> ReadStart(const std::string& name, size_t bytes) const override {
        const std::filesystem::path path = dir_ / name;
        // Without waiting on a FIFO: only a regular file is read.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            throw FileReadError(path.string() + ": " + std::strerror(errno),
                                {ReadFault::Kind::CannotOpen});
        }
        // Tests the open descriptor, not the path, so the file checked is the one read even if the
        // name is replaced meanwhile.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            throw FileReadError(path.string() + " is not a regular file",
                                {ReadFault::Kind::NotRegularFile});
        }
        std::vector<uint8_t> start(bytes);
        size_t done = 0;
        // One read may give fewer bytes than asked. A 50-byte file asked for 138 gives 50, then 0,
        // and start shrinks to 50.
        while (done < bytes) {
            const ssize_t n = ::read(fd, start.data() + done, bytes - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += size_t(n);
        }
        ::close(fd);
        start.resize(done);
        return start;
    }

    std::shared_ptr<const FileSource> Folder(const std::string& name) const override {
        std::error_code ec;
        // With ec, a failed look gives false rather than an exception, so it ends as null like a
        // missing name.
        if (!std::filesystem::is_directory(dir_ / name, ec)) {
            return nullptr;
        }
        return std::make_shared<DiskSource>(dir_ / name);
    }

    std::string PathOf(const std::string& name) const override { return (dir_ / name).string(); }

    std::filesystem::path DiskPath() const override { return dir_; }

    std::string PathInPackage() const override { return {}; }

private:
    // An empty path cannot be listed, so "." stands in; dir_ stays empty, which keeps joined names
    // bare: "a.bmp", not "./a.bmp".
    std::filesystem::path Listed() const { return dir_.empty() ? "." : dir_; }

    std::filesystem::path dir_;
};

} // namespace

std::vector<uint8_t> FileSource::ReadStart(const std::string& name, size_t bytes) const {
    FileBuffer buffer;
    const std::span<const uint8_t> whole = Read(name, limits::kMaxBmpFileBytes, buffer);
    // Copied out, since the bytes may lie in buffer, which ends with this call.
    return {whole.begin(), whole.begin() + ptrdiff_t(std::min(bytes, whole.size()))};
}

HeldStart FileSource::ReadHeldStart(const std::string& name, int64_t) const {
    throw std::logic_error(PathOf(name) + " is not held in memory");
}

std::unique_ptr<OpenedFile> FileSource::Open(const std::string&, int64_t) const {
    return nullptr;
}

std::span<uint8_t> FileSource::ReadInto(const std::string& name, int64_t maxBytes,
                                        const std::function<uint8_t*(size_t)>& place) const {
    FileBuffer buffer;
    const std::span<const uint8_t> bytes = Read(name, maxBytes, buffer);
    // Called only after Read succeeded, with the exact size; the memory must hold that many bytes.
    uint8_t* into = place(bytes.size());
    std::copy(bytes.begin(), bytes.end(), into);
    return {into, bytes.size()};
}

std::shared_ptr<const FileSource> DiskFolder(const std::filesystem::path& dir) {
    return std::make_shared<DiskSource>(dir);
}
