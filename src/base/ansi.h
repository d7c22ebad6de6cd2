// Texts of the program and of its files are byte strings in the Shift-JIS code page (Windows
// code page 932). They are compared and stored as bytes and decoded only where a person sees them.
#pragma once

#include <QString>
#include <string>
#include <string_view>

using AnsiString = std::string;

// Whether a byte begins a character of two bytes in Shift-JIS; the byte after it belongs to the
// same character, whatever it looks like on its own.
inline bool IsSjisLeadByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The text without the bytes for which `cut` holds at its end, or at both its ends.
std::string_view TrimRightBytes(std::string_view text, bool (*cut)(char));
std::string_view TrimBytes(std::string_view text, bool (*cut)(char));

// Decodes Shift-JIS bytes for display. Bytes that do not form a character become U+FFFD.
QString DecodeSjis(std::string_view bytes);

// A name from a folder or a package for people: UTF-8 where it is, else Shift-JIS (names unpacked
// from a zip made on Japanese Windows).
QString DisplayName(std::string_view bytes);

// The text with its control characters written out ("\n", "\t", "\x1B"), and with them the
// characters a terminal does not show but obeys: bidirectional controls, line and paragraph
// separators and the other invisible format characters ("\u202E", "\u2028", "\uFEFF",
// "\U000E0001"). So a name holding them can neither split a line of output, nor drive a
// terminal, nor reorder or hide what the line shows. Tabs::Kept leaves tabs as they are, for a
// line of a file shown as the file holds it.
enum class Tabs { Escaped, Kept };
QString Printable(const QString& text, Tabs tabs = Tabs::Escaped);

// Encodes a text in Shift-JIS; characters the code page lacks become "?".
AnsiString EncodeSjis(const QString& text);

// Encodes a UTF-8 literal of our own sources; every character of such a literal must exist in
// the code page (checked by the tests of the built-in texts).
AnsiString Sjis(std::u8string_view utf8);
