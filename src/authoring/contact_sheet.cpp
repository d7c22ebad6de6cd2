/*
 * Makes the sheet in passes over one list of planned panels: list them, check their total size,
 * place them in rows, then draw. Labels are made while placing, because a panel's width depends on
 * its label, and are kept for the drawing pass. One working copy of the viewer serves all panels.
 */
#include "authoring/contact_sheet.h"

#include "authoring/labels.h"
#include "base/headless_host.h"
#include "base/limits.h"
#include "base/msg_table.h"
#include "compose/compositor.h"
#include "compose/drawing_copy.h"

#include <algorithm>

namespace {

// Space around the sheet, between panels and between a label and its picture.
constexpr int kMargin = 8;
constexpr int kGap = 12;
constexpr int kLabelGap = 2;

// A panel before it is drawn: where it goes, and its label.
struct Planned {
    SheetPanel panel;
    QString label;
};

// The size of the picture DrawWindowAlone gives for a window: none for an empty window.
QSize PictureSize(const vWindow& win) {
    return win.Width > 0 && win.Height > 0 ? QSize(win.Width, win.Height) : QSize();
}

} // namespace

const char* LookName(int look) {
    switch (look) {
    case kLookHover:
        return "hover";
    case kLookPressed:
        return "pressed";
    default:
        return "normal";
    }
}

QString PanelLabel(const SheetPanel& panel) {
    // A negative element marks the normal look, which has no line to name.
    if (panel.element < 0) {
        return panel.windowName + ": " + LookName(panel.look);
    }
    return QString("%1: line %2, %3")
        .arg(panel.windowName)
        .arg(panel.line)
        .arg(LookName(panel.look));
}

ContactSheet MakeContactSheet(const Viewer& loaded,
                              const std::function<QString(const SheetPanel&)>& label) {
    // Every panel and its place comes from the layout alone, so that a sheet too large is
    // refused before a single window is drawn.
    std::vector<Planned> planned;
    int64_t panelPixels = 0;
    for (size_t w = 0; w < loaded.Layout.Windows.size(); ++w) {
        const vWindow& win = loaded.Layout.Windows[w];
        SheetPanel normal;
        normal.window = int(w);
        normal.windowName = DecodeSjis(win.Name);
        planned.push_back({normal, {}});
        for (size_t e = 0; e < win.DataList.size(); ++e) {
            for (const int look : ElementLooks(win.DataList[e], loaded.OptionalShown)) {
                // Starts from the normal panel, so the window index and name carry over and only
                // the element's own details are set.
                SheetPanel panel = normal;
                panel.element = int(e);
                panel.line = e < win.DataLines.size() ? win.DataLines[e] : 0;
                panel.look = look;
                planned.push_back({panel, {}});
            }
        }
    }
    for (const Planned& p : planned) {
        const QSize size = PictureSize(loaded.Layout.Windows[size_t(p.panel.window)]);
        // Multiplied in 64 bits. A window counts once for each of its panels, and the space for
        // labels is not counted.
        panelPixels += int64_t(size.width()) * size.height();
    }
    if (panelPixels > limits::kMaxSheetPanelPixels) {
        throw BitmapSizeError("the contact sheet's " + std::to_string(planned.size()) +
                              " panels hold " + std::to_string(panelPixels) +
                              " pixels, more than the " +
                              std::to_string(limits::kMaxSheetPanelPixels) + " one sheet may hold");
    }

    // Rows of panels, left to right, each panel as wide as its picture or its label.
    const int labelHeight = LabelHeight();
    int x = kMargin;
    int y = kMargin;
    int rowHeight = 0;
    int sheetWidth = 0;
    for (Planned& p : planned) {
        const QSize picture = PictureSize(loaded.Layout.Windows[size_t(p.panel.window)]);
        // The callback sees the window, element, line and look, but `picture` is not filled in
        // yet.
        p.label = label(p.panel);
        const int width = std::max(picture.width(), LabelWidth(p.label));
        const int height = labelHeight + kLabelGap + picture.height();
        // The first test keeps a panel wider than the row at the start of its row instead of
        // leaving an empty row above it. Otherwise, at x = 1500 a panel 600 wide would end at 2108
        // with its margin, past 2048, so it moves to the next row.
        if (x > kMargin && x + width + kMargin > kSheetRowWidth) {
            x = kMargin;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        const int top = y + labelHeight + kLabelGap;
        p.panel.picture = {x, top, x + picture.width(), top + picture.height()};
        // Measured with the margin, not the gap, since the widest row's last panel has no
        // neighbour to its right.
        sheetWidth = std::max(sheetWidth, x + width + kMargin);
        rowHeight = std::max(rowHeight, height);
        x += width + kGap;
    }

    ContactSheet sheet;
    // With no panels this still gives a valid picture of 16 x 16, margins only.
    sheet.image = NewBitmap(std::max(sheetWidth, 2 * kMargin), int64_t(y) + rowHeight + kMargin,
                            kSheetBackground);
    HeadlessHost quiet;
    Viewer work = DrawingCopy(loaded);
    for (Planned& p : planned) {
        const QImage picture = p.panel.element < 0
                                   ? DrawWindowAlone(work, quiet, BuiltInMessages(), p.panel.window)
                                   : DrawWindowAlone(work, quiet, BuiltInMessages(), p.panel.window,
                                                     p.panel.element, p.panel.look);
        const Rect& r = p.panel.picture;
        // Undoes the offset used when placing, so the label starts at the row's top edge.
        DrawLabel(sheet.image, r.Left, r.Top - kLabelGap - labelHeight,
                  std::max(picture.width(), LabelWidth(p.label)), p.label);
        CopyRect(sheet.image, r.Left, r.Top, picture, {0, 0, picture.width(), picture.height()});
        // The panel is moved out last, because `r` refers into it. Panels keep their planned
        // order, each window's normal look first.
        sheet.panels.push_back(std::move(p.panel));
    }
    return sheet;
}
