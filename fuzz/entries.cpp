/*
 * Feeds one byte string to the bitmap, layout, settings, language, JPEG or package reader and
 * returns the first broken property as text, or an empty string when the reader behaved. The
 * public checks at the end of each part hand a result function to Guarded, which turns a stray
 * exception into such a text. A refusal by the reader's own error passes, generally on the
 * condition that its message names the input. The bitmap and JPEG checks share one memory file and
 * the settings check keeps one scratch folder, so inputs must be run one after another.
 */
#include "entries.h"

#include "base/ansi.h"
#include "base/headless_host.h"
#include "base/limits.h"
#include "base/msg_table.h"
#include "io/ini_file.h"
#include "io/jpeg_reader.h"
#include "io/package.h"
#include "io/text_file.h"
#include "lang/language_file.h"
#include "layout/layout_sets.h"
#include "layout/reader.h"
#include "skin/bmp_decoder.h"
#include "skin/bmp_loader.h"
#include "skin/load_pass.h"
#include "skin/quantise.h"
#include "skin/skin_place.h"

#include <QImage>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// A view of the input's own bytes, not a copy, so it must not outlive `data`. The length is
// carried along, so zero bytes inside the input do not cut the text short.
std::string_view AsText(std::span<const uint8_t> data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// The input as a file that a reader opens by its path: one memory file for the whole run,
// rewritten for every input and reached through /proc, so nothing touches the disk.
std::filesystem::path InputAsFile(std::span<const uint8_t> data) {
    // Made on the first call and left open for the rest of the process. Every call returns the
    // same path, so a path is good only until the next input is written over it.
    static const int fd = memfd_create("kelvane-fuzz-input", 0);
    // Emptying the file first keeps the tail of a longer earlier input from showing behind a
    // shorter one. If the file could not be created, `fd` stays negative and each later call
    // throws here too.
    if (fd < 0 || ftruncate(fd, 0) != 0) {
        throw std::runtime_error("cannot make the input file");
    }
    // pwrite may take fewer bytes than offered, so the loop goes on from `done` until all are
    // written. Writing at explicit offsets leaves the descriptor's own position alone, and an
    // empty input skips the loop and leaves an empty file.
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = pwrite(fd, data.data() + done, data.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 counts as failure as well, since retrying without progress could loop for
        // ever.
        if (n <= 0) {
            throw std::runtime_error("cannot write the input file");
        }
        done += size_t(n);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

// A private folder for inputs that are written back (the settings file), in memory where the
// machine has /dev/shm, removed when the process ends.
class ScratchDir {
public:
    ScratchDir() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        // mkdtemp replaces the six X's in place with a unique ending, which is why the pattern is
        // a modifiable string and is stored as the path only afterwards.
        std::string pattern = (base / "kelvane-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot make a scratch folder in " + base.string());
        }
        path_ = pattern;
    }
    ~ScratchDir() {
        // The error_code form keeps a failed removal from throwing out of the destructor, which
        // would end the process.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Not copyable, because the destructor of a copy would delete the folder while the other
    // object still used it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

bool Names(std::string_view message, const std::filesystem::path& path) {
    return message.find(path.string()) != std::string_view::npos;
}

// A bitmap that a reader hands out: 32-bit pixel words, within the limits.
std::string CheckBitmap(const QImage& img) {
    // A null QImage has an invalid format and fails here, so callers for whom a null bitmap is a
    // legal outcome must test isNull() themselves.
    if (img.format() != QImage::Format_RGB32) {
        return "the bitmap is not of 32-bit pixel words";
    }
    // The sides are multiplied in 64 bits, so a large width and height cannot overflow before the
    // comparison.
    if (img.width() > limits::kMaxBitmapSide || img.height() > limits::kMaxBitmapSide ||
        int64_t(img.width()) * img.height() > limits::kMaxBitmapPixels) {
        return "the bitmap is larger than the limits";
    }
    return {};
}

// The size rule's expected width and height: some seeds have it, most do not.
constexpr int kExpectedSide = 16;

// A picture whose header claims more pixels than this is read only up to its header. A file of
// a few bytes may claim 64 million pixels (an RLE stream that ends at once, a JPEG cut short),
// which then take seconds to fill under the sanitizers, through the same code that a small
// picture runs; the fuzzers spend that time better on other inputs.
constexpr int64_t kPixelBudget = 1 << 22;

// The frame size that a JPEG stream's first frame header claims, found the way libjpeg finds
// its markers (skipping stray bytes before each); 0 when there is none before the first scan.
int64_t JpegClaimedPixels(std::span<const uint8_t> d) {
    if (d.size() < 2 || d[0] != 0xFF || d[1] != 0xD8) {
        return 0;
    }
    // Each round leaves `at` on a marker's code byte: the first inner loop finds an 0xFF, the
    // second steps over it and any fill bytes of the same value behind it.
    size_t at = 2;
    while (at < d.size()) {
        while (at < d.size() && d[at] != 0xFF) {
            ++at;
        }
        while (at < d.size() && d[at] == 0xFF) {
            ++at;
        }
        // The two length bytes at `at + 1` and `at + 2` are read next, so both must lie inside the
        // data.
        if (at + 2 >= d.size()) {
            return 0;
        }
        const uint8_t marker = d[at];
        // The length is big-endian and counts its own two bytes but not the marker code. With the
        // code at 10 and length bytes 00 11, the length is 17 and the next marker's 0xFF is
        // expected at 10 + 1 + 17 = 28.
        const size_t length = size_t(d[at + 1]) << 8 | d[at + 2];
        // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // conditioning), whose contents would otherwise be taken for a picture size.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 7 >= d.size()) {
                return 0;
            }
            // Behind the marker come two length bytes and one precision byte, so the height starts
            // at `at + 4` and the width at `at + 6`. Two 16-bit sides multiply without overflow in
            // 64 bits.
            const int64_t height = int64_t(d[at + 4]) << 8 | d[at + 5];
            const int64_t width = int64_t(d[at + 6]) << 8 | d[at + 7];
            return width * height;
        }
        if (marker == 0xDA || marker == 0xD9) {
            return 0;
        }
        // These markers have no length field, so only the code byte is skipped. In either case
        // `at` moves by at least one, even for a length of 0, so the loop ends.
        const bool standalone = marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
        at += standalone ? 1 : 1 + length;
    }
    return 0;
}

// Screens the input by its header, then loads it through the memory file. The loader may refuse
// it, return normally, or throw an int check code after filling the slot; each outcome is compared
// with what the header reader says of the same bytes.
std::string BmpResult(std::span<const uint8_t> data) {
    try {
        const BmpHeader header = ReadBmpHeader(data);
        // The budget is 4,194,304 pixels: 2048 x 2048 is still loaded, 2049 x 2048 passes without
        // being read.
        if (int64_t(header.Width) * header.Height > kPixelBudget) {
            return {};
        }
    } catch (const BMPFileError&) {
        // Refused by its header: the loader must refuse it too, below.
    }
    const std::filesystem::path path = InputAsFile(data);
    SkinFile slot;
    int code = 0;
    try {
        LoadSkinBitmap(slot, path, kExpectedSide, kExpectedSide);
    } catch (const BMPFileError& e) {
        if (!Names(e.what(), path)) {
            return std::string("the message does not name the file: ") + e.what();
        }
        // After a refusal the slot must still hold a bitmap object, but a null one.
        if (!slot.Bitmap() || !slot.Bitmap()->isNull()) {
            return "an unreadable file left a bitmap in its slot";
        }
        // The header is read again to judge the refusal: if it throws too, both agree and the
        // input passes. A header that reads means the loader refused a file it should have taken.
        try {
            ReadBmpHeader(data);
        } catch (const BMPFileError&) {
            return {};
        }
        return std::string("a file whose header reads was refused: ") + e.what();
    } catch (int thrown) {
        // Not a refusal: the picture was read but breaks the depth or size rule. The code is kept
        // for comparison with the expected one below.
        code = thrown;
    }

    // Read: the header stage must agree with what the loader made of the whole file.
    const BmpHeader header = ReadBmpHeader(data);
    // Reached only with a filled slot. Had the header reader thrown just above, nothing here would
    // catch it, and Guarded would report it as a fault.
    const QImage& img = *slot.Bitmap();
    if (const std::string fault = CheckBitmap(img); !fault.empty()) {
        return fault;
    }
    if (img.width() != header.Width || img.height() != header.Height) {
        return "the bitmap's size differs from its header's";
    }
    if (slot.Bounds != Rect{0, 0, img.width(), img.height()}) {
        return "the slot's bounds differ from its bitmap";
    }
    const bool badDepth = header.BitsPerPixel != 8 && header.BitsPerPixel != 24;
    const bool badSize = img.width() != kExpectedSide || img.height() != kExpectedSide;
    // The two flags combine: 8 bits at 16 x 16 must give 0, 8 bits at 16 x 20 BadSize alone, and 4
    // bits at 16 x 20 both. A load that threw nothing left `code` at 0, so a check code that was
    // due but not thrown is caught as well.
    if (code != ((badDepth ? BadDepth : 0) | (badSize ? BadSize : 0))) {
        return "check code " + std::to_string(code) + " for " +
               std::to_string(header.BitsPerPixel) + " bits per pixel and " +
               std::to_string(img.width()) + " x " + std::to_string(img.height()) + " pixels";
    }
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Quantising a value that is already quantised must not change it, so a pixel that
            // does change was never quantised by the loader.
            if (QuantisePixel(row[x]) != row[x]) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") is not quantised";
            }
        }
    }
    return {};
}

// The properties of one reading of `lines` into `model`.
std::string LayoutResult(const std::vector<AnsiString>& lines, LayoutModel& model,
                         ReadLayoutResult& result) {
    // The result goes out through a parameter so that the caller can compare two readings; the
    // returned string is only the verdict.
    result = ReadLayoutLines(lines, model);
    if (result.showItems.size() != model.Windows.size()) {
        return "the Show menu items differ from the windows";
    }
    int64_t files = 0;
    for (const auto& list : model.FileList) {
        files += int64_t(list.size());
    }
    const MsgTable& messages = BuiltInMessages();
    switch (result.status) {
    case ReadLayoutResult::Status::LineError: {
        // Line numbers count from 1. The range is tested first, because the last comparison uses
        // the number as an index.
        if (result.lineNumber < 1 || size_t(result.lineNumber) > lines.size() ||
            result.rawLine != lines[size_t(result.lineNumber) - 1]) {
            return "the line error names line " + std::to_string(result.lineNumber) + " wrongly";
        }
        const AnsiString text = LineErrorMessage(messages, result.lineNumber, result.rawLine);
        if (!text.ends_with("\n" + result.rawLine)) {
            return "the line error message does not end with the line";
        }
        // The decoded text is dropped: the call is there to run the decoder over whatever bytes
        // the input put into the message. The same holds for the other bare DecodeSjis calls.
        DecodeSjis(text);
        break;
    }
    case ReadLayoutResult::Status::NoColorChip:
        DecodeSjis(ColorChipMessage(messages));
        break;
    case ReadLayoutResult::Status::Ok:
        // The index runs through all the lists as one sequence: with lists of 2, 3 and 4 files, 0
        // to 8 are valid.
        if (model.ColorChipIndex < 0 || model.ColorChipIndex >= files) {
            return "the colorchip index " + std::to_string(model.ColorChipIndex) + " names no file";
        }
        break;
    }
    if (result.status != ReadLayoutResult::Status::Ok && model.ColorChipIndex != -1) {
        return "a failed reading left a colorchip index";
    }
    for (const vWindow& window : model.Windows) {
        for (const Data& element : window.DataList) {
            // STRING2 is the lowest code allowed, and the upper bound is the number of files in
            // all lists together.
            if (element.File < STRING2 || element.File >= files) {
                return "an element's file code " + std::to_string(element.File) + " names no file";
            }
            // For the two text codes, Arg4 is an index into the model's fonts, so it must name an
            // existing one.
            if ((element.File == STRING || element.File == STRING2) &&
                (element.Arg4 < 0 || size_t(element.Arg4) >= model.Fonts.size())) {
                return "a text element names no text style";
            }
        }
    }
    for (const ShowItem& item : result.showItems) {
        DecodeSjis(item.caption);
    }
    return {};
}

std::string LayoutInputResult(std::span<const uint8_t> data) {
    const std::vector<AnsiString> lines = SplitLines(AsText(data));
    LayoutModel model;
    // A marker entry placed in a set before any reading. It must come through both readings
    // unchanged.
    const WindowDataSet kept{3, 4, true};
    model.Sets[0]["Kept"] = kept;
    ReadLayoutResult first;
    if (std::string fault = LayoutResult(lines, model, first); !fault.empty()) {
        return fault;
    }
    // A reload reads the same lines into the same model: the same outcome.
    ReadLayoutResult second;
    // The model is deliberately not reset: windows or files left over from the first reading would
    // upset the counts checked in LayoutResult.
    if (std::string fault = LayoutResult(lines, model, second); !fault.empty()) {
        return "reloading: " + fault;
    }
    if (second.status != first.status || second.lineNumber != first.lineNumber ||
        second.showItems != first.showItems) {
        return "a reload of the same lines read differently";
    }
    // If the entry was removed altogether, at() throws and Guarded reports that instead.
    if (model.Sets[0].at("Kept") != kept) {
        return "reading a description changed a user's set";
    }
    return {};
}

// What the program reads from the settings file at start-up and when the magnifier opens.
struct MainSettings {
    std::vector<int32_t> integers;
    std::vector<AnsiString> strings;
    std::vector<bool> bools;

    // Compares the vectors position by position, which works because ReadMainSettings always
    // pushes its keys in the same order.
    bool operator==(const MainSettings&) const = default;
};

// The fallbacks 20, "default" and false are the same on every call, so an entry that gives its
// fallback before and after a write compares equal.
MainSettings ReadMainSettings(const IniFile& ini) {
    MainSettings s;
    for (const char* key :
         {"Top", "Left", "Width", "Height", "ZTop", "ZLeft", "ZWidth", "ZHeight", "Zoom"}) {
        s.integers.push_back(ini.ReadInteger("Main", key, 20));
    }
    for (const char* key : {"OpenDir1", "OpenDir2", "Language"}) {
        s.strings.push_back(ini.ReadString("Main", key, "default"));
    }
    for (const char* key : {"Text", "Check", "ZWtop"}) {
        s.bools.push_back(ini.ReadBool("Main", key, false));
    }
    return s;
}

std::string SettingsResult(std::span<const uint8_t> data) {
    // Static, so one folder serves the whole run and is removed at process exit; each input
    // overwrites the same file.
    static const ScratchDir scratch;
    const std::filesystem::path file = scratch.path() / "kelvane.ini";
    {
        // The inner block closes the stream, and so flushes it, before the file is opened for
        // reading.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + file.string());
        }
    }
    // Taken before anything is written, as the reference for the comparison after the commit.
    const MainSettings before = ReadMainSettings(IniFile(file));

    LayoutSets sets;
    // Each preset set gets one known entry; whatever sections the input contains, reading the
    // user's sets must neither add to these two nor alter them.
    const WindowDataSet preset{7, 8, true};
    sets[kPresetUsual]["Preset"] = preset;
    sets[kPresetFried]["Preset"] = preset;
    ReadLayoutSets(file, sets);
    if (sets[kPresetUsual].size() != 1 || sets[kPresetFried].size() != 1 ||
        sets[kPresetUsual].at("Preset") != preset || sets[kPresetFried].at("Preset") != preset) {
        return "reading the layout sets touched a preset set";
    }

    // Saving a set writes its entries into whatever the file holds.
    try {
        IniFile ini(file);
        ini.WriteString("Set1", "Window1", "12,34,1");
        ini.Commit();
    } catch (const IniWriteError& e) {
        return std::string("a write failed: ") + e.what();
    }
    // A fresh object reads the file again, so the check covers what reached the file and not what
    // the writer held in memory.
    const IniFile after(file);
    if (after.ReadString("Set1", "Window1", "") != "12,34,1") {
        return "the written entry does not read back";
    }
    if (ReadMainSettings(after) != before) {
        return "writing a set entry changed a setting of the main window";
    }
    // The folder may hold nothing but the settings file, so a temporary file left behind by the
    // commit shows up here.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
        if (entry.path() != file) {
            return "a write left " + entry.path().string();
        }
    }
    return {};
}

std::string LanguageResult(std::span<const uint8_t> data) {
    const std::vector<AnsiString> lines = SplitLines(AsText(data));
    const LanguageFile file = ParseLanguageFile(lines);
    size_t sections = 0;
    size_t texts = 0;
    for (const AnsiString& line : lines) {
        // Empty lines count as neither kind, and the test also guards `line[0]`. The lines "#A",
        // "x", "", "#B" give two sections and one text.
        if (!line.empty()) {
            ++(line[0] == '#' ? sections : texts);
        }
    }
    if (file.Sections.size() != sections) {
        return "the sections differ from the lines that start with #";
    }
    // Only an upper bound: a table with fewer entries than there are text lines is accepted.
    if (file.Table.size() > texts) {
        return "more texts than lines";
    }
    // The menu shows each section's name; choosing one looks up its texts and shows them.
    for (const AnsiString& section : file.Sections) {
        DecodeSjis(section);
        // Runs from 0 up to and including kLanguageEntries. The texts found are dropped; the
        // lookup only has to cope with each number, whether or not the section has a text for it.
        for (int entry = 0; entry <= kLanguageEntries; ++entry) {
            LanguageText(file, section, entry);
        }
    }
    for (const auto& keyed : file.Table) {
        DecodeSjis(keyed.second);
    }
    return {};
}

std::string JpegResult(std::span<const uint8_t> data) {
    // Decided on the raw bytes, before the memory file is written or the decoder started.
    if (JpegClaimedPixels(data) > kPixelBudget) {
        return {};
    }
    const std::filesystem::path path = InputAsFile(data);
    QImage img;
    try {
        img = ReadJpeg(path);
    } catch (const JpegError& e) {
        return Names(e.what(), path)
                   ? std::string()
                   : std::string("the message does not name the file: ") + e.what();
    }
    // Tested before CheckBitmap, which would report a null picture misleadingly as one of the
    // wrong format.
    if (img.isNull()) {
        return "a picture without pixels was read";
    }
    return CheckBitmap(img);
}

// Any exception but the reader's own error is a fault too.
template <typename Check> std::string Guarded(Check check, std::span<const uint8_t> data) {
    try {
        return check(data);
    } catch (const std::exception& e) {
        return std::string("unexpected exception: ") + e.what();
    } catch (...) {
        // The bitmap loader throws plain ints, for example, and one that escaped its caller would
        // end up here.
        return "unexpected exception of no standard type";
    }
}

} // namespace

std::string CheckBmpInput(std::span<const uint8_t> data) {
    return Guarded(BmpResult, data);
}

std::string CheckLayoutInput(std::span<const uint8_t> data) {
    return Guarded(LayoutInputResult, data);
}

std::string CheckSettingsInput(std::span<const uint8_t> data) {
    return Guarded(SettingsResult, data);
}

std::string CheckLanguageInput(std::span<const uint8_t> data) {
    return Guarded(LanguageResult, data);
}

std::string CheckJpegInput(std::span<const uint8_t> data) {
    return Guarded(JpegResult, data);
}

namespace {

// Every folder of a package below `root`, breadth first, and what each holds, read through the
// door the load uses.
std::string WalkPackage(const std::shared_ptr<const FileSource>& root) {
    std::vector<std::shared_ptr<const FileSource>> folders = {root};
    int64_t unpacked = 0;
    FileBuffer buffer;
    // The list grows while it is walked, which makes the walk breadth first. It goes by index
    // because push_back may move the elements and invalidate iterators.
    for (size_t i = 0; i < folders.size(); ++i) {
        // A copy of the pointer, not a reference into `folders`, since the push_back below may
        // reallocate the vector while this folder is still being listed.
        const std::shared_ptr<const FileSource> folder = folders[i];
        for (const SourceEntry& e : folder->List()) {
            // An entry name must be a single path component; anything else could lead a joined
            // path to a different place than this folder.
            if (e.name.empty() || e.name.find('/') != std::string::npos || e.name == "." ||
                e.name == "..") {
                return "a folder of the package lists the name \"" + e.name + "\"";
            }
            if (e.type == SourceEntry::Type::Folder) {
                std::shared_ptr<const FileSource> inner = folder->Folder(e.name);
                if (!inner) {
                    return "a listed folder cannot be opened: " + e.name;
                }
                folders.push_back(std::move(inner));
                continue;
            }
            try {
                const std::span<const uint8_t> bytes =
                    folder->Read(e.name, limits::kMaxBmpFileBytes, buffer);
                // Only entries that were read count towards the total; a refused one adds nothing.
                unpacked += int64_t(bytes.size());
            } catch (const FileReadError& err) {
                if (!Names(err.what(), folder->PathOf(e.name))) {
                    return std::string("a refused file is not named: ") + err.what();
                }
            }
        }
    }
    if (unpacked > limits::kMaxPackageBytes) {
        return "the package unpacked to more than its limit";
    }
    return {};
}

// Compares field by field, so a field added to LoadedFile stays out of the comparison until it is
// listed here.
bool SameRecord(const LoadedFile& a, const LoadedFile& b) {
    return a.onDisk == b.onDisk && a.unreadable == b.unreadable &&
           a.unreadableFault == b.unreadableFault && a.bytes == b.bytes &&
           a.declaredBytes == b.declaredBytes && a.bitsPerPixel == b.bitsPerPixel &&
           a.width == b.width && a.height == b.height && a.checkCode == b.checkCode;
}

// The most bitmaps of one package loaded as a skin: enough for every seed.
constexpr size_t kMostLoaded = 64;

// The bitmaps of the package's skin folder loaded as the skin's first list, once with every
// pixel left for later and once decoded during the load: every bitmap asked for must be what the
// load that decoded it at once made of it, an entry damaged behind its header included (its
// record, once its failure is added, is that load's record of it), and no bitmap may outgrow
// the limits.
std::string LoadedPackageResult(const std::shared_ptr<const FileSource>& folder) {
    FileLists lists;
    int64_t claimed = 0;
    for (const SourceEntry& e : folder->List()) {
        // Files beyond the first kMostLoaded bitmaps are left out without a fault.
        if (e.type != SourceEntry::Type::File || !EndsWithBmp(e.name) ||
            lists[0].size() == kMostLoaded) {
            continue;
        }
        try {
            const HeldStart start = folder->ReadHeldStart(e.name, limits::kMaxBmpFileBytes);
            const BmpHeader header = ReadBmpHeader(start.bytes, size_t(start.size));
            // Summed over all the bitmaps, since the load handles them together: 64 pictures of
            // 256 x 256 come to exactly the budget and are still loaded.
            claimed += int64_t(header.Width) * header.Height;
        } catch (const std::runtime_error&) {
            // Refused by its start: the load refuses it too, without decoding anything.
        }
        // Drops the four characters of the extension, so "back.bmp" is listed as "back". A file
        // whose header was refused is listed too, so that both loads have to deal with it.
        lists[0].push_back({e.name.substr(0, e.name.size() - 4), 0, 0});
    }
    if (lists[0].empty() || claimed > kPixelBudget) {
        return {};
    }
    // Only the first list has files, so the other two get empty folders.
    const std::array<ListedFolder, 3> folders = {ListFolder(folder), ListedFolder{},
                                                 ListedFolder{}};
    HeadlessHost host;
    // Both loads differ in nothing but `atOnce`, one flag per file, so any difference between
    // their results comes from when the pixels were decoded.
    const auto load = [&](bool atOnce, std::vector<SkinFile>& table,
                          std::vector<LoadedFile>& files) {
        bool fileCheck = false;
        const std::unique_ptr<Progress> progress =
            host.NewProgress(0, 0, 1, 1, int(lists[0].size()));
        LoadSkinFiles(host, BuiltInMessages(), lists, folders, table, files, fileCheck, *progress,
                      std::vector<bool>(lists[0].size(), atOnce));
    };
    std::vector<SkinFile> later, now;
    std::vector<LoadedFile> laterFiles, nowFiles;
    try {
        load(false, later, laterFiles);
        load(true, now, nowFiles);
    } catch (const SkinSizeError&) {
        // A skin over the size limit is a legal refusal, whichever of the two loads reports it.
        return {};
    }
    // The loop below indexes all four vectors with one counter, so their sizes must agree first.
    if (later.size() != lists[0].size() || now.size() != later.size() ||
        laterFiles.size() != later.size() || nowFiles.size() != later.size()) {
        return "the load did not fill a slot and a record per file";
    }
    FileBuffer buffer;
    for (size_t i = 0; i < later.size(); ++i) {
        const std::string name = laterFiles[i].onDisk.value_or("?");
        // Asking the slot for its bitmap is what decodes a picture left for later, so it comes
        // before the completed record and the late failure are examined.
        const QImage* bitmap = later[i].Bitmap();
        if (!bitmap || !now[i].Bitmap()) {
            return "a loaded slot holds no bitmap: " + name;
        }
        // A null bitmap is accepted here, as the outcome for an unreadable file; CheckBitmap would
        // fault it for its format.
        if (const std::string fault = CheckBitmap(*bitmap); !bitmap->isNull() && !fault.empty()) {
            return fault + ": " + name;
        }
        // Compares the pictures' contents, not the pointers; two null bitmaps count as equal.
        if (*bitmap != *now[i].Bitmap()) {
            return "decoded later, the bitmap differs from the one decoded at once: " + name;
        }
        const LoadedFile whole = AsReadWhole(laterFiles[i], later[i]);
        if (!SameRecord(whole, nowFiles[i])) {
            return "read whole, the record differs from the load's that decoded at once: " + name;
        }
        // This overload reads the entry from the package again instead of using the slot, and both
        // routes must end in the same record.
        if (!SameRecord(AsReadWhole(laterFiles[i], folders[0], buffer), whole)) {
            return "read again from the package, the record differs from the bitmap's: " + name;
        }
        if (const BMPFileError* late = later[i].LateFailure()) {
            using Kind = ReadFault::Kind;
            const Kind kind = late->Fault().kind;
            // Only damage that shows on unpacking may surface this late: data that does not
            // inflate, is shorter or longer than declared, or fails its checksum. Any other kind
            // should have been found during the load, and a late failure must leave the bitmap
            // null.
            if (!bitmap->isNull() || (kind != Kind::DoesNotInflate && kind != Kind::DataShorter &&
                                      kind != Kind::DataLonger && kind != Kind::EntryCrc)) {
                return std::string("a bitmap failed later for no damage of its entry: ") +
                       late->what();
            }
        }
    }
    return {};
}

std::string PackageResult(std::span<const uint8_t> data) {
    // Only a label for messages: the package is opened from the bytes in memory, and a refusal has
    // to quote this name.
    const std::filesystem::path path = "fuzz-input.zip";
    std::shared_ptr<const Package> package;
    try {
        package = Package::FromBytes(data, path);
    } catch (const FileReadError& e) {
        return Names(e.what(), path)
                   ? std::string()
                   : std::string("the refusal does not name the package: ") + e.what();
    }
    const std::vector<PackageEntry>& entries = package->Entries();
    for (const PackageEntry& e : entries) {
        const bool unsafe = e.problem == PackageEntry::NameProblem::Absolute ||
                            e.problem == PackageEntry::NameProblem::DriveLetter ||
                            e.problem == PackageEntry::NameProblem::ClimbsOut;
        if (unsafe && !e.path.empty()) {
            return "an unsafe name is used: " + e.name;
        }
        // A ".." counts only as a whole component, so "a/..b/c" passes while "a/../c" does not.
        if (e.path.starts_with("/") || e.path == ".." || e.path.starts_with("../") ||
            e.path.find("/../") != std::string::npos) {
            return "a path climbs: " + e.path;
        }
    }
    if (std::string fault = WalkPackage(package->Root()); !fault.empty()) {
        return fault;
    }
    // A folder must be chosen for every package that opens, even one with neither of these two
    // names in it.
    const std::shared_ptr<const FileSource> skin = BestFolder(*package, {"back", "btn"});
    if (!skin) {
        return "no skin folder was chosen";
    }
    if (std::string fault = LoadedPackageResult(skin); !fault.empty()) {
        return fault;
    }
    for (const std::vector<size_t>& group : package->Collisions()) {
        // The size is tested first so that back() has an element. In a sorted group back() is the
        // largest index, so one comparison bounds them all.
        if (group.size() < 2 || !std::is_sorted(group.begin(), group.end()) ||
            group.back() >= entries.size()) {
            return "a collision group is malformed";
        }
    }
    // Runs the display conversion over each raw entry name, those with a name problem included;
    // the result is dropped.
    for (const PackageEntry& e : entries) {
        DisplayPath(e.name);
    }
    return {};
}

} // namespace

std::string CheckPackageInput(std::span<const uint8_t> data) {
    return Guarded(PackageResult, data);
}
