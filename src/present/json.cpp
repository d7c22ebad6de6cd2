/*
 * Writes a JSON value as text by walking it recursively, outer levels over several lines and
 * deeper ones on one, and gives a file name's bytes as hexadecimal digits where UTF-8 loses them.
 */
#include "present/json.h"

namespace {

using nlohmann::ordered_json;

std::string Scalar(const ordered_json& value) {
    return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

void Write(std::string& out, const ordered_json& value, int expanded, int depth) {
    // Empty objects and arrays go this way too, so they stay {} or [] at any depth.
    if (!value.is_structured() || value.empty()) {
        out += Scalar(value);
        return;
    }
    // With expanded 2, depths 0 and 1 break over lines and depth 2 stays on one.
    const bool lines = depth < expanded;
    const std::string indent = lines ? "\n" + std::string(2 * (depth + 1), ' ') : "";
    out += value.is_object() ? '{' : '[';
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (it != value.begin()) {
            out += lines ? "," : ", ";
        }
        out += indent;
        if (value.is_object()) {
            out += Scalar(it.key()) + ": ";
        }
        Write(out, it.value(), expanded, depth + 1);
    }
    if (lines) {
        out += "\n" + std::string(2 * depth, ' ');
    }
    out += value.is_object() ? '}' : ']';
}

} // namespace

std::string JsonText(const ordered_json& value, int expanded) {
    std::string out;
    Write(out, value, expanded, 0);
    return out;
}

std::optional<std::string> FileBytesHex(std::string_view bytes) {
    const QByteArray array(bytes.data(), qsizetype(bytes.size()));
    // A lone byte 83 decodes to U+FFFD, which encodes as ef bf bd, so the two differ and the
    // result is "83".
    if (QString::fromUtf8(array).toUtf8() == array) {
        return std::nullopt;
    }
    return array.toHex().toStdString();
}
