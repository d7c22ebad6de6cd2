// The hand-out report of the session's last load: what the viewer's report window and
// kelvane-render --report show.
#pragma once

#include "authoring/finding.h"
#include "authoring/key_pixels.h"
#include "session/session.h"

#include <vector>

// Every finding of the skin the session loaded last (or tried to), from what that load found;
// none before the first load.
std::vector<Finding> HandOutReport(const SkinSession& session,
                                   int nearDistance = kDefaultNearDistance);
