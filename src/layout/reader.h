// Reads a layout description (the lines of setting.txt) into the window model.
#pragma once

#include "base/ansi.h"
#include "base/msg_table.h"
#include "base/read_fault.h"
#include "layout/model.h"

#include <string>
#include <vector>

// One item of the Show menu, made for each window line.
struct ShowItem {
    AnsiString caption;   // the window's name
    bool checked = false; // bit 0 of the window line's flags
    int tag = 0;          // the window's index

    bool operator==(const ShowItem&) const = default;
};

struct ReadLayoutResult {
    enum class Status { Ok, LineError, NoColorChip };
    Status status = Status::Ok;
    int lineNumber = 0;         // 1-based; only for LineError
    AnsiString rawLine;         // the bad line as in the file, comment included; only for LineError
    std::string reason;         // what is wrong with the line, for its author; only for LineError
    ReadFault reasonFault = {}; // the same as a code, for texts in other languages
    std::vector<ShowItem> showItems; // one per window line read, in order
};

// Rebuilds windows, text styles, file lists, the colorchip index and the preset sets 9 and 10 of
// `model` from the lines of a description. The user's sets are never emptied. It stops at the
// first bad line; what the lines before it made stays in the model. Whenever the result is not
// Ok, ColorChipIndex is -1, so that the partial model is never drawn and the next load reads the
// description again. Window buffers and the z-order are the caller's.
ReadLayoutResult ReadLayoutLines(const std::vector<AnsiString>& lines, LayoutModel& model);

// "setting.txt error", the line number and the raw line, on three lines.
AnsiString LineErrorMessage(const MsgTable& messages, int lineNumber, const AnsiString& rawLine);
// "setting.txt error" and "no colorchip given with @", on two lines.
AnsiString ColorChipMessage(const MsgTable& messages);
