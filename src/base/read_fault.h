// Why a file could not be read, as a code beside the English words of the error that raised it,
// so that the author tools can say it in another language. The words stay what logs, the
// command line and the JSON report show.
#pragma once

#include <cstdint>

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
        TooBig, // larger than the a bytes this program reads
        // A zip cut short or damaged at its end.
        EndRecordMissing,
        Zip64EndRecordMissing,
        DirectoryMissing,
        DirectoryDamaged,
    };
    Kind kind = Kind::Unknown;
    int64_t a = 0;
    int64_t b = 0;

    bool operator==(const ReadFault&) const = default;
};
