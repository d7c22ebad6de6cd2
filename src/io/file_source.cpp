#include "io/file_source.h"

#include <algorithm>

namespace {

class DiskSource : public FileSource {
public:
    explicit DiskSource(std::filesystem::path dir) : dir_(std::move(dir)) {
        // Without a final separator, as the file watcher names the folder.
        if (!dir_.has_filename() && dir_.has_relative_path()) {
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
            std::error_code typeError;
            // Links count as what they lead to, as opening them does.
            const std::filesystem::file_status status = it->status(typeError);
            e.type = std::filesystem::is_regular_file(status) ? SourceEntry::Type::File
                     : std::filesystem::is_directory(status)  ? SourceEntry::Type::Folder
                                                              : SourceEntry::Type::Other;
        }
        if (ec) {
            throw FileReadError(dir_.string() + " cannot be listed: " + ec.message());
        }
        std::sort(entries.begin(), entries.end(),
                  [](const SourceEntry& a, const SourceEntry& b) { return a.name < b.name; });
        return entries;
    }

    std::span<const uint8_t> Read(const std::string& name, int64_t maxBytes,
                                  FileBuffer& buffer) const override {
        return buffer.Read(dir_ / name, maxBytes);
    }

    std::shared_ptr<const FileSource> Folder(const std::string& name) const override {
        std::error_code ec;
        if (!std::filesystem::is_directory(dir_ / name, ec)) {
            return nullptr;
        }
        return std::make_shared<DiskSource>(dir_ / name);
    }

    std::string PathOf(const std::string& name) const override { return (dir_ / name).string(); }

    std::filesystem::path DiskPath() const override { return dir_; }

    std::string PathInPackage() const override { return {}; }

private:
    std::filesystem::path Listed() const { return dir_.empty() ? "." : dir_; }

    std::filesystem::path dir_;
};

} // namespace

std::shared_ptr<const FileSource> DiskFolder(const std::filesystem::path& dir) {
    return std::make_shared<DiskSource>(dir);
}
