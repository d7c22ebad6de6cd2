/*
 * Turns the first argument into one request to the form, or into an error message in the form's
 * tool language; later arguments are ignored.
 */
#include "shell/command_line.h"

#include "app/kelvane_form.h"
#include "present/tool_texts.h"
#include "skin/skin_place.h"

#include <filesystem>
#include <string>

void OpenCommandLineFolder(TKelvaneForm& form, Host& host, int argc, char** argv) {
    if (argc < 2) {
        return;
    }
    const std::string folder = argv[1];
    // Compared before the name is tried as a path: a folder called --last opens as ./--last.
    if (folder == "--last") {
        form.OpenLastSkin();
        return;
    }
    if (std::optional<SkinPlace> place = SkinPlaceOf(folder)) {
        form.OpenSkinPlace(std::move(*place));
        return;
    }
    const ToolText why = NamedAsPackage(folder) ? ToolText::NotAPackage : ToolText::NotAFolder;
    host.ShowError(
        ToolTextOf(why, ToolLanguageFor(form.LanguageName())).arg(QString::fromStdString(folder)));
}
