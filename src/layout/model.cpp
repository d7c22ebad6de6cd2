/*
 * Converts between one running index over all the file lists and a list with an entry in it.
 */
#include "layout/model.h"

std::optional<FileSlot> SlotOfFile(const FileLists& lists, int64_t index) {
    if (index < 0) {
        return std::nullopt;
    }
    size_t rest = size_t(index);
    for (size_t list = 0; list < lists.size(); ++list) {
        if (rest < lists[list].size()) {
            return FileSlot{list, rest};
        }
        // With lists of 3 and 2 files, index 4 leaves 1 here: list 1, entry 1. FileIndexOf adds
        // the 3 back.
        rest -= lists[list].size();
    }
    return std::nullopt;
}

int32_t FileIndexOf(const FileLists& lists, FileSlot slot) {
    size_t index = slot.entry;
    for (size_t list = 0; list < slot.list; ++list) {
        index += lists[list].size();
    }
    return int32_t(index);
}

size_t FileCount(const FileLists& lists) {
    size_t count = 0;
    for (const std::vector<FileNameSize>& list : lists) {
        count += list.size();
    }
    return count;
}
