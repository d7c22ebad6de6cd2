// The main window's core: the viewer's shared state, its menus and labels, and every command.
// The shell shows this state and forwards events; the headless host drives it in tests.
#pragma once

#include "authoring/version_compare.h"
#include "base/ansi.h"
#include "base/host.h"
#include "base/menu.h"
#include "base/msg_table.h"
#include "compose/interaction.h"
#include "compose/viewer.h"
#include "lang/language_file.h"
#include "layout/reader.h"
#include "session/skin_session.h"

#include <QString>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class TZoomForm;
class ProtectedFiles;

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
    // Native folders, each ending in "/"; SkinDir[0] may be a package ("Blue.zip/").
    std::array<std::string, 3> SkinDir;
    std::string OpenDir1;
    std::string OpenDir2;
    AnsiString TitleText;
    bool Creating = true;
    AnsiString LanguageName;
    LanguageFile LangTable;
    MsgTable Msg;
    Viewer V;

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
    // Tools > Show the other version: exchanges the two versions on the view.
    void OtherVersionClick(MenuItem&);
    void EndComparisonClick(MenuItem&);
    // Tools > Contact sheet...: every look of every window of the skin on the view, as a PNG.
    void ContactSheetClick(MenuItem&);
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
    void ImageBackMouseDown(MouseButton button, int x, int y);
    void ImageBackMouseMove(bool leftHeld, int x, int y);
    void ImageBackMouseUp(MouseButton button, int x, int y);
    // The window may change its size only while it is being created.
    bool FormCanResize() const { return Creating; }
    // Writes the settings file and frees the bitmaps.
    void FormClose();

    // The steps the commands are made of.
    void BrowseSkinFolder(int which);
    void BrowsePackage();
    // Runs the load pass and commits what it staged; tells the host when it has ended, however
    // it ended.
    void LoadSkin();
    // Loads the skin again without a question or a message box, rereading setting.txt first
    // when `descriptionChanged`, and commits the new load only when it is whole: no stop, and
    // no file unreadable that the last load read. Every window keeps its place, visibility and
    // stacking; the checked set, the file check and the magnifier stay. Nothing when it
    // committed, else why not.
    std::optional<QuietFailure> ReloadQuietly(bool descriptionChanged);
    // What the last committed load found: its folders, its files and why it stopped. While a
    // comparison shows the other version, that version's load.
    const LoadRecord& LastLoad() const { return lastLoad_; }
    // Stages another version of the skin, read from `skin`, into `next` as this form would load
    // its own folder: the same program folder and layout description, the same options,
    // background and layout set, and the windows standing as they stand on the view. Asks
    // nothing of the file check; what the load says goes to `host`.
    LoadOutcome StageVersion(Viewer& next, const std::string& place, Host& host);
    // The comparison of the skin on the view with another version of it.
    const VersionComparison& Comparison() const { return compare_; }
    // Counts the committed loads, so that what follows them can tell a new one.
    uint64_t LoadCount() const { return loadCount_; }
    // Makes the Show menu one check item per window line read.
    void FillShowMenu(const std::vector<ShowItem>& items);
    void ApplyCheckedSet();
    // Places, shows and hides every window as the set of this Set-menu item says and redraws.
    void ApplySet(MenuItem& item);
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

    // The options for skin authors.
    bool LiveReloadOn() { return Item("LiveReload").Checked(); }
    bool PixelInfoOn() { return Item("PixelInfo").Checked(); }
    bool ReportShown() { return Item("Report1").Checked(); }
    void SetReportShown(bool shown);

    const std::filesystem::path& ProgramDir() const { return programDir_; }
    const std::filesystem::path& SettingsFile() const { return settingsFile_; }

private:
    void BuildMenu();
    // The captions of the Tools menu in the chosen language.
    void ApplyToolTexts();
    void SetSkinFolder(const std::string& path);
    // Where Make hand-out package offers to save: beside the skin, named after it.
    std::string SuggestedPackage() const;
    // What the viewer reads, which none of its outputs may replace.
    ProtectedFiles InputFiles() const;
    void EnableLoadedCommands();
    // What every load of the skin folder shares.
    LoadRequest BaseRequest() const;
    // Swaps the staged viewer in, brings the menus up to date with it and tells the host once.
    void Commit(Viewer&& next, LoadOutcome&& outcome);
    void Guard(const std::function<void()>& command, bool menusMayChange = true);
    // Runs a mouse handler of the view, then lets the magnifier follow the pointer.
    void OnMouse(const std::function<void()>& handler, int x, int y);
    MenuItem* CheckedSetItem();
    MenuItem* LanguageItem(const AnsiString& name);
    void ViewChangedWhole();
    // The whole view changed: the shell and the magnifier show it again.
    void ShowWholeView();
    // The checked layout set's windows, if a set is checked.
    const LayoutSet* CheckedSet();
    // Starts comparing with `other` (staged or kept), named so to the person.
    void StartComparison(KeptVersion other, const QString& name);
    // Compares with the version of the skin in the folder or package `path`; says why not.
    void CompareWithPlace(const std::string& path);
    // Ends a comparison, if one is active, with the current version on the view.
    void EndComparison();
    // Puts the current version back on the view before a command that changes it.
    void ShowCurrentVersion();
    // The comparison follows the view's arrangement after a command or a drag.
    void FollowComparison();
    void UpdateComparisonItems();

    Host& host_;
    std::filesystem::path programDir_;
    std::filesystem::path settingsFile_;
    LoadRecord lastLoad_;
    uint64_t loadCount_ = 0;
    // The skin as it was when its folder was opened: taken at the first whole load of a folder
    // chosen with Open, Open 2 or a drop.
    std::optional<KeptVersion> opened_;
    bool openedPending_ = false;
    VersionComparison compare_;
    // Where the last picture was exported to, for the next one.
    std::filesystem::path exportDir_;
    // The background picture last read.
    std::filesystem::path backgroundFile_;
};
