/*
 * Holds the author tools' words in English and Japanese and turns coded findings, faults, repairs
 * and errors into sentences. Fixed texts come from one table through ToolTextOf. The functions for
 * coded values share a pattern: for English they hand over to the English formatter or return the
 * words they were given, and for Japanese they switch on the code and fill in its numbers and
 * names. Larger texts are built from smaller ones, so a fault inside a finding or a repair goes
 * through ReadFaultIn. Where a read fault has no Japanese sentence, the words passed in with it
 * are used.
 */
#include "present/tool_texts.h"

#include "authoring/skin_report.h"
#include "compose/compositor.h"
#include "present/repair_format.h"
#include "present/report_format.h"

#include <QStringList>

namespace {

// One text in both languages, as pointers to UTF-8 literals. The number of a marker, not its
// place, decides which value it takes: the Japanese FileCutShort puts %3 before %2 and still gets
// the right byte counts. An & marks the access key of a menu entry, which Japanese puts in
// brackets behind the words.
struct Entry {
    ToolText text;
    const char8_t* english;
    const char8_t* japanese;
};

// One line per text, in any order, however long.
// clang-format off
const Entry kEntries[] = {
    {ToolText::ToolsMenu, u8"&Tools", u8"ツール(&T)"},
    {ToolText::HandOutReport, u8"Hand-out &report", u8"配布前レポート(&R)"},
    {ToolText::LiveReload, u8"&Live reload", u8"自動再読込(&L)"},
    {ToolText::PixelInfo, u8"&Pixel info", u8"ピクセル情報(&P)"},
    {ToolText::ExportPicture, u8"&Export picture...", u8"画像の書き出し(&X)..."},
    {ToolText::ReportTitle, u8"Hand-out report", u8"配布前レポート"},
    {ToolText::ColumnFile, u8"File", u8"ファイル"},
    {ToolText::ColumnLine, u8"Line", u8"行"},
    {ToolText::ColumnKind, u8"Kind", u8"種類"},
    {ToolText::ColumnDetails, u8"Details", u8"詳細"},
    {ToolText::NoSkinLoaded, u8"No skin loaded", u8"スキンが読み込まれていません"},
    {ToolText::AttemptStopped, u8"The last load stopped (first row). Below it, the last good load: %1", u8"最後の読み込みが止まりました（先頭の行）。その下は最後に読み込めたときの結果です: %1"},
    {ToolText::RepairInto, u8"Repair &into...", u8"修復した複製を作成(&I)..."},
    {ToolText::ChooseRepairedCopy, u8"Where the repaired copy goes (a new folder, or a name ending in .zip)", u8"修復した複製の保存先（新しいフォルダ、または .zip で終わる名前）"},
    {ToolText::RepairedCopyFilter, u8"Folder or zip (*)", u8"フォルダまたは zip (*)"},
    {ToolText::RepairDone, u8"%1\n\nCompare the repaired copy with the skin?", u8"%1\n\n修復した複製をスキンと比較しますか?"},
    {ToolText::CannotRepair, u8"Cannot write the repaired copy: %1", u8"修復した複製を作成できません: %1"},
    {ToolText::ReloadFailed, u8"Live reload failed: %1", u8"自動再読込に失敗: %1"},
    {ToolText::SkinFolderGone, u8"the skin folder is gone", u8"スキンフォルダがありません"},
    {ToolText::FolderGone, u8"the %1 folder is gone", u8"%1 フォルダがありません"},
    {ToolText::FileGone, u8"%1 is gone", u8"%1 がありません"},
    {ToolText::FileEmpty, u8"%1 is empty", u8"%1 が空です"},
    {ToolText::FileCutShort, u8"%1 is cut short (%2 of %3 bytes)", u8"%1 が途中で切れています（%3 バイトのうち %2 バイト）"},
    {ToolText::FileUnreadable, u8"cannot read %1: %2", u8"%1 を読めません: %2"},
    {ToolText::LayoutLine, u8"setting.txt line %1: %2", u8"setting.txt %1 行目: %2"},
    {ToolText::NoColorChip, u8"setting.txt names no colorchip with @", u8"setting.txt に @ のカラーチップがありません"},
    {ToolText::LayoutDrawing, u8"setting.txt: %1", u8"setting.txt: %1"},
    {ToolText::FieldWindow, u8"Window", u8"ウィンドウ"},
    {ToolText::FieldLine, u8"Line", u8"行"},
    {ToolText::FieldElement, u8"Element", u8"要素"},
    {ToolText::FieldFile, u8"File", u8"ファイル"},
    {ToolText::FieldSource, u8"Source", u8"元の位置"},
    {ToolText::FieldColour, u8"Colour", u8"色"},
    {ToolText::FieldReduced, u8"Reduced", u8"減色後"},
    {ToolText::ViewBackground, u8"background", u8"背景"},
    {ToolText::ShortLine, u8"line %1", u8"%1 行目"},
    {ToolText::ExportTitle, u8"Export picture", u8"画像の書き出し"},
    {ToolText::PngFilter, u8"PNG picture (*.png)", u8"PNG 画像 (*.png)"},
    {ToolText::ExportFailed, u8"Cannot write %1: %2", u8"%1 に書き込めません: %2"},
    {ToolText::NotRegularFile, u8"it is not a regular file", u8"通常のファイルではありません"},
    {ToolText::ReadByRun, u8"it is a file the viewer reads", u8"ビューアが読み込んでいるファイルです"},
    {ToolText::OpenPackage, u8"Open pac&kage...", u8"パッケージを開く(&K)..."},
    {ToolText::OpenPackageTitle, u8"Open a skin package", u8"スキンのパッケージを開く"},
    {ToolText::PackageFilter, u8"Skin packages (*.zip *.lzh *.lha *.7z)", u8"スキンのパッケージ (*.zip *.lzh *.lha *.7z)"},
    {ToolText::MakePackage, u8"Make &hand-out package...", u8"配布パッケージを作る(&H)..."},
    {ToolText::RecentSkins, u8"Recen&t skins", u8"最近開いたスキン(&T)"},
    {ToolText::RecentSkinGone, u8"%1 is no longer there: it leaves the recent skins.", u8"%1 はもうありません。最近開いたスキンから外します。"},
    {ToolText::MakePackageTitle, u8"Save the hand-out package", u8"配布パッケージの保存先"},
    {ToolText::ZipFilter, u8"Zip packages (*.zip)", u8"zipパッケージ (*.zip)"},
    {ToolText::PackageWritten, u8"%1 holds the skin's %2 files.", u8"%1 にスキンのファイル %2 個を入れました。"},
    {ToolText::PackageRefused, u8"The hand-out report finds %1 problems that keep the skin from working: no package was written.", u8"配布前レポートに、スキンが正しく動かない問題が %1 件あります。パッケージは作っていません。"},
    {ToolText::MakeAnyway, u8"%1\n\n%2\n\nMake the package anyway?", u8"%1\n\n%2\n\nそれでもパッケージを作りますか？"},
    {ToolText::MoreProblems, u8"... and %1 more", u8"…ほか %1 件"},
    {ToolText::PackageCutShort, u8"%1 is cut short: %2", u8"%1 が途中で切れています: %2"},
    {ToolText::OpenInEditor, u8"Open in image editor", u8"画像エディタで開く"},
    {ToolText::ShowInFolder, u8"Show in folder", u8"フォルダに表示"},
    {ToolText::CopyLocation, u8"Copy location", u8"場所をコピー"},
    {ToolText::CompareWith, u8"&Compare with...", u8"別の版と比較(&C)..."},
    {ToolText::CompareWithPackage, u8"Compare with a packa&ge...", u8"別の版のパッケージと比較(&G)..."},
    {ToolText::CompareWithOpened, u8"Compare with the version at &open", u8"開いた時の版と比較(&O)"},
    {ToolText::OtherVersion, u8"Show the other &version", u8"もう一方の版を表示(&V)"},
    {ToolText::EndComparison, u8"E&nd comparison", u8"比較を終了(&E)"},
    {ToolText::ContactSheet, u8"Contact &sheet...", u8"全ボタン一覧を保存(&S)..."},
    {ToolText::ChooseOtherVersion, u8"Choose the other version of the skin", u8"比較するスキンのフォルダを選択"},
    {ToolText::ChooseOtherPackage, u8"Choose the package of the other version", u8"比較するスキンのパッケージを選択"},
    {ToolText::CompareStatus, u8"Compared with %1: %2. On the view: %3 (Ctrl+T switches)", u8"%1 と比較: %2。表示中: %3 (Ctrl+T で切替)"},
    {ToolText::VersionAtOpen, u8"the version at open", u8"開いた時の版"},
    {ToolText::CurrentVersion, u8"the current version", u8"現在の版"},
    {ToolText::CannotCompare, u8"Cannot compare with %1: %2", u8"%1 と比較できません: %2"},
    {ToolText::ContactSheetTitle, u8"Save the contact sheet", u8"全ボタン一覧の保存"},
    {ToolText::ViewSize, u8"View si&ze", u8"表示サイズ(&Z)"},
    {ToolText::ViewLarger, u8"&Larger", u8"拡大(&L)"},
    {ToolText::ViewSmaller, u8"&Smaller", u8"縮小(&S)"},
    {ToolText::UsageMap, u8"&Usage map...", u8"使用箇所マップ(&U)..."},
    {ToolText::UsageMapTitle, u8"Usage map", u8"使用箇所マップ"},
    {ToolText::UsageMapOfFile, u8"&Usage map of this file", u8"このファイルの使用箇所マップ(&U)"},
    {ToolText::AlsoUsedBy, u8"also used by", u8"他の使用箇所"},
    {ToolText::UsageNotOnView, u8"%1: not on the view (its window is hidden)", u8"%1: 表示されていません (ウィンドウが非表示)"},
    {ToolText::StartSubtitle, u8"Skin viewer", u8"スキンビューア"},
    {ToolText::StartBegin, u8"To begin, open a skin folder:", u8"スキンのフォルダを開いて始めます："},
    {ToolText::StartDrop, u8"or drop the folder onto this window.", u8"フォルダをこのウィンドウにドロップしても開けます。"},
    {ToolText::NeitherFolderNorPackage, u8"%1 is neither a folder nor a package", u8"%1 はフォルダでもパッケージでもありません"},
    {ToolText::NotAFolder, u8"%1 is not a folder", u8"%1 はフォルダではありません"},
    {ToolText::NotAPackage, u8"%1 is not a package", u8"%1 はパッケージではありません"},
    {ToolText::SettingHoldsNoLine, u8"%1 holds no line: the first line must be the title of the layout description.", u8"%1 には行がありません。最初の行はレイアウトの説明のタイトルです。"},
};
// clang-format on

QString FromUtf8(const char8_t* text) {
    // QString::fromUtf8 takes char, while u8 literals are char8_t in C++20. Both are one byte wide
    // and any object may be read through a char pointer, so the cast changes no data.
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

} // namespace

// Japanese is chosen only for a name equal to "Japanese"; any other name, an empty one included,
// gives English.
ToolLanguage ToolLanguageFor(const AnsiString& languageName) {
    return languageName == "Japanese" ? ToolLanguage::Japanese : ToolLanguage::English;
}

// The reason alone, without the name of the output; callers set it into ExportFailed as the second
// value. The two coded kinds come from the table in either language.
QString OutputFailureReason(const OutputFailure& failure, ToolLanguage language) {
    switch (failure.kind) {
    case OutputFailure::Kind::NotRegularFile:
        return ToolTextOf(ToolText::NotRegularFile, language);
    case OutputFailure::Kind::ReadByRun:
        return ToolTextOf(ToolText::ReadByRun, language);
    // A plain error has no code to translate, so its own text below is used whatever the language.
    case OutputFailure::Kind::Error:
        break;
    }
    return QString::fromStdString(failure.reason);
}

// Searches the table from the top and returns the first match with its markers still unfilled; the
// caller adds the values with arg. A text without an entry gives an empty string and no error, so
// a new ToolText value needs its line in kEntries. Here everything that is not Japanese reads as
// English, while functions such as FindingDetailsIn take everything that is not English as
// Japanese: a third language would have to change both kinds of test.
QString ToolTextOf(ToolText text, ToolLanguage language) {
    for (const Entry& e : kEntries) {
        if (e.text == text) {
            return FromUtf8(language == ToolLanguage::Japanese ? e.japanese : e.english);
        }
    }
    return {};
}

QString ReportSummaryIn(const std::vector<Finding>& findings, ToolLanguage language) {
    if (language == ToolLanguage::English) {
        return ReportSummary(findings);
    }
    // CountProblems decides which findings count as problems, so a list that is not empty can
    // still be reported as having none.
    const ProblemCount count = CountProblems(findings);
    if (count.problems == 0) {
        return FromUtf8(u8"問題はありません");
    }
    return FromUtf8(u8"%1 件の問題（%2 ファイル）").arg(count.problems).arg(count.files);
}

namespace {

// The extent and the first few points of a pixel set, as the opening of a longer sentence. The
// callers add why these pixels matter.
QString JapanesePixels(const PixelSet& p) {
    QStringList first;
    for (const Point& pt : p.first) {
        first << QString("%1,%2").arg(pt.x).arg(pt.y);
    }
    // right and bottom are exclusive, so 1 is taken off for the range shown: left 3 and right 10
    // read as x 3..9. Each arg call fills the lowest marker left, so the calls must keep the order
    // %1 to %6.
    return FromUtf8(u8"%1 ピクセル（x %2..%3、y %4..%5、最初は %6）")
        .arg(p.count)
        .arg(p.left)
        .arg(p.right - 1)
        .arg(p.top)
        .arg(p.bottom - 1)
        .arg(first.join(" "));
}

// What is wrong with a package entry's name, from its code.
QString NameFaultText(const Finding& f) {
    // The result is a noun phrase without a full stop, because FindingDetailsIn goes on with a
    // colon and the consequence for the unpacked files.
    switch (f.nameFault) {
    case Finding::NameFault::Absolute:
        return FromUtf8(u8"絶対パスの名前");
    case Finding::NameFault::DriveLetter:
        return FromUtf8(u8"ドライブ名で始まる名前");
    case Finding::NameFault::ClimbsOut:
        return FromUtf8(u8"「..」でパッケージの外に出る名前");
    case Finding::NameFault::NotUtf8:
        return FromUtf8(u8"UTF-8 の印があるのに UTF-8 ではない名前");
    case Finding::NameFault::NotShiftJis:
        return FromUtf8(u8"UTF-8 の印がなく、Shift-JIS としても正しくない名前");
    case Finding::NameFault::None:
        break;
    }
    // Without a name code the finding's own reason stands in, untranslated.
    return f.reason;
}

// What the package library said, which has no words of ours to put it in.
QString LibraryWords(const ReadFault& fault) {
    // White space at both ends is cut, so a line feed after the library's message does not break
    // the sentence it is set into.
    return QString::fromStdString(fault.text).trimmed();
}

// Any value other than hover or pressed reads as the normal look.
QString JapaneseLook(int look) {
    return look == kLookHover     ? FromUtf8(u8"ホバー")
           : look == kLookPressed ? FromUtf8(u8"押下")
                                  : FromUtf8(u8"通常");
}

QString Names(const std::vector<QString>& names) {
    return QStringList(names.begin(), names.end()).join(", ");
}

} // namespace

// Translates a fault by its code. The caller passes the English words along, and they come back
// unchanged for English, for an Unknown fault and for a kind without a case below. The meaning of
// fault.a, fault.b and fault.text depends on the kind: they may be sizes, a depth, a limit or a
// piece of the layout's text. Each sentence therefore has to fit what the code that raised the
// fault put there.
QString ReadFaultIn(const ReadFault& fault, const QString& words, ToolLanguage language) {
    if (language == ToolLanguage::English) {
        return words;
    }
    using Kind = ReadFault::Kind;
    switch (fault.kind) {
    case Kind::TooShort:
        return FromUtf8(u8"BMP ファイルにしては短すぎます（%1 バイト）").arg(fault.a);
    case Kind::NotBmp:
        return FromUtf8(u8"BMP ファイルではありません（先頭が「BM」ではありません）");
    case Kind::HeaderSize:
        return FromUtf8(u8"BMP ヘッダーの大きさ %1 は知られていない形式です").arg(fault.a);
    case Kind::HeaderCutShort:
        return FromUtf8(u8"BMP ヘッダーが途中で切れています");
    case Kind::Compression:
        return FromUtf8(u8"BMP の圧縮形式 %1 には対応していません").arg(fault.a);
    case Kind::DepthCompression:
        // Here a is the depth and b the compression: 24 and 1 read as 24 bits per pixel that
        // cannot go with compression 1.
        return FromUtf8(u8"%1 ビット/ピクセルは圧縮形式 %2 と組み合わせられません")
            .arg(fault.a)
            .arg(fault.b);
    case Kind::NoPicture:
        return FromUtf8(u8"画像の大きさが %1 x %2 ピクセルです").arg(fault.a).arg(fault.b);
    case Kind::TooLarge:
        return FromUtf8(u8"%1 x %2 ピクセルの画像は、このプログラムが扱える大きさを超えています")
            .arg(fault.a)
            .arg(fault.b);
    case Kind::RleTopDown:
        return FromUtf8(u8"RLE 圧縮の画像は上から下への行の並びにできません");
    case Kind::MasksCutShort:
        return FromUtf8(u8"カラーマスクが途中で切れています");
    case Kind::MaskGaps:
        return FromUtf8(u8"カラーマスクのビットが連続していません");
    case Kind::PixelsInHeader:
        return FromUtf8(u8"ピクセルデータがヘッダーの中から始まっています");
    case Kind::PixelsPastEnd:
        return FromUtf8(u8"ピクセルデータがファイルの終わりより後ろから始まっています");
    case Kind::PixelsCutShort:
        // The bytes needed come first and the bytes the file has second; swapped, the sentence
        // would claim a file longer than needed is cut short.
        return FromUtf8(u8"ピクセルデータが途中で切れています（%1 バイト必要ですが、ファイルには "
                        u8"%2 バイトしかありません）")
            .arg(fault.a)
            .arg(fault.b);
    case Kind::Planes:
        return FromUtf8(u8"BMP のプレーン数は 1 のはずですが、このヘッダーでは %1 です")
            .arg(fault.a);
    case Kind::OutOfMemory:
        return FromUtf8(u8"%1 x %2 ピクセルの画像を読むためのメモリが足りません")
            .arg(fault.a)
            .arg(fault.b);
    case Kind::NoSuchFile:
        return FromUtf8(u8"ファイルがありません");
    case Kind::CannotOpen:
        return FromUtf8(u8"ファイルを開けません");
    case Kind::CannotRead:
        return FromUtf8(u8"ファイルを読めません");
    case Kind::NotRegularFile:
        return FromUtf8(u8"通常のファイルではありません");
    case Kind::TooBig:
        return FromUtf8(u8"このプログラムで読むには大きすぎます（%1 バイト）").arg(fault.a);
    case Kind::EndRecordMissing:
        return FromUtf8(u8"終端レコードがありません");
    case Kind::Zip64EndRecordMissing:
        return FromUtf8(u8"zip64 の終端レコードがありません");
    case Kind::DirectoryMissing:
        return FromUtf8(u8"セントラルディレクトリがありません");
    case Kind::DirectoryDamaged:
        return FromUtf8(u8"セントラルディレクトリが壊れています");
    case Kind::DoesNotInflate:
        return FromUtf8(u8"圧縮されたデータが壊れていて展開できません");
    case Kind::EntryCrc:
        return FromUtf8(u8"展開したデータが CRC と合いません（パッケージが壊れています）");
    case Kind::UnknownSection:
        return FromUtf8(u8"知らないセクションです");
    case Kind::WindowLineForm:
        return FromUtf8(u8"ウィンドウの行には名前と「=」と「,」が必要です");
    case Kind::SelectionNeedsName:
        return FromUtf8(u8"ウィンドウを選ぶ行には名前が必要です");
    case Kind::NoSuchWindow:
        return FromUtf8(u8"この名前のウィンドウは上にありません");
    case Kind::ColorChipNotFile:
        return FromUtf8(u8"カラーチップはファイルでなければなりません");
    case Kind::TextModeNeedsString:
        return FromUtf8(u8"文字のモードには STRING か STRING2 が必要です");
    case Kind::NoSuchName:
        return FromUtf8(u8"この名前のファイルやキーワードは上にありません");
    case Kind::NotInteger:
        // The text of this kind and the next two is decoded from Shift-JIS, unlike the package
        // library's words, which LibraryWords reads as UTF-8. Using one for the other would garble
        // Japanese characters.
        return FromUtf8(u8"整数ではありません: %1").arg(DecodeSjis(fault.text));
    case Kind::OperandNotInteger:
        return FromUtf8(u8"%1 に整数でない項があります").arg(DecodeSjis(fault.text));
    case Kind::DivisionByZero:
        return FromUtf8(u8"%1 でゼロ除算かオーバーフローが起きます").arg(DecodeSjis(fault.text));
    case Kind::ModeBeyond:
        // The mode found goes first and the highest one allowed second.
        return FromUtf8(u8"描画モード %1 は最大の %2 を超えています").arg(fault.a).arg(fault.b);
    case Kind::NotPackage:
        return FromUtf8(u8"このプログラムが読めるパッケージ（zip、LZH、7z）ではありません: %1")
            .arg(LibraryWords(fault));
    case Kind::PackageDamaged:
        return FromUtf8(u8"パッケージが壊れています: %1").arg(LibraryWords(fault));
    case Kind::NoUtf8Locale:
        return FromUtf8(u8"ロケール C.UTF-8 がないとパッケージを読めません");
    case Kind::TooManyEntries:
        // The number is the limit and not the count found; TooDeep below tells its limit in the
        // same way.
        return FromUtf8(u8"このプログラムが読める数（%1 個）より多くの項目があります").arg(fault.a);
    case Kind::TooDeep:
        return FromUtf8(u8"このプログラムが読める深さ（フォルダ %1 段）より深い名前があります")
            .arg(fault.a);
    case Kind::UnpacksTooMuch:
        // This number is the total size of the entries, whereas in UnpacksBeyond the number is the
        // limit itself. The two sentences look alike but put it in different places for that
        // reason.
        return FromUtf8(
                   u8"展開するとこのプログラムが読める大きさを超えます（項目の合計 %1 バイト）")
            .arg(fault.a);
    case Kind::UnpacksBeyond:
        return FromUtf8(u8"展開するとこのプログラムが読める大きさ（%1 バイト）を超えます")
            .arg(fault.a);
    case Kind::ZipBomb:
        // The number is a factor: 2000 says that the data would unpack to 2000 times its size.
        return FromUtf8(u8"展開すると元の %1 倍の大きさになり、ビットマップの圧縮率をはるかに"
                        u8"超えています: zip 爆弾として読みません")
            .arg(fault.a);
    case Kind::EntryDamaged:
        return FromUtf8(u8"パッケージの中でこのファイルが壊れています: %1")
            .arg(LibraryWords(fault));
    case Kind::DamagedBefore:
        return FromUtf8(u8"パッケージがこのファイルより前で壊れています: %1")
            .arg(LibraryWords(fault));
    case Kind::EndsBefore:
        return FromUtf8(u8"パッケージがこのファイルより前で終わっています");
    case Kind::DataLonger:
        return FromUtf8(u8"データがパッケージに書かれた大きさより長くなっています");
    case Kind::DataShorter:
        return FromUtf8(u8"データがパッケージに書かれた大きさより短くなっています");
    case Kind::EntryTooBig:
        return FromUtf8(u8"このプログラムで読むには大きすぎます");
    case Kind::OnlyBitmaps:
        return FromUtf8(u8"パッケージからはビットマップしか読みません");
    case Kind::CannotList:
        return FromUtf8(u8"フォルダの中を一覧できません");
    case Kind::Unknown:
        break;
    }
    return words;
}

// The Japanese counterpart of FindingDetails. Each kind reads only the fields that belong to it,
// such as the sizes for Size or names for CaseOnly. Kinds that carry a read fault pass it to
// ReadFaultIn with the finding's reason as the fallback.
QString FindingDetailsIn(const Finding& f, ToolLanguage language) {
    if (language == ToolLanguage::English) {
        return FindingDetails(f);
    }
    switch (f.kind) {
    case FindingKind::Unreadable:
        return FromUtf8(u8"読み込めません: ") + ReadFaultIn(f.readFault, f.reason, language);
    case FindingKind::Missing:
        return FromUtf8(u8"フォルダにこのファイルがありません");
    case FindingKind::Depth:
        return FromUtf8(
                   u8"%1 ビット/ピクセル。スキンのファイルは 8（256 色）か 24（1677 万色）です")
            .arg(f.bitsPerPixel);
    case FindingKind::Size:
        // The picture's own size comes first and the size the layout expects second.
        return FromUtf8(u8"%1 x %2 ピクセル。setting.txt では %3 x %4 です")
            .arg(f.width)
            .arg(f.height)
            .arg(f.expectedWidth)
            .arg(f.expectedHeight);
    case FindingKind::BecomesKey:
        // The pixel text ends without a full stop, so the part added here begins with one.
        return JapanesePixels(f.pixels) +
               FromUtf8(u8"。マゼンタではないのに、減色の後で透明になります");
    case FindingKind::NearKey:
        return JapanesePixels(f.pixels) +
               FromUtf8(u8"。マゼンタに近いが不透明です: 縁がマゼンタに見えます");
    case FindingKind::Unused:
        return FromUtf8(u8"リスト -%1 のどのファイル行にも書かれていません").arg(f.list);
    case FindingKind::CaseOnly:
        // Only the first name is told. An empty list leaves the marker's place empty, because
        // front() on an empty vector is undefined.
        return FromUtf8(u8"setting.txt の名前は %1: 大文字小文字の違う名前でしか見つかりません")
            .arg(f.names.empty() ? QString() : f.names.front());
    case FindingKind::CaseDuplicate:
        return FromUtf8(u8"%1 と大文字小文字だけが違います: Windows で展開すると一方がもう一方を"
                        u8"上書きします")
            .arg(Names(f.names));
    case FindingKind::SameName:
        // file is optional; without it the name's place in the sentence stays empty.
        return FromUtf8(u8"同じく %1 と読める別の名前（Shift-JIS と UTF-8）とバイトが違います: "
                        u8"どちらが開かれるかは決まりません")
            .arg(f.file.value_or(QString()));
    case FindingKind::Litter:
        return FromUtf8(u8"ファイルマネージャーか zip ツールが残したものです。配布の前に削除して"
                        u8"ください");
    case FindingKind::UnsafeName:
        return NameFaultText(f) +
               FromUtf8(u8": 展開したフォルダの外に出てしまいます。使われません");
    case FindingKind::Collision:
        return FromUtf8(u8"大文字小文字を区別しない Windows では %1 と同じファイルに展開され、"
                        u8"一方がもう一方を上書きします")
            .arg(Names(f.names));
    case FindingKind::Encoding:
        return NameFaultText(f) + FromUtf8(u8": 名前が文字化けして展開されます");
    case FindingKind::CutShort:
        return FromUtf8(u8"zip が途中で切れています: ") +
               ReadFaultIn(f.readFault, f.reason, language) +
               FromUtf8(u8"。unzip も Windows も開けません");
    case FindingKind::Layout:
        // All three tests are needed. The row must have a file to stand under, no separate reason,
        // and a fault with a code. With a reason set or an Unknown fault, the case goes on to the
        // path below, which keeps the reason's place in FindingDetails.
        if (!f.fileBytes.empty() && f.reason.isEmpty() &&
            f.readFault.kind != ReadFault::Kind::Unknown) {
            // A package that could not be read, which the row names: its message is why.
            return ReadFaultIn(f.readFault, f.message, language);
        }
        // Layout rows that are left are worded like Img rows.
        [[fallthrough]];
    case FindingKind::Img: {
        // The viewer's own message, already in the chosen language.
        Finding inLanguage = f;
        // Only the copy's reason is replaced, so the caller's finding stays as it was.
        // FindingDetails then puts the sentence together from it. An Unknown fault returns the
        // reason unchanged, so a message without a code passes through as it is.
        inLanguage.reason = ReadFaultIn(f.readFault, f.reason, language);
        return FindingDetails(inLanguage);
    }
    }
    // Reached only by a value outside the cases above.
    return {};
}

// Joins up to two parts, changed windows and changed files. Two windows with 10 and 5 changed
// pixels and one changed file give "2 windows (15 pixels)" and "1 file" in Japanese, with a
// Japanese comma between them.
QString ChangesSummaryIn(const VersionChanges& changes, ToolLanguage language) {
    if (language == ToolLanguage::English) {
        return ChangesSummary(changes);
    }
    QStringList parts;
    if (!changes.windows.empty()) {
        // Summed in 64 bits, since the counts of several windows are added up.
        int64_t pixels = 0;
        for (const WindowChange& w : changes.windows) {
            pixels += w.pixels.count;
        }
        parts << FromUtf8(u8"%1 個のウィンドウが変化（%2 ピクセル）")
                     .arg(changes.windows.size())
                     .arg(pixels);
    }
    if (!changes.files.empty()) {
        parts << FromUtf8(u8"%1 個のファイルが変化").arg(changes.files.size());
    }
    // The view's own count is told only when neither windows nor files changed. Otherwise it would
    // come on top of changes that are already listed.
    if (parts.isEmpty() && changes.view.count != 0) {
        parts << FromUtf8(u8"表示が変化（%1 ピクセル）").arg(changes.view.count);
    }
    return parts.isEmpty() ? FromUtf8(u8"変化はありません") : parts.join(FromUtf8(u8"、"));
}

QString PanelLabelIn(const SheetPanel& panel, ToolLanguage language) {
    if (language == ToolLanguage::English) {
        return PanelLabel(panel);
    }
    const QString look = JapaneseLook(panel.look);
    // A negative element marks a panel without a line to name, so the label has only the window
    // and the look.
    if (panel.element < 0) {
        return panel.windowName + ": " + look;
    }
    return FromUtf8(u8"%1: %2 行目、%3").arg(panel.windowName).arg(panel.line).arg(look);
}

// Why a package was not written. The error's subject is the changing part of the sentence, and
// what it holds depends on the reason: a name, an output or the cause of a stop. Reasons without a
// sentence fall back to the English what().
QString PackageFailureText(const PackageWriteError& error, ToolLanguage language) {
    if (language == ToolLanguage::English) {
        return QString::fromStdString(error.what());
    }
    const QString subject = QString::fromStdString(error.subject);
    switch (error.why) {
    case PackageWriteError::Why::NothingLoaded:
        return FromUtf8(u8"スキンが読み込まれていないので、パッケージにするものがありません");
    case PackageWriteError::Why::SkinStopped:
        // Here the subject is set in brackets as the cause of the stop, not as a file name.
        return FromUtf8(u8"スキンを読み込めなかった（%1）ので、パッケージにするものがありません")
            .arg(subject);
    case PackageWriteError::Why::NameNotShiftJis:
        return FromUtf8(u8"%1 という名前は Shift-JIS で書けません: 名前を UTF-8 で書いてください")
            .arg(subject);
    case PackageWriteError::Why::OutputRefused:
        // The same sentence as for a failed picture export, with the output as %1 and the
        // translated reason as %2. One arg call fills both, so a percent marker in the output's
        // name stays as it is.
        return ToolTextOf(ToolText::ExportFailed, language)
            .arg(subject, OutputFailureReason(error.output, language));
    case PackageWriteError::Why::Other:
        break;
    }
    return QString::fromStdString(error.what());
}

// The viewer's words for what the repaired copy and the usage map found.

QString FindingKindIn(FindingKind kind, ToolLanguage language) {
    if (language == ToolLanguage::English) {
        return QString::fromUtf8(KindName(kind));
    }
    // Short labels without a full stop. JapaneseRepairReason uses them too, as the opening of a
    // sentence, so a change here shows in the repair text as well.
    switch (kind) {
    case FindingKind::Unreadable:
        return FromUtf8(u8"読めない");
    case FindingKind::Missing:
        return FromUtf8(u8"ファイルなし");
    case FindingKind::Depth:
        return FromUtf8(u8"色数");
    case FindingKind::Size:
        return FromUtf8(u8"大きさ");
    case FindingKind::BecomesKey:
        return FromUtf8(u8"透明になる");
    case FindingKind::NearKey:
        return FromUtf8(u8"マゼンタに近い");
    case FindingKind::Unused:
        return FromUtf8(u8"未使用");
    case FindingKind::CaseOnly:
        return FromUtf8(u8"大文字小文字");
    case FindingKind::CaseDuplicate:
        return FromUtf8(u8"大文字小文字の重複");
    case FindingKind::SameName:
        return FromUtf8(u8"同じ名前");
    case FindingKind::Litter:
        return FromUtf8(u8"不要なファイル");
    case FindingKind::Img:
        return FromUtf8(u8"img フォルダ");
    case FindingKind::Layout:
        return FromUtf8(u8"読み込みの停止");
    case FindingKind::UnsafeName:
        return FromUtf8(u8"危険な名前");
    case FindingKind::Collision:
        return FromUtf8(u8"名前の衝突");
    case FindingKind::Encoding:
        return FromUtf8(u8"名前の文字コード");
    case FindingKind::CutShort:
        return FromUtf8(u8"途中で切れた zip");
    }
    // A kind without a label of its own shows its English name and not an empty one.
    return QString::fromUtf8(KindName(kind));
}

namespace {

QString JapaneseRepairKind(RepairKind kind) {
    switch (kind) {
    case RepairKind::Converted:
        return FromUtf8(u8"変換");
    case RepairKind::NotConverted:
        return FromUtf8(u8"変換できず");
    case RepairKind::Renamed:
        return FromUtf8(u8"名前を変更");
    case RepairKind::LeftOut:
        return FromUtf8(u8"除外");
    case RepairKind::Snapped:
        return FromUtf8(u8"色を補正");
    }
    return {};
}

// Why a file was not converted or was left out, from its code.
QString JapaneseRepairReason(const Repair& r) {
    // The result has no full stop at its end: JapaneseRepairDetails adds one together with what
    // became of the file.
    switch (r.why) {
    case Repair::Why::ChannelBits:
    case Repair::Why::AlphaChannel:
    case Repair::Why::ColoursChange: {
        // These three causes share one sentence and differ only in what would be lost. With
        // fromBits 64 and channelBits 16 the phrase is "16-bit channels" and the sentence says
        // that a 64-bit picture has them. The phrase is filled in first and then set into the
        // sentence as %2.
        const QString lost = r.why == Repair::Why::ChannelBits
                                 ? FromUtf8(u8"%1 ビットのチャンネル").arg(r.channelBits)
                             : r.why == Repair::Why::AlphaChannel ? FromUtf8(u8"アルファチャンネル")
                                                                  : FromUtf8(u8"変わってしまう色");
        return FromUtf8(u8"%1 ビットで%2があり、ファイルチェックが受け付けるどの色数でもそのまま"
                        u8"には保てません")
            .arg(r.fromBits)
            .arg(lost);
    }
    case Repair::Why::Litter:
        return FromUtf8(u8"ファイルマネージャーか zip ツールが残したものです");
    case Repair::Why::NameTaken:
        return FromUtf8(u8"大文字小文字か文字コードだけが違う名前のファイルが複製にあります");
    case Repair::Why::UnpacksWrongly:
        return FromUtf8(u8"%1: 複製のファイルはすべて一覧どおりの名前です")
            .arg(FindingKindIn(r.finding, ToolLanguage::Japanese));
    case Repair::Why::CannotRead:
        // section drops everything up to the first ": " of the reason, since the sentence already
        // says that the file cannot be read. "cannot read: no such file" would leave "no such
        // file", and later colons stay. The remainder is only the fallback for a fault without a
        // code; a reason without ": " leaves it empty.
        return FromUtf8(u8"読めません: %1")
            .arg(ReadFaultIn(r.readFault, r.reason.section(": ", 1), ToolLanguage::Japanese));
    case Repair::Why::None:
        break;
    }
    // Without a code the repair's own reason is used as it is.
    return r.reason;
}

// What was done to one file, worded to follow its name and a colon in RepairTextIn.
QString JapaneseRepairDetails(const Repair& r) {
    switch (r.kind) {
    case RepairKind::Converted:
        return FromUtf8(u8"%1 ビットを %2 ビットに、すべてのピクセルはそのまま")
            .arg(r.fromBits)
            .arg(r.toBits);
    case RepairKind::NotConverted:
        return JapaneseRepairReason(r) + FromUtf8(u8"。そのまま複製しました");
    case RepairKind::Renamed:
        // For this kind r.to is the new name, whereas Snapped below uses the same field for a
        // direction.
        return FromUtf8(u8"setting.txt の綴りどおり %1 に").arg(r.to);
    case RepairKind::LeftOut:
        return JapaneseRepairReason(r) + FromUtf8(u8"。複製には入れていません");
    case RepairKind::Snapped:
        // "away" means the pixels were moved off magenta; any other value reads as moved onto it.
        // The choice is made before arg, so both sentences take the pixel count as %1.
        return (r.to == "away" ? FromUtf8(u8"マゼンタに近い %1 ピクセルをマゼンタから離しました")
                               : FromUtf8(u8"マゼンタに近い %1 ピクセルをマゼンタにしました"))
            .arg(r.pixels);
    }
    return {};
}

} // namespace

// One line per repair in the order of the result, then a closing line with the number of files
// written and where they went. The text ends with a line feed.
QString RepairTextIn(const RepairResult& result, const std::string& out, ToolLanguage language) {
    if (language == ToolLanguage::English) {
        return QString::fromStdString(RepairText(result, out));
    }
    QStringList lines;
    for (const Repair& r : result.repairs) {
        // Each line goes through Printable by itself and the lines are joined only afterwards, so
        // the line feeds between them are not part of what it is given.
        lines << Printable(JapaneseRepairKind(r.kind) + " " + r.file + ": " +
                           JapaneseRepairDetails(r));
    }
    // Without repairs the closing line still follows, because files may have been written all the
    // same.
    const QString repaired = result.repairs.empty()
                                 ? FromUtf8(u8"修復するものはありませんでした")
                                 : FromUtf8(u8"%1 件を修復").arg(result.repairs.size());
    lines << Printable(FromUtf8(u8"%1、%2 個のファイルを %3 に書き込みました")
                           .arg(repaired)
                           .arg(result.written.size())
                           .arg(DisplayName(out)));
    return lines.join('\n') + '\n';
}

// Tells why no complete copy was made and, for most reasons with a sentence here, what is on the
// disk now. That second half matters to the user: either nothing was written or an incomplete copy
// is left.
QString RepairErrorIn(const RepairError& error, ToolLanguage language) {
    if (language == ToolLanguage::English) {
        return DisplayName(error.what());
    }
    const QString subject = DisplayName(error.subject);
    const QString nothing = FromUtf8(u8"何も書き込んでいません");
    switch (error.why) {
    case RepairError::Why::NothingLoaded:
        return FromUtf8(u8"スキンが読み込まれていないので、修復するものがありません");
    case RepairError::Why::OutThere:
        return FromUtf8(u8"%1 はすでにあります。%2").arg(subject, nothing);
    case RepairError::Why::NotFolder:
        return FromUtf8(u8"%1 はフォルダではありません。%2").arg(subject, nothing);
    case RepairError::Why::HoldsInput:
        return FromUtf8(u8"%1 には複製の元になるファイルがあります。%2").arg(subject, nothing);
    case RepairError::Why::ZipFailed:
        // The package error is optional and must be tested before it is read. Without it the case
        // leaves the switch and the English what() is shown.
        if (error.zip) {
            return PackageFailureText(*error.zip, language) + FromUtf8(u8"。") + nothing;
        }
        break;
    case RepairError::Why::Incomplete:
        // The one reason here that says files were left behind, so it names the folder of the
        // incomplete copy where others end with nothing written.
        return ToolTextOf(ToolText::ExportFailed, language)
                   .arg(subject, OutputFailureReason(error.output, language)) +
               FromUtf8(u8"。%1 の複製は不完全です").arg(DisplayName(error.folder));
    }
    return DisplayName(error.what());
}

QString UsedPlaceIn(const Viewer& viewer, const UsedRect& used, ToolLanguage language) {
    const WindowList& windows = viewer.Layout.Windows;
    // The index is tested at both ends before use: a negative one, or one past the list of the
    // layout now loaded, gives an empty name. The cast to size_t comes after the test for negative
    // values, which would otherwise turn into huge ones.
    QString place = used.window >= 0 && size_t(used.window) < windows.size()
                        ? DecodeSjis(windows[size_t(used.window)].Name)
                        : QString();
    const bool japanese = language == ToolLanguage::Japanese;
    if (used.line > 0) {
        // The marker is filled before the words join the name, so a percent sign in a window's
        // name is left alone. A line of 0 is not told.
        place += (japanese ? FromUtf8(u8" %1 行目") : QString(" line %1")).arg(used.line);
    }
    return place + (japanese ? FromUtf8(u8"、") + JapaneseLook(used.look)
                             : QString(", %1 look").arg(LookName(used.look)));
}

// One row of the usage map's legend: the rectangle's number, its x and y ranges, the place, what
// reads it, and then the remarks that apply.
QString UsedRectLineIn(const Viewer& viewer, const UsedRect& used, ToolLanguage language) {
    if (language == ToolLanguage::English) {
        return UsedRectLine(viewer, used);
    }
    auto span = [](int32_t from, int32_t to) {
        // The end is exclusive: 5 to 6 is the single pixel "5", and 5 to 9 reads "5..8".
        return to - from == 1 ? QString::number(from) : QString("%1..%2").arg(from).arg(to - 1);
    };
    QString text = UsedPlaceIn(viewer, used, language) + FromUtf8(u8"、");
    switch (used.reader) {
    case UsageReader::Image:
        text += FromUtf8(u8"画像");
        break;
    case UsageReader::Piece:
        text += FromUtf8(u8"組み立ての部品");
        break;
    case UsageReader::PaletteCell:
        text += FromUtf8(u8"パレットのセル %1").arg(used.paletteIndex);
        break;
    case UsageReader::ChipPixel:
        text += FromUtf8(u8"カラーチップの色");
        break;
    case UsageReader::ChipText:
        text += FromUtf8(u8"カラーチップの文字色");
        break;
    }
    // The remarks are added in a fixed order, each with its own leading comma, so any of them can
    // be left out without a trace.
    if (!used.shown) {
        text += FromUtf8(u8"、非表示");
    }
    if (used.optional) {
        text += FromUtf8(u8"、オプション");
    }
    // An empty list must skip the sentence, which would otherwise name no reader.
    if (!used.sharedWith.empty()) {
        QStringList others;
        for (const int n : used.sharedWith) {
            others << QString::number(n);
        }
        text += FromUtf8(u8"。%1 も読みます").arg(others.join(", "));
    }
    // The text goes in last on purpose. It holds a window's name, and a marker such as %2 in that
    // name would be filled by any arg call that came after it.
    return QString("%1: x %2, y %3: %4")
        .arg(used.number)
        .arg(span(used.rect.Left, used.rect.Right))
        .arg(span(used.rect.Top, used.rect.Bottom))
        .arg(text);
}

// For English the legend stays default-made, which leaves the wording to the code that draws the
// map. Otherwise it gets a function for the rows and the words for a file that nothing reads.
UsageLegend UsageLegendIn(ToolLanguage language) {
    if (language == ToolLanguage::English) {
        return {};
    }
    // The function captures nothing, so it can be kept and called after this one has returned. The
    // language is fixed because English has already left above.
    return {[](const Viewer& viewer, const UsedRect& used) {
                return UsedRectLineIn(viewer, used, ToolLanguage::Japanese);
            },
            FromUtf8(u8"このファイルを読むものはありません")};
}

// The whole sentence about a failed output, with its name as `shown`. OutputFailureReason gives
// only the second half of it.
QString OutputFailureIn(const std::string& shown, const OutputFailure& failure,
                        ToolLanguage language) {
    if (language == ToolLanguage::English) {
        return QString::fromStdString(OutputFailureText(shown, failure));
    }
    return ToolTextOf(ToolText::ExportFailed, language)
        .arg(QString::fromStdString(shown), OutputFailureReason(failure, language));
}
