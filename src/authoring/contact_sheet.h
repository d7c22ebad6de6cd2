// The contact sheet: every window of the layout in every look an author must check, on one
// picture. Each window comes in its normal look, then once for each element with a hover or a
// pressed look in that look, drawn as the viewer draws it (the compositor's own calls on a copy
// of the loaded viewer), each panel under a label naming the window, the element's line of
// setting.txt and the look.
#pragma once

#include "base/bitmap.h"
#include "compose/viewer.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// No row of panels is wider than this, unless a single panel is.
constexpr int kSheetRowWidth = 2048;

struct SheetPanel {
    // Where the window's picture lies on the sheet (the label lies above it).
    Rect picture;
    int window = -1;
    QString windowName;
    // The element drawn in its look; -1 for the normal look.
    int element = -1;
    // The element's line of setting.txt; 0 for the normal look.
    int32_t line = 0;
    // kLookNormal, kLookHover or kLookPressed.
    int look = 0;
};

struct ContactSheet {
    QImage image;
    std::vector<SheetPanel> panels;
};

// "normal", "hover" or "pressed".
const char* LookName(int look);

// The panel's label: "Main: normal", "Main: line 14, hover".
QString PanelLabel(const SheetPanel& panel);

// The sheet of a loaded viewer, which stays as it is, each panel under the label `label` gives
// it (in the viewer, in the tools' language). Raises WindowDrawingError when a window cannot be
// drawn and BitmapSizeError when the sheet would be larger than a bitmap may be.
ContactSheet MakeContactSheet(const Viewer& loaded,
                              const std::function<QString(const SheetPanel&)>& label = PanelLabel);
