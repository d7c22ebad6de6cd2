// Files beside the executable, and paths of skins made on Windows.
#pragma once

#include <filesystem>
#include <string>

// The folder of the running executable.
std::filesystem::path ExecutableDir();

// `dir / name`, where name may differ in letter case from the file on disk: skins are made on
// Windows, whose file names ignore case. When the exact name exists, or no entry of the folder
// matches without regard to ASCII case, the exact path is returned.
std::filesystem::path FindIgnoringCase(const std::filesystem::path& dir, const std::string& name);

// The text behind the last "/" of a native path ("" for a path ending in "/").
std::string LastComponent(const std::string& path);
