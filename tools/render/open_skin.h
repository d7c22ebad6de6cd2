// How kelvane-render opens a skin, shared by its single runs and the gallery's children.
#pragma once

#include "base/host.h"
#include "session/session.h"

#include <QString>
#include <string>

// Loads the skin at `place` as Open would; what goes wrong is told to `host` as the viewer
// tells it.
void OpenSkin(SkinSession& session, Host& host, const SkinPlace& place);

// Lays the JPEG `file` as the background, as the Options menu's background does; what goes wrong
// is told to `host`.
void LayBackground(SkinSession& session, Host& host, const std::string& file);

// Why a load stopped, on one line: the viewer's message and what was found; empty when the
// load did not say.
QString StopText(const LoadRecord& record);
