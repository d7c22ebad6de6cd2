#include "io/text_file.h"
#include "layout/printers.h"
#include "layout/reader.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using Status = ReadLayoutResult::Status;

ReadLayoutResult Read(std::string_view text, LayoutModel& model) {
    return ReadLayoutLines(SplitLines(text), model);
}

// The tests pass a text that ends in a newline and expect the next line's number to be this count
// plus one, so the final newline must not add an empty line: kPreamble counts 9, and the line
// after it is 10.
int LineCount(std::string_view text) {
    return int(SplitLines(text).size());
}

// Files: base 0, chip 1 and "5" 2 (a file whose name is a number). Window "Main" is selected.
const std::string kPreamble = "// Test skin\n"
                              "-A\n"
                              "base, 100, 50\n"
                              "chip,16,16\n"
                              "-B\n"
                              "5,10,10\n"
                              ".Main=200,100,10,20,3\n"
                              "@chip\n"
                              "*Main\n";

} // namespace

// A file's code is its position over all sections in the order of the text: frame 0, chip 1,
// button 2, icon 3. So "frame,0,0,1,button,frame,2,3," becomes {0, 0, 0, 1, 2, 0, 2, 3}.
TEST(ReadLayoutLines, BuildsTheWholeModel) {
    const std::string text = "//Kelvane test layout\n"
                             "lines before any section are ignored, even 1+x\n"
                             "-A\n"
                             "frame,64,32   // the frame\n"
                             "chip,16,16\n"
                             "-B\n"
                             "button,0,0\n"
                             "-C\n"
                             "icon,8*2,8*2,\n"
                             ".Status = 120,40,4,8,1\n"
                             ".Chat=300,200,0,0,2\n"
                             ".Hidden=10,10\n"
                             "@chip\n"
                             "*Status\n"
                             "frame,0,0,1,button,frame,2,3,\n"
                             "NONFILE,4,5,6,7,NONFILE,\n"
                             "STRING,10,12,9,Font,HP,0x102030,\n"
                             "*Chat\n"
                             "BUFFEREXPORT,1,1,2,3,icon,4,5\n"
                             "STRING2,0,0,12,,Say,3,1,\n";
    LayoutModel model;
    // Window lines write to the two preset sets. This entry shares its name with a window in the
    // text, so a stray write to set 3 would replace the 7, 7 checked at the end.
    model.Sets[3]["Status"] = {7, 7, true};
    const ReadLayoutResult result = Read(text, model);

    ASSERT_EQ(result.status, Status::Ok);
    EXPECT_EQ(model.FileList[0], (std::vector<FileNameSize>{{"frame", 64, 32}, {"chip", 16, 16}}));
    EXPECT_EQ(model.FileList[1], (std::vector<FileNameSize>{{"button", 0, 0}}));
    EXPECT_EQ(model.FileList[2], (std::vector<FileNameSize>{{"icon", 16, 16}}));
    EXPECT_EQ(model.ColorChipIndex, 1);

    ASSERT_EQ(model.Windows.size(), 3u);
    const vWindow& status = model.Windows[0];
    EXPECT_EQ(status.Name, "Status");
    EXPECT_EQ(status.Width, 120);
    EXPECT_EQ(status.Height, 40);
    // The line gives 4, 8 and 1 for this window, yet the window itself stays at 0, 0 and hidden:
    // position and visibility go into the preset sets.
    EXPECT_EQ(status.Left, 0);
    EXPECT_EQ(status.Top, 0);
    EXPECT_FALSE(status.Visible);
    // In a text element Arg4 is the index of its record in model.Fonts: 0 for this STRING, 1 for
    // the STRING2 in the next window. The size, here 9, lands in Arg3.
    EXPECT_EQ(status.DataList, (std::vector<Data>{{0, 0, 0, 1, 2, 0, 2, 3},
                                                  {NONFILE, 4, 5, 6, 7, NONFILE, 0, 0},
                                                  {STRING, 10, 12, 10, 0, 0, 9, 0}}));
    EXPECT_EQ(model.Windows[1].Name, "Chat");
    EXPECT_EQ(model.Windows[1].DataList, (std::vector<Data>{{BUFFEREXPORT, 1, 1, 2, 3, 3, 4, 0},
                                                            {STRING2, 0, 0, 11, 0, 0, 12, 1}}));
    EXPECT_TRUE(model.Windows[2].DataList.empty());
    EXPECT_EQ(model.Windows[2].Width, 10);

    // STRING2 has no colour field, so its colour stays 0 and its last two numbers fill the chip.
    // An empty font name is accepted.
    EXPECT_EQ(model.Fonts,
              (std::vector<StrFontData>{{"Font", "HP", 0x302010, 0, 0}, {"", "Say", 0, 3, 1}}));

    // The fifth number of a window line works as two bits: 1 shows the window in this set, 2 in
    // the fried one. Status has 1 and Chat has 2; Hidden gives no position, so it is at 0, 0 and
    // hidden in both.
    EXPECT_EQ(
        model.Sets[kPresetUsual],
        (LayoutSet{{"Status", {4, 8, true}}, {"Chat", {0, 0, false}}, {"Hidden", {0, 0, false}}}));
    EXPECT_EQ(
        model.Sets[kPresetFried],
        (LayoutSet{{"Status", {4, 8, false}}, {"Chat", {0, 0, true}}, {"Hidden", {0, 0, false}}}));
    EXPECT_EQ(model.Sets[3], (LayoutSet{{"Status", {7, 7, true}}}));
    // The tag is the window's index in model.Windows, and checked follows the usual set, so Chat,
    // shown only in the fried set, is unchecked.
    EXPECT_EQ(
        result.showItems,
        (std::vector<ShowItem>{{"Status", true, 0}, {"Chat", false, 1}, {"Hidden", false, 2}}));
}

TEST(ReadLayoutLines, ElementLines) {
    // The expected element lists its values in the order of the line's fields for images; text
    // elements are rearranged. No font means that the line must leave model.Fonts empty.
    struct Case {
        std::string line;
        Data element;
        std::optional<StrFontData> font;
    };
    // The second literal is broken after \x40 because a hex escape takes in all hex digits that
    // follow: \x403 would be one escape. The mode is worked out as an expression before it decides
    // how Arg2 is read: 2*4+1 gives 9, so the 5 after it stays the number 5, while in mode 1 the
    // same text gives 2, the code of the file named "5". A colour keeps its low 24 bits, so
    // $FFFFFFFF is stored as 0xFFFFFF.
    const Case cases[] = {
        {"base,1,2,3,chip,base,4,5,", {0, 1, 2, 3, 1, 0, 4, 5}, {}},
        {"base, 1+1 ,\t2*3,\x81\x40"
         "3,chip,base,4,5,",
         {0, 2, 6, 3, 1, 0, 4, 5},
         {}},
        // A number wins over the file named "5"; the name alone gives the file's code.
        {"base,0,0,1,5,base,,", {0, 0, 0, 1, 5, 0, 0, 0}, {}},
        {"base,0,0,1,2+3,5,,", {0, 0, 0, 1, 5, 2, 0, 0}, {}},
        {"base,0,0,1,,base,,", {0, 0, 0, 1, 0, 0, 0, 0}, {}},
        // Without their "," the last arguments read as 0.
        {"base,0,0,1,chip,base,", {0, 0, 0, 1, 1, 0, 0, 0}, {}},
        {"base,0,0,1,chip,base,4,5", {0, 0, 0, 1, 1, 0, 4, 0}, {}},
        {"base,0,0,1,chip,base,4,5,6,7,", {0, 0, 0, 1, 1, 0, 4, 5}, {}},
        // Mode 8 reads Arg2 as a number; mode 9 as a number, else a name.
        {"base,0,0,8,1,3*2,7,8,", {0, 0, 0, 8, 1, 6, 7, 8}, {}},
        {"base,0,0,8,1,5,,", {0, 0, 0, 8, 1, 5, 0, 0}, {}},
        {"base,0,0,9,1,3*2,7,8,", {0, 0, 0, 9, 1, 6, 7, 8}, {}},
        {"base,0,0,9,1,chip,,", {0, 0, 0, 9, 1, 1, 0, 0}, {}},
        {"base,0,0,2*4+1,0,5,,", {0, 0, 0, 9, 0, 5, 0, 0}, {}},
        {"NONFILE,0-5,$10,1,NONFILE,BUFFEREXPORT,,", {-1, -5, 16, 1, -1, -2, 0, 0}, {}},
        {"BUFFEREXPORT,0,0,7,STRING,STRING2,,", {-2, 0, 0, 7, -3, -4, 0, 0}, {}},
        // Text elements: the fourth field is the size, the mode follows the keyword and the
        // colour is stored with red and blue exchanged.
        {"STRING,10,20,12,MS Gothic,Hello,0xFF0000,",
         {STRING, 10, 20, 10, 0, 0, 12, 0},
         StrFontData{"MSGothic", "Hello", 0x0000FF, 0, 0}},
        {"STRING,0,0,0,,,$123456,",
         {STRING, 0, 0, 10, 0, 0, 0, 0},
         StrFontData{"", "", 0x563412, 0, 0}},
        {"STRING,0,0,8,F,T,xFF123456,",
         {STRING, 0, 0, 10, 0, 0, 8, 0},
         StrFontData{"F", "T", 0x563412, 0, 0}},
        {"STRING,0,0,8,F,T,$FFFFFFFF,",
         {STRING, 0, 0, 10, 0, 0, 8, 0},
         StrFontData{"F", "T", 0xFFFFFF, 0, 0}},
        {"STRING,1,2,3,F,T,255,ignored",
         {STRING, 1, 2, 10, 0, 0, 3, 0},
         StrFontData{"F", "T", 0xFF0000, 0, 0}},
        {"STRING2,1,2,9,Font,Text,3,4,",
         {STRING2, 1, 2, 11, 0, 0, 9, 0},
         StrFontData{"Font", "Text", 0, 3, 4}},
        {"STRING2,0,0,1+1,\x82\x6c\x82\x72,\x83\x65\x83\x58\x83\x67,-1,15,",
         {STRING2, 0, 0, 11, 0, 0, 2, 0},
         StrFontData{"\x82\x6c\x82\x72", "\x83\x65\x83\x58\x83\x67", 0, -1, 15}},
    };
    for (const Case& c : cases) {
        LayoutModel model;
        const ReadLayoutResult result = Read(kPreamble + c.line + "\n", model);
        // Asserts rather than expects, since the lines below index into lists that a failed read
        // may leave empty. A failure here also ends the test, so later cases do not run.
        ASSERT_EQ(result.status, Status::Ok) << c.line;
        ASSERT_EQ(model.Windows[0].DataList.size(), 1u) << c.line;
        EXPECT_EQ(model.Windows[0].DataList[0], c.element) << c.line;
        if (c.font) {
            EXPECT_EQ(model.Fonts, std::vector<StrFontData>{*c.font}) << c.line;
        } else {
            EXPECT_TRUE(model.Fonts.empty()) << c.line;
        }
    }
}

TEST(ReadLayoutLines, FileLines) {
    struct Case {
        std::string line;
        std::optional<FileNameSize> file; // none: the line is skipped
    };
    // The name ends at the first comma. A line without a comma, or with an empty or blank name, is
    // skipped without an error. Two numbers are width and height, but a single one is the height:
    // "f,30" gives 0 x 30. Blanks inside a name stay, those at its end go.
    const Case cases[] = {
        {"f,10,20", FileNameSize{"f", 10, 20}},
        {"f,10,20,", FileNameSize{"f", 10, 20}},
        {"f,10,20,30", FileNameSize{"f", 10, 20}},
        {"f,30", FileNameSize{"f", 0, 30}},
        {"f,", FileNameSize{"f", 0, 0}},
        {"f   , 10,  20", FileNameSize{"f", 10, 20}},
        {"my file,1,2", FileNameSize{"my file", 1, 2}},
        {"f,2*8,4+4", FileNameSize{"f", 16, 8}},
        {"f,$10,0-1", FileNameSize{"f", 16, -1}},
        {"\x83\x74\x83\x40\x83\x43\x83\x8b,1,1",
         FileNameSize{"\x83\x74\x83\x40\x83\x43\x83\x8b", 1, 1}},
        {"f", std::nullopt},
        {"f 10 20", std::nullopt},
        {",10,20", std::nullopt},
        {"  ,10,20", std::nullopt},
    };
    for (const Case& c : cases) {
        LayoutModel model;
        // The chip comes after the line under test, so its code tells whether that line used one
        // up: 1 when it was taken as a file, 0 when it was skipped.
        const ReadLayoutResult result = Read("-C\n" + c.line + "\n-A\nchip,1,1\n@chip\n", model);
        ASSERT_EQ(result.status, Status::Ok) << c.line;
        if (c.file) {
            EXPECT_EQ(model.FileList[2], std::vector<FileNameSize>{*c.file}) << c.line;
            EXPECT_EQ(model.ColorChipIndex, 1) << c.line;
        } else {
            EXPECT_TRUE(model.FileList[2].empty()) << c.line;
            EXPECT_EQ(model.ColorChipIndex, 0) << c.line;
        }
    }
}

TEST(ReadLayoutLines, WindowLines) {
    struct Case {
        std::string line;
        AnsiString name;
        int32_t width, height;
        WindowDataSet usual, fried;
    };
    // Unlike a file line, a window line loses the blanks inside its name too, so " My Win" becomes
    // "MyWin", and "2 0 0" is 200. Its numbers are plain integers, not expressions, which is why
    // -5 and +6 work here. $FFFFFFFF is -1, which has both visibility bits set.
    const Case cases[] = {
        {".W=200,100", "W", 200, 100, {0, 0, false}, {0, 0, false}},
        {".W=200,100,10,20,3", "W", 200, 100, {10, 20, true}, {10, 20, true}},
        {".W=200,100,10,20,2", "W", 200, 100, {10, 20, false}, {10, 20, true}},
        {".W=200,100,10,20,1", "W", 200, 100, {10, 20, true}, {10, 20, false}},
        {".W=1,2,3,4,0", "W", 1, 2, {3, 4, false}, {3, 4, false}},
        {". My Win\t= 2 0 0 ,\x81\x40"
         "100",
         "MyWin",
         200,
         100,
         {0, 0, false},
         {0, 0, false}},
        {".=1,2", "", 1, 2, {0, 0, false}, {0, 0, false}},
        {".W=$10,0x20,-5,+6,$FFFFFFFF", "W", 16, 32, {-5, 6, true}, {-5, 6, true}},
    };
    for (const Case& c : cases) {
        LayoutModel model;
        // The window line stands before any section and still counts. The lines after it supply a
        // colorchip, without which the status would be NoColorChip.
        const ReadLayoutResult result = Read(c.line + "\n-A\nchip,1,1\n@chip\n", model);
        ASSERT_EQ(result.status, Status::Ok) << c.line;
        ASSERT_EQ(model.Windows.size(), 1u) << c.line;
        const vWindow& w = model.Windows[0];
        EXPECT_EQ(w.Name, c.name) << c.line;
        EXPECT_EQ(w.Width, c.width) << c.line;
        EXPECT_EQ(w.Height, c.height) << c.line;
        EXPECT_EQ(w.Left, 0) << c.line;
        EXPECT_EQ(w.Top, 0) << c.line;
        EXPECT_FALSE(w.Visible) << c.line;
        EXPECT_EQ(model.Sets[kPresetUsual], (LayoutSet{{c.name, c.usual}})) << c.line;
        EXPECT_EQ(model.Sets[kPresetFried], (LayoutSet{{c.name, c.fried}})) << c.line;
        EXPECT_EQ(result.showItems, (std::vector<ShowItem>{{c.name, c.usual.Visible, 0}}))
            << c.line;
    }
}

// Every bad line stops the reading there, with its number and its text as in the file.
TEST(ReadLayoutLines, LineErrors) {
    struct Case {
        std::string setup; // lines after the preamble, before the bad line
        std::string bad;
        std::string reason; // what the reader says is wrong with it
    };
    // A window line takes two numbers or five, and the fifth is all that is left of the line:
    // ".W=1,2,3" fails on "", ".W=1,2,3,4,5,6" on "5,6". "*My Win" finds nothing because the
    // window line stored "MyWin" and the selection line keeps its blank. In an element, a first
    // argument that cannot be worked out is tried as a name, so 4/0 there reports an unknown name,
    // while 1/0 in a number field reports the division.
    const Case cases[] = {
        // Section lines.
        {"", "-D", "unknown section"},
        {"", "-a", "unknown section"},
        {"", "- A", "unknown section"},
        {"", "-A-B", "unknown section"},
        {"", "-", "unknown section"},
        // Window lines.
        {"", ".W=1,2,3", "not an integer: \"\""},
        {"", ".W=1,2,3,4", "not an integer: \"\""},
        {"", ".W=1,2,3,4,5,6", "not an integer: \"5,6\""},
        {"", ".W=1,2,3,4,5,", "not an integer: \"5,\""},
        {"", ".W1,2", "a window line needs a name, \"=\" and \",\""},
        {"", ".W,1=2", "a window line needs a name, \"=\" and \",\""},
        {"", ".W=1", "a window line needs a name, \"=\" and \",\""},
        {"", ".W", "a window line needs a name, \"=\" and \",\""},
        {"", ".W=a,2", "not an integer: \"a\""},
        {"", ".W=,2", "not an integer: \"\""},
        {"", ".W=1,", "not an integer: \"\""},
        {"", ".W=1+1,2", "not an integer: \"1+1\""},
        {"", ".W=2147483648,2", "not an integer: \"2147483648\""},
        // Window selection lines.
        {"", "*", "a window selection line needs a name"},
        {"", "*   ", "a window selection line needs a name"},
        {"", "*Nope", "no window of this name above"},
        {"", "*main", "no window of this name above"},
        {"", "*After", "no window of this name above"}, // defined only below
        {".My Win=1,1\n", "*My Win", "no window of this name above"},
        // A window may have the empty name; the empty rest is still an error.
        {". =1,1\n", "*", "a window selection line needs a name"},
        {".=1,1,0,0,3\n", "*   ", "a window selection line needs a name"},
        // Colorchip lines.
        {"", "@", "no file or keyword of this name above"},
        {"", "@nothere", "no file or keyword of this name above"},
        {"", "@NONFILE", "the colorchip must be a file"},
        {"", "@BUFFEREXPORT", "the colorchip must be a file"},
        {"", "@STRING", "the colorchip must be a file"},
        {"", "@STRING2", "the colorchip must be a file"},
        {"", "@later", "no file or keyword of this name above"},
        // File lines.
        {"-A\n", "f,1+,2", "an operand is not an integer in \"1+\""},
        {"-A\n", "f,10 ,20", "an operand is not an integer in \"10 \""},
        {"-A\n", "f,a,2", "an operand is not an integer in \"a\""},
        {"-A\n", "f,1,2/0", "division by zero or overflow in \"2/0\""},
        {"-A\n", "f,1,-2", "an operand is not an integer in \"-2\""},
        {"-A\n", "f,1,99999999999", "an operand is not an integer in \"99999999999\""},
        // Drawing-element lines: sources and names.
        {"", "nothere,0,0,1,chip,base,,", "no file or keyword of this name above"},
        {"", ",0,0,1,chip,base,,", "no file or keyword of this name above"},
        {"", "base", "no file or keyword of this name above"},
        {"", "base,0,0,1,chip", "no file or keyword of this name above"},
        {"", "base,0,0,1,chip,,", "no file or keyword of this name above"},
        {"", "base,0,0,1,chip,nothere,,", "no file or keyword of this name above"},
        {"", "base,0,0,1,nothere,base,,", "no file or keyword of this name above"},
        {"", "base,0,0,1,4/0,base,,", "no file or keyword of this name above"},
        {"", "base,0,0,1,chip,2,,",
         "no file or keyword of this name above"}, // a number is not a name outside modes 8 and 9
        {"", "base,0,0,9,1,nothere,,", "no file or keyword of this name above"},
        {"", "later,0,0,1,chip,base,,", "no file or keyword of this name above"},
        // Drawing-element lines: numbers.
        {"", "base,x,0,1,chip,base,,", "an operand is not an integer in \"x\""},
        {"", "base,0,-1,1,chip,base,,", "an operand is not an integer in \"-1\""},
        {"", "base,0,0,1,chip,base,5+,", "an operand is not an integer in \"5+\""},
        {"", "base,0,0,1,chip,base,0,1/0,", "division by zero or overflow in \"1/0\""},
        {"", "base,2147483648,0,1,chip,base,,", "an operand is not an integer in \"2147483648\""},
        {"", "base,0,0,8,1,chip,,", "an operand is not an integer in \"chip\""},
        {"", "base,0,0,8,1,x,,", "an operand is not an integer in \"x\""},
        // Text modes on an image element.
        {"", "base,0,0,10,chip,base,,", "text modes need STRING or STRING2"},
        {"", "NONFILE,0,0,11,0,NONFILE,,", "text modes need STRING or STRING2"},
        {"", "base,0,0,5*2,chip,base,,", "text modes need STRING or STRING2"},
        // Text elements.
        {"", "STRING,0,0,12,Font,Text,0xFF0000", "not an integer: \"\""},
        {"", "STRING,0,0,12,Font,Text,red,", "not an integer: \"red\""},
        {"", "STRING,0,0,12,Font,Text,,", "not an integer: \"\""},
        {"", "STRING,0,0,12,Font,Text", "not an integer: \"\""},
        {"", "STRING,0,0,12,Font,Text,1+1,", "not an integer: \"1+1\""},
        {"", "STRING2,0,0,12,Font,Text,3,4", "not an integer: \"\""},
        {"", "STRING2,0,0,12,Font,Text,3,", "not an integer: \"\""},
        {"", "STRING2,0,0,1/0,Font,Text,3,4,", "division by zero or overflow in \"1/0\""},
    };
    for (const Case& c : cases) {
        const std::string before = kPreamble + c.setup;
        // The added blanks and comment must come back unchanged in rawLine, while reason quotes
        // the cleaned text: for ".W=a,2" just "a".
        const AnsiString raw = "  " + c.bad + "   // why it fails";
        LayoutModel model;
        // The lines after the bad one define the window After and the file later. A reader that
        // looked ahead would find these names in the cases that use them, and one that went on
        // after the error would add the window.
        const ReadLayoutResult result = Read(before + raw + "\n.After=1,1\n-A\nlater,1,1\n", model);
        EXPECT_EQ(result.status, Status::LineError) << c.bad;
        // With an empty setup the bad line is number 10, after the 9 lines of the preamble; a
        // setup of one line makes it 11.
        EXPECT_EQ(result.lineNumber, LineCount(before) + 1) << c.bad;
        EXPECT_EQ(result.rawLine, raw) << c.bad;
        EXPECT_EQ(result.reason, c.reason) << c.bad;
        EXPECT_EQ(model.ColorChipIndex, -1) << c.bad;
        EXPECT_NE(model.Windows.back().Name, "After") << c.bad;
        // The menu items are built on failure too, one for each window made before the bad line.
        EXPECT_EQ(result.showItems.size(), model.Windows.size()) << c.bad;
    }
}

// What the lines before a bad one made stays; the preset sets keep every entry; the colorchip
// index goes back to -1 although a colorchip line was read.
TEST(ReadLayoutLines, FailedReadKeepsWhatEarlierLinesMade) {
    const std::string text = "-A\n"
                             "a,1,1\n"
                             "@a\n"
                             ".One=10,10,1,2,1\n"
                             "*One\n"
                             "a,0,0,1,a,a,,\n"
                             "STRING,0,0,9,F,T,$FF,\n"
                             ".Two=5,5\n"
                             "*Two\n"
                             "a,0,0,2,a,a,,\n"
                             "a,0,0,3,missing,a,,   // line 11\n"
                             ".Three=1,1\n"
                             "-B\n"
                             "b,1,1\n";
    LayoutModel model;
    // Left-overs as from an earlier read: the window, the font, the file and the index must be
    // gone afterwards, whereas the entries put in the sets below must stay.
    model.Windows.push_back(vWindow{"Stale", {}, 0, 0, 1, 1, true, {}});
    model.Fonts.push_back({"stale", "", 0, 0, 0});
    model.FileList[1].push_back({"stale", 1, 1});
    model.ColorChipIndex = 4;
    model.Sets[0]["Keep"] = {1, 2, true};
    model.Sets[kPresetUsual]["Old"] = {3, 4, true};

    const ReadLayoutResult result = Read(text, model);

    EXPECT_EQ(result.status, Status::LineError);
    EXPECT_EQ(result.lineNumber, 11);
    EXPECT_EQ(result.rawLine, "a,0,0,3,missing,a,,   // line 11");
    EXPECT_EQ(model.ColorChipIndex, -1);
    EXPECT_EQ(result.showItems, (std::vector<ShowItem>{{"One", true, 0}, {"Two", false, 1}}));
    ASSERT_EQ(model.Windows.size(), 2u);
    EXPECT_EQ(model.Windows[0].DataList,
              (std::vector<Data>{{0, 0, 0, 1, 0, 0, 0, 0}, {STRING, 0, 0, 10, 0, 0, 9, 0}}));
    EXPECT_EQ(model.Windows[1].DataList, (std::vector<Data>{{0, 0, 0, 2, 0, 0, 0, 0}}));
    EXPECT_EQ(model.Fonts, (std::vector<StrFontData>{{"F", "T", 0xFF0000, 0, 0}}));
    EXPECT_EQ(model.FileList[0], (std::vector<FileNameSize>{{"a", 1, 1}}));
    // Empty for two reasons: the old entry was cleared, and the line for b comes after the bad
    // line.
    EXPECT_TRUE(model.FileList[1].empty());
    EXPECT_EQ(model.Sets[0], (LayoutSet{{"Keep", {1, 2, true}}}));
    // One and Two join the older entry. One takes 1, 2 and shown from its line; Two gave no
    // position, so it gets 0, 0 and hidden.
    EXPECT_EQ(model.Sets[kPresetUsual],
              (LayoutSet{{"Old", {3, 4, true}}, {"One", {1, 2, true}}, {"Two", {0, 0, false}}}));
}

TEST(ReadLayoutLines, MissingColorChipIsReportedAfterTheLastLine) {
    LayoutModel model;
    const ReadLayoutResult result =
        Read("-A\na,1,1\n.One=1,1,0,0,1\n.Two=2,2\n*Two\na,0,0,1,a,a,,\n", model);
    // All lines were good, so the model holds both windows, the element and the preset entries. No
    // single line is at fault, hence the number 0.
    EXPECT_EQ(result.status, Status::NoColorChip);
    EXPECT_EQ(result.lineNumber, 0);
    EXPECT_EQ(result.showItems, (std::vector<ShowItem>{{"One", true, 0}, {"Two", false, 1}}));
    ASSERT_EQ(model.Windows.size(), 2u);
    EXPECT_EQ(model.Windows[1].DataList.size(), 1u);
    EXPECT_EQ(model.ColorChipIndex, -1);
    EXPECT_EQ(model.Sets[kPresetUsual].size(), 2u);

    // Reads into the model used above. An empty text, or one of comments and blanks, is not a line
    // error; it just names no colorchip.
    EXPECT_EQ(Read("", model).status, Status::NoColorChip);
    EXPECT_EQ(Read("// only a title\n\n   \n", model).status, Status::NoColorChip);
}

TEST(ReadLayoutLines, ReadingAgainStartsFromScratchButKeepsPresetEntries) {
    LayoutModel model;
    // "bad" follows "*Old", so it is taken as an element line and fails because it names no known
    // file.
    ASSERT_EQ(Read("-A\na,1,1\n.Old=1,1,0,0,1\n*Old\nbad\n", model).status, Status::LineError);
    const ReadLayoutResult result = Read("-A\nb,2,2\n@b\n.New=3,3\n*New\nb,0,0,1,b,b,,\n", model);
    ASSERT_EQ(result.status, Status::Ok);
    EXPECT_EQ(result.showItems, (std::vector<ShowItem>{{"New", false, 0}}));
    ASSERT_EQ(model.Windows.size(), 1u);
    EXPECT_EQ(model.Windows[0].Name, "New");
    EXPECT_EQ(model.FileList[0], (std::vector<FileNameSize>{{"b", 2, 2}}));
    // Codes start again at 0: b would be 1 if the file from the first read still counted.
    EXPECT_EQ(model.ColorChipIndex, 0);
    // Old remains as a preset entry although its window is gone: a read adds or overwrites entries
    // by name and does not clear the set.
    EXPECT_EQ(model.Sets[kPresetUsual], (LayoutSet{{"Old", {0, 0, true}}, {"New", {0, 0, false}}}));
}

TEST(ReadLayoutLines, NamesAndCodes) {
    // Codes run over all lists in file order; a later file of the same name, also of a
    // keyword's name, takes the name over.
    const std::string text = "-A\n"
                             "a,1,1\n"
                             "b,1,1\n"
                             "-C\n"
                             "c,1,1\n"
                             "-B\n"
                             "a,2,2\n"
                             "STRING,3,3\n"
                             ".W=10,10\n"
                             ".W=20,20,1,1,3\n"
                             "@c\n"
                             "*W\n"
                             ".X=5,5\n" // a window line keeps the current window
                             "a,0,0,1,b,c,,\n"
                             "STRING,0,0,1,STRING,NONFILE,,\n"
                             "-A\n"
                             "d,7,7\n" // a section line ends the window section
                             "*X\n"
                             "d,0,0,1,d,d,,\n"
                             "@STRING\n"; // a later colorchip line wins; STRING is now a file
    // The codes are a 0, b 1, c 2, the second a 3, STRING 4 and d 5. A name leads to its latest
    // code, so "a,0,0,1,b,c,," becomes {3, 0, 0, 1, 1, 2, 0, 0}. The STRING line now draws file 4:
    // its fourth field is a mode, not a size, and it adds no font.
    LayoutModel model;
    const ReadLayoutResult result = Read(text, model);
    ASSERT_EQ(result.status, Status::Ok);
    EXPECT_EQ(model.ColorChipIndex, 4);
    ASSERT_EQ(model.Windows.size(), 3u);
    // "*W" selects the later of the two windows with that name, so the first stays without
    // elements.
    EXPECT_TRUE(model.Windows[0].DataList.empty());
    EXPECT_EQ(model.Windows[1].DataList,
              (std::vector<Data>{{3, 0, 0, 1, 1, 2, 0, 0}, {4, 0, 0, 1, 4, -1, 0, 0}}));
    // d is third in FileList[0] but has code 5, so a position within one list must not be used as
    // a code.
    EXPECT_EQ(model.Windows[2].DataList, (std::vector<Data>{{5, 0, 0, 1, 5, 5, 0, 0}}));
    EXPECT_TRUE(model.Fonts.empty());
    EXPECT_EQ(model.FileList[0],
              (std::vector<FileNameSize>{{"a", 1, 1}, {"b", 1, 1}, {"d", 7, 7}}));
    EXPECT_EQ(model.FileList[1], (std::vector<FileNameSize>{{"a", 2, 2}, {"STRING", 3, 3}}));
    // Two windows of one name: two menu items, one preset entry from the later line.
    EXPECT_EQ(result.showItems,
              (std::vector<ShowItem>{{"W", false, 0}, {"W", true, 1}, {"X", false, 2}}));
    EXPECT_EQ(model.Sets[kPresetUsual], (LayoutSet{{"W", {1, 1, true}}, {"X", {0, 0, false}}}));
    EXPECT_EQ(model.Sets[kPresetFried], (LayoutSet{{"W", {1, 1, true}}, {"X", {0, 0, false}}}));
}

// Hostile input stops at the right line, whatever the line holds.
TEST(ReadLayoutLines, HostileInputStopsAtTheRightLine) {
    std::string manyWindows;
    // Each window gets its own number as its left position, which lets a single entry be told
    // apart at the end.
    for (int i = 0; i < 5000; ++i) {
        manyWindows += ".W" + std::to_string(i) + "=10,10," + std::to_string(i) + ",0,1\n";
    }
    std::string longSum = "1";
    for (int i = 0; i < 200000; ++i) {
        longSum += "+1";
    }
    // The explicit length keeps the NUL bytes, at which the constructor from a plain char pointer
    // would stop. The 14 takes in the literal's closing NUL as well.
    const std::string binary("\x00\xff\x81\x40\x1b\x7f,\x80\xfe\x00,,,", 14);
    struct Case {
        const char* what;
        std::string before;
        std::string bad;
    };
    // Main is selected, so the line of sevens is read as an element and names no file. The last
    // case has good lines before its bad one and is used again below as cases[6], so a case added
    // ahead of it would shift that index.
    const Case cases[] = {
        {"a megabyte line of one bad number", kPreamble, std::string(1 << 20, '7')},
        {"a megabyte bad expression", kPreamble, "base,0," + longSum + "+x,1,chip,base,,"},
        {"binary bytes as an element", kPreamble, binary},
        {"binary bytes as a window line", kPreamble, "." + binary},
        {"an overflowing number", kPreamble, "base,99999999999,0,1,chip,base,,"},
        {"an overflowing window size", kPreamble, ".W=1,4294967296"},
        {"after thousands of windows, a megabyte expression and binary comments",
         kPreamble + manyWindows + "*W4999\nbase,0," + longSum + ",1,chip,base,,\n" + "//" +
             binary + "\n" + "." + std::string(1 << 20, '\x01') + "=1,1\n",
         "base,0,0,1,chip,base,99999999999,"},
    };
    for (const Case& c : cases) {
        LayoutModel model;
        const ReadLayoutResult result = Read(c.before + c.bad + "\n.Late=1,1\n", model);
        EXPECT_EQ(result.status, Status::LineError) << c.what;
        // In the last case 9 preamble lines, 5000 windows and 4 more lines come first, so the bad
        // line is 5014.
        EXPECT_EQ(result.lineNumber, LineCount(c.before) + 1) << c.what;
        EXPECT_EQ(result.rawLine, c.bad) << c.what;
        EXPECT_EQ(model.ColorChipIndex, -1) << c.what;
    }

    // The long lines before the last bad one were read in full.
    LayoutModel model;
    Read(cases[6].before + cases[6].bad, model);
    // Main, the 5000 numbered windows and the one with the megabyte name.
    ASSERT_EQ(model.Windows.size(), 5002u);
    // Main is at index 0, so W4999 is at 5000. The third field is longSum, 1 plus 200000 times 1.
    EXPECT_EQ(model.Windows[5000].DataList, (std::vector<Data>{{0, 0, 200001, 1, 1, 0, 0, 0}}));
    // Control bytes are trimmed at the ends of a line, but here "." and "=" enclose them, so the
    // name keeps its full length.
    EXPECT_EQ(model.Windows[5001].Name, std::string(1 << 20, '\x01'));
    EXPECT_EQ(model.Sets[kPresetUsual].at("W4321"), (WindowDataSet{4321, 0, true}));
}

TEST(ReadLayoutLines, Messages) {
    MsgTable table;
    table[kMsgSettingError] = "setting.txt error";
    table[kMsgLineNumberSuffix] = "th line";
    table[kMsgNoColorChip] = "no colorchip";
    // The number is joined to its suffix with nothing between, and the raw line comes last with
    // its blanks and its comment.
    EXPECT_EQ(LineErrorMessage(table, 12, "  bad,line // note"),
              "setting.txt error\n12th line\n  bad,line // note");
    EXPECT_EQ(ColorChipMessage(table), "setting.txt error\nno colorchip");

    const MsgTable& builtIn = BuiltInMessages();
    // Hex escapes fix the expected bytes, so the comparison does not depend on the encoding of
    // this source.
    EXPECT_EQ(LineErrorMessage(builtIn, 3, "x"), "setting.txt\xB4\xD7\xB0\n3\x8d\x73\x96\xda\nx");
}
