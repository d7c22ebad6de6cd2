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
    // A file that exists but cannot be read is never replaced: Commit then fails.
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

    // Replaces the file with the text as written so far, at once: a temporary file in the same
    // folder takes the file's place, so a crash or a full disk never leaves half a file. A link
    // is followed and its target replaced; the new file keeps the old one's permission bits. A
    // file the user may not write is not replaced. Raises IniWriteError when the file is not
    // replaced, which leaves it as it was.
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

    const AnsiString* FindKey(std::string_view section, std::string_view key) const;
    const AnsiString& LastLine() const;

    std::filesystem::path path_;
    std::vector<Block> blocks_;
    // By section and key name, case folded: the first line of the key in the file.
    std::map<std::pair<AnsiString, AnsiString>, Place> keys_;
    // By section name, case folded: the section's last block, which takes its new keys.
    std::map<AnsiString, size_t> lastBlock_;
    bool unreadable_ = false;
};

// Reads an integer as the settings file does; false when the text is not a number.
bool ParseSettingsInteger(std::string_view text, int32_t& value);
