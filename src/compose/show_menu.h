// The Show menu: one checked item per window, which shows or hides that window at once.
#pragma once

#include "base/host.h"
#include "base/menu.h"
#include "base/msg_table.h"
#include "compose/viewer.h"

// Click handler of a Show-menu item whose Tag is a window index: toggles the check mark and the
// window's visibility. A window shown again comes to the front in its normal look.
void NShowWindowClick(Viewer& viewer, Host& host, const MsgTable& msgs, MenuItem& item);
