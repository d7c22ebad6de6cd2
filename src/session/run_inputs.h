// The files a run reads, which none of its outputs may replace: an output named after one of
// them, or a link or a hard link to one, is refused before anything is written.
#pragma once

#include "io/output_file.h"
#include "layout/model.h"
#include "skin/load_pass.h"

#include <filesystem>

// The program's own files: setting.txt, language.txt, the settings file and its executable.
void AddProgramFiles(ProtectedFiles& files, const std::filesystem::path& programDir,
                     const std::filesystem::path& settingsFile);

// Every file a load read of the file lists `lists`, where it found it (the skin's files, its
// basic_interface folder's and the program's img folder's), and the package it read them from.
void AddLoadedFiles(ProtectedFiles& files, const LoadRecord& record, const FileLists& lists);
