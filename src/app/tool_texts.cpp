#include "app/tool_texts.h"

namespace {

struct Texts {
    const char8_t* english;
    const char8_t* japanese;
};

Texts TextsOf(ToolText text) {
    switch (text) {
    case ToolText::ToolsMenu:
        return {u8"&Tools", u8"ツール(&T)"};
    case ToolText::HandOutReport:
        return {u8"Hand-out &report", u8"配布前レポート(&R)"};
    case ToolText::LiveReload:
        return {u8"&Live reload", u8"自動再読込(&L)"};
    case ToolText::PixelInfo:
        return {u8"&Pixel info", u8"ピクセル情報(&P)"};
    }
    return {u8"", u8""};
}

} // namespace

ToolLanguage ToolLanguageFor(const AnsiString& languageName) {
    return languageName == "Japanese" ? ToolLanguage::Japanese : ToolLanguage::English;
}

QString ToolTextOf(ToolText text, ToolLanguage language) {
    const Texts t = TextsOf(text);
    const char8_t* chosen = language == ToolLanguage::Japanese ? t.japanese : t.english;
    return QString::fromUtf8(reinterpret_cast<const char*>(chosen));
}
