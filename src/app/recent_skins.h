// The skins opened last, newest first: the folders and packages of Tools > Recent skins and
// `kelvane --last`, kept in a section of their own of the settings file, so that the main
// window's keys stay as they are.
#pragma once

#include "io/ini_file.h"

#include <cstddef>
#include <string>
#include <vector>

constexpr size_t kRecentSkins = 8;

// The paths as the settings file keeps them, newest first; at most kRecentSkins.
std::vector<std::string> ReadRecentSkins(const IniFile& ini);
// Writes the paths; a slot beyond them that holds an old entry is emptied.
void WriteRecentSkins(IniFile& ini, const std::vector<std::string>& paths);
// `path` goes first, once; the oldest beyond kRecentSkins go. A path the settings file cannot
// hold on one line is not kept.
void AddRecentSkin(std::vector<std::string>& paths, const std::string& path);
