// The message table: every message of the commands is taken from it by index, so that a
// language of language.txt can replace all of them.
#pragma once

#include "base/ansi.h"

#include <array>

constexpr int kMsgCount = 17;
using MsgTable = std::array<AnsiString, kMsgCount>;

// The built-in (Japanese) texts, as Shift-JIS bytes.
const MsgTable& BuiltInMessages();
