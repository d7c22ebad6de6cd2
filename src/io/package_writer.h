// Writes a zip package, as the hand-out package is made: deflated files under names given as
// bytes, through a temporary file beside the package that replaces it only once whole.
#pragma once

#include "io/output_file.h"

#include <QString>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A package could not be written; the message names it and says why, and `why` says it as a
// code, for a message in another language.
class PackageWriteError : public std::runtime_error {
public:
    enum class Why {
        Other,           // what() alone says it
        NothingLoaded,   // no skin is loaded
        SkinStopped,     // the skin's load stopped: `subject` is the message it showed
        NameNotShiftJis, // the name `subject` has a character Shift-JIS lacks
        OutputRefused,   // the package `subject` may not be written, for `output`
    };
    explicit PackageWriteError(const std::string& message, Why code = Why::Other,
                               std::string about = {}, OutputFailure failure = {})
        : std::runtime_error(message), why(code), subject(std::move(about)),
          output(std::move(failure)) {}

    Why why;
    std::string subject;
    OutputFailure output;
};

struct PackedFile {
    // Its name inside the package, components separated by "/": Shift-JIS or UTF-8 bytes.
    std::string name;
    std::string data;
};

enum class PackedNames {
    ShiftJis, // without the UTF-8 flag, as Japanese Windows writes and reads them
    Utf8,     // with the UTF-8 flag
};

// What a package to hand out is named in unless asked otherwise: those who receive one unpack it
// with tools that read Shift-JIS names.
constexpr PackedNames kHandOutNames = PackedNames::ShiftJis;

// A name as a package written with `names` holds it. Raises PackageWriteError (NameNotShiftJis)
// when Shift-JIS lacks one of its characters, which a question mark would stand for unseen.
std::string PackedName(const QString& text, PackedNames names);

// Writes `files` in this order to the zip `out`, each dated `time` (now when none is given),
// as an output (output_file.h) that never replaces one of `inputs`. Nothing is left behind when
// it fails: the temporary file is removed and a file already at `out` stays as it was.
void WriteZip(const std::filesystem::path& out, const std::vector<PackedFile>& files,
              PackedNames names, const ProtectedFiles* inputs = nullptr,
              std::optional<std::time_t> time = std::nullopt);
