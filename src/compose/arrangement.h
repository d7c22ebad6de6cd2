// Where the windows stand on the view and which are shown: from a layout set, or kept from an
// earlier load of the same skin; and the view drawn anew from them.
#pragma once

#include "base/host.h"
#include "base/menu.h"
#include "base/msg_table.h"
#include "compose/viewer.h"

// Every window takes its place and visibility from `set`; a window the set lacks stands at 0,0,
// hidden, and the set gains that entry.
void PlaceWindows(WindowList& windows, LayoutSet& set);

// The windows of `next` that `from` has too (by name, each once, in order) keep their place,
// visibility and stacking there; the others take what `set` gives them, if anything, and go to
// the back.
void KeepArrangement(Viewer& next, const Viewer& from, const LayoutSet* set);

// Draws the view anew: the background, then every window from the back of the z-order to its
// front (RedrawAllWindows).
void RedrawView(Viewer& viewer, Host& host, const MsgTable& msgs);

// Sets the check mark of each Show-menu item to the visibility of the window of its caption;
// where several windows share a name, the first item of that caption follows the last of them.
void SyncShowMenu(MenuItem& show, const WindowList& windows);
