#include "compose/arrangement.h"

#include "base/bitmap.h"
#include "compose/compositor.h"

#include <unordered_map>

void PlaceWindows(WindowList& windows, LayoutSet& set) {
    for (vWindow& w : windows) {
        const WindowDataSet& place = set[w.Name];
        w.Left = place.Left;
        w.Top = place.Top;
        w.Visible = place.Visible;
    }
}

void KeepArrangement(Viewer& next, const Viewer& from, const LayoutSet* set) {
    // The windows of `next` by name, each name's windows in order, so that the n-th window of a
    // name takes over the n-th of that name before.
    std::unordered_map<AnsiString, std::vector<size_t>> byName;
    // Filled from the last window to the first, so that back() is the lowest index left and
    // pop_back takes it. Windows 0 and 2 of one name are stored as {2, 0}, and 0 is handed out
    // first.
    for (size_t w = next.Layout.Windows.size(); w-- > 0;) {
        byName[next.Layout.Windows[w].Name].push_back(w);
    }
    std::vector<bool> placed(next.Layout.Windows.size(), false);
    next.ZOrder.clear();
    // Walked front to back and appended in the same order, so matched windows keep their stacking
    // relative to each other. Indices without a window are passed over.
    for (const unsigned u : from.ZOrder) {
        if (u >= from.Layout.Windows.size()) {
            continue;
        }
        const vWindow& old = from.Layout.Windows[u];
        const auto same = byName.find(old.Name);
        if (same == byName.end() || same->second.empty()) {
            continue;
        }
        const size_t w = same->second.back();
        same->second.pop_back();
        vWindow& win = next.Layout.Windows[w];
        win.Left = old.Left;
        win.Top = old.Top;
        win.Visible = old.Visible;
        placed[w] = true;
        next.ZOrder.push_back(unsigned(w));
    }
    // Appending puts these windows behind the matched ones, and `next.ZOrder` then holds each
    // window exactly once. With no set, or no entry in it, a window keeps the place it already
    // has.
    for (size_t w = 0; w < next.Layout.Windows.size(); ++w) {
        if (placed[w]) {
            continue;
        }
        vWindow& win = next.Layout.Windows[w];
        if (set) {
            if (const auto entry = set->find(win.Name); entry != set->end()) {
                win.Left = entry->second.Left;
                win.Top = entry->second.Top;
                win.Visible = entry->second.Visible;
            }
        }
        next.ZOrder.push_back(unsigned(w));
    }
}

void RedrawView(Viewer& viewer, Host& host, const MsgTable& msgs) {
    if (viewer.View.isDetached() && viewer.View.size() == viewer.BackBitmap.size()) {
        // Into the view's own pixels: a fresh copy would have to be faulted in.
        CopyRect(viewer.View, 0, 0, viewer.BackBitmap,
                 {0, 0, viewer.View.width(), viewer.View.height()});
    } else {
        // Unfilled, then copied into: a view-sized bitmap gets memory of its own in huge pages,
        // where a QImage copy would fault in every 4 KiB.
        try {
            viewer.View = NewUnfilledBitmap(viewer.BackBitmap.width(), viewer.BackBitmap.height());
        } catch (const BitmapSizeError&) {
            // As a copy whose memory could not be had.
            viewer.View = QImage();
        }
        CopyRect(viewer.View, 0, 0, viewer.BackBitmap,
                 {0, 0, viewer.View.width(), viewer.View.height()});
    }
    RedrawAllWindows(viewer, host, msgs);
}

void SyncShowMenu(MenuItem& show, const WindowList& windows) {
    std::unordered_map<AnsiString, MenuItem*> first;
    // Runs backwards so that the first item of a caption overwrites later ones in the map. The
    // windows below run forwards, so the last of a name decides the check mark.
    for (size_t i = show.Count(); i-- > 0;) {
        first[show[i].Caption] = &show[i];
    }
    for (const vWindow& w : windows) {
        if (const auto item = first.find(w.Name); item != first.end()) {
            item->second->SetChecked(w.Visible);
        }
    }
}
