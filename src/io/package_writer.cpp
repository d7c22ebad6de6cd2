#include "io/package_writer.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <locale.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// libarchive flags a name UTF-8 when the thread's locale is UTF-8 and writes the bytes given as
// they are when no conversion is asked for: the locale picks the flag.
class NameLocale {
public:
    explicit NameLocale(PackedNames names) {
        const bool utf8 = names == PackedNames::Utf8;
        static const locale_t utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        static const locale_t plain = newlocale(LC_CTYPE_MASK, "C", locale_t(nullptr));
        const locale_t chosen = utf8 ? utf8Locale : plain;
        if (!chosen) {
            throw PackageWriteError(std::string("packages cannot be written without the locale ") +
                                    (utf8 ? "C.UTF-8" : "C"));
        }
        old_ = uselocale(chosen);
    }
    ~NameLocale() { uselocale(old_); }
    NameLocale(const NameLocale&) = delete;
    NameLocale& operator=(const NameLocale&) = delete;

private:
    locale_t old_;
};

struct ArchiveFree {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// The mode a new file gets here: what the process's umask leaves of rw-rw-rw-.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void WriteAll(archive* a, int fd, const std::filesystem::path& out,
              const std::vector<PackedFile>& files, PackedNames names, std::time_t time) {
    const NameLocale locale(names);
    const auto fail = [&](const std::string& what) {
        const char* why = archive_error_string(a);
        throw PackageWriteError("cannot write " + out.string() + ": " + what +
                                (why ? std::string(": ") + why : std::string()));
    };
    if (archive_write_set_format_zip(a) != ARCHIVE_OK ||
        archive_write_set_options(a, "zip:compression=deflate") != ARCHIVE_OK ||
        archive_write_open_fd(a, fd) != ARCHIVE_OK) {
        fail("no zip writer");
    }
    for (const PackedFile& file : files) {
        const std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
        archive_entry_set_pathname(entry.get(), file.name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), la_int64_t(file.data.size()));
        archive_entry_set_mtime(entry.get(), time, 0);
        if (archive_write_header(a, entry.get()) < ARCHIVE_WARN) {
            fail(file.name);
        }
        size_t done = 0;
        while (done < file.data.size()) {
            const la_ssize_t n =
                archive_write_data(a, file.data.data() + done, file.data.size() - done);
            if (n <= 0) {
                fail(file.name);
            }
            done += size_t(n);
        }
    }
    if (archive_write_close(a) != ARCHIVE_OK) {
        fail("closing");
    }
}

} // namespace

void WriteZip(const std::filesystem::path& out, const std::vector<PackedFile>& files,
              PackedNames names, std::optional<std::time_t> time) {
    const std::filesystem::path dir = out.has_parent_path() ? out.parent_path() : ".";
    std::string pattern = (dir / ("." + out.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        throw PackageWriteError("cannot write " + out.string() + ": " + std::strerror(errno));
    }
    try {
        const std::unique_ptr<archive, ArchiveFree> a(archive_write_new());
        if (!a) {
            throw std::bad_alloc();
        }
        WriteAll(a.get(), fd, out, files, names, time.value_or(std::time(nullptr)));
        if (fchmod(fd, NewFileMode()) != 0 || fsync(fd) != 0) {
            throw PackageWriteError("cannot write " + out.string() + ": " + std::strerror(errno));
        }
    } catch (...) {
        close(fd);
        unlink(pattern.c_str());
        throw;
    }
    if (close(fd) != 0 || std::rename(pattern.c_str(), out.c_str()) != 0) {
        const int error = errno;
        unlink(pattern.c_str());
        throw PackageWriteError("cannot write " + out.string() + ": " + std::strerror(error));
    }
}
