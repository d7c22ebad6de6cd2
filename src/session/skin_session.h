// Loading a skin. Every load of the program (Open, Open 2, a drop, Reload, live reload,
// kelvane-render and its report) stages the skin into a new viewer through StageLoad and gets
// back what came of it as a value; the skin session then commits the staged viewer. So there is
// one load pass, and every tool sees the files as the load found them.
#pragma once

#include "base/host.h"
#include "base/msg_table.h"
#include "base/read_fault.h"
#include "compose/viewer.h"
#include "io/file_source.h"
#include "layout/reader.h"
#include "skin/load_pass.h"
#include "skin/skin_place.h"

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

struct LoadRequest {
    // Holds setting.txt and the img folder.
    std::filesystem::path programDir;
    // The settings file with the user's layout sets.
    std::filesystem::path settingsFile;
    const MsgTable* msg = nullptr;
    // Where the skin lies. A folder's basic_interface folder is found in it in any letter case; a
    // package is read whole (one that cannot be read stops the load with a message naming it),
    // and the folder in it whose files match the layout's skin list best is the skin folder.
    SkinPlace place;
    // The package at `place` when it has been read already.
    std::shared_ptr<const Package> package;

    // Read the layout description into the staged viewer. Without it the staged viewer's own
    // is used, unless it was never read whole (ColorChipIndex -1).
    bool readLayout = false;
    // The description's lines when the caller has read them already.
    const std::vector<AnsiString>* layoutLines = nullptr;
    // Read the user's layout sets from the settings file along with the description.
    bool readUserSets = true;

    // Ask the file check's questions through the host.
    bool fileCheck = false;
    // The layout set (a Set-menu tag) the windows take their places from; -1: none.
    int set = -1;
    // When given, the windows this viewer has too keep their place, visibility and stacking;
    // only new windows take the set's.
    const Viewer* keepArrangementOf = nullptr;
};

struct LoadOutcome {
    // The staged viewer holds a drawable skin.
    bool loaded = false;
    // Its folders, each file as the load found it, and why it stopped, if it did.
    LoadRecord record;
    // The description was read: one Show-menu item per window line read (also when the reading
    // stopped at a bad line).
    std::optional<std::vector<ShowItem>> showItems;
    // The load came as far as enabling the commands of a loaded skin.
    bool commandsEnabled = false;
    // The windows were placed and drawn: the Show menu's check marks follow them.
    bool arranged = false;
    // The file check's state after the load's questions.
    bool fileCheck = false;
};

// The three folders of the file lists for a load: the skin folder, its basic_interface folder
// (any letter case) and the program's img folder (any letter case), each listed once.
std::array<ListedFolder, 3> ListSkinFolders(std::shared_ptr<const FileSource> skin,
                                            const std::filesystem::path& programDir);

// Stages a load into `next`, whose layout, window buffers, z-order, background, scratch image
// and options the caller gives it; its skin files are replaced. Messages and questions go to
// `host` in the order the load meets them. A failure that is none of the load's own messages (a
// setting.txt that cannot be read, a window too large to hold) ends the load as a stop of kind
// Error, whose message the standard error display shows; `next` stays as the load left it.
LoadOutcome StageLoad(Viewer& next, const LoadRequest& request, Host& host);

// Reads the package at `file` under a progress bar of its own, as a load reads it; a package
// that cannot be read gives the stop of kind Error that its load would give.
std::variant<std::shared_ptr<const Package>, LoadStop>
ReadPackage(const std::filesystem::path& file, Host& host);

// Why a load without questions did not replace the last one, in terms a skin author can act
// on; the shell tells it on a status line.
struct QuietFailure {
    enum class Kind {
        FolderGone,      // the skin folder (name empty) or one of its lists' folders is gone
        FileGone,        // a file that the last load read is not there
        FileEmpty,       // a file has no bytes
        FileCutShort,    // a file is shorter than its header says: `bytes` of `declaredBytes`
        FileUnreadable,  // a file cannot be read as a bitmap, for `detail`
        Line,            // the description stopped at `line`, for `detail`
        NoColorChip,     // the description names no colorchip
        Drawing,         // an element cannot be drawn: `detail` says why
        PackageCutShort, // the package `name` is cut short, as `detail` says
        Error,           // anything else: `detail`
    };
    Kind kind = Kind::Error;
    // The folder or file, as a skin author finds it ("basic_interface/a.bmp").
    QString name;
    QString detail;
    // FileUnreadable, Line, PackageCutShort, and Error for a package or folder that cannot be
    // read (then named by `name`): `detail` as a code, for texts in other languages.
    ReadFault fault = {};
    int32_t line = 0;
    int64_t bytes = 0;
    int64_t declaredBytes = 0;
    // What a save under way looks like for a moment: a file incomplete or not there yet, a
    // description that ends at its bad line or before its colorchip. The next write may mend it.
    bool midWrite = false;

    bool operator==(const QuietFailure&) const = default;
};

// Why a load without questions must not replace the last one (`before`); nothing when it may.
// It must not have lost a folder of the last load, nor have stopped, nor have lost a file that
// `before` read (a file that could not be read then is the skin's own); the files of a package
// whose pixels wait in `table`, the load's, are read whole for it. `lines` are the description's
// lines it read, if it read them.
std::optional<QuietFailure> QuietLoadFailure(const LoadOutcome& outcome, const FileLists& lists,
                                             const std::vector<SkinFile>& table,
                                             const LoadRecord& before, const FileLists& beforeLists,
                                             const std::vector<AnsiString>& lines);

// One buffer per window of the layout, all from one block of memory that is dropped with the
// last of them. Raises BitmapSizeError, naming setting.txt and the window, for a window too large
// to hold.
std::vector<QImage> NewWindowBuffers(const WindowList& windows,
                                     const std::filesystem::path& settingTxt);
