// A repaired copy of a skin: what the hand-out report finds and can mend without a guess, mended
// in a copy written elsewhere; the skin itself is never touched. A bitmap of a depth the file
// check refuses is converted to one it accepts when not one pixel changes, a file found only in
// another letter case is spelled as setting.txt spells it, litter and the entries of a package
// that do not unpack safely stay out, and near-key pixels become fuchsia only when asked. Wrong
// sizes, missing files and the like are left for the author.
#pragma once

#include "authoring/finding.h"
#include "authoring/key_pixels.h"
#include "io/output_file.h"
#include "io/package_writer.h"
#include "session/session.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

enum class RepairKind {
    Converted,    // a depth the file check refuses, written in one it accepts, every pixel kept
    NotConverted, // a depth the file check refuses that no accepted depth holds as it is
    Renamed,      // found only in another letter case: spelled as setting.txt spells it
    LeftOut,      // litter, or an entry of a package that would not unpack as it is named
    Snapped,      // near-key pixels made fuchsia, or moved away from it, when asked
};

// The kind's name in the summary's text and JSON ("not-converted"); stable.
std::string_view RepairKindName(RepairKind kind);

struct Repair {
    RepairKind kind = RepairKind::Converted;
    // The file as the original names it, relative to its skin folder (in a package, its name
    // inside the package).
    QString file;
    // renamed: the name in the copy.
    QString to;
    // converted, not-converted: the depth found and the one written (0 for not-converted).
    int fromBits = 0;
    int toBits = 0;
    // not-converted, left-out: why.
    QString reason;
    // snapped: how many pixels (`to` is "fuchsia" or "away").
    int64_t pixels = 0;
    // not-converted, left-out: `reason` as a code, for texts in other languages.
    enum class Why {
        None,
        ChannelBits,    // a channel of `channelBits` bits, more than 24 bits keep
        AlphaChannel,   // bits beside the colours that differ from pixel to pixel
        ColoursChange,  // no accepted depth gives back the same colours
        Litter,         // left behind by a file manager or a zip tool
        NameTaken,      // named as another file of the copy but for letter case or encoding
        UnpacksWrongly, // a package's entry the report finds as `finding`
        CannotRead,     // a package's bitmap that cannot be unpacked, as `readFault` says
    };
    Why why = Why::None;
    int channelBits = 0;
    FindingKind finding = FindingKind::Litter;
    ReadFault readFault = {};
};

struct RepairRequest {
    // A folder, or a zip when the name ends in ".zip" in any letter case.
    std::filesystem::path out;
    // A zip's names, as the hand-out package's are; in Shift-JIS a file of the lists is spelled
    // with setting.txt's own bytes.
    PackedNames names = kHandOutNames;
    // Write into a folder (or over a zip) that is there.
    bool force = false;
    // What becomes of every pixel that the report calls near-key or becomes-key: left as it is,
    // made fuchsia (a fringe meant to show transparent), or moved away from fuchsia (a colour
    // meant to show).
    enum class Snap { None, ToKey, Away };
    Snap snap = Snap::None;
    int nearDistance = kDefaultNearDistance;
    // What else the run reads, which the copy must not replace.
    const ProtectedFiles* inputs = nullptr;
};

struct RepairResult {
    std::vector<Repair> repairs;
    // The files of the copy, relative to it, in the order written (UTF-8).
    std::vector<std::string> written;
};

// The copy could not be made; the message says why, for people, and whether anything was
// written, and `why` says it as a code, for a message in another language.
class RepairError : public std::runtime_error {
public:
    enum class Why {
        NothingLoaded, // no skin is loaded
        OutThere,      // `subject` is there already and the copy was not forced
        NotFolder,     // `subject` is there and is not a folder
        HoldsInput,    // `subject` holds what the copy is made from
        ZipFailed,     // the zip could not be written, for `zip`
        Incomplete,    // the file `subject` of the copy in `folder` could not be written
    };
    RepairError(const std::string& message, Why code, std::string about = {})
        : std::runtime_error(message), why(code), subject(std::move(about)) {}

    Why why;
    std::string subject;
    // Incomplete: the copy's folder and why the file could not be written.
    std::string folder;
    OutputFailure output;
    // ZipFailed: why the zip was not written.
    std::optional<PackageWriteError> zip;
};

// What a bitmap of a depth the file check refuses becomes: the bytes of the same pixels at 8 or
// 24 bits, or why no accepted depth holds it as it is (as a code in `why` and `channelBits`).
struct DepthRepair {
    std::string bytes;
    int bitsPerPixel = 0;
    QString notRepairable;
    Repair::Why why = Repair::Why::None;
    int channelBits = 0;
};
DepthRepair ConvertDepth(std::span<const uint8_t> file);

// Writes the repaired copy of the skin the session loaded last into `request.out`, made from
// the files as that load found them: the files of the skin's two lists, each named as
// setting.txt spells it, and the other files of their folders but litter and names that would
// land on one already written. Raises RepairError when no skin is loaded, when `out` is there
// and not forced, when it is the skin itself or one of its inputs, when a name cannot be
// written in the zip's encoding, or when the writing fails.
RepairResult RepairSkin(const SkinSession& session, const RepairRequest& request);
