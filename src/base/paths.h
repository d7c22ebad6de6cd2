// Files beside the executable, and paths of skins made on Windows.
#pragma once

#include "base/ansi.h"

#include <filesystem>
#include <string>

// The folder of the running executable.
std::filesystem::path ExecutableDir();

// The file of `dir` that `name` (Shift-JIS bytes, as the program's texts are) opens on Windows,
// where skins are made: file names there ignore letter case, full-width and other non-ASCII
// letters included, and a skin unpacked here from a zip made on Japanese Windows keeps its names
// as Shift-JIS bytes. Tried in this order: the name in UTF-8, the name's own bytes, then every
// entry whose name, read as UTF-8 or as Shift-JIS, equals the name after Unicode case folding;
// of several such entries the one with the fewest characters in another case wins, then the
// first in byte order, never the first listed. Without a match the name in UTF-8 is returned.
std::filesystem::path FindIgnoringCase(const std::filesystem::path& dir, const AnsiString& name);

// The text behind the last "/" of a native path ("" for a path ending in "/").
std::string LastComponent(const std::string& path);
