// The main window's core: its menus, captions, labels, language, window settings and dialogs,
// each menu bound to a call of the skin session, which holds the skin and its options. The
// shell shows this state and forwards events; the headless host drives it in tests.
#pragma once

#include "app/program_start.h"
#include "authoring/version_compare.h"
#include "base/ansi.h"
#include "base/host.h"
#include "base/menu.h"
#include "base/msg_table.h"
#include "compose/interaction.h"
#include "lang/language_file.h"
#include "layout/reader.h"
#include "session/session.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TZoomForm;
class ProtectedFiles;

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

    // The chosen language, by its section's name in language.txt.
    const AnsiString& LanguageName() const { return languageName_; }
    // Where Open and Open 2 start browsing: the folders (or package) they last opened.
    const std::string& OpenDir1() const { return openDir1_; }
    const std::string& OpenDir2() const { return openDir2_; }

    // The skin, its options and its loads.
    SkinSession& Session() { return session_; }
    const SkinSession& Session() const { return session_; }
    // The main menu, and its items by component name.
    MenuItem& MainMenu() { return mainMenu_; }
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
    // Tools > Hand-out report: shows or hides the shell's report window.
    void Report1Click(MenuItem& item);
    // Tools > Open package: a package chosen with a file dialog opens as Open opens a folder.
    void OpenPackageClick(MenuItem&) {
        Guard([&] { BrowsePackage(); });
    }
    // Tools > Make hand-out package: the zip of the loaded skin, saved where the person says.
    void MakePackageClick(MenuItem&);
    // Tools > Compare with...: another folder of the skin, chosen as Open chooses one.
    void CompareWithClick(MenuItem&);
    // Tools > Compare with a package...: another version of the skin in a package.
    void CompareWithPackageClick(MenuItem&);
    // Tools > Compare with the version at open: the skin as this folder's first load found it.
    void CompareWithOpenedClick(MenuItem&);
    // Compares with the version of the skin in the folder or package `place`; says why not.
    void CompareWithPlace(const SkinPlace& place);
    // Tools > Show the other version: exchanges the two versions on the view.
    void OtherVersionClick(MenuItem&);
    void EndComparisonClick(MenuItem&);
    // Tools > Contact sheet...: every look of every window of the skin on the view, as a PNG.
    void ContactSheetClick(MenuItem&);
    // Tools > Recent skins: the folders and packages opened last, newest first; one of them
    // opens as a dropped one does.
    const std::vector<std::string>& RecentSkins() const { return recentSkins_; }
    void OpenRecentClick(MenuItem& item);
    // Opens the skin opened last (`kelvane --last`); false when there is none.
    bool OpenLastSkin();
    // Tools > Export picture: writes the view as it is, without what the shell draws over it,
    // to a PNG file that the person chooses.
    void ExportPictureClick(MenuItem&);
    void Z1Click(MenuItem&);
    void NSetClick(MenuItem& item);
    void S2Click(MenuItem&);
    void NShowWindowClick(MenuItem& item);
    void NLangSetClick(MenuItem& item);
    // Paths dropped from a file manager onto the window: a folder or a package opens.
    void WMDropFiles(const std::vector<std::string>& paths);
    // Opens the skin at a place decided where its path came in (the command line).
    void OpenSkinPlace(SkinPlace place);
    void ImageBackMouseDown(MouseButton button, int x, int y);
    void ImageBackMouseMove(bool leftHeld, int x, int y);
    void ImageBackMouseUp(MouseButton button, int x, int y);
    // The window may change its size only while it is being created.
    bool FormCanResize() const { return creating_; }
    // Writes the settings file and frees the bitmaps.
    void FormClose();

    // The comparison of the skin on the view with another version of it.
    const VersionComparison& Comparison() const { return compare_; }
    // Counts the committed loads, so that what follows them can tell a new one.
    uint64_t LoadCount() const { return session_.LoadCount(); }

    // Options a shell sets before the first load, through the session; none of them redraws.
    // The optional images and texts (M2).
    void SetOptionalShown(bool shown);
    // The file check during loads (N256C1).
    void SetFileCheck(bool on);
    // Checks the Set-menu item of layout set `set` (0 to 8 the user's, kPresetUsual,
    // kPresetFried), so that the next load applies it.
    void CheckLayoutSet(int set);

    // The options for skin authors.
    bool LiveReloadOn() const { return session_.LiveReloadOn(); }
    bool PixelInfoOn() const { return pixelInfo_; }
    void SetPixelInfo(bool on);
    bool ReportShown() const { return reportShown_; }
    void SetReportShown(bool shown);
    // Tools > Usage map, and a row of the report: the shell's usage map window, of file
    // `fileIndex` (-1: the file the window shows already).
    bool UsageMapShown() const { return usageMapShown_; }
    int UsageMapFile() const { return usageMapFile_; }
    void ShowUsageMap(int fileIndex);
    void SetUsageMapShown(bool shown);

    const std::filesystem::path& ProgramDir() const { return session_.ProgramDir(); }
    const std::filesystem::path& SettingsFile() const { return session_.SettingsFile(); }

private:
    // The steps the commands are made of.
    void BrowseSkinFolder(int which);
    void BrowsePackage();
    // Opens the skin at `place`: its name goes on the window and it loads.
    void OpenPlace(SkinPlace place);
    // Loads the skin at the session's place; the menus follow through Committed.
    void LoadSkin();
    // Makes the Show menu one check item per window line read.
    void FillShowMenu(const std::vector<ShowItem>& items);
    // Places, shows and hides every window as the set of this Set-menu item says and redraws.
    void ApplySet(MenuItem& item);
    void ReapplyLanguage();
    void BuildMenu();
    // One radio item of the Options menu per language of language.txt.
    void AddLanguageItems();
    // The captions of the Tools menu in the chosen language.
    void ApplyToolTexts();
    // Another skin, chosen where a path came in: the caption and labels name it.
    void SetSkinPlace(SkinPlace place);
    // Where Make hand-out package offers to save: beside the skin, named after it.
    std::string SuggestedPackage() const;
    // What the viewer reads, which none of its outputs may replace.
    ProtectedFiles InputFiles() const;
    void EnableLoadedCommands();
    // The menus follow a committed load.
    void Committed(const LoadOutcome& outcome);
    // The comparison's changes, its menu items and the view follow the session's versions.
    void ShownVersionChanged(bool viewChanged);
    // The check marks follow the session's options.
    void SyncOptionItems();
    void Guard(const std::function<void()>& command, bool menusMayChange = true);
    // Runs a mouse handler of the view, then lets the magnifier follow the pointer.
    void OnMouse(const std::function<void()>& handler, int x, int y);
    MenuItem* LanguageItem(const AnsiString& name);
    // The whole view changed: the shell and the magnifier show it again.
    void ShowWholeView();
    void UpdateComparisonItems();
    // The committed load's place goes first in the recent skins and their menu.
    void RememberRecent();
    void FillRecentMenu();
    // The folder beside the skin, where its other versions and outputs usually lie.
    std::filesystem::path BesideSkin() const;

    Host& host_;
    // The description's title, which the caption starts with.
    AnsiString titleText_;
    LanguageFile langTable_;
    AnsiString languageName_;
    std::string openDir1_;
    std::string openDir2_;
    // Only while the form is being created.
    bool creating_ = true;
    MenuItem mainMenu_;
    SkinSession session_;
    VersionComparison compare_{session_};
    bool pixelInfo_ = false;
    bool reportShown_ = false;
    bool usageMapShown_ = false;
    int usageMapFile_ = -1;
    // Where the last picture was exported to, for the next one.
    std::filesystem::path exportDir_;
    // The background picture last read.
    std::filesystem::path backgroundFile_;
    std::vector<std::string> recentSkins_;
    bool openingRecent_ = false;
};
