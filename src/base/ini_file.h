// The settings file: sections of "key=value" lines, keyed access without regard to case.
#pragma once

#include "base/ansi.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

class IniWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IniFile {
public:
    // Reads the file; a missing or unreadable file reads as empty (every key takes its default).
    // A file that exists but cannot be read is never replaced: every write then fails.
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& Path() const { return path_; }

    // A missing key, or a value that is not a number, gives the default. "0x", "0X" and "$"
    // start a hexadecimal value.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
    AnsiString ReadString(std::string_view section, std::string_view key,
                          const AnsiString& def) const;
    // Any number other than 0 is true.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Each write creates the section and the key as needed, replaces an existing value, and
    // replaces the file at once: a crash or a full disk never leaves half a file. A failed
    // write raises IniWriteError and leaves the file as it was before that write.
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    void WriteString(std::string_view section, std::string_view key, const AnsiString& value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

private:
    // Index of the value line of the key, or -1.
    int64_t FindKey(std::string_view section, std::string_view key) const;
    void Save() const;

    std::filesystem::path path_;
    std::vector<AnsiString> lines_;
    bool unreadable_ = false;
};

// Reads an integer as the settings file does; false when the text is not a number.
bool ParseSettingsInteger(std::string_view text, int32_t& value);
