// The texts of the tools for skin authors: the Tools menu, the report window, the status lines.
// language.txt has a fixed set of entries, none of them for these, so the program keeps its own
// English and Japanese texts and follows the chosen language with them: Japanese while the
// built-in texts or a language named "Japanese" are chosen, English for any other language.
#pragma once

#include "authoring/compare.h"
#include "authoring/contact_sheet.h"
#include "authoring/finding.h"
#include "authoring/repair.h"
#include "authoring/usage_map.h"
#include "base/ansi.h"
#include "base/read_fault.h"
#include "io/output_file.h"
#include "io/package_writer.h"

#include <QString>
#include <vector>

// One entry per text; a text with %1, %2, ... takes its values with QString::arg.
enum class ToolText {
    // The Tools menu.
    ToolsMenu,
    HandOutReport,
    LiveReload,
    PixelInfo,
    ExportPicture,
    // The report window.
    ReportTitle,
    ColumnFile,
    ColumnLine,
    ColumnKind,
    ColumnDetails,
    NoSkinLoaded,
    AttemptStopped,
    // The report window's repaired copy: its button, the save dialog, %1 the summary of what was
    // repaired (then the question of a comparison), %1 why no copy was written.
    RepairInto,
    ChooseRepairedCopy,
    RepairedCopyFilter,
    RepairDone,
    CannotRepair,
    // Live reload's status line: ReloadFailed with one of the causes after it.
    ReloadFailed,
    SkinFolderGone,
    FolderGone,
    FileGone,
    FileEmpty,
    FileCutShort,
    FileUnreadable,
    LayoutLine,
    NoColorChip,
    LayoutDrawing,
    // Pixel info: labels of the fields for people (the fields' own names stay as they are).
    FieldWindow,
    FieldLine,
    FieldElement,
    FieldFile,
    // A file's actions on the desktop.
    OpenInEditor,
    ShowInFolder,
    CopyLocation,
    FieldSource,
    FieldColour,
    FieldReduced,
    ViewBackground,
    ShortLine,
    // Export picture.
    ExportTitle,
    PngFilter,
    ExportFailed,
    NotRegularFile,
    ReadByRun,
    // Packages.
    OpenPackage,      // the menu item
    OpenPackageTitle, // its dialog's title
    PackageFilter,    // its dialog's filter
    MakePackage,      // the menu item
    RecentSkins,      // the submenu of the skins opened last
    RecentSkinGone,   // %1: a recent skin that is no longer a folder or package
    MakePackageTitle, // its dialog's title
    ZipFilter,        // its dialog's filter
    PackageWritten,   // %1: the package, %2: how many files it holds
    PackageRefused,   // %1: how many problems keep the skin from working
    PackageCutShort,  // %1: the package, %2: how it is cut short
    // %1: PackageRefused, %2: those problems, one a line; make the package anyway?
    MakeAnyway,
    MoreProblems, // %1: how many more problems than the list shows
    // Comparing versions and the contact sheet.
    CompareWith,
    CompareWithPackage,
    CompareWithOpened,
    OtherVersion,
    EndComparison,
    ContactSheet,
    // The folder browser's title for the other version.
    ChooseOtherVersion,
    // The file dialog's title for the other version in a package.
    ChooseOtherPackage,
    // How the status line names the versions: %1 the other version, %2 the changes, %3 the
    // version on the view.
    CompareStatus,
    VersionAtOpen,
    CurrentVersion,
    // %1 the version that cannot be compared, %2 why.
    CannotCompare,
    ContactSheetTitle,
    // The view size: its submenu and the steps through it.
    ViewSize,
    ViewLarger,
    ViewSmaller,
    // The usage map: the menu item, its window's title, the report's entry for a row's file,
    // what pixel info says of the other readers of a pixel, and a clicked element that the
    // view does not show (%1: what it is).
    UsageMap,
    UsageMapTitle,
    UsageMapOfFile,
    AlsoUsedBy,
    UsageNotOnView,
    // The start picture: what the program is and how to begin.
    StartSubtitle,
    StartBegin,
    StartDrop,
    // A place to compare with that is neither (%1: the place).
    NeitherFolderNorPackage,
    // The command line names no skin: %1 is no folder, or no package.
    NotAFolder,
    NotAPackage,
    // setting.txt (%1) holds no line: the program cannot start.
    SettingHoldsNoLine,
    // Not a text: the number of texts.
    Count,
};

enum class ToolLanguage { English, Japanese };

// The tools' language for the language chosen by name (LanguageName).
ToolLanguage ToolLanguageFor(const AnsiString& languageName);

// The text in that language.
QString ToolTextOf(ToolText text, ToolLanguage language);

// Why an output was not written, in that language; a failure of the writing itself with its own
// reason.
QString OutputFailureReason(const OutputFailure& failure, ToolLanguage language);

// Why a file could not be read, in that language: `words` (the error's own) in English, and
// for a fault without a code.
QString ReadFaultIn(const ReadFault& fault, const QString& words, ToolLanguage language);

// The details of one finding in that language, as the report's Details column shows them; in
// English those of kelvane-render's report. What a lower layer said in its own words without a
// code stays as it said it, and so do the package library's own words after ours.
QString FindingDetailsIn(const Finding& finding, ToolLanguage language);

// The changes between two versions in one line, in that language; in English those of
// kelvane-render --compare ("2 windows changed, 40 pixels; 1 file changed").
QString ChangesSummaryIn(const VersionChanges& changes, ToolLanguage language);

// A contact sheet panel's label in that language; in English PanelLabel's.
QString PanelLabelIn(const SheetPanel& panel, ToolLanguage language);

// Why the hand-out package was not written, in that language; in English the error's own
// message.
QString PackageFailureText(const PackageWriteError& error, ToolLanguage language);

// The report's summary line in that language: in English the words of kelvane-render's report
// ("4 problems in 3 files", "No problems").
QString ReportSummaryIn(const std::vector<Finding>& findings, ToolLanguage language);

// What the report's Kind column says of a finding: in English its stable name ("becomes-key").
QString FindingKindIn(FindingKind kind, ToolLanguage language);

// What a repaired copy holds, as the viewer shows it when it was written: in English the words
// of kelvane-render --fix, one repair a line, then the summary and where the copy went.
QString RepairTextIn(const RepairResult& result, const std::string& out, ToolLanguage language);

// Why no repaired copy, or not all of it, was written; in English the error's own message.
QString RepairErrorIn(const RepairError& error, ToolLanguage language);

// Where a rectangle is read, in a few words: "Items line 52, hover look".
QString UsedPlaceIn(const Viewer& viewer, const UsedRect& used, ToolLanguage language);

// The legend of a usage map in that language; in English that of kelvane-render's maps.
UsageLegend UsageLegendIn(ToolLanguage language);

// The line of a usage map's rectangle in that language; in English UsedRectLine's.
QString UsedRectLineIn(const Viewer& viewer, const UsedRect& used, ToolLanguage language);

// Why an output named `shown` was not written, in that language; in English OutputFailureText's.
QString OutputFailureIn(const std::string& shown, const OutputFailure& failure,
                        ToolLanguage language);
