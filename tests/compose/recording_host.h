// A host that records what the core shows and answers every question with No.
#pragma once

#include "base/bitmap.h"
#include "base/host.h"

#include <memory>
#include <vector>

// Tests pass it where the core wants a Host, then read the public lists. StateChanged and
// CloseMainWindow leave no trace, and the choosers return nullopt, as if cancelled.
class RecordingHost : public Host {
public:
    struct ProgressLog {
        int Top = 0;
        int Left = 0;
        int Width = 0;
        int Height = 0;
        int Max = 0;
        int Steps = 0;
        bool Alive = true;
    };

    // Texts from ShowMessage, AskYesNo and ShowError share this list in call order, with nothing
    // to tell which call added them.
    std::vector<AnsiString> Messages;
    // Every ViewChanged as a rectangle, in call order.
    std::vector<Rect> ViewChanges;
    // Shared with the Progress objects, so a log can still be read after the core has destroyed
    // its Progress.
    std::vector<std::shared_ptr<ProgressLog>> Progresses;

    void ShowMessage(const AnsiString& text) override { Messages.push_back(text); }
    bool AskYesNo(const AnsiString& text) override {
        Messages.push_back(text);
        return false;
    }
    bool InputQuery(const AnsiString&, const AnsiString&, QString&) override { return false; }
    void ShowError(const QString& text) override { Messages.push_back(text.toStdString()); }
    std::optional<std::string> ChooseFolder(const AnsiString&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> ChoosePicture(const AnsiString&) override { return std::nullopt; }
    std::unique_ptr<Progress> NewProgress(int top, int left, int width, int height,
                                          int max) override {
        // Steps and Alive keep their defaults, 0 and true.
        auto log = std::make_shared<ProgressLog>(ProgressLog{top, left, width, height, max});
        Progresses.push_back(log);
        return std::make_unique<RecordedProgress>(log);
    }
    void ViewChanged(int x, int y, int w, int h) override {
        // Turns a size into exclusive right and bottom edges: (2, 1, 3, 2) is stored as {2, 1, 5,
        // 3}.
        ViewChanges.push_back({x, y, x + w, y + h});
    }
    void StateChanged(Aspect) override {}
    void CloseMainWindow() override {}

private:
    class RecordedProgress : public Progress {
    public:
        explicit RecordedProgress(std::shared_ptr<ProgressLog> log) : log_(std::move(log)) {}
        // Lets a test see that the owner released the progress display.
        ~RecordedProgress() override { log_->Alive = false; }
        void Step() override { ++log_->Steps; }

    private:
        std::shared_ptr<ProgressLog> log_;
    };
};
