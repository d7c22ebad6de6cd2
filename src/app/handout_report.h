// The hand-out report of the main form's last load: what the viewer's report window and
// kelvane-render --report show.
#pragma once

#include "app/kelvane_form.h"
#include "authoring/finding.h"
#include "authoring/key_pixels.h"

#include <vector>

// Every finding of the skin the form loaded last (or tried to), from what that load found;
// none before the first load.
std::vector<Finding> HandOutReport(const TKelvaneForm& form,
                                   int nearDistance = kDefaultNearDistance);
