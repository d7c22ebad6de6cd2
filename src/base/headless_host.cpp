/*
 * Plays the person's part from queues filled beforehand and keeps what the program showed.
 * Messages, questions, input boxes and errors become events that pass through Record, while the
 * folder and picture dialogs only consume their queues. Progress bars write into records that stay
 * in the host after the bars are gone.
 */
#include "base/headless_host.h"

namespace {

class RecordedProgress : public Progress {
public:
    // Holds the vector and an index, not a pointer to the record: a later NewProgress may move the
    // records. The host must outlive the bar, as the destructor still writes to it.
    RecordedProgress(std::vector<HeadlessHost::ProgressRecord>& all, size_t index)
        : all_(all), index_(index) {}
    ~RecordedProgress() override { all_[index_].open = false; }
    void Step() override { ++all_[index_].steps; }

private:
    std::vector<HeadlessHost::ProgressRecord>& all_;
    size_t index_;
};

} // namespace

// Stores the event before the callback runs, so onEvent already finds it in `events`.
void HeadlessHost::Record(Event e) {
    events.push_back(std::move(e));
    if (onEvent) {
        onEvent(events.back());
    }
}

void HeadlessHost::ShowMessage(const AnsiString& text) {
    Record({Event::Kind::Message, DecodeSjis(text), text});
}

bool HeadlessHost::AskYesNo(const AnsiString& text) {
    // The answer is drawn before recording, so that the event carries it.
    bool answer = defaultAnswer;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    Record({Event::Kind::Question, DecodeSjis(text), text, answer});
    return answer;
}

bool HeadlessHost::InputQuery(const AnsiString& caption, const AnsiString& prompt, QString& value) {
    // An empty queue and a queued nullopt both mean cancelled; `value` is then left untouched.
    std::optional<QString> input;
    if (!inputs.empty()) {
        input = inputs.front();
        inputs.pop_front();
    }
    Record({Event::Kind::Input, DecodeSjis(caption) + "\n" + DecodeSjis(prompt),
            caption + "\n" + prompt, input.has_value()});
    if (input) {
        value = *input;
    }
    return input.has_value();
}

void HeadlessHost::ShowError(const QString& text) {
    Record({Event::Kind::Error, text, text.toStdString()});
}

std::optional<std::string> HeadlessHost::ChooseFolder(const AnsiString&, const std::string&) {
    if (folders.empty()) {
        return std::nullopt;
    }
    auto f = folders.front();
    folders.pop_front();
    return f;
}

std::optional<std::string> HeadlessHost::ChoosePicture(const AnsiString&) {
    if (pictures.empty()) {
        return std::nullopt;
    }
    auto p = pictures.front();
    pictures.pop_front();
    return p;
}

std::optional<std::string> HeadlessHost::ChooseSaveFile(const QString&, const QString&,
                                                        const std::string& suggested) {
    saveSuggestions.push_back(suggested);
    if (saveFiles.empty()) {
        return std::nullopt;
    }
    auto f = saveFiles.front();
    saveFiles.pop_front();
    return f;
}

std::unique_ptr<Progress> HeadlessHost::NewProgress(int top, int left, int width, int height,
                                                    int max) {
    progress.push_back({top, left, width, height, max, 0, true});
    return std::make_unique<RecordedProgress>(progress, progress.size() - 1);
}

void HeadlessHost::ViewChanged(int x, int y, int w, int h) {
    // Size becomes exclusive edges: (10, 20, 30, 40) is stored as {10, 20, 40, 60}.
    viewChanges.push_back({x, y, x + w, y + h});
}

void HeadlessHost::StateChanged(Aspect aspect) {
    stateChanges.push_back(aspect);
}

std::vector<AnsiString> HeadlessHost::Texts() const {
    std::vector<AnsiString> texts;
    for (const Event& e : events) {
        // Errors and input boxes are left out.
        if (e.kind == Event::Kind::Message || e.kind == Event::Kind::Question) {
            texts.push_back(e.bytes);
        }
    }
    return texts;
}
