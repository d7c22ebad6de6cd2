// A host without a display: it records every message, question, progress bar and change of the
// view, and answers questions and dialogs from a script. The tests and kelvane-render run the
// program through it.
#pragma once

#include "base/bitmap.h"
#include "base/host.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class HeadlessHost : public Host {
public:
    struct Event {
        enum class Kind { Message, Question, Error, Input };
        Kind kind;
        QString text; // decoded for reading; messages keep their bytes in `bytes`
        AnsiString bytes;
        bool answer = false; // questions: Yes; input boxes: confirmed
    };
    struct ProgressRecord {
        int top = 0, left = 0, width = 0, height = 0, max = 0;
        int steps = 0;
        bool open = true;
    };

    // Answers to the next questions, in order; when they run out, `defaultAnswer`.
    std::deque<bool> answers;
    bool defaultAnswer = true;
    // What the next folder browser, picture dialog, input box and save-file dialog return
    // (nothing: cancelled).
    std::deque<std::optional<std::string>> folders;
    std::deque<std::optional<std::string>> pictures;
    std::deque<std::optional<QString>> inputs;
    // What the next file-open and file-save dialogs return (nothing: cancelled), and where each
    // dialog so far started or what it offered, in order.
    std::deque<std::optional<std::string>> openFiles;
    std::deque<std::optional<std::string>> saveFiles;
    std::vector<std::string> openFileStarts;
    std::vector<std::string> saveFileSuggestions;
    // Called for every event as it happens (the command-line tool prints them at once).
    std::function<void(const Event&)> onEvent;

    std::vector<Event> events;
    std::vector<ProgressRecord> progress;
    // Every ViewChanged as a rectangle, in call order.
    std::vector<Rect> viewChanges;
    std::vector<Aspect> stateChanges;
    bool closeRequested = false;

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
    std::unique_ptr<Progress> NewProgress(int top, int left, int width, int height,
                                          int max) override;
    void ViewChanged(int x, int y, int w, int h) override;
    void StateChanged(Aspect aspect) override;
    void CloseMainWindow() override { closeRequested = true; }

    // The texts of all messages and questions so far, as bytes, in order.
    std::vector<AnsiString> Texts() const;

private:
    void Record(Event e);
};
