// The message table: every message of the commands is taken from it by index, so that a
// language of language.txt can replace all of them.
#pragma once

#include "base/ansi.h"

#include <array>
#include <cstddef>

// The entries of the message table, in the order in which a language replaces them.
enum MsgEntry : size_t {
    kMsgChooseSkinFolder,       // title of the folder browser
    kMsgDisplayTextCaption,     // caption of the display-text input box
    kMsgDisplayTextPrompt,      // prompt of the display-text input box
    kMsgCannotSaveThere,        // Save refused for a preset layout set
    kMsgSettingError,           // head of every layout description error
    kMsgLineNumberSuffix,       // follows the line number of a bad line
    kMsgNoColorChip,            // the colorchip is not named with "@"
    kMsgEditedIt,               // drawing element error, first part
    kMsgModeRange,              // drawing element error, second part
    kMsgImgFileUnreadable,      // a file of the img folder cannot be opened
    kMsgFileUnreadable,         // file check: a skin file cannot be opened
    kMsgContinueChecking,       // file check: the question that ends every report
    kMsgWrongDepth,             // file check: neither 16M nor 256 colours
    kMsgWrongSize,              // file check: the picture size is wrong
    kMsgThumbsDb,               // file check: a Thumbs.db lies in a skin folder
    kMsgDeleteBeforeHandingOut, // file check: what to do about the Thumbs.db
    kMsgLoadFailed,             // the load pass cannot go on
    kMsgCount
};
using MsgTable = std::array<AnsiString, kMsgCount>;

// The built-in (Japanese) texts, as Shift-JIS bytes.
const MsgTable& BuiltInMessages();
