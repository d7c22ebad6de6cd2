// The skin's files one click away: "Open in image editor" (the desktop's default application
// for the file), "Show in folder" (the file manager with the file selected where it can do
// that; for a file inside a package, the package) and "Copy location" (path:line of a line of
// setting.txt, as editors and terminals recognise it), for a report row and the pixel panel.
#pragma once

#include "authoring/file_location.h"
#include "present/tool_texts.h"

#include <QMenu>
#include <QUrl>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

// How the shell reaches the desktop. Tests put their own functions in, so that nothing is
// launched.
struct DesktopOpener {
    // Opens a URL with the desktop's default application (QDesktopServices::openUrl).
    std::function<bool(const QUrl&)> openUrl;
    // Asks the file manager to show the file selected (org.freedesktop.FileManager1 over
    // D-Bus); false where none answers.
    std::function<bool(const QUrl&)> showItem;
};
DesktopOpener& Desktop();

// What a row or a pixel is about.
struct FileTarget {
    std::optional<FileLocation> file;
    // A line of setting.txt (0: none), in `settingTxt`.
    std::filesystem::path settingTxt;
    int32_t line = 0;
};

void OpenInEditor(const FileLocation& file);
void ShowInFolder(const FileLocation& file);
// Puts "path:line" on the clipboard.
void CopyLocation(const std::filesystem::path& settingTxt, int32_t line);

// Adds the actions that apply to `target` to `menu`, in `language`; false when none applies.
bool AddFileActions(QMenu& menu, const FileTarget& target, ToolLanguage language);
