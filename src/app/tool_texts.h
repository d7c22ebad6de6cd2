// The texts of the tools for skin authors: the Tools menu, the report window, the status lines.
// language.txt has a fixed set of entries, none of them for these, so the program keeps its own
// English and Japanese texts and follows the chosen language with them: Japanese while the
// built-in texts or a language named "Japanese" are chosen, English for any other language.
#pragma once

#include "base/ansi.h"

#include <QString>

enum class ToolText {
    ToolsMenu,
    HandOutReport,
    LiveReload,
    PixelInfo,
    OpenPackage,      // the menu item
    OpenPackageTitle, // its dialog's title
    PackageFilter,    // its dialog's filter
    MakePackage,      // the menu item
    MakePackageTitle, // its dialog's title
    ZipFilter,        // its dialog's filter
    PackageWritten,   // %1: the package, %2: how many files it holds
    PackageRefused,   // %1: how many problems keep the skin from working
    CompareWith,
    CompareWithOpened,
    OtherVersion,
    EndComparison,
    ContactSheet,
    // The folder browser's title for the other version.
    ChooseOtherVersion,
    // How the status line names the versions: %1 the other version, %2 the changes, %3 the
    // version on the view.
    CompareStatus,
    VersionAtOpen,
    CurrentVersion,
    // %1 the version that cannot be compared, %2 why.
    CannotCompare,
    ContactSheetTitle,
};

enum class ToolLanguage { English, Japanese };

// The tools' language for the language chosen by name (LanguageName).
ToolLanguage ToolLanguageFor(const AnsiString& languageName);

// The text in that language.
QString ToolTextOf(ToolText text, ToolLanguage language);
