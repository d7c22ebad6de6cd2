/*
 * Packs files held in memory into a deflated zip through libarchive. WriteZip opens the output and
 * lends its descriptor to WriteAll, which writes each file's header and then its data, and closes
 * the archive; only then is the output committed. An error thrown while packing leaves WriteZip
 * before Commit is reached. PackedName makes the name bytes, which must suit the same PackedNames
 * value that WriteZip is given.
 */
#include "io/package_writer.h"

#include "base/ansi.h"
#include "io/archive_locale.h"
#include "io/output_file.h"

#include <archive.h>
#include <archive_entry.h>
#include <ctime>
#include <memory>
#include <new>

namespace {

struct ArchiveFree {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

void WriteAll(archive* a, int fd, const std::filesystem::path& out,
              const std::vector<PackedFile>& files, PackedNames names, std::time_t time) {
    // libarchive writes the bytes given as they are when no conversion is asked for: the
    // locale picks the flag.
    const ArchiveLocale locale(names == PackedNames::Utf8 ? ArchiveLocale::Names::Utf8
                                                          : ArchiveLocale::Names::Plain);
    if (!locale.Held()) {
        throw PackageWriteError(std::string("packages cannot be written without the locale ") +
                                locale.Name());
    }
    const auto fail = [&](const std::string& what) {
        // Null when libarchive has recorded no error, so the reason is left out then.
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
        // Warnings pass, since ARCHIVE_WARN itself is not below the limit; ARCHIVE_FAILED and
        // ARCHIVE_FATAL are lower and stop the package.
        if (archive_write_header(a, entry.get()) < ARCHIVE_WARN) {
            fail(file.name);
        }
        size_t done = 0;
        while (done < file.data.size()) {
            const la_ssize_t n =
                archive_write_data(a, file.data.data() + done, file.data.size() - done);
            // A call may take only part of the data, so the loop goes on from `done`. Zero counts
            // as a failure too, or the loop would never end. An empty file skips the loop and has
            // a header alone.
            if (n <= 0) {
                fail(file.name);
            }
            done += size_t(n);
        }
    }
    // Closing writes the zip's central directory, so a full disk may show only here; ArchiveFree
    // would drop that result.
    if (archive_write_close(a) != ARCHIVE_OK) {
        fail("closing");
    }
}

} // namespace

std::string PackedName(const QString& text, PackedNames names) {
    if (names == PackedNames::Utf8) {
        return text.toStdString();
    }
    const AnsiString bytes = EncodeSjis(text);
    // Decoding the bytes again shows whether any character was lost: the text must come back
    // exactly as it was.
    if (DecodeSjis(bytes) != text) {
        throw PackageWriteError("the name " + text.toStdString() +
                                    " cannot be written in Shift-JIS: write the names in UTF-8",
                                PackageWriteError::Why::NameNotShiftJis, text.toStdString());
    }
    return bytes;
}

void WriteZip(const std::filesystem::path& out, const std::vector<PackedFile>& files,
              PackedNames names, const ProtectedFiles* inputs, std::optional<std::time_t> time) {
    OutputFile file(out, inputs);
    if (!file.Failure()) {
        // Freed at the end of this block, before Commit, while the descriptor is still open.
        const std::unique_ptr<archive, ArchiveFree> a(archive_write_new());
        if (!a) {
            throw std::bad_alloc();
        }
        // The clock is read once, so that all entries carry the same date.
        WriteAll(a.get(), file.Descriptor(), out, files, names, time.value_or(std::time(nullptr)));
    }
    // A package is handed out: it reaches the disk before it replaces the old one.
    if (const std::optional<OutputFailure> failure = file.Commit(true)) {
        throw PackageWriteError(OutputFailureText(out.string(), *failure),
                                PackageWriteError::Why::OutputRefused, out.string(), *failure);
    }
}
