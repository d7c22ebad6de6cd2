// The host of the real program: Qt dialogs, message boxes and progress bars.
#pragma once

#include "base/host.h"

// Declared only, since pointers need no more; the code that includes this header is spared the
// windows' own headers.
class AuthorTools;
class MainWindow;
class ReportWindow;
class UsageWindow;
class ZoomWindow;

class QtHost : public Host {
public:
    // Set from outside and not owned: the host never deletes them. Each may be null, and notices
    // then skip that window, but NewProgress needs `main`. A pointer must be cleared before its
    // window is destroyed, or the next notice would use it.
    MainWindow* main = nullptr;
    ZoomWindow* zoom = nullptr;
    AuthorTools* tools = nullptr;
    ReportWindow* report = nullptr;
    UsageWindow* usage = nullptr;

    void ShowMessage(const AnsiString& text) override;
    bool AskYesNo(const AnsiString& text) override;
    bool InputQuery(const AnsiString& caption, const AnsiString& prompt, QString& value) override;
    void ShowError(const QString& text) override;
    std::optional<std::string> ChooseFolder(const AnsiString& title,
                                            const std::string& start) override;
    std::optional<std::string> ChoosePicture(const AnsiString& filter) override;
    std::optional<std::string> ChooseOpenFile(const QString& title, const QString& filter,
                                              const std::string& start) override;
    std::optional<std::string> ChooseSaveFile(const QString& title, const QString& filter,
                                              const std::string& suggested) override;
    // Top comes before left here, unlike in Qt's rectangles.
    std::unique_ptr<Progress> NewProgress(int top, int left, int width, int height,
                                          int max) override;
    void ViewChanged(int x, int y, int w, int h) override;
    void StateChanged(Aspect aspect) override;
    void CloseMainWindow() override;
};
