// Readable failure output for the model's records.
#pragma once

#include "layout/model.h"
#include "layout/reader.h"

#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so each overload has to sit in the
// namespace of the type it prints.
inline void PrintTo(const Data& d, std::ostream* os) {
    *os << "{File " << d.File << ", X " << d.X << ", Y " << d.Y << ", Mode " << d.Mode << ", Args "
        << d.Arg1 << "," << d.Arg2 << "," << d.Arg3 << "," << d.Arg4 << "}";
}

// std::hex stays set on the stream, so std::dec must follow the colour; otherwise a ChipX of 16
// would print as 10.
inline void PrintTo(const StrFontData& f, std::ostream* os) {
    *os << "{\"" << f.FontName << "\", \"" << f.Text << "\", Color 0x" << std::hex << f.Color
        << std::dec << ", Chip " << f.ChipX << "," << f.ChipY << "}";
}

inline void PrintTo(const FileNameSize& f, std::ostream* os) {
    *os << "{\"" << f.Name << "\", " << f.Width << " x " << f.Height << "}";
}

inline void PrintTo(const WindowDataSet& w, std::ostream* os) {
    *os << "{" << w.Left << ", " << w.Top << (w.Visible ? ", shown}" : ", hidden}");
}

inline void PrintTo(const ShowItem& s, std::ostream* os) {
    *os << "{\"" << s.caption << "\", " << (s.checked ? "checked" : "unchecked") << ", tag "
        << s.tag << "}";
}

inline void PrintTo(ReadLayoutResult::Status s, std::ostream* os) {
    // Indexed by the enum's value: the names must follow the order of Status, one for each
    // enumerator.
    static const char* const kNames[] = {"Ok", "LineError", "NoColorChip"};
    *os << kNames[int(s)];
}
