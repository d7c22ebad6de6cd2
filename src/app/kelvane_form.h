// The main window's core: the viewer's shared state, its menus and labels, and every command.
// The shell shows this state and forwards events; the headless host drives it in tests.
#pragma once

#include "base/ansi.h"
#include "base/host.h"
#include "base/menu.h"
#include "base/msg_table.h"
#include "compose/interaction.h"
#include "compose/viewer.h"
#include "lang/language_file.h"
#include "layout/reader.h"
#include "report/skin_report.h"

#include <QString>
#include <array>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class TZoomForm;

// A failure that stops the program's start.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Label {
    QString Caption;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

class TKelvaneForm {
public:
    // `programDir` holds setting.txt, language.txt and img/; `settingsFile` is the settings file.
    // Raises StartupError (or a file error) when the program cannot start.
    TKelvaneForm(Host& host, std::filesystem::path programDir, std::filesystem::path settingsFile);
    TKelvaneForm(const TKelvaneForm&) = delete;
    TKelvaneForm& operator=(const TKelvaneForm&) = delete;

    // The magnifier, created after this form.
    TZoomForm* ZoomForm = nullptr;

    // What the shell shows.
    QString Caption;
    QString ApplicationTitle;
    int Left = 20;
    int Top = 20;
    int ClientWidth = 848;
    int ClientHeight = 564;
    Label Label1;
    Label Label2;
    bool StartupPictureVisible = true;
    MenuItem MainMenu1;

    // Shared state of the viewer.
    std::array<std::string, 3> SkinDir; // native folders, each ending in "/"
    std::string OpenDir1;
    std::string OpenDir2;
    AnsiString TitleText;
    bool Creating = true;
    AnsiString LanguageName;
    LanguageFile LangTable;
    MsgTable Msg;
    Viewer V;
    // Why the last reading of setting.txt stopped at a line; empty when it did not.
    std::string LayoutErrorReason;
    // Why the last load pass stopped; nothing when it ran to its end. The hand-out report
    // shows it.
    std::optional<LoadStop> LastLoadStop;

    // Menu items by component name.
    MenuItem& Item(const std::string& name);

    // Commands and events. Each runs guarded: a failure that leaves it is shown with the
    // standard error display and the program goes on.
    void Open1Click(MenuItem&) {
        Guard([&] { BrowseSkinFolder(1); });
    }
    void W1Click(MenuItem&) {
        Guard([&] { BrowseSkinFolder(2); });
    }
    void R1Click(MenuItem&) {
        Guard([&] { LoadSkin(); });
    }
    void Exit1Click(MenuItem&);
    void H1Click(MenuItem&);
    void N256C1Click(MenuItem&);
    void M2Click(MenuItem&);
    void H2Click(MenuItem&);
    // Hand-out report: shows or hides the shell's report window.
    void Report1Click(MenuItem& item);
    void Z1Click(MenuItem&);
    void NSetClick(MenuItem& item);
    void S2Click(MenuItem&);
    void NShowWindowClick(MenuItem& item);
    void NLangSetClick(MenuItem& item);
    // Paths dropped from a file manager onto the window.
    void WMDropFiles(const std::vector<std::string>& paths);
    void ImageBackMouseDown(MouseButton button, int x, int y);
    void ImageBackMouseMove(bool leftHeld, int x, int y);
    void ImageBackMouseUp(MouseButton button, int x, int y);
    // The window may change its size only while it is being created.
    bool FormCanResize() const { return Creating; }
    // Writes the settings file and frees the bitmaps.
    void FormClose();

    // The steps the commands are made of.
    void BrowseSkinFolder(int which);
    // Runs the load pass; tells the host when it has ended, however it ended.
    void LoadSkin();
    // The folders of the three file lists: the skin folder, its basic_interface folder (any
    // letter case) and the program's img folder.
    std::array<std::filesystem::path, 3> SkinFolders() const;
    // Makes the Show menu one check item per window line read.
    void FillShowMenu(const std::vector<ShowItem>& items);
    bool ReadLayout();
    void ApplyCheckedSet();
    // Places, shows and hides every window as the set of this Set-menu item says and redraws.
    void ApplySet(MenuItem& item);
    void RedrawAllWindows();
    void ReadLanguageFile();
    void ReapplyLanguage();

    // Options a shell sets before the first load; none of them redraws.
    // The optional images and texts (M2).
    void SetOptionalShown(bool shown);
    // The file check during loads (N256C1).
    void SetFileCheck(bool on);
    // Checks the Set-menu item of layout set `set` (0 to 8 the user's, kPresetUsual,
    // kPresetFried), so that the next load applies it.
    void CheckLayoutSet(int set);
    // Switches to the language of language.txt with this name; false when it has none.
    bool ChooseLanguage(const AnsiString& name);

    const std::filesystem::path& ProgramDir() const { return programDir_; }
    const std::filesystem::path& SettingsFile() const { return settingsFile_; }

private:
    void BuildMenu();
    // Live reload and pixel info, the options for skin authors.
    void AddAuthorOptions();
    void SetSkinFolder(const std::string& path);
    void EnableLoadedCommands();
    void RunLoadPass();
    void Guard(const std::function<void()>& command, bool menusMayChange = true);
    // Runs a mouse handler of the view, then lets the magnifier follow the pointer.
    void OnMouse(const std::function<void()>& handler, int x, int y);
    MenuItem* CheckedSetItem();
    MenuItem* LanguageItem(const AnsiString& name);
    void ViewChangedWhole();

    Host& host_;
    std::filesystem::path programDir_;
    std::filesystem::path settingsFile_;
};
