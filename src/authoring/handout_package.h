// The hand-out package: a zip of exactly the files that the layout's skin and basic_interface
// lists name, each named as setting.txt spells it, under one top folder named after the skin.
// The program's img folder, files no list names and the litter of file managers stay out.
#pragma once

#include "authoring/finding.h"
#include "io/package_writer.h"
#include "session/session.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct HandOutPackageRequest {
    std::filesystem::path out;
    PackedNames names = kHandOutNames;
    // Write it even while the hand-out report finds files that keep the skin from working.
    bool force = false;
    // Files the package must not replace besides what it is made from and the program's own
    // (output_file.h): what else the run reads.
    const ProtectedFiles* inputs = nullptr;
    // The date of every file in it; now when none is given.
    std::optional<std::time_t> time;
};

struct HandOutPackageResult {
    // The findings that kept the package from being written: unreadable, missing, depth, size,
    // becomes-key and a stopped load. Empty when it was written.
    std::vector<Finding> blocking;
    // The names written, in order, as bytes in the chosen encoding.
    std::vector<std::string> written;
};

// Makes the hand-out package of the skin the session loaded last, from the files as that load
// found them. Raises PackageWriteError, with a message for people, when there is nothing to
// pack (no skin was loaded, or its description was not read whole), when `out` is an input (the
// package the skin is read from, one of its files, setting.txt, language.txt, the settings
// file, one of `inputs`) or no regular file, when a name cannot be written in the chosen
// encoding, and when the writing fails; nothing is written then.
HandOutPackageResult MakeHandOutPackage(const SkinSession& session,
                                        const HandOutPackageRequest& request);
