// The per-file work of loading a skin, with the file check's questions, and the colorchip
// sampling. The load runs these under a progress bar and keeps what it found of every file.
#pragma once

#include "base/host.h"
#include "base/msg_table.h"
#include "layout/model.h"
#include "skin/load_record.h"
#include "skin/skin_file.h"

#include <QImage>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

// A skin whose bitmaps together are larger than this program loads; the message names the skin
// and the sum.
class SkinSizeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Empties `table` and `files`, then loads every entry of the three file lists from its list's
// folder (Name + ".bmp", found with any letter case) into a new slot, in list order, and
// steps `progress` after each file. An unreadable file of list 2 (the program's img folder) is
// always reported. While `fileCheck` is true, unreadable files of lists 0 and 1 and files that
// break the depth or size rule are reported with a question whether to go on checking; any
// answer but Yes sets `fileCheck` to false. Raises SkinSizeError, with nothing loaded, when the
// files' headers declare more than limits::kMaxSkinPixels pixels together. A bitmap's pixels
// are decoded when it is first asked for, from the bytes read now; those of the file indexes
// that `drawnAtOnce` marks are decoded now, from the buffer they were read into.
void LoadSkinFiles(Host& host, const MsgTable& msg, const FileLists& lists,
                   const std::array<ListedFolder, 3>& folders, std::vector<SkinFile>& table,
                   std::vector<LoadedFile>& files, bool& fileCheck, Progress& progress,
                   const std::vector<bool>& drawnAtOnce = {});

// While `fileCheck` is true: asks once about a "Thumbs.db" (any letter case) in either skin
// folder; any answer but Yes sets `fileCheck` to false.
void CheckThumbsDb(Host& host, const MsgTable& msg, const ListedFolder& skin,
                   const ListedFolder& basicInterface, bool& fileCheck);

// The 16 palette colours of the colorchip bitmap as colour values (0x00BBGGRR): a grid of 8 x 2
// cells of 4 x 4 pixels, each read at (2, 2) within its cell. A point outside the bitmap gives
// 0xFFFFFFFF, the invalid colour.
std::array<uint32_t, 16> SampleColorChip(const QImage& colorchip);
