/*
 * Holds the tools' texts in English and Japanese side by side and hands out one of them as a
 * QString. ToolLanguageFor reduces a language name to one of the two, and ToolTextOf looks up the
 * pair and picks from it. Placeholders such as %1 stay in the text for the caller to fill.
 */
#include "app/tool_texts.h"

namespace {

// Both pointers refer to string literals, so a Texts can be copied freely and owns nothing.
struct Texts {
    const char8_t* english;
    const char8_t* japanese;
};

Texts TextsOf(ToolText text) {
    switch (text) {
    case ToolText::ToolsMenu:
        // The letter after & is the item's access key. Within each language the menu texts use
        // different letters, so a new item needs one that is still free in both.
        return {u8"&Tools", u8"ツール(&T)"};
    case ToolText::HandOutReport:
        return {u8"Hand-out &report", u8"配布前レポート(&R)"};
    case ToolText::LiveReload:
        return {u8"&Live reload", u8"自動再読込(&L)"};
    case ToolText::PixelInfo:
        return {u8"&Pixel info", u8"ピクセル情報(&P)"};
    case ToolText::OpenPackage:
        return {u8"Open pac&kage...", u8"パッケージを開く(&K)..."};
    case ToolText::OpenPackageTitle:
        return {u8"Open a skin package", u8"スキンのパッケージを開く"};
    case ToolText::PackageFilter:
        // The patterns in brackets are what the file dialog filters by, so they have to be the
        // same in both languages.
        return {u8"Skin packages (*.zip *.lzh *.lha *.7z)",
                u8"スキンのパッケージ (*.zip *.lzh *.lha *.7z)"};
    case ToolText::MakePackage:
        return {u8"Make &hand-out package...", u8"配布パッケージを作る(&H)..."};
    case ToolText::MakePackageTitle:
        return {u8"Save the hand-out package", u8"配布パッケージの保存先"};
    case ToolText::ZipFilter:
        return {u8"Zip packages (*.zip)", u8"zipパッケージ (*.zip)"};
    case ToolText::PackageWritten:
        // %1 is the package and %2 the count in both texts. The numbers, not the positions, tie
        // values to places, so a translation may reorder them.
        return {u8"%1 holds the skin's %2 files.", u8"%1 にスキンのファイル %2 個を入れました。"};
    case ToolText::PackageRefused:
        return {u8"The hand-out report finds %1 problems that keep the skin from working: no "
                u8"package was written.",
                u8"配布前レポートに、スキンが正しく動かない問題が %1 件あります。パッケージは"
                u8"作っていません。"};
    case ToolText::CompareWith:
        return {u8"&Compare with...", u8"別の版と比較(&C)..."};
    case ToolText::CompareWithOpened:
        return {u8"Compare with the version at &open", u8"開いた時の版と比較(&O)"};
    case ToolText::OtherVersion:
        return {u8"Show the other &version", u8"もう一方の版を表示(&V)"};
    case ToolText::EndComparison:
        // The access key differs here: N in English, E in Japanese.
        return {u8"E&nd comparison", u8"比較を終了(&E)"};
    case ToolText::ContactSheet:
        return {u8"Contact &sheet...", u8"全ボタン一覧を保存(&S)..."};
    case ToolText::ChooseOtherVersion:
        return {u8"Choose the other version of the skin", u8"比較するスキンのフォルダを選択"};
    case ToolText::CompareStatus:
        // The shortcut is written out in both texts, so a change of the key has to be made in each
        // of them too.
        return {u8"Compared with %1: %2. On the view: %3 (Ctrl+T switches)",
                u8"%1 と比較: %2。表示中: %3 (Ctrl+T で切替)"};
    case ToolText::VersionAtOpen:
        return {u8"the version at open", u8"開いた時の版"};
    case ToolText::CurrentVersion:
        return {u8"the current version", u8"現在の版"};
    case ToolText::CannotCompare:
        return {u8"Cannot compare with %1: %2", u8"%1 と比較できません: %2"};
    case ToolText::ContactSheetTitle:
        return {u8"Save the contact sheet", u8"全ボタン一覧の保存"};
    }
    // Reached only by a value that no case above handles; it gives an empty text in either
    // language.
    return {u8"", u8""};
}

} // namespace

ToolLanguage ToolLanguageFor(const AnsiString& languageName) {
    // The name must match exactly, so an empty or differently spelled one gives English.
    return languageName == "Japanese" ? ToolLanguage::Japanese : ToolLanguage::English;
}

QString ToolTextOf(ToolText text, ToolLanguage language) {
    const Texts t = TextsOf(text);
    const char8_t* chosen = language == ToolLanguage::Japanese ? t.japanese : t.english;
    // The u8 literals are UTF-8 whatever the compiler's own character set; the cast is needed
    // because they are char8_t and fromUtf8 is given plain char here.
    return QString::fromUtf8(reinterpret_cast<const char*>(chosen));
}
