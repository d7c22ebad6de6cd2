// Line clean-up and number conversion for setting.txt and the layout-set sections of the
// settings file. Everything works on Shift-JIS bytes; none of it knows about line kinds.
#pragma once

#include "base/ansi.h"
#include "base/read_fault.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// A text that should have been a number was not one; the reader turns it into a line error.
class LayoutValueError : public std::runtime_error {
public:
    LayoutValueError(const std::string& why, ReadFault fault)
        : std::runtime_error(why), fault_(std::move(fault)) {}
    const ReadFault& Fault() const { return fault_; }

private:
    ReadFault fault_;
};

// An operand or a whole number is not an integer of the accepted forms.
class ConvertError : public LayoutValueError {
public:
    using LayoutValueError::LayoutValueError;
};

// Division by zero, or the one division that overflows (-2147483648 / -1).
class DivisionError : public LayoutValueError {
public:
    using LayoutValueError::LayoutValueError;
};

// Drops the comment (from the first "//" on) and every byte of value 0x20 or less at both ends.
void StripComment(AnsiString& line);
// The same on a view: the part of `line` that StripComment would keep.
std::string_view StripCommentView(std::string_view line);
// Only the trim of StripComment: drops bytes of value 0x20 or less at both ends.
std::string_view TrimView(std::string_view text);
// The same at the end only.
std::string_view TrimRightView(std::string_view text);

// Deletes every blank, tab and full-width blank (0x81 0x40). The pair is tested at every byte
// position, also at the second byte of a double-byte character.
void RemoveBlanks(AnsiString& line);

// A signed 32-bit integer: leading blanks, then a signed decimal, or an unsigned decimal, or
// hexadecimal after "$", "x", "X", "0x" or "0X" (at most eight significant digits, taken as the
// 32-bit pattern). Nothing may follow. Throws ConvertError.
int32_t ParseInt(std::string_view text);
std::optional<int32_t> TryParseInt(std::string_view text);

// An integer expression over + - * / with the usual precedence, evaluated left to right with
// 32-bit wrap-around; no parentheses and no unary sign. The empty text is 0. An operator in the
// last byte stays part of the last operand. Throws ConvertError for an operand that is not an
// integer and DivisionError for a failed division, whichever the evaluation meets first (all
// multiplications and divisions are done before any addition).
int32_t EvalExpression(std::string_view text);
// The same without throwing: empty when EvalExpression would throw.
std::optional<int32_t> TryEvalExpression(std::string_view text);
