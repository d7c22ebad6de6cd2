// What the program starts from, read the same way by the main form and by kelvane-render: the
// title of the layout description, the languages of language.txt, and the window and options
// of the settings file.
#pragma once

#include "base/ansi.h"
#include "base/msg_table.h"
#include "lang/language_file.h"
#include "skin/skin_place.h"

#include <QString>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// A failure that stops the program's start: `setting` holds no line. `language` is the one
// the program would have started in.
class StartupError : public std::runtime_error {
public:
    StartupError(const std::string& message, std::string settingFile, AnsiString languageName)
        : std::runtime_error(message), setting(std::move(settingFile)),
          language(std::move(languageName)) {}

    std::string setting;
    AnsiString language;
};

// What the error says, in the language the program would have started in; in English its own
// message.
QString StartupErrorText(const StartupError& error);

// The texts a language replaces, in entry order: the program's name, the main window's menu
// items, the magnifier's caption and menu items, then the message table.
inline const char* const kMainMenuEntries[] = {
    "File1", "Open1", "W1",    "Exit1", "O1",  "H1",  "N256C1", "M2", "H2",
    "Z1",    "R1",    "Show1", "S1",    "S2",  "N4",  "N5",     "N6", "N7",
    "N8",    "N9",    "N10",   "N11",   "N12", "N13", "N14",
};
inline const char* const kZoomMenuEntries[] = {"O1", "W1", "Close1", "N1", "N2", "N3", "N4"};
constexpr int kProgramNameEntry = 0;
constexpr int kFirstMainMenuEntry = kProgramNameEntry + 1;
constexpr int kZoomCaptionEntry = kFirstMainMenuEntry + int(std::size(kMainMenuEntries));
constexpr int kFirstZoomMenuEntry = kZoomCaptionEntry + 1;
constexpr int kFirstMessageEntry = kFirstZoomMenuEntry + int(std::size(kZoomMenuEntries));
static_assert(kFirstMessageEntry + kMsgCount == kLanguageEntries);

struct ProgramStart {
    // setting.txt's first line without its "//".
    AnsiString title;
    // language.txt, when there is one.
    bool languageFile = false;
    LanguageFile languages;
    // The language the settings file chose, or the program's first one.
    AnsiString language;
    // The main window's place and its view's size (the default where the file's is beyond the
    // limits).
    int left = 20;
    int top = 20;
    int width = 848;
    int height = 564;
    std::string openDir1;
    std::string openDir2;
    bool optionalShown = false;
    bool fileCheck = false;
    bool liveReload = true;
    bool pixelInfo = false;
    // The skins opened last, newest first (recent_skins.h).
    std::vector<std::string> recentSkins;
};

// Raises StartupError (or a file error) when the program cannot start.
ProgramStart ReadProgramStart(const std::filesystem::path& programDir,
                              const std::filesystem::path& settingsFile);

bool HasLanguage(const LanguageFile& languages, const AnsiString& name);

// The message table in `language`; the built-in one when language.txt has no such language.
MsgTable MessagesIn(const LanguageFile& languages, const AnsiString& language);

// The main window's caption: the skin's name and the description's title.
QString MainCaption(const AnsiString& title, const SkinPlace& place);
