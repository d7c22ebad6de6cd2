/*
 * Gathers what the program starts with and turns it into texts. The title comes from setting.txt,
 * and the presence of language.txt decides the default language, which the settings file can then
 * replace. An empty setting.txt ends the start with an exception that carries the language to
 * report it in. The remaining functions take the gathered values and choose the error text, the
 * message table and the window caption from them.
 */
#include "app/program_start.h"

#include "app/recent_skins.h"
#include "base/limits.h"
#include "io/ini_file.h"
#include "io/text_file.h"
#include "present/tool_texts.h"

#include <algorithm>

namespace {

// The settings' section of the main window.
constexpr const char* kMain = "Main";

} // namespace

ProgramStart ReadProgramStart(const std::filesystem::path& programDir,
                              const std::filesystem::path& settingsFile) {
    ProgramStart start;
    // This title stands when there is no setting.txt: a missing file is no error, only an empty
    // one is.
    start.title = "Kelvane NotFound Setting.txt!";
    const std::filesystem::path setting = programDir / "setting.txt";
    if (std::filesystem::is_regular_file(setting)) {
        const std::vector<AnsiString> lines = ReadLines(setting);
        if (lines.empty()) {
            // Said in the language the settings would have chosen.
            const AnsiString language =
                IniFile(settingsFile)
                    .ReadString(kMain, "Language",
                                std::filesystem::is_regular_file(programDir / "language.txt")
                                    ? "English"
                                    : "Japanese");
            throw StartupError(setting.string() + " holds no line: the first line must be the "
                                                  "title of the layout description.",
                               setting.string(), language);
        }
        // The first two characters are dropped whatever they are, so "//My skin" gives "My skin".
        // A line of two characters or fewer gives an empty title, not the default above.
        start.title = lines[0].size() > 2 ? lines[0].substr(2) : AnsiString();
    }

    const std::filesystem::path language = programDir / "language.txt";
    if (std::filesystem::is_regular_file(language)) {
        start.language = "English";
        start.languageFile = true;
        start.languages = ParseLanguageFile(ReadLines(language));
    } else {
        start.language = "Japanese";
    }

    const IniFile ini(settingsFile);
    start.top = ini.ReadInteger(kMain, "Top", 20);
    start.left = ini.ReadInteger(kMain, "Left", 20);
    start.width = ini.ReadInteger(kMain, "Width", 848);
    start.height = ini.ReadInteger(kMain, "Height", 564);
    start.openDir1 =
        ini.ReadString(kMain, "OpenDir1", "C:\\Program Files\\Halvorn\\Duskmere\\skin");
    start.openDir2 = ini.ReadString(kMain, "OpenDir2", "C:\\My Documents");
    start.optionalShown = ini.ReadBool(kMain, "Text", false);
    start.fileCheck = ini.ReadBool(kMain, "Check", false);
    // The default found above is passed in as the fallback, so this must come after the
    // language.txt step.
    start.language = ini.ReadString(kMain, "Language", start.language);
    start.liveReload = ini.ReadBool(kMain, "LiveReload", true);
    start.pixelInfo = ini.ReadBool(kMain, "PixelInfo", false);
    start.recentSkins = ReadRecentSkins(ini);
    // A size beyond the limits gives the default, so a damaged file cannot keep the program
    // from starting.
    if (start.width < 1 || start.width > limits::kMaxViewSide || start.height < 1 ||
        start.height > limits::kMaxViewSide ||
        int64_t(start.width) * start.height > limits::kMaxBitmapPixels / 4) {
        // Both sides go back together, even when one alone is out of range. The area is multiplied
        // in 64 bits, because two large sides could overflow an int.
        start.width = 848;
        start.height = 564;
    }
    return start;
}

QString StartupErrorText(const StartupError& error) {
    // The exception's own message is in English, so it serves for any language but Japanese.
    const ToolLanguage language = ToolLanguageFor(error.language);
    if (language == ToolLanguage::English) {
        return QString::fromStdString(error.what());
    }
    return ToolTextOf(ToolText::SettingHoldsNoLine, language)
        .arg(QString::fromStdString(error.setting));
}

bool HasLanguage(const LanguageFile& languages, const AnsiString& name) {
    return std::find(languages.Sections.begin(), languages.Sections.end(), name) !=
           languages.Sections.end();
}

MsgTable MessagesIn(const LanguageFile& languages, const AnsiString& language) {
    if (!HasLanguage(languages, language)) {
        // The choice is made for the table as a whole: an unknown language takes no text from
        // language.txt.
        return BuiltInMessages();
    }
    MsgTable msg;
    for (size_t i = 0; i < msg.size(); ++i) {
        // The messages follow the menu texts in the entry order: one program name, 25 main menu
        // items, one caption and 7 magnifier items put msg[0] at entry 34.
        msg[i] = LanguageText(languages, language, kFirstMessageEntry + int(i));
    }
    return msg;
}

QString MainCaption(const AnsiString& title, const SkinPlace& place) {
    if (place.empty()) {
        return DecodeSjis(title);
    }
    return QString::fromStdString(place.Name()) + " - " + DecodeSjis(title);
}
