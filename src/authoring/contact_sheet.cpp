#include "authoring/contact_sheet.h"

#include "authoring/labels.h"
#include "base/headless_host.h"
#include "base/msg_table.h"
#include "compose/compositor.h"
#include "compose/drawing_copy.h"

#include <algorithm>

namespace {

// Space around the sheet, between panels and between a label and its picture.
constexpr int kMargin = 8;
constexpr int kGap = 12;
constexpr int kLabelGap = 2;

// A panel's picture, before it has a place.
struct Drawn {
    SheetPanel panel;
    QImage picture;
    QString label;
};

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
    if (panel.element < 0) {
        return panel.windowName + ": " + LookName(panel.look);
    }
    return QString("%1: line %2, %3")
        .arg(panel.windowName)
        .arg(panel.line)
        .arg(LookName(panel.look));
}

ContactSheet MakeContactSheet(const Viewer& loaded) {
    HeadlessHost quiet;
    Viewer work = DrawingCopy(loaded);
    std::vector<Drawn> drawn;
    for (size_t w = 0; w < loaded.Layout.Windows.size(); ++w) {
        const vWindow& win = loaded.Layout.Windows[w];
        SheetPanel normal;
        normal.window = int(w);
        normal.windowName = DecodeSjis(win.Name);
        drawn.push_back({normal, DrawWindowAlone(work, quiet, BuiltInMessages(), int(w)), {}});
        for (size_t e = 0; e < win.DataList.size(); ++e) {
            for (const int look : ElementLooks(win.DataList[e], loaded.OptionalShown)) {
                SheetPanel panel = normal;
                panel.element = int(e);
                panel.line = e < win.DataLines.size() ? win.DataLines[e] : 0;
                panel.look = look;
                drawn.push_back(
                    {panel,
                     DrawWindowAlone(work, quiet, BuiltInMessages(), int(w), int(e), look),
                     {}});
            }
        }
    }

    // Rows of panels, left to right, each panel as wide as its picture or its label.
    const int labelHeight = LabelHeight();
    int x = kMargin;
    int y = kMargin;
    int rowHeight = 0;
    int sheetWidth = 0;
    for (Drawn& d : drawn) {
        d.label = PanelLabel(d.panel);
        const int width = std::max(d.picture.width(), LabelWidth(d.label));
        const int height = labelHeight + kLabelGap + d.picture.height();
        if (x > kMargin && x + width + kMargin > kSheetRowWidth) {
            x = kMargin;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        const int top = y + labelHeight + kLabelGap;
        d.panel.picture = {x, top, x + d.picture.width(), top + d.picture.height()};
        sheetWidth = std::max(sheetWidth, x + width + kMargin);
        rowHeight = std::max(rowHeight, height);
        x += width + kGap;
    }

    ContactSheet sheet;
    sheet.image =
        NewBitmap(std::max(sheetWidth, 2 * kMargin), y + rowHeight + kMargin, kSheetBackground);
    for (Drawn& d : drawn) {
        const Rect& r = d.panel.picture;
        DrawLabel(sheet.image, r.Left, r.Top - kLabelGap - labelHeight,
                  std::max(d.picture.width(), LabelWidth(d.label)), d.label);
        CopyRect(sheet.image, r.Left, r.Top, d.picture,
                 {0, 0, d.picture.width(), d.picture.height()});
        sheet.panels.push_back(std::move(d.panel));
    }
    return sheet;
}
