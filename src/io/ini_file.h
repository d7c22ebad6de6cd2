// The settings file: sections of "key=value" lines, keyed access without regard to letter case.
#pragma once

#include "base/ansi.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

class IniWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One use of the settings file: read it, change values in memory, and Commit them in one
// replacement of the file, so that a command that writes many keys writes the file once and a
// failure leaves the file as it was before the command.
class IniFile {
public:
    // Reads the file; a missing or unreadable file reads as empty (every key takes its default).
    // A file that exists but cannot be read is never replaced: Commit then fails. A UTF-8
    // byte-order mark at the start is no part of the first line, and a Commit keeps it.
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& Path() const { return path_; }

    // A missing key, or a value that is not a number, gives the default. "0x", "0X" and "$"
    // start a hexadecimal value.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
    AnsiString ReadString(std::string_view section, std::string_view key,
                          const AnsiString& def) const;
    // Any number other than 0 is true.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Each write creates the section and the key as needed or replaces an existing value, in
    // memory only: the file stays as it is until Commit.
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    void WriteString(std::string_view section, std::string_view key, const AnsiString& value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // Puts the writes made so far into the file, at once. Several programs may save into one
    // file: Commit holds a lock beside it (the file's name with ".lock") while it reads the
    // file again, applies this use's writes to what it holds now and replaces it, so that
    // another program's save in between is kept. A lock left by a process that died is taken
    // over; one that another process holds for longer than a few seconds fails the Commit.
    //
    // The new text is written to a file of the same folder that has no name until it is
    // complete, so that a crash or a full disk never leaves half a file, and a process killed
    // meanwhile leaves nothing behind. It is named only to take the file's place, or from the
    // start where the system has no nameless files: the file's name, ".saving." and 16
    // hexadecimal digits. Files of exactly that form that an earlier save left are removed by
    // the next. A link is followed and its target replaced; the new file keeps the old one's
    // permission bits. A file the user may not write is not replaced. Raises IniWriteError,
    // with the reason, when the file is not replaced, which leaves it as it was.
    void Commit() const;

private:
    // The lines from one section header to the next. The first block holds the lines before
    // the first header; its header is empty.
    struct Block {
        AnsiString header;
        std::vector<AnsiString> lines;
        // Behind the last line that is not blank: where a new key of the section goes.
        size_t end = 0;
    };
    // Where the value line of a key is: block and line.
    using Place = std::pair<size_t, size_t>;
    // A key written in this use, spelled as at its first write, and its last value.
    struct Written {
        AnsiString section;
        AnsiString key;
        AnsiString value;
    };

    const AnsiString* FindKey(std::string_view section, std::string_view key) const;
    const AnsiString& LastLine() const;
    // Changes the value in memory without recording the write.
    void Put(std::string_view section, std::string_view key, const AnsiString& value);
    // The whole file as it would be written now.
    std::string Text() const;

    std::filesystem::path path_;
    std::vector<Block> blocks_;
    // By section and key name, case folded: the first line of the key in the file.
    std::map<std::pair<AnsiString, AnsiString>, Place> keys_;
    // By section name, case folded: the section's last block, which takes its new keys.
    std::map<AnsiString, size_t> lastBlock_;
    // The writes of this use in the order of their first write; by case-folded section and key,
    // the place of each in that list.
    std::vector<Written> written_;
    std::map<std::pair<AnsiString, AnsiString>, size_t> writtenAt_;
    bool unreadable_ = false;
    // The file began with a UTF-8 byte-order mark.
    bool mark_ = false;
};

// Removes a UTF-8 byte-order mark from the start of the first line, where some editors put one
// in a settings file; true when there was one.
bool DropUtf8Mark(std::vector<AnsiString>& lines);

// Reads an integer as the settings file does; false when the text is not a number.
bool ParseSettingsInteger(std::string_view text, int32_t& value);
