// The tools' texts in both languages: what is counted and described reads the same in each.
#include "base/limits.h"
#include "compose/compositor.h"
#include "io/package.h"
#include "io/text_file.h"
#include "layout/reader.h"
#include "present/repair_format.h"
#include "present/report_format.h"
#include "present/tool_lines.h"
#include "present/tool_texts.h"
#include "skin/bmp_decoder.h"
#include "support/archive_writer.h"
#include "support/bmp_writer.h"
#include "support/temp_dir.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <tuple>

namespace {

// A u8 literal has the type char8_t, which does not convert to the const char* that fromUtf8
// takes, hence the cast. The bytes are the same UTF-8, read up to the terminating zero, so the
// text has to end with one.
QString Japanese(const char8_t* text) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// Stores the low byte first, as BMP fields are laid out: 70000 is 0x11170 and becomes 70 11 01 00.
// It overwrites four bytes in place and does not lengthen the string, so at + 3 must lie inside
// it.
void Put32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + size_t(i)] = char(value >> (8 * i));
    }
}

// The error that reading `bytes` as a BMP raises.
BMPFileError DecodeError(const std::string& bytes) {
    // The error is handed back as a value, so that the caller can look at both its words and its
    // fault code after the catch block has ended.
    try {
        DecodeBmp({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    } catch (const BMPFileError& e) {
        return e;
    }
    // Reached when the bytes decoded after all. ADD_FAILURE records that and goes on, which a
    // function returning a value needs, since the ASSERT macros work only in functions returning
    // void. The error made below merely gives the caller something to compare.
    ADD_FAILURE() << "decoded";
    return BMPFileError("decoded");
}

} // namespace

TEST(ToolTexts, TheChangesBetweenVersionsAreCountedInEitherLanguage) {
    // Left as constructed: no windows, no files and no pixels in the view must read as "No
    // changes" and not as a row of zeros.
    VersionChanges none;
    VersionChanges viewOnly;
    // A change in the view with no changed window or file gets a sentence of its own, with the
    // pixel count taken from the view.
    viewOnly.view.count = 7;
    VersionChanges both;
    // The summary adds up the pixels of the windows, 30 + 10 = 40. Two windows beside one file
    // also bring out both English forms, "windows" and "file", in the same line.
    both.windows.resize(2);
    both.windows[0].pixels.count = 30;
    both.windows[1].pixels.count = 10;
    both.files.resize(1);
    struct Case {
        // A reference to one of the objects above, which outlive the table of cases.
        const VersionChanges& changes;
        const char* english;
        const char8_t* japanese;
    };
    const Case cases[] = {
        {none, "No changes", u8"変化はありません"},
        {viewOnly, "the view changed, 7 pixels", u8"表示が変化（7 ピクセル）"},
        {both, "2 windows changed, 40 pixels; 1 file changed",
         u8"2 個のウィンドウが変化（40 ピクセル）、1 個のファイルが変化"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChangesSummaryIn(c.changes, ToolLanguage::English), c.english);
        EXPECT_EQ(ChangesSummaryIn(c.changes, ToolLanguage::Japanese), Japanese(c.japanese));
    }
}

TEST(ToolTexts, EveryKindOfFindingHasJapaneseDetailsAndEnglishAsTheReportHasThem) {
    // The text fields are filled once for the whole loop, so that whichever of them a kind puts
    // into its details has something to show. Just the kind changes from pass to pass.
    Finding f;
    f.reason = "a reason";
    f.message = "a message";
    f.names = {"A.bmp"};
    f.file = "a.bmp";
    f.list = "A";
    // Kinds are walked by number from 0 through CutShort. A kind numbered after CutShort would not
    // be reached, so the bound has to move with the end of the enumeration.
    for (int kind = 0; kind <= int(FindingKind::CutShort); ++kind) {
        f.kind = FindingKind(kind);
        SCOPED_TRACE(KindName(f.kind));
        // English is held to what FindingDetails writes for the report, not to a copy of the words
        // here, so a rewording there needs no change in this test.
        EXPECT_EQ(FindingDetailsIn(f, ToolLanguage::English), FindingDetails(f));
        const QString japanese = FindingDetailsIn(f, ToolLanguage::Japanese);
        EXPECT_FALSE(japanese.isEmpty());
        // Only the viewer's own messages, already in the chosen language, are the same.
        if (f.kind != FindingKind::Img && f.kind != FindingKind::Layout) {
            EXPECT_NE(japanese, FindingDetails(f));
        }
    }
}

TEST(ToolTexts, AContactSheetPanelIsLabelledInEitherLanguage) {
    SheetPanel normal;
    // With no element set the panel stands for the whole window, and its label is the window name
    // and "normal" without a line.
    normal.windowName = "Main";
    SheetPanel hover = normal;
    // The element's index and its line in setting.txt differ on purpose, 1 and 14: the labels
    // expected below show the line, so a label built from the index would fail.
    hover.element = 1;
    hover.line = 14;
    hover.look = kLookHover;
    SheetPanel pressed = hover;
    pressed.look = kLookPressed;
    EXPECT_EQ(PanelLabelIn(normal, ToolLanguage::English), "Main: normal");
    EXPECT_EQ(PanelLabelIn(hover, ToolLanguage::English), "Main: line 14, hover");
    EXPECT_EQ(PanelLabelIn(normal, ToolLanguage::Japanese), Japanese(u8"Main: 通常"));
    EXPECT_EQ(PanelLabelIn(hover, ToolLanguage::Japanese), Japanese(u8"Main: 14 行目、ホバー"));
    EXPECT_EQ(PanelLabelIn(pressed, ToolLanguage::Japanese), Japanese(u8"Main: 14 行目、押下"));
}

TEST(ToolTexts, WhyABitmapCannotBeReadIsSaidInEitherLanguage) {
    // A 3 x 2 picture of 24 bits: a 40-byte info header, rows of 12 bytes.
    const std::string good = BmpBytes(QImage(3, 2, QImage::Format_RGB32));
    // Works on a fresh copy of the good file at each call, so a case breaks a single field and the
    // decoder has one thing to complain about. The offsets are those of the BMP format: 10 is the
    // start of the pixel data, 14 the info header's size, 18 the width, 30 the compression.
    auto patched = [&](size_t at, uint32_t value) {
        std::string bytes = good;
        Put32(bytes, at, value);
        return bytes;
    };
    std::string notBmp = good;
    notBmp[0] = 'X';
    std::string planes = good;
    // The plane count is a field of two bytes at offset 26, followed by the bits per pixel at 28.
    // Put32 would write over both, so the low byte is set by itself.
    planes[26] = 3;
    struct Case {
        std::string bytes;
        const char* english;
        const char8_t* japanese;
    };
    // The good file has 14 + 40 + 2 * 12 = 78 bytes. Cut at 40, it ends inside the headers, which
    // take 54; a data start of 20 lies before those 54 and one of 5000 beyond the 78. Without its
    // last 4 bytes it has 20 bytes of pixels, while 12 + 9 = 21 are needed, as the padding after
    // the last row may be absent.
    const Case cases[] = {
        {good.substr(0, 10), "too short for a BMP file (10 bytes)",
         u8"BMP ファイルにしては短すぎます（10 バイト）"},
        {notBmp, "not a BMP file (it does not start with \"BM\")",
         u8"BMP ファイルではありません（先頭が「BM」ではありません）"},
        {patched(14, 41), "unknown BMP header size 41",
         u8"BMP ヘッダーの大きさ 41 は知られていない形式です"},
        {good.substr(0, 40), "the BMP header is cut short", u8"BMP ヘッダーが途中で切れています"},
        {patched(30, 9), "BMP compression 9 is not supported",
         u8"BMP の圧縮形式 9 には対応していません"},
        {patched(30, 1), "24 bits per pixel with compression 1",
         u8"24 ビット/ピクセルは圧縮形式 1 と組み合わせられません"},
        {patched(18, 0), "the picture is 0 x 2 pixels", u8"画像の大きさが 0 x 2 ピクセルです"},
        {patched(18, 70000), "the picture of 70000 x 2 pixels is larger than this program accepts",
         u8"70000 x 2 ピクセルの画像は、このプログラムが扱える大きさを超えています"},
        {planes, "a BMP has one plane, this header says 3",
         u8"BMP のプレーン数は 1 のはずですが、このヘッダーでは 3 です"},
        {patched(10, 20), "the pixel data would start inside the header",
         u8"ピクセルデータがヘッダーの中から始まっています"},
        {patched(10, 5000), "the pixel data would start after the end of the file",
         u8"ピクセルデータがファイルの終わりより後ろから始まっています"},
        {good.substr(0, good.size() - 4),
         "the pixel data is cut short: it needs 21 bytes, the file has 20",
         u8"ピクセルデータが途中で切れています（21 バイト必要ですが、ファイルには 20 バイトしか"
         u8"ありません）"},
    };
    // Three things are tied together here: the decoder's own words, the English of ReadFaultIn,
    // which hands those words back, and the Japanese, which differs from them and so has to come
    // from the fault's code and numbers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        const BMPFileError e = DecodeError(c.bytes);
        const QString words = QString::fromStdString(e.what());
        EXPECT_EQ(words, c.english);
        EXPECT_EQ(ReadFaultIn(e.Fault(), words, ToolLanguage::English), c.english);
        EXPECT_EQ(ReadFaultIn(e.Fault(), words, ToolLanguage::Japanese), Japanese(c.japanese));
    }
}

TEST(ToolTexts, WhyAFileCannotBeReadIsSaidInEitherLanguage) {
    TempDir dir;
    // 100 bytes against a limit of 99 below, one byte too many. The number in the fault and in the
    // Japanese text is the limit, 99, and not the size of the file.
    const auto big = dir.Write("big.bmp", std::string(100, 'x'));
    struct Case {
        std::filesystem::path path;
        int64_t maxBytes;
        ReadFault fault;
        const char8_t* japanese;
    };
    // The folder itself serves as something that exists but is no regular file, so it must be told
    // apart from the missing file in the first case.
    const Case cases[] = {
        {dir / "none.bmp", 1000, {ReadFault::Kind::CannotOpen}, u8"ファイルを開けません"},
        {dir.path(), 1000, {ReadFault::Kind::NotRegularFile}, u8"通常のファイルではありません"},
        {big,
         99,
         {ReadFault::Kind::TooBig, 99},
         u8"このプログラムで読むには大きすぎます（99 バイト）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        try {
            ReadFileBytes(c.path, c.maxBytes);
            // Recorded without leaving the loop, so the remaining paths are still tried when one
            // of them is read by mistake.
            ADD_FAILURE() << "read";
        } catch (const FileReadError& e) {
            // Compares the fault as a whole, its number included, so the limit of the third case
            // is checked here as well as in the Japanese text.
            EXPECT_EQ(e.Fault(), c.fault);
            const QString words = QString::fromStdString(e.what());
            EXPECT_EQ(ReadFaultIn(e.Fault(), words, ToolLanguage::English), words);
            EXPECT_EQ(ReadFaultIn(e.Fault(), words, ToolLanguage::Japanese), Japanese(c.japanese));
        }
    }
    // Words without a code stay as they are in either language.
    EXPECT_EQ(ReadFaultIn({}, "a reason", ToolLanguage::Japanese), "a reason");
}

TEST(ToolTexts, WhyAZipEntryCannotBeUnpackedIsSaidInEitherLanguage) {
    TempDir dir;
    struct Case {
        ZipDamage damage;
        const char* english;
        const char8_t* japanese;
    };
    // The entry holds 3000 bytes. A stated size one higher, 3001, makes the data shorter than the
    // package says, and one lower, 2999, makes it longer; the names of the damage speak of the
    // stated size, the messages of the data.
    const Case cases[] = {
        {ZipDamage::Crc, "its data does not match its CRC: the package is damaged",
         u8"展開したデータが CRC と合いません（パッケージが壊れています）"},
        {ZipDamage::SizeOneMore, "its data is shorter than the package says",
         u8"データがパッケージに書かれた大きさより短くなっています"},
        {ZipDamage::SizeOneLess, "its data is longer than the package says",
         u8"データがパッケージに書かれた大きさより長くなっています"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        // A new archive is written for each case, so the damage done for one does not carry over
        // into the next.
        const auto zip = WriteArchive(dir / "skin.zip", {{"a.bmp", std::string(3000, 'x')}});
        DamageZipEntry(zip, "a.bmp", c.damage);
        // Stands outside the try block because opening has to succeed: the damage lies in one
        // entry and is expected to show when that entry is unpacked by Read.
        const auto root = Package::Open(zip)->Root();
        try {
            FileBuffer buffer;
            root->Read("a.bmp", limits::kMaxBmpFileBytes, buffer);
            ADD_FAILURE() << "read";
        } catch (const FileReadError& e) {
            const QString words = QString::fromStdString(e.what());
            // The words of the exception begin with the entry's path, then a colon and the reason.
            // The Japanese two lines below has the reason alone, so a caller that wants the path
            // in it must add it.
            EXPECT_EQ(words, QString::fromStdString(root->PathOf("a.bmp") + ": " + c.english));
            EXPECT_EQ(ReadFaultIn(e.Fault(), words, ToolLanguage::English), words);
            EXPECT_EQ(ReadFaultIn(e.Fault(), words, ToolLanguage::Japanese), Japanese(c.japanese));
        }
    }
}

TEST(ToolTexts, TheLiveReloadLineAndTheReportSayTheCodedReasonInJapanese) {
    // The failure carries its reason twice, as English words in detail and as a code in fault. The
    // English line uses the words; the Japanese one must replace them with the text for MaskGaps,
    // while the file name stays as it is.
    QuietFailure failure;
    failure.kind = QuietFailure::Kind::FileUnreadable;
    failure.name = "basic_interface/a.bmp";
    failure.detail = "a colour mask has gaps";
    failure.fault = {ReadFault::Kind::MaskGaps};
    EXPECT_EQ(QuietFailureText(failure, ToolLanguage::English),
              "Live reload failed: cannot read basic_interface/a.bmp: a colour mask has gaps");
    EXPECT_EQ(QuietFailureText(failure, ToolLanguage::Japanese),
              Japanese(u8"自動再読込に失敗: basic_interface/a.bmp を読めません: カラーマスクの"
                       u8"ビットが連続していません"));

    // The message stands unchanged in both languages, and just the reason in brackets is
    // translated, from readFault. Were the code not passed on, "no such file" would appear inside
    // the Japanese line.
    Finding img;
    img.kind = FindingKind::Img;
    img.message = "a message";
    img.reason = "no such file";
    img.readFault = {ReadFault::Kind::NoSuchFile};
    EXPECT_EQ(FindingDetailsIn(img, ToolLanguage::English), "a message (no such file)");
    EXPECT_EQ(FindingDetailsIn(img, ToolLanguage::Japanese),
              Japanese(u8"a message (ファイルがありません)"));
}

TEST(ToolTexts, WhyALineOfSettingTxtIsWrongIsSaidInEitherLanguage) {
    // These lines must read without error by themselves, because each case adds its bad line after
    // them. They also provide the names the bad lines use: base, chip and Main are known, while
    // Nope and nothere are not.
    const std::vector<AnsiString> preamble = {"-A",        "base,100,50", "chip,16,16",
                                              ".Main=1,1", "@chip",       "*Main"};
    struct Case {
        // Raw bytes as setting.txt holds them, in Shift-JIS. In the case with \x83\x41 the two
        // bytes are one katakana letter whose second byte equals an ASCII "A", so the reason has
        // to be decoded as a whole before it can be shown.
        AnsiString bad;
        const char* english;
        const char8_t* japanese;
    };
    const Case cases[] = {
        {"-D", "unknown section", u8"知らないセクションです"},
        {".W1,2", "a window line needs a name, \"=\" and \",\"",
         u8"ウィンドウの行には名前と「=」と「,」が必要です"},
        {"*", "a window selection line needs a name", u8"ウィンドウを選ぶ行には名前が必要です"},
        {"*Nope", "no window of this name above", u8"この名前のウィンドウは上にありません"},
        {"@NONFILE", "the colorchip must be a file",
         u8"カラーチップはファイルでなければなりません"},
        {"base,0,0,10,chip,base,,", "text modes need STRING or STRING2",
         u8"文字のモードには STRING か STRING2 が必要です"},
        {"nothere,0,0,1,chip,base,,", "no file or keyword of this name above",
         u8"この名前のファイルやキーワードは上にありません"},
        {".W=\x83\x41,2", "not an integer: \"\x83\x41\"", u8"整数ではありません: \"ア\""},
        {"base,x,0,1,chip,base,,", "an operand is not an integer in \"x\"",
         u8"\"x\" に整数でない項があります"},
        {"base,0,0,1,chip,base,0,1/0,", "division by zero or overflow in \"1/0\"",
         u8"\"1/0\" でゼロ除算かオーバーフローが起きます"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        std::vector<AnsiString> lines = preamble;
        lines.push_back(c.bad);
        // A new model for each case, since reading the lines fills it and the windows of one pass
        // must not be there in the next.
        LayoutModel model;
        const ReadLayoutResult result = ReadLayoutLines(lines, model);
        // Stops the test when the line was accepted, as there would be no reason to compare in
        // what follows.
        ASSERT_EQ(result.status, ReadLayoutResult::Status::LineError);
        // The reason is compared as undecoded bytes, with the quoted piece of the line in the
        // file's own encoding. The decoded form, made next, is what ReadFaultIn takes.
        EXPECT_EQ(result.reason, c.english);
        const QString words = DecodeSjis(result.reason);
        EXPECT_EQ(ReadFaultIn(result.reasonFault, words, ToolLanguage::English), words);
        EXPECT_EQ(ReadFaultIn(result.reasonFault, words, ToolLanguage::Japanese),
                  Japanese(c.japanese));
    }
}

TEST(ToolTexts, EveryCodedReasonHasJapaneseOfItsOwn) {
    // The words stand in only for a reason without a code: a code without a text of its own
    // would leave English inside the Japanese.
    for (int k = int(ReadFault::Kind::Unknown) + 1; k <= int(ReadFault::Kind::CannotList); ++k) {
        SCOPED_TRACE(k);
        // The same two numbers and quoted text are given to every kind, so a text that puts them
        // in finds them filled. "words" is a marker: getting it back in Japanese means that the
        // kind has no text of its own.
        const ReadFault fault{ReadFault::Kind(k), 7, 8, "\"x\""};
        EXPECT_NE(ReadFaultIn(fault, "words", ToolLanguage::Japanese), "words");
        EXPECT_EQ(ReadFaultIn(fault, "words", ToolLanguage::English), "words");
    }
}

TEST(ToolTexts, EveryKindOfFindingHasAJapaneseNameOfItsOwn) {
    // Gathers the Japanese names so that they can be compared with one another after the loop,
    // beyond being unlike the English ones.
    QStringList japanese;
    for (int kind = 0; kind <= int(FindingKind::CutShort); ++kind) {
        const FindingKind k = FindingKind(kind);
        SCOPED_TRACE(KindName(k));
        EXPECT_EQ(FindingKindIn(k, ToolLanguage::English), QString::fromUtf8(KindName(k)));
        japanese << FindingKindIn(k, ToolLanguage::Japanese);
        EXPECT_NE(japanese.back(), QString::fromUtf8(KindName(k)));
    }
    // Kinds are numbered from 0, so there are CutShort + 1 of them. Two kinds sharing a name would
    // leave one string fewer after the duplicates are gone.
    japanese.removeDuplicates();
    EXPECT_EQ(japanese.size(), int(FindingKind::CutShort) + 1);
}

TEST(ToolTexts, WhatARepairedCopyHoldsIsSaidInEitherLanguage) {
    // Fills what all cases share. The fields that matter to one kind alone, such as the bit depths
    // or the new name, are set afterwards on the returned copy.
    auto repair = [](RepairKind kind, const char* file) {
        Repair r;
        r.kind = kind;
        r.file = file;
        return r;
    };
    struct Case {
        Repair repair;
        // A u8string and not a pointer, because some of the expected lines are put together in the
        // loop below and need an owner.
        std::u8string japanese;
    };
    std::vector<Case> cases;
    Repair converted = repair(RepairKind::Converted, "a.bmp");
    converted.fromBits = 16;
    converted.toBits = 24;
    cases.push_back(
        {converted, u8"変換 a.bmp: 16 ビットを 24 ビットに、すべてのピクセルはそのまま"});
    for (const auto& [why, bits, lost] :
         {std::tuple(Repair::Why::ChannelBits, 10, u8"10 ビットのチャンネル"),
          std::tuple(Repair::Why::AlphaChannel, 0, u8"アルファチャンネル"),
          std::tuple(Repair::Why::ColoursChange, 0, u8"変わってしまう色")}) {
        // The three reasons share one sentence with a different middle part. channelBits matters
        // to the first reason alone, which names 10 bits; the other two pass 0 and their texts
        // show no number.
        Repair r = repair(RepairKind::NotConverted, "b.bmp");
        r.fromBits = 32;
        r.why = why;
        r.channelBits = bits;
        // Goes into the English text. It must not show up in the Japanese line, which is built
        // from why.
        r.reason = "why in English";
        cases.push_back({r, u8"変換できず b.bmp: 32 ビットで" + std::u8string(lost) +
                                u8"があり、ファイルチェックが受け付けるどの色数でもそのままには保"
                                u8"てません。そのまま複製しました"});
    }
    Repair renamed = repair(RepairKind::Renamed, "B.BMP");
    // For a renamed file, to is the new name, here the spelling that setting.txt uses.
    renamed.to = "b.bmp";
    cases.push_back({renamed, u8"名前を変更 B.BMP: setting.txt の綴りどおり b.bmp に"});
    Repair litter = repair(RepairKind::LeftOut, "Thumbs.db");
    litter.why = Repair::Why::Litter;
    litter.reason = "litter";
    cases.push_back({litter, u8"除外 Thumbs.db: ファイルマネージャーか zip ツールが残したもので"
                             u8"す。複製には入れていません"});
    Repair taken = repair(RepairKind::LeftOut, "BACK.BMP");
    taken.why = Repair::Why::NameTaken;
    taken.reason = "named as another file";
    cases.push_back({taken, u8"除外 BACK.BMP: 大文字小文字か文字コードだけが違う名前のファイルが"
                            u8"複製にあります。複製には入れていません"});
    Repair unsafe = repair(RepairKind::LeftOut, "/tmp/evil.bmp");
    unsafe.why = Repair::Why::UnpacksWrongly;
    // The Japanese line opens with the name of this finding kind, just as the English reason opens
    // with "unsafe-name".
    unsafe.finding = FindingKind::UnsafeName;
    unsafe.reason = "unsafe-name: every file of the copy has its listed name";
    cases.push_back({unsafe, u8"除外 /tmp/evil.bmp: 危険な名前: 複製のファイルはすべて一覧どおりの"
                             u8"名前です。複製には入れていません"});
    Repair damaged = repair(RepairKind::LeftOut, "Blue/btn.bmp");
    damaged.why = Repair::Why::CannotRead;
    // The Japanese reason is the same sentence that the zip entry test expects for a wrong CRC,
    // here set inside the line about the file left out.
    damaged.readFault = {ReadFault::Kind::EntryCrc};
    damaged.reason = "cannot be read: its data does not match its CRC: the package is damaged";
    cases.push_back({damaged, u8"除外 Blue/btn.bmp: 読めません: 展開したデータが CRC と合いません"
                              u8"（パッケージが壊れています）。複製には入れていません"});
    Repair snapped = repair(RepairKind::Snapped, "c.bmp");
    snapped.pixels = 3;
    // For a snapped file, to is a direction and not a name: "fuchsia" moved the pixels onto the
    // key colour, "away" moved them off it. The case pushed first is a copy, so changing snapped
    // afterwards leaves it alone.
    snapped.to = "fuchsia";
    cases.push_back({snapped, u8"色を補正 c.bmp: マゼンタに近い 3 ピクセルをマゼンタにしました"});
    snapped.to = "away";
    cases.push_back(
        {snapped, u8"色を補正 c.bmp: マゼンタに近い 3 ピクセルをマゼンタから離しました"});

    RepairResult result;
    QStringList lines;
    // The text has one line per repair in the order of result.repairs, so the expected lines are
    // collected in the same pass.
    for (const Case& c : cases) {
        result.repairs.push_back(c.repair);
        lines << Japanese(c.japanese.c_str());
    }
    result.written = {"a.bmp", "b.bmp"};
    // The last line counts every entry, 11 here, including files that were copied unconverted or
    // left out. The number of files comes from written and is independent of that, 2 in this case.
    lines << Japanese(u8"%1 件を修復、2 個のファイルを /out に書き込みました").arg(cases.size());
    EXPECT_EQ(RepairTextIn(result, "/out", ToolLanguage::English),
              QString::fromStdString(RepairText(result, "/out")));
    const QStringList japanese = RepairTextIn(result, "/out", ToolLanguage::Japanese).split('\n');
    // The text ends with a line break, so splitting it gives one empty string more than there are
    // lines: 12 lines make 13 parts. The assertion also keeps the loop below from reading past the
    // end.
    ASSERT_EQ(japanese.size(), lines.size() + 1);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(japanese[i], lines[i]);
    }
    EXPECT_EQ(japanese.back(), "");

    // With nothing to repair there is still one line, and it tells the number of files written, 0.
    const RepairResult nothing;
    EXPECT_EQ(
        RepairTextIn(nothing, "/out", ToolLanguage::Japanese),
        Japanese(u8"修復するものはありませんでした、0 個のファイルを /out に書き込みました\n"));
}

TEST(ToolTexts, WhyNoRepairedCopyWasWrittenIsSaidInEitherLanguage) {
    // The English words blame a full disk, while output below says that the target is no regular
    // file. The mismatch shows where each language gets its reason: English from what(), Japanese
    // from the fields.
    RepairError incomplete("cannot write /out/a.bmp: No space left on device: the copy in /out "
                           "is incomplete",
                           RepairError::Why::Incomplete, "/out/a.bmp");
    incomplete.folder = "/out";
    incomplete.output = {OutputFailure::Kind::NotRegularFile, {}};
    // The outer error tells that nothing was written, and the reason lies in the nested package
    // error. The Japanese sentence expected for it joins the two.
    RepairError zip("the zip failed: nothing was written", RepairError::Why::ZipFailed, "/o.zip");
    zip.zip = PackageWriteError("no skin", PackageWriteError::Why::NothingLoaded);
    const std::pair<RepairError, const char8_t*> cases[] = {
        {RepairError("no skin is loaded: nothing to repair", RepairError::Why::NothingLoaded),
         u8"スキンが読み込まれていないので、修復するものがありません"},
        {RepairError("/out is there already: nothing was written", RepairError::Why::OutThere,
                     "/out"),
         u8"/out はすでにあります。何も書き込んでいません"},
        {RepairError("/out is not a folder: nothing was written", RepairError::Why::NotFolder,
                     "/out"),
         u8"/out はフォルダではありません。何も書き込んでいません"},
        {RepairError("/skin holds what the copy is made from: nothing was written",
                     RepairError::Why::HoldsInput, "/skin"),
         u8"/skin には複製の元になるファイルがあります。何も書き込んでいません"},
        {incomplete, u8"/out/a.bmp に書き込めません: 通常のファイルではありません。/out の複製は"
                     u8"不完全です"},
        {zip, u8"スキンが読み込まれていないので、パッケージにするものがありません。何も書き込んで"
              u8"いません"},
    };
    for (const auto& [error, japanese] : cases) {
        SCOPED_TRACE(error.what());
        EXPECT_EQ(RepairErrorIn(error, ToolLanguage::English), QString::fromUtf8(error.what()));
        EXPECT_EQ(RepairErrorIn(error, ToolLanguage::Japanese), Japanese(japanese));
    }
}

TEST(ToolTexts, WhyAnOutputWasNotWrittenIsSaidInEitherLanguage) {
    // The first two kinds need no detail, since the kind says it. For Error the detail is the
    // system's own message, and it stays in its original language inside the Japanese line.
    const std::pair<OutputFailure, const char8_t*> cases[] = {
        {{OutputFailure::Kind::NotRegularFile, {}},
         u8"/o/sheet.png に書き込めません: 通常のファイルではありません"},
        {{OutputFailure::Kind::ReadByRun, {}},
         u8"/o/sheet.png に書き込めません: ビューアが読み込んでいるファイルです"},
        {{OutputFailure::Kind::Error, "No space left on device"},
         u8"/o/sheet.png に書き込めません: No space left on device"},
    };
    for (const auto& [failure, japanese] : cases) {
        SCOPED_TRACE(int(failure.kind));
        // English is compared with OutputFailureText, so both functions must keep the same
        // wording.
        EXPECT_EQ(OutputFailureIn("/o/sheet.png", failure, ToolLanguage::English),
                  QString::fromStdString(OutputFailureText("/o/sheet.png", failure)));
        EXPECT_EQ(OutputFailureIn("/o/sheet.png", failure, ToolLanguage::Japanese),
                  Japanese(japanese));
    }
}
