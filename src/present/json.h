// JSON for scripts, built with nlohmann::ordered_json (keys stay in the order they are set) and
// written in one form by every file of ours: the report, and what later writes JSON beside it.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// A QString is a JSON string, in UTF-8.
template <> struct nlohmann::adl_serializer<QString> {
    template <typename Json> static void to_json(Json& json, const QString& text) {
        json = text.toStdString();
    }
};

// The value as text. Objects and arrays down to `expanded` levels deep get one line per member,
// indented by two blanks a level; deeper ones stay on one line, as {"a": 1, "b": [2, 3]}.
// Bytes that are not UTF-8 are written as U+FFFD, never refused. No line feed at the end.
std::string JsonText(const nlohmann::ordered_json& value, int expanded);

// A file's name as bytes for `file_bytes`, as lower-case hexadecimal digits, two a byte; nothing
// where the bytes are UTF-8 and so the name's text gives them back.
std::optional<std::string> FileBytesHex(std::string_view bytes);
