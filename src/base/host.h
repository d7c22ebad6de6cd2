// The one way from the program to a person. The Qt shell and the headless host implement it.
#pragma once

#include "base/ansi.h"

#include <QString>
#include <memory>
#include <optional>
#include <string>

// A progress bar on the main window, shown while it lives. Every bar of the program has this
// place and size.
constexpr int kProgressTop = 224;
constexpr int kProgressLeft = 156;
constexpr int kProgressWidth = 297;
constexpr int kProgressHeight = 21;

class Progress {
public:
    virtual ~Progress() = default;
    virtual void Step() = 0;
};

// Parts of the windows' state that the core changed and the shell must show again.
enum class Aspect {
    MainCaption,  // the main window's caption and the application title
    Labels,       // Label1, Label2 (captions and places) and the start-up picture
    MainMenu,     // the main menu: items, captions, check marks, enabled states
    ZoomWindow,   // the magnifier: shown or hidden, place, size, stacking
    ZoomCaption,  // the magnifier's caption and menu
    ZoomPicture,  // the magnifier's enlarged picture
    StatusLine,   // the status line under the view (live reload's failures)
    SkinLoaded,   // a load pass ended, however it ended (the hand-out report follows it)
    LoadAttempt,  // why the last load attempt that committed nothing stopped, or that it did not
    ReportWindow, // the hand-out report's window: shown or hidden
    ShownVersion, // a comparison began, ended, or put the other version of the skin on the view
    UsageWindow,  // the usage map's window: shown or hidden, or asked for another file
    ToolTexts,    // the language of the tools for skin authors
};

class Host {
public:
    virtual ~Host() = default;

    // A simple message box with an OK button.
    virtual void ShowMessage(const AnsiString& text) = 0;
    // A confirmation with Yes and No; true only for Yes.
    virtual bool AskYesNo(const AnsiString& text) = 0;
    // An input box; false when the person cancels, else `value` holds the text entered.
    virtual bool InputQuery(const AnsiString& caption, const AnsiString& prompt,
                            QString& value) = 0;
    // The standard error display for a failure that left a command.
    virtual void ShowError(const QString& text) = 0;

    // The folder browser, starting at `start` (a native path, may be empty); nothing when
    // cancelled.
    virtual std::optional<std::string> ChooseFolder(const AnsiString& title,
                                                    const std::string& start) = 0;
    // The picture-open dialog with a filter of the form "Name(*.a,*.b)|*.a;*.b".
    virtual std::optional<std::string> ChoosePicture(const AnsiString& filter) = 0;
    // A file-open dialog with a Qt filter ("Name (*.a *.b)"), starting at `start` (a file to
    // select, a folder, or empty); nothing when cancelled.
    virtual std::optional<std::string> ChooseOpenFile(const QString& title, const QString& filter,
                                                      const std::string& start) = 0;
    // A file-save dialog with a Qt filter, offering the path `suggested`; nothing when
    // cancelled. The dialog asks before a file is written over.
    virtual std::optional<std::string> ChooseSaveFile(const QString& title, const QString& filter,
                                                      const std::string& suggested) = 0;

    // A progress bar at top, left with the given size and maximum, stepping by one.
    virtual std::unique_ptr<Progress> NewProgress(int top, int left, int width, int height,
                                                  int max) = 0;

    // The view changed inside the rectangle (x, y, w, h) of view pixels.
    virtual void ViewChanged(int x, int y, int w, int h) = 0;
    // Some other state changed and must be shown again.
    virtual void StateChanged(Aspect aspect) = 0;
    // Exit: close the main window as if the person closed it.
    virtual void CloseMainWindow() = 0;
};
