#include "layout/reader.h"

#include "base/bitmap.h"
#include "layout/text.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// A line that breaks a rule of the format other than a bad number.
class BadLine : public std::runtime_error {
public:
    BadLine(const std::string& why, ReadFault::Kind kind) : std::runtime_error(why), kind_(kind) {}
    ReadFault::Kind Kind() const { return kind_; }

private:
    ReadFault::Kind kind_;
};

// The code of what went wrong while a line was read; Unknown for what no code is given for.
ReadFault FaultOf(const std::exception& e) {
    if (const auto* bad = dynamic_cast<const BadLine*>(&e)) {
        return {bad->Kind()};
    }
    if (const auto* value = dynamic_cast<const LayoutValueError*>(&e)) {
        return value->Fault();
    }
    return {};
}

// Cuts the fields of a line one at a time. A field is the text before the next ","; when no ","
// is left the field is empty and the rest stays, so every later field is empty too.
class FieldCutter {
public:
    explicit FieldCutter(std::string_view rest) : rest_(rest) {}

    std::string_view Next() {
        const size_t comma = rest_.find(',');
        if (comma == std::string_view::npos) {
            return {};
        }
        const std::string_view field = rest_.substr(0, comma);
        rest_.remove_prefix(comma + 1);
        return field;
    }

    // The text before the next "," or, without one, the whole rest.
    std::string_view NextOrRest() {
        return HasComma() ? Next() : std::exchange(rest_, std::string_view());
    }

    bool HasComma() const { return rest_.find(',') != std::string_view::npos; }
    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

// Looked up by string_view, so that a field is never copied just to be found.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using NameMap = std::unordered_map<AnsiString, int32_t, NameHash, std::equal_to<>>;

enum class Section { None, FileList, Windows };

// The state of one reading pass: the current section, the current window and both name maps.
class Reader {
public:
    Reader(LayoutModel& model, std::vector<ShowItem>& showItems)
        : model_(model), showItems_(showItems) {}

    void Apply(std::string_view line, int32_t lineNumber) {
        lineNumber_ = lineNumber;
        switch (line.front()) {
        case '-':
            SectionLine(line);
            return;
        case '.':
            WindowLine(line.substr(1));
            return;
        case '*':
            SelectionLine(TrimView(line.substr(1)));
            return;
        case '@':
            ColorChipLine(TrimView(line.substr(1)));
            return;
        default:
            break;
        }
        if (section_ == Section::FileList) {
            FileLine(line);
        } else if (section_ == Section::Windows) {
            ElementLine(line);
        }
    }

private:
    void SectionLine(std::string_view line) {
        static constexpr std::string_view kNames[3] = {"-A", "-B", "-C"};
        for (size_t i = 0; i < 3; ++i) {
            if (line == kNames[i]) {
                section_ = Section::FileList;
                fileList_ = i;
                return;
            }
        }
        throw BadLine("unknown section", ReadFault::Kind::UnknownSection);
    }

    void WindowLine(std::string_view afterDot) {
        const AnsiString& text = WithoutBlanks(afterDot);
        const size_t equals = text.find('=');
        const size_t comma = text.find(',');
        if (equals == AnsiString::npos || comma == AnsiString::npos || comma < equals) {
            throw BadLine("a window line needs a name, \"=\" and \",\"",
                          ReadFault::Kind::WindowLineForm);
        }
        const AnsiString name = text.substr(0, equals);
        FieldCutter fields(std::string_view(text).substr(equals + 1));
        const int32_t width = ParseInt(fields.Next());
        int32_t height = 0;
        int32_t left = 0;
        int32_t top = 0;
        int32_t flags = 0;
        if (!fields.HasComma()) {
            height = ParseInt(fields.Rest());
        } else {
            height = ParseInt(fields.Next());
            left = ParseInt(fields.Next());
            top = ParseInt(fields.Next());
            flags = ParseInt(fields.Rest());
        }

        const int index = int(model_.Windows.size());
        model_.Sets[kPresetUsual][name] = WindowDataSet{left, top, (flags & 1) != 0};
        model_.Sets[kPresetFried][name] = WindowDataSet{left, top, (flags & 2) != 0};
        showItems_.push_back(ShowItem{name, (flags & 1) != 0, index});
        vWindow window;
        window.Name = name;
        window.Width = width;
        window.Height = height;
        model_.Windows.push_back(std::move(window));
        windowNames_.insert_or_assign(name, index);
    }

    void SelectionLine(std::string_view name) {
        // A window may be named with the empty text, but an empty selection selects nothing.
        if (name.empty()) {
            throw BadLine("a window selection line needs a name",
                          ReadFault::Kind::SelectionNeedsName);
        }
        const auto found = windowNames_.find(name);
        if (found == windowNames_.end()) {
            throw BadLine("no window of this name above", ReadFault::Kind::NoSuchWindow);
        }
        currentWindow_ = found->second;
        section_ = Section::Windows;
    }

    void ColorChipLine(std::string_view name) {
        const int32_t code = FileCode(name);
        // A keyword names no bitmap to sample the palette from.
        if (code < 0) {
            throw BadLine("the colorchip must be a file", ReadFault::Kind::ColorChipNotFile);
        }
        model_.ColorChipIndex = code;
    }

    void FileLine(std::string_view line) {
        const size_t comma = line.find(',');
        if (comma == std::string_view::npos) {
            return;
        }
        const std::string_view name = TrimRightView(line.substr(0, comma));
        if (name.empty()) {
            return;
        }
        FieldCutter fields(line.substr(comma + 1));
        const int32_t width = EvalExpression(fields.Next());
        const int32_t height = EvalExpression(fields.NextOrRest());

        model_.FileList[fileList_].push_back(FileNameSize{AnsiString(name), width, height});
        model_.FileLines[fileList_].push_back(lineNumber_);
        fileNames_.insert_or_assign(AnsiString(name), fileCounter_++);
    }

    void ElementLine(std::string_view line) {
        FieldCutter fields(WithoutBlanks(line));
        const int32_t file = FileCode(fields.Next());
        const int32_t x = EvalExpression(fields.Next());
        const int32_t y = EvalExpression(fields.Next());
        const int32_t mode = EvalExpression(fields.Next());
        vWindow& window = model_.Windows[size_t(currentWindow_)];

        if (file == STRING || file == STRING2) {
            StrFontData font;
            font.FontName = AnsiString(fields.Next());
            font.Text = AnsiString(fields.Next());
            if (file == STRING) {
                font.Color = int32_t(PixelToColorValue(uint32_t(ParseInt(fields.Next()))));
            } else {
                font.ChipX = ParseInt(fields.Next());
                font.ChipY = ParseInt(fields.Next());
            }
            // On a text line the fourth field is the font size; the mode follows the keyword.
            Data element;
            element.File = file;
            element.X = x;
            element.Y = y;
            element.Mode = file == STRING ? 10 : 11;
            element.Arg3 = mode;
            element.Arg4 = int32_t(model_.Fonts.size());
            model_.Fonts.push_back(std::move(font));
            window.DataList.push_back(element);
            window.DataLines.push_back(lineNumber_);
            return;
        }

        // Modes 10 and 11 draw a text style; an image element has none.
        if (mode == 10 || mode == 11) {
            throw BadLine("text modes need STRING or STRING2",
                          ReadFault::Kind::TextModeNeedsString);
        }
        const int32_t arg1 = NumberOrFileCode(fields.Next());
        // Modes 8 and 9 take a colorchip row in Arg2; mode 9 also accepts a file's code there.
        const int32_t arg2 = mode == 8   ? EvalExpression(fields.Next())
                             : mode == 9 ? NumberOrFileCode(fields.Next())
                                         : FileCode(fields.Next());
        const int32_t arg3 = EvalExpression(fields.Next());
        const int32_t arg4 = EvalExpression(fields.Next());
        window.DataList.push_back(Data{file, x, y, mode, arg1, arg2, arg3, arg4});
        window.DataLines.push_back(lineNumber_);
    }

    // The line without blanks, in a buffer that is reused from line to line.
    const AnsiString& WithoutBlanks(std::string_view line) {
        scratch_.assign(line);
        RemoveBlanks(scratch_);
        return scratch_;
    }

    int32_t FileCode(std::string_view name) const {
        const auto found = fileNames_.find(name);
        if (found == fileNames_.end()) {
            throw BadLine("no file or keyword of this name above", ReadFault::Kind::NoSuchName);
        }
        return found->second;
    }

    // A number wins over a file of the same name.
    int32_t NumberOrFileCode(std::string_view field) const {
        if (const std::optional<int32_t> value = TryEvalExpression(field)) {
            return *value;
        }
        return FileCode(field);
    }

    LayoutModel& model_;
    std::vector<ShowItem>& showItems_;
    NameMap fileNames_{{"NONFILE", NONFILE},
                       {"BUFFEREXPORT", BUFFEREXPORT},
                       {"STRING", STRING},
                       {"STRING2", STRING2}};
    NameMap windowNames_;
    AnsiString scratch_;
    Section section_ = Section::None;
    size_t fileList_ = 0;
    int32_t currentWindow_ = -1;
    int32_t fileCounter_ = 0;
    int32_t lineNumber_ = 0;
};

} // namespace

ReadLayoutResult ReadLayoutLines(const std::vector<AnsiString>& lines, LayoutModel& model) {
    ReadLayoutResult result;
    model.Windows.clear();
    model.Fonts.clear();
    for (size_t i = 0; i < model.FileList.size(); ++i) {
        model.FileList[i].clear();
        model.FileLines[i].clear();
    }
    model.ColorChipIndex = -1;
    model.Lines = lines;

    Reader reader(model, result.showItems);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = StripCommentView(lines[i]);
        if (line.empty()) {
            continue;
        }
        try {
            reader.Apply(line, int32_t(i + 1));
        } catch (const std::exception& e) {
            // Whatever went wrong while a line was read, it is that line's error.
            model.ColorChipIndex = -1;
            result.status = ReadLayoutResult::Status::LineError;
            result.lineNumber = int(i + 1);
            result.rawLine = lines[i];
            result.reason = e.what();
            result.reasonFault = FaultOf(e);
            return result;
        }
    }
    if (model.ColorChipIndex == -1) {
        result.status = ReadLayoutResult::Status::NoColorChip;
    }
    return result;
}

AnsiString LineErrorMessage(const MsgTable& messages, int lineNumber, const AnsiString& rawLine) {
    return messages[kMsgSettingError] + "\n" + std::to_string(lineNumber) +
           messages[kMsgLineNumberSuffix] + "\n" + rawLine;
}

AnsiString ColorChipMessage(const MsgTable& messages) {
    return messages[kMsgSettingError] + "\n" + messages[kMsgNoColorChip];
}
