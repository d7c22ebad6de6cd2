// How kelvane-render opens a skin, shared by its single runs and the gallery's children.
#pragma once

#include "app/kelvane_form.h"
#include "base/headless_host.h"

#include <QString>
#include <string>

// Opens the skin as a person would: a folder with Open, a package with Open package.
void OpenSkin(TKelvaneForm& form, HeadlessHost& host, const std::string& skin, bool folder);

// Why a load stopped, on one line: the viewer's message and what was found; empty when the
// load did not say.
QString StopText(const LoadRecord& record);
