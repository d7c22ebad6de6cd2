// The per-file work of loading a skin, with the file check's questions, and the colorchip
// sampling. The main form runs these inside its load pass under a progress bar.
#pragma once

#include "base/host.h"
#include "base/msg_table.h"
#include "layout/model.h"
#include "skin/skin_file.h"

#include <QImage>
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

// Empties `table`, then loads every entry of the three file lists from its list's folder
// (dirs[i] / Name + ".bmp", found with any letter case) into a new slot, in list order, and
// steps `progress` after each file. An unreadable file of list 2 (the program's img folder) is
// always reported. While `fileCheck` is true, unreadable files of lists 0 and 1 and files that
// break the depth or size rule are reported with a question whether to go on checking; any
// answer but Yes sets `fileCheck` to false.
void LoadSkinFiles(Host& host, const MsgTable& msg, const FileLists& lists,
                   const std::array<std::filesystem::path, 3>& dirs, std::vector<SkinFile>& table,
                   bool& fileCheck, Progress& progress);

// While `fileCheck` is true: asks once about a "Thumbs.db" (any letter case) in either skin
// folder; any answer but Yes sets `fileCheck` to false.
void CheckThumbsDb(Host& host, const MsgTable& msg, const std::filesystem::path& dir0,
                   const std::filesystem::path& dir1, bool& fileCheck);

// The 16 palette colours of the colorchip bitmap as colour values (0x00BBGGRR): a grid of 8 x 2
// cells of 4 x 4 pixels, each read at (2, 2) within its cell. A point outside the bitmap gives
// 0xFFFFFFFF, the invalid colour.
std::array<uint32_t, 16> SampleColorChip(const QImage& colorchip);
