/*
 * Reports how a skin's layout uses its bitmaps, and writes a starter skin generated from a
 * setting.txt. PrintUsage settles on file indexes, gathers one BitmapUsage for each, prints the
 * report and then draws the maps from those same usages. WriteTemplate reads the layout, writes
 * the generated files and ends with USAGE.txt, which shares the UsageText formatter with the
 * report. Problems go to standard error, apart from the report. Both return 0 on success and 1
 * when loading or writing fails; PrintUsage returns 2 when the requested name does not match
 * exactly one file.
 */
#include "usage_command.h"

#include "authoring/starter_skin.h"
#include "authoring/usage.h"
#include "authoring/usage_map.h"
#include "base/ansi.h"
#include "compose/draw_mode.h"
#include "io/output_file.h"
#include "io/text_file.h"
#include "layout/reader.h"
#include "open_skin.h"
#include "present/tool_texts.h"
#include "present/usage_format.h"
#include "skin/skin_names.h"

#include <iostream>
#include <set>
#include <system_error>
#include <vector>

namespace {

// What USAGE.txt begins with, for the author who opens the starter skin's folder.
constexpr const char* kUsageHeading =
    "Each bitmap of this starter skin shows every rectangle that setting.txt reads from it, in a\n"
    "flat colour of its own and numbered where the number fits; fuchsia is where the game shows\n"
    "nothing. Below, for each file, what each number is. Paint over them.\n\n";

void Problem(const QString& text) {
    std::cerr << "kelvane-render: " << Printable(text).toStdString() << "\n";
}

// Every file these commands write goes through the one output writer; why not, for people.
std::optional<QString> WriteOutputFile(const std::filesystem::path& file,
                                       const std::string& bytes) {
    // The result is a reason for failure, so no value means the bytes were written.
    if (const std::optional<OutputFailure> failure = WriteOutput(file, bytes)) {
        return OutputFailureReason(*failure, ToolLanguage::English);
    }
    return std::nullopt;
}

// The file indexes that `given` names: its label as the report shows it, or its name in
// setting.txt with or without ".bmp", in any letter case.
std::vector<int> FilesNamed(const Viewer& viewer, const LoadRecord& load,
                            const std::string& given) {
    const QString name = QString::fromStdString(given);
    const FileLists& lists = viewer.Layout.FileList;
    std::vector<int> found;
    for (int index = 0; index < int(FileCount(lists)); ++index) {
        // The unchecked dereference relies on every index below FileCount having a slot.
        const FileSlot slot = *SlotOfFile(lists, index);
        const QString listed = DecodeSjis(lists[slot.list][slot.entry].Name);
        // Any one of the three spellings is enough, and the tests share one condition, so an index
        // is added at most once. A bare name can still match entries in different lists, which is
        // why all matches are returned and the caller judges their number.
        if (FileLabel(load, lists, index).compare(name, Qt::CaseInsensitive) == 0 ||
            listed.compare(name, Qt::CaseInsensitive) == 0 ||
            SkinFileText(lists[slot.list][slot.entry].Name).compare(name, Qt::CaseInsensitive) ==
                0) {
            found.push_back(index);
        }
    }
    return found;
}

// Where the map of a file goes in the folder of maps: its label with ".png" for ".bmp", every
// part of it that could lead out of the folder made harmless.
std::filesystem::path MapPath(const std::filesystem::path& dir, const QString& label) {
    std::filesystem::path out = dir;
    const QStringList parts = label.split('/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts[i];
        // Backslashes go first, since Windows takes them as separators: "..\x" turns into the
        // single name ".._x" before the test for dots below.
        part.replace('\\', '_');
        if (part.isEmpty() || part == "." || part == "..") {
            part = "_";
        }
        // Only the last part is a file name, so folders keep their endings. The label "a/../B.BMP"
        // gives "a", "_" and "B.png" under dir.
        if (i + 1 == parts.size()) {
            if (part.endsWith(".bmp", Qt::CaseInsensitive)) {
                part.chop(4);
            }
            part += ".png";
        }
        out /= part.toStdString();
    }
    return out;
}

std::optional<QString> WriteMap(const Viewer& viewer, const BitmapUsage& usage,
                                const std::filesystem::path& file) {
    // The usage must come from this same viewer, because its fileIndex is looked up among the
    // viewer's own bitmaps.
    const QImage map = UsageMapPicture(viewer, SkinBitmap(viewer, usage.fileIndex), usage);
    if (const std::optional<OutputFailure> failure = WritePng(map, file)) {
        return OutputFailureReason(*failure, ToolLanguage::English);
    }
    return std::nullopt;
}

} // namespace

int PrintUsage(const Viewer& viewer, const LoadRecord& load, const UsageRequest& request) {
    if (!viewer.Loaded) {
        const QString stop = StopText(load);
        Problem("cannot load " + QString::fromStdString(request.skin) +
                (stop.isEmpty() ? "" : ": " + stop));
        return 1;
    }
    std::vector<int> files;
    if (request.file) {
        files = FilesNamed(viewer, load, *request.file);
        // No match and several matches are both refused, with separate messages; the full label
        // tells apart equal names in different folders.
        if (files.size() != 1) {
            Problem(QString::fromStdString(*request.file) +
                    (files.empty() ? " is no file of setting.txt's lists"
                                   : " names more than one file; give it as the report names it "
                                     "(\"basic_interface/NAME.bmp\")"));
            return 2;
        }
    } else {
        for (int index = 0; index < int(FileCount(viewer.Layout.FileList)); ++index) {
            files.push_back(index);
        }
    }
    std::vector<BitmapUsage> usages;
    for (const int index : files) {
        usages.push_back(UsageOfBitmap(viewer, load, index));
    }
    std::cout << (request.json
                      ? UsageJson(viewer, load, usages, request.skin, request.programDir.string())
                      : UsageText(viewer, load, usages));
    // Flushed before any map is drawn, so the report is already out when a map fails and its error
    // follows.
    std::cout.flush();

    int status = 0;
    for (const BitmapUsage& usage : usages) {
        std::filesystem::path target;
        // A given out takes precedence over allDir and is the same path for each usage, so it
        // suits a request for a single file. With neither set, the report is all there is.
        if (request.out) {
            target = *request.out;
        } else if (request.allDir) {
            target =
                MapPath(*request.allDir, FileLabel(load, viewer.Layout.FileList, usage.fileIndex));
            std::error_code ec;
            // This overload reports through ec instead of throwing, and ec is not read: a folder
            // that could not be made is left to show up as a failed write below.
            std::filesystem::create_directories(target.parent_path(), ec);
        } else {
            continue;
        }
        if (const std::optional<QString> why = WriteMap(viewer, usage, target)) {
            Problem("cannot write " + QString::fromStdString(target.string()) + ": " + *why);
            // The loop goes on to the remaining maps; one failure is enough to make the final
            // status 1.
            status = 1;
        }
    }
    return status;
}

int WriteTemplate(const std::filesystem::path& programDir, const std::filesystem::path& outDir,
                  bool force) {
    std::error_code ec;
    const QString out = QString::fromStdString(outDir.string());
    // An existing path is refused without force, and with force it must be a folder. A path that
    // does not exist yet passes either way.
    if (std::filesystem::exists(outDir, ec) &&
        (!force || !std::filesystem::is_directory(outDir, ec))) {
        Problem(out + (force ? " is not a folder" : " exists; --force writes into it"));
        return 1;
    }
    LayoutModel layout;
    try {
        const ReadLayoutResult read =
            ReadLayoutLines(ReadLines(programDir / "setting.txt"), layout);
        // Only LineError carries a line number and a reason; the other failure gets a fixed
        // message.
        if (read.status != ReadLayoutResult::Status::Ok) {
            Problem(read.status == ReadLayoutResult::Status::LineError
                        ? QString("setting.txt line %1: %2")
                              .arg(read.lineNumber)
                              .arg(QString::fromStdString(read.reason))
                        : QString("setting.txt names no colorchip"));
            return 1;
        }
        // The whole skin is built in memory before the first write, so a setting.txt that cannot
        // be read leaves outDir untouched.
        const StarterSkin skin = MakeStarterSkin(layout);
        std::set<std::filesystem::path> folders;
        for (const StarterFile& file : skin.files) {
            const std::filesystem::path target = outDir / file.relative;
            // insert reports true only the first time a folder is seen, so ten files in one folder
            // ask for it once.
            if (folders.insert(target.parent_path()).second) {
                std::filesystem::create_directories(target.parent_path());
            }
            if (const std::optional<QString> why = WriteOutputFile(target, file.bytes)) {
                Problem("cannot write " + QString::fromStdString(target.string()) + ": " + *why);
                // Unlike the maps, the first failed write ends the command; files written before
                // it stay in place.
                return 1;
            }
            std::cout << "written: "
                      << Printable(QString::fromStdString(file.relative.string())).toStdString()
                      << " (" << file.image.width() << " x " << file.image.height() << ", "
                      << file.bitsPerPixel << " bits)\n";
        }
        // The loop made only the parents of the files it wrote, so with no files outDir might not
        // exist yet. An existing folder is no error here.
        std::filesystem::create_directories(outDir);
        const std::filesystem::path usageFile = outDir / "USAGE.txt";
        if (const std::optional<QString> why =
                WriteOutputFile(usageFile, std::string(kUsageHeading) +
                                               UsageText(skin.viewer, skin.load, skin.usages))) {
            Problem("cannot write " + QString::fromStdString(usageFile.string()) + ": " + *why);
            return 1;
        }
        std::cout << "written: USAGE.txt\n";
    } catch (const std::exception& e) {
        // Catches what the calls above throw, such as the filesystem_error from
        // create_directories, which is used here without an error code. Nothing already written is
        // removed.
        Problem(QString::fromStdString(e.what()));
        return 1;
    }
    return 0;
}
