#include "authoring/handout_package.h"

#include "authoring/handout_report.h"
#include "base/limits.h"
#include "base/paths.h"
#include "io/package.h"
#include "session/run_inputs.h"
#include "skin/skin_names.h"

#include <set>

namespace {

bool Blocks(const Finding& f) {
    switch (f.kind) {
    case FindingKind::Unreadable:
    case FindingKind::Missing:
    case FindingKind::Depth:
    case FindingKind::Size:
    case FindingKind::BecomesKey:
    case FindingKind::Layout:
    case FindingKind::CutShort:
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
        const std::string inside = skin ? skin->PathInPackage() : std::string();
        name = inside.empty() ? load.package->Path().stem().string()
                              : LastComponent(inside.substr(0, inside.size() - 1));
    } else if (skin) {
        name = skin->DiskPath().filename().string();
    }
    return name.empty() ? QString("skin") : DisplayName(name);
}

} // namespace

HandOutPackageResult MakeHandOutPackage(const SkinSession& session,
                                        const HandOutPackageRequest& request) {
    const LoadRecord& load = session.CurrentLoad();
    const FileLists& lists = session.Current().Layout.FileList;
    if (session.Current().Layout.ColorChipIndex == -1 || load.files.size() != FileCount(lists)) {
        if (load.stop) {
            const std::string message = load.stop->message.simplified().toStdString();
            throw PackageWriteError("the skin did not load (" + message + "): nothing to pack",
                                    PackageWriteError::Why::SkinStopped, message);
        }
        throw PackageWriteError("no skin is loaded: nothing to pack",
                                PackageWriteError::Why::NothingLoaded);
    }

    HandOutPackageResult result;
    for (Finding& f : HandOutReport(session)) {
        if (Blocks(f)) {
            result.blocking.push_back(std::move(f));
        }
    }
    if (!result.blocking.empty() && !request.force) {
        return result;
    }
    result.blocking.clear();

    // Never written over what it is made from, nor over anything else the run reads.
    ProtectedFiles inputs = request.inputs ? *request.inputs : ProtectedFiles();
    AddProgramFiles(inputs, session.ProgramDir(), session.SettingsFile());
    AddLoadedFiles(inputs, load, lists);
    const QString top = SkinName(load) + "/";
    std::vector<PackedFile> files;
    std::set<std::pair<size_t, QString>> packed;
    FileBuffer buffer;
    for (const FileOfLoad& f : FilesOfLoad(load, lists)) {
        if (f.slot.list == kImgList || !f.file.onDisk) {
            continue;
        }
        const AnsiString& name = f.entry.Name;
        // A file that the lists name twice, in any letter case, goes in once.
        if (!packed.emplace(f.slot.list, DecodeSjis(name).toCaseFolded()).second) {
            continue;
        }
        const ListedFolder& folder = load.folders[f.slot.list];
        std::span<const uint8_t> bytes;
        try {
            bytes = folder.source->Read(*f.file.onDisk, limits::kMaxBmpFileBytes, buffer);
        } catch (const FileReadError&) {
            continue; // forced past an unreadable file that cannot even be read as bytes
        }
        PackedFile& packedFile = files.emplace_back();
        const QString prefix =
            top +
            (f.slot.list == kBasicInterfaceList ? QString(kBasicInterfaceFolder) + "/" : QString());
        // Spelled as setting.txt spells it: a name found only in another case is mended.
        packedFile.name = PackedFileName(prefix, name, request.names);
        packedFile.data.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    WriteZip(request.out, files, request.names, &inputs, request.time);
    for (PackedFile& f : files) {
        result.written.push_back(std::move(f.name));
    }
    return result;
}
