// Why a file or a line of setting.txt could not be read, as a code beside the English words of the
// error that raised it, so that the author tools can say it in another language. The words stay
// what logs, the command line and the JSON report show.
#pragma once

#include <cstdint>
#include <string>

struct ReadFault {
    enum class Kind {
        Unknown, // no code: the words are all there is
        // The BMP decoder; `a` and `b` as each says.
        TooShort,         // a: the file's bytes
        NotBmp,           // it does not start with "BM"
        HeaderSize,       // a: the unknown header size
        HeaderCutShort,   // the header runs past the end of the file
        Compression,      // a: the compression, not supported
        DepthCompression, // a bits per pixel do not go with compression b
        NoPicture,        // a x b pixels: no picture at all
        TooLarge,         // a x b pixels, larger than this program accepts
        RleTopDown,       // an RLE picture stored top-down
        MasksCutShort,    // the colour masks run past the end of the file
        MaskGaps,         // a colour mask has gaps
        PixelsInHeader,   // the pixel data would start inside the header
        PixelsPastEnd,    // the pixel data would start after the end of the file
        PixelsCutShort,   // the pixels need a bytes, the file has b
        Planes,           // a planes, not one
        OutOfMemory,      // no memory for a x b pixels
        // File reads.
        NoSuchFile,
        CannotOpen,
        CannotRead,
        NotRegularFile,
        TooBig, // larger than this program reads; a: the bytes its words give
        // A zip cut short or damaged at its end.
        EndRecordMissing,
        Zip64EndRecordMissing,
        DirectoryMissing,
        DirectoryDamaged,
        // A zip entry read whole only when it is needed.
        DoesNotInflate, // its packed data does not inflate
        EntryCrc,       // what it unpacks to fails its CRC
        // A line of setting.txt; `text` as each says.
        UnknownSection,
        WindowLineForm,      // a window line without its name, "=" and ","
        SelectionNeedsName,  // a window selection line without a name
        NoSuchWindow,        // no window of this name above
        ColorChipNotFile,    // the colorchip is not a file
        TextModeNeedsString, // a text mode without STRING or STRING2
        NoSuchName,          // no file or keyword of this name above
        NotInteger,          // text is not an integer
        OperandNotInteger,   // an operand of the expression `text` is not an integer
        DivisionByZero,      // division by zero or overflow in the expression `text`
        ModeBeyond,          // drawing mode a is beyond the highest, b
        // A package as a whole; `text` as each says.
        NotPackage,     // not a zip, LZH or 7z: text, the library's words
        PackageDamaged, // text, the library's words
        NoUtf8Locale,   // the locale C.UTF-8, which names are read in, is missing
        TooManyEntries, // more entries than the a this program reads
        TooDeep,        // a name deeper than the a folders this program reads
        UnpacksTooMuch, // its entries give a bytes, more than this program reads
        UnpacksBeyond,  // unpacking ran past the a bytes this program reads
        ZipBomb,        // it unpacks to a times its own size
        // A file of a package.
        EntryDamaged,  // text, the library's words
        DamagedBefore, // the package is damaged before the file: text, the library's words
        EndsBefore,    // the package ends before the file
        DataLonger,    // its data is longer than the package says
        DataShorter,   // its data is shorter than the package says
        EntryTooBig,   // larger than this program reads; the package gives no size
        OnlyBitmaps,   // only bitmaps are read from a package
        // A folder on disk.
        CannotList,
    };
    Kind kind = Kind::Unknown;
    int64_t a = 0;
    int64_t b = 0;
    // The part of a line the reason quotes, quotes and all, as the file has it (Shift-JIS); for a
    // package, what the library said (UTF-8).
    std::string text = {};

    bool operator==(const ReadFault&) const = default;
};
