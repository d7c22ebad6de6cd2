#include "compose/show_menu.h"

#include "compose/compositor.h"
#include "compose/interaction.h"

void NShowWindowClick(Viewer& viewer, Host& host, const MsgTable& msgs, MenuItem& item) {
    if (item.Tag < 0 || size_t(item.Tag) >= viewer.Layout.Windows.size() ||
        size_t(item.Tag) >= viewer.WindowBuffers.size()) {
        return;
    }
    const unsigned w = unsigned(item.Tag);
    vWindow& win = viewer.Layout.Windows[w];
    item.SetChecked(!item.Checked());
    win.Visible = item.Checked();
    viewer.DragRect = WindowRect(win);

    // Take the window off the view, showing what lies under it.
    BuildDragComposite(viewer, w);
    CopyRect(viewer.View, viewer.DragRect.Left, viewer.DragRect.Top, *viewer.DragBackground,
             viewer.DragRect);
    if (win.Visible) {
        BringToFront(viewer, w);
        DrawTransparent(viewer.View, win.Left, win.Top, viewer.WindowBuffers[w]);
    }
    ReportViewChange(viewer, host, viewer.DragRect);
    // Rebuilds the buffer, so a window shown again comes back in its normal look.
    RefreshWindow(viewer, host, msgs, int(w));
}
