/*
 * Packs the files found by the main form's last load into a zip that a skin author can hand out. A
 * load that is not complete is refused first; then the hand-out report runs, and its blocking
 * findings end the work unless the request forces past them. After that the listed bitmaps are
 * read from their folders, named under one top folder and passed to WriteZip. The output path is
 * checked only after the files are gathered, because the list of inputs it is compared with grows
 * along the way, and before anything is written.
 */
#include "app/handout_package.h"

#include "app/handout_report.h"
#include "base/limits.h"
#include "base/paths.h"
#include "io/package.h"

#include <set>

namespace {

// A kind that is not listed here does not hold the package back, so a new kind of finding lets it
// through until it is added.
bool Blocks(const Finding& f) {
    switch (f.kind) {
    case FindingKind::Unreadable:
    case FindingKind::Missing:
    case FindingKind::Depth:
    case FindingKind::Size:
    case FindingKind::BecomesKey:
    case FindingKind::Layout:
        return true;
    default:
        return false;
    }
}

// The name of the package's top folder: the skin folder's own name, or for a skin at the top of
// a package, the package's name without its extension.
QString SkinName(const LoadRecord& load) {
    const std::shared_ptr<const FileSource>& skin = load.folders[kSkinList].source;
    std::string name;
    if (load.package) {
        // The last character of the inside path is cut off first, so that "sets/blue/" yields
        // "blue" and not the empty name after the slash.
        const std::string inside = skin ? skin->PathInPackage() : std::string();
        name = inside.empty() ? load.package->Path().stem().string()
                              : LastComponent(inside.substr(0, inside.size() - 1));
    } else if (skin) {
        name = skin->DiskPath().filename().string();
    }
    // The result is never empty, since the entry names would otherwise begin with a slash.
    return name.empty() ? QString("skin") : DisplayName(name);
}

// The name in the chosen encoding; raises when Shift-JIS lacks one of its characters.
std::string Encoded(const QString& text, PackedNames names) {
    if (names == PackedNames::Utf8) {
        return text.toStdString();
    }
    // The round trip is the test: text that comes back different held something that Shift-JIS
    // cannot carry.
    const AnsiString bytes = EncodeSjis(text);
    if (DecodeSjis(bytes) != text) {
        throw PackageWriteError("the name " + text.toStdString() +
                                " cannot be written in Shift-JIS: write the names in UTF-8");
    }
    return bytes;
}

// Refuses an `out` that would write over what the package is made from.
void CheckOut(const std::filesystem::path& out, const std::vector<std::filesystem::path>& inputs) {
    // With an error code passed in, a path that does not exist yet is an ordinary answer and not
    // an exception.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(out, ec);
    if (!std::filesystem::exists(status)) {
        return;
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw PackageWriteError(out.string() + " is not a regular file");
    }
    for (const std::filesystem::path& input : inputs) {
        // This compares the files themselves and not the spelling of the paths, so an input
        // reached through a symbolic link or a relative path is recognised too.
        if (std::filesystem::equivalent(out, input, ec)) {
            throw PackageWriteError(out.string() + " is what the package is made from (" +
                                    input.string() + "): choose another file");
        }
    }
}

} // namespace

HandOutPackageResult MakeHandOutPackage(const TKelvaneForm& form,
                                        const HandOutPackageRequest& request) {
    const LoadRecord& load = form.LastLoad();
    const FileLists& lists = form.V.Layout.FileList;
    // The loop below maps index i of load.files back to a list entry, which works only if there is
    // one record for each listed name: lists of 10, 4 and 3 names need 17 records.
    if (form.V.Layout.ColorChipIndex == -1 ||
        load.files.size() != lists[0].size() + lists[1].size() + lists[2].size()) {
        throw PackageWriteError(load.stop ? "the skin did not load (" +
                                                load.stop->message.simplified().toStdString() +
                                                "): nothing to pack"
                                          : std::string("no skin is loaded: nothing to pack"));
    }

    HandOutPackageResult result;
    for (Finding& f : HandOutReport(form)) {
        if (Blocks(f)) {
            result.blocking.push_back(std::move(f));
        }
    }
    if (!result.blocking.empty() && !request.force) {
        return result;
    }
    // Cleared after a forced run too, so that a filled list tells the caller that nothing was
    // written.
    result.blocking.clear();

    std::vector<std::filesystem::path> inputs = {form.ProgramDir() / "setting.txt"};
    if (load.package) {
        inputs.push_back(load.package->Path());
    }
    const QString top = SkinName(load) + "/";
    std::vector<PackedFile> files;
    // The list is part of the key because the skin's files and those of basic_interface go into
    // different folders, where the same name may stand once in each.
    std::set<std::pair<size_t, QString>> packed;
    FileBuffer buffer;
    for (size_t i = 0; i < load.files.size(); ++i) {
        const std::optional<FileSlot> slot = SlotOfFile(lists, int64_t(i));
        const LoadedFile& file = load.files[i];
        if (!slot || slot->list == kImgList || !file.onDisk) {
            continue;
        }
        const AnsiString& name = lists[slot->list][slot->entry].Name;
        // A file that the lists name twice, in any letter case, goes in once.
        if (!packed.emplace(slot->list, DecodeSjis(name).toCaseFolded()).second) {
            continue;
        }
        const ListedFolder& folder = load.folders[slot->list];
        if (!folder.source->DiskPath().empty()) {
            inputs.push_back(folder.source->DiskPath() / *file.onDisk);
        }
        std::span<const uint8_t> bytes;
        try {
            bytes = folder.source->Read(*file.onDisk, limits::kMaxBmpFileBytes, buffer);
        } catch (const FileReadError&) {
            continue; // forced past an unreadable file that cannot even be read as bytes
        }
        PackedFile& packedFile = files.emplace_back();
        const QString prefix = top + (slot->list == kBasicInterfaceList ? "basic_interface/" : "");
        // Spelled as setting.txt spells it: a name found only in another case is mended.
        packedFile.name = request.names == PackedNames::ShiftJis
                              ? Encoded(prefix, request.names) + name + ".bmp"
                              : Encoded(prefix + DecodeSjis(name) + ".bmp", request.names);
        // Copied, because the bytes may lie in buffer, which the next file uses again.
        packedFile.data.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    CheckOut(request.out, inputs);
    WriteZip(request.out, files, request.names, request.time);
    for (PackedFile& f : files) {
        result.written.push_back(std::move(f.name));
    }
    return result;
}
