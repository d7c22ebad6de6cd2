// Pixel info under the magnifier's picture: swatches of the pixel's colour as its file holds it
// and as the view shows it, and a few lines of what made it, each cut to the window's width
// with the whole line as its tooltip.
#pragma once

#include "authoring/pixel_info.h"
#include "present/tool_texts.h"
#include "shell/elided_label.h"
#include "shell/file_actions.h"

#include <QFrame>
#include <QWidget>
#include <functional>
#include <vector>

class PixelPanel : public QWidget {
    Q_OBJECT
public:
    explicit PixelPanel(QWidget* parent);

    // Shows what the fields say, labelled in `language`, and under them `alsoUsedBy` (the other
    // places that read the pixel's file pixel); no fields: an empty panel.
    void ShowFields(const std::vector<PixelField>& fields, ToolLanguage language,
                    const QString& alsoUsedBy = {});

    // What the fields shown are about, for the panel's context menu.
    std::function<FileTarget(const std::vector<PixelField>&)> locate;
    // The context menu for the pixel described last, which the panel may no longer show (the
    // pointer leaves the view to reach it): a heading naming its file and line, then the
    // actions; false when none applies.
    bool FillMenu(QMenu& menu) const;
    // Another load: the pixel described last is no longer on the view.
    void ForgetDescribed() { described_.clear(); }

private:
    std::vector<PixelField> described_;
    ToolLanguage language_ = ToolLanguage::English;
    QFrame* colourSwatch_;
    QFrame* reducedSwatch_;
    ElidedLabel* colourText_;
    ElidedLabel* reducedText_;
    ElidedLabel* placeText_;
    ElidedLabel* fileText_;
    ElidedLabel* elementText_;
    ElidedLabel* alsoText_;
};
