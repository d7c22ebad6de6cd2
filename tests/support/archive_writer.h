// Packages for the tests, written with libarchive's writer: zip entries whose names are stored
// as given, with or without the UTF-8 flag, stored or deflated, encrypted; 7z. And the few
// changes to a written zip that only a hostile or broken tool makes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ArchiveEntry {
    enum class Type { File, Folder, Link };
    // The name as stored: bytes.
    std::string name;
    std::string data;
    Type type = Type::File;
    // Zip: the name is flagged UTF-8 (only a name with a byte above 127 can be).
    bool utf8Flag = false;
};

enum class ArchiveFormat {
    Zip,          // deflated
    ZipStored,    // no compression
    ZipEncrypted, // deflated and encrypted with the traditional zip encryption
    SevenZip,     // LZMA
};

// Writes the entries in order; returns `path`.
std::filesystem::path WriteArchive(const std::filesystem::path& path,
                                   const std::vector<ArchiveEntry>& entries,
                                   ArchiveFormat format = ArchiveFormat::Zip);

// Every file and folder below `dir` as entries named `top` + their path below it, the folders
// first in name order, then the files; names that are not ASCII are flagged UTF-8.
std::vector<ArchiveEntry> FolderEntries(const std::filesystem::path& dir, const std::string& top);

// Changes, in every local header and central directory record of a zip, the size of the
// unpacked data or the compression method to `value`.
void PatchZipSizes(const std::filesystem::path& zip, uint32_t size);
void PatchZipMethod(const std::filesystem::path& zip, uint16_t method);

// How a broken disk or transfer damages one zip entry, its headers left agreeing.
enum class ZipDamage {
    Crc,     // the CRC in its local header, directory record and data descriptor
    DataEnd, // the last bytes of its packed data
    // Its size unpacked, one byte more or less in its local header, directory record and data
    // descriptor than its data gives.
    SizeOneMore,
    SizeOneLess,
};
// Where the local header of the zip entry `name` begins in the zip's bytes, and where its
// packed data begins behind it; each raises std::runtime_error when there is none.
size_t ZipLocalHeader(const std::string& zip, const std::string& name);
size_t ZipDataOffset(const std::string& zip, const std::string& name);
// The zip's bytes with the unpacked size of the entry `name` set to `size` in its local header
// and its directory record alike, as a broken tool writes it.
std::string WithZipEntrySize(std::string zip, const std::string& name, uint32_t size);

// Damages the entry `name` of a zip; raises std::runtime_error when there is none.
void DamageZipEntry(const std::filesystem::path& zip, const std::string& name, ZipDamage damage);
