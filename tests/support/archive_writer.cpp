/*
 * Builds archives for tests with libarchive, from entries given in memory or gathered from a
 * folder, and then alters finished zips byte by byte. WriteArchive does the building; the other
 * zip functions find the fixed fields of local headers and central directory records by their
 * signatures and overwrite them. Some of these rewrite the file on disk, others work on the bytes
 * of a zip held in a string. No alteration changes the length of the zip, so the offsets stored in
 * it stay valid.
 */
#include "support/archive_writer.h"

#include "support/temp_dir.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <fstream>
#include <locale.h>
#include <stdexcept>

namespace {

// The zip writer flags a name that is not ASCII as UTF-8 exactly when the thread's locale is
// UTF-8, and stores the bytes it is given as they are.
locale_t LocaleFor(bool utf8) {
    // Both locales are made once and never freed, because a thread may still have one of them set.
    static const locale_t utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    static const locale_t plain = newlocale(LC_CTYPE_MASK, "C", locale_t(nullptr));
    return utf8 ? utf8Locale : plain;
}

void Check(archive* a, int rc, const std::string& what) {
    // Warnings pass, and so do positive results such as a byte count; only codes below
    // ARCHIVE_WARN throw.
    if (rc < ARCHIVE_WARN) {
        const char* why = archive_error_string(a);
        throw std::runtime_error(what + ": " + (why ? why : "?"));
    }
}

// Sets a field of every local header (at `local`) and central directory record (at `central`).
void Patch(const std::filesystem::path& zip, size_t local, size_t central, uint32_t value,
           int bytes) {
    std::string data = ReadAll(zip);
    for (const auto& [signature, offset] : {std::pair(std::string("PK\x03\x04", 4), local),
                                            std::pair(std::string("PK\x01\x02", 4), central)}) {
        for (size_t at = data.find(signature); at != std::string::npos;
             at = data.find(signature, at + 4)) {
            for (int i = 0; i < bytes; ++i) {
                // Zip fields are little-endian, so the low byte goes first: 0x0102 in two bytes
                // becomes 02 01.
                data[at + offset + size_t(i)] = char(value >> (8 * i));
            }
        }
    }
    // The temporary stream closes at the end of the statement, so the new bytes are in the file
    // before the caller opens it.
    std::ofstream(zip, std::ios::binary | std::ios::trunc)
        .write(data.data(), std::streamsize(data.size()));
}

} // namespace

std::filesystem::path WriteArchive(const std::filesystem::path& path,
                                   const std::vector<ArchiveEntry>& entries, ArchiveFormat format) {
    archive* a = archive_write_new();
    // uselocale changes the calling thread only. The old locale is kept so that both the normal
    // and the failing way out can put it back.
    const locale_t old = uselocale(LocaleFor(false));
    try {
        if (format == ArchiveFormat::SevenZip) {
            Check(a, archive_write_set_format_7zip(a), "7z");
        } else {
            Check(a, archive_write_set_format_zip(a), "zip");
            // Options are addressed to the zip module, so the format has to be set before them.
            Check(a,
                  archive_write_set_options(a, format == ArchiveFormat::ZipStored
                                                   ? "zip:compression=store"
                                                   : "zip:compression=deflate"),
                  "zip options");
            if (format == ArchiveFormat::ZipEncrypted) {
                Check(a, archive_write_set_options(a, "zip:encryption=zipcrypt"), "encryption");
                Check(a, archive_write_set_passphrase(a, "secret"), "passphrase");
            }
        }
        Check(a, archive_write_open_filename(a, path.c_str()), path.string());
        for (const ArchiveEntry& e : entries) {
            // The locale must be in place before the header is written, as the writer chooses the
            // name's flag from it then.
            uselocale(LocaleFor(e.utf8Flag));
            archive_entry* entry = archive_entry_new();
            archive_entry_set_pathname(entry, e.name.c_str());
            archive_entry_set_mtime(entry, 1700000000, 0);
            switch (e.type) {
            case ArchiveEntry::Type::File:
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_perm(entry, 0644);
                archive_entry_set_size(entry, la_int64_t(e.data.size()));
                break;
            case ArchiveEntry::Type::Folder:
                archive_entry_set_filetype(entry, AE_IFDIR);
                archive_entry_set_perm(entry, 0755);
                break;
            case ArchiveEntry::Type::Link:
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_perm(entry, 0777);
                archive_entry_set_symlink(entry, e.data.c_str());
                break;
            }
            // The result is kept and checked only after the entry is freed, so that a throw does
            // not leak it.
            const int rc = archive_write_header(a, entry);
            archive_entry_free(entry);
            Check(a, rc, e.name);
            // Only a file has data to follow its header; a link's target went into the header
            // through its symlink field.
            if (e.type == ArchiveEntry::Type::File && !e.data.empty()) {
                Check(a, int(archive_write_data(a, e.data.data(), e.data.size())), e.name);
            }
            uselocale(LocaleFor(false));
        }
        // Closing writes the central directory of a zip, so a failure here means an unusable
        // archive and has to be reported before the handle is freed.
        Check(a, archive_write_close(a), "closing " + path.string());
    } catch (...) {
        uselocale(old);
        archive_write_free(a);
        throw;
    }
    uselocale(old);
    archive_write_free(a);
    return path;
}

std::vector<ArchiveEntry> FolderEntries(const std::filesystem::path& dir, const std::string& top) {
    std::vector<std::filesystem::path> folders, files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(dir)) {
        (item.is_directory() ? folders : files).push_back(item.path());
    }
    // The directory iterator gives no fixed order. Sorting makes the archive the same on each run
    // and puts a parent folder before the folders in it.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    std::vector<ArchiveEntry> entries;
    const auto nameOf = [&](const std::filesystem::path& p) {
        // The prefix is joined as it is, so a top folder needs its own slash: "Skin/" and a/b.bmp
        // give "Skin/a/b.bmp". The folder dir itself gets no entry.
        return top + p.lexically_relative(dir).generic_string();
    };
    const auto flagged = [](const std::string& name) {
        return std::any_of(name.begin(), name.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    };
    for (const auto& folder : folders) {
        ArchiveEntry& e = entries.emplace_back();
        e.name = nameOf(folder) + "/";
        e.type = ArchiveEntry::Type::Folder;
        e.utf8Flag = flagged(e.name);
    }
    for (const auto& file : files) {
        ArchiveEntry& e = entries.emplace_back();
        e.name = nameOf(file);
        e.data = ReadAll(file);
        e.utf8Flag = flagged(e.name);
    }
    return entries;
}

void PatchZipSizes(const std::filesystem::path& zip, uint32_t size) {
    // The uncompressed size lies at 22 in a local header and at 24 in a central record. The packed
    // sizes stay as they were.
    Patch(zip, 22, 24, size, 4);
}

void PatchZipMethod(const std::filesystem::path& zip, uint16_t method) {
    Patch(zip, 8, 10, method, 2);
}

namespace {

uint32_t Le16(const std::string& bytes, size_t at) {
    // Going through uint8_t keeps a byte of 0x80 or more from being sign-extended into the upper
    // bits.
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8;
}

void Put32(std::string& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        bytes[at + i] = char(value >> (8 * i));
    }
}

} // namespace

size_t ZipLocalHeader(const std::string& zip, const std::string& name) {
    for (size_t at = zip.find("PK\x03\x04"); at != std::string::npos;
         at = zip.find("PK\x03\x04", at + 4)) {
        // Comparing the length first keeps "back" from matching an entry named "back.bmp". The
        // name starts behind the 30 fixed bytes.
        if (Le16(zip, at + 26) == name.size() && zip.compare(at + 30, name.size(), name) == 0) {
            return at;
        }
    }
    throw std::runtime_error(name + " is not in the zip");
}

size_t ZipDataOffset(const std::string& zip, const std::string& name) {
    const size_t at = ZipLocalHeader(zip, name);
    // The extra field's length is read from the local header because the central record may have a
    // different one. With a name of 8 bytes and an extra field of 28, the data starts 66 bytes
    // behind the header.
    return at + 30 + Le16(zip, at + 26) + Le16(zip, at + 28);
}

// Changes the size in both the local header and the central record of the named entry, in a copy
// that it returns. An unknown name throws from ZipLocalHeader.
std::string WithZipEntrySize(std::string zip, const std::string& name, uint32_t size) {
    Put32(zip, ZipLocalHeader(zip, name) + 22, size);
    for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos;
         at = zip.find("PK\x01\x02", at + 4)) {
        if (Le16(zip, at + 28) == name.size() && zip.compare(at + 46, name.size(), name) == 0) {
            Put32(zip, at + 24, size);
        }
    }
    return zip;
}

void DamageZipEntry(const std::filesystem::path& zip, const std::string& name, ZipDamage damage) {
    std::string data = ReadAll(zip);
    const auto le = [&](size_t at, int bytes) {
        uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) {
            value = value << 8 | uint8_t(data[at + size_t(i)]);
        }
        return value;
    };
    const auto flip = [&](size_t at, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            data[at + size_t(i)] = char(data[at + size_t(i)] ^ 0x5A);
        }
    };
    const auto add = [&](size_t at, int32_t change) {
        // Unsigned wraparound does the subtraction: 10 plus uint32_t(-1) gives 9.
        const uint32_t value = le(at, 4) + uint32_t(change);
        for (size_t i = 0; i < 4; ++i) {
            data[at + i] = char(value >> (8 * i));
        }
    };
    const std::string central("PK\x01\x02", 4);
    // The search goes through the central directory because its sizes and CRC are filled in even
    // for an entry whose local header leaves them to a descriptor.
    size_t record = data.find(central);
    while (record != std::string::npos &&
           data.compare(record + 46, le(record + 28, 2), name) != 0) {
        record = data.find(central, record + 4);
    }
    if (record == std::string::npos) {
        throw std::runtime_error(name + " is not in " + zip.string());
    }
    // Bit 3 of the flags says that a data descriptor follows the packed data.
    const bool descriptor = (le(record + 8, 2) & 8) != 0;
    const size_t packed = le(record + 20, 4);
    const size_t local = le(record + 42, 4);
    const size_t start = local + 30 + le(local + 26, 2) + le(local + 28, 2);
    // The descriptor's CRC, behind the data and its signature if it has one.
    const size_t described = start + packed + (le(start + packed, 4) == 0x08074b50 ? 4 : 0);
    if (damage == ZipDamage::DataEnd) {
        // Only the last three packed bytes change, so the headers still describe the entry as
        // before. The entry must have at least three packed bytes.
        flip(start + packed - 3, 3);
    } else if (damage == ZipDamage::Crc) {
        // XOR with a nonzero constant changes each byte for certain, so the stored CRC cannot
        // match the data by chance. The second copy is in the descriptor if there is one, else in
        // the local header.
        flip(record + 16, 4);
        flip(descriptor ? described : local + 14, 4);
    } else {
        const int32_t change = damage == ZipDamage::SizeOneMore ? 1 : -1;
        add(record + 24, change);
        // The writer gives the size in the local header even when a descriptor follows.
        add(local + 22, change);
        if (descriptor) {
            // Behind the descriptor's CRC come the packed size and then the uncompressed size, 4
            // bytes each, which puts the latter at 8.
            add(described + 8, change);
        }
    }
    std::ofstream(zip, std::ios::binary | std::ios::trunc)
        .write(data.data(), std::streamsize(data.size()));
}
