// Pixel info under the magnifier's picture: swatches of the pixel's colour as its file holds it
// and as the view shows it, and a few lines of what made it, each cut to the window's width
// with the whole line as its tooltip.
#pragma once

#include "authoring/pixel_info.h"
#include "present/tool_texts.h"
#include "shell/elided_label.h"

#include <QFrame>
#include <QWidget>
#include <vector>

class PixelPanel : public QWidget {
    Q_OBJECT
public:
    explicit PixelPanel(QWidget* parent);

    // Shows what the fields say, labelled in `language`, and under them `alsoUsedBy` (the other
    // places that read the pixel's file pixel); no fields: an empty panel.
    void ShowFields(const std::vector<PixelField>& fields, ToolLanguage language,
                    const QString& alsoUsedBy = {});

private:
    QFrame* colourSwatch_;
    QFrame* reducedSwatch_;
    ElidedLabel* colourText_;
    ElidedLabel* reducedText_;
    ElidedLabel* placeText_;
    ElidedLabel* fileText_;
    ElidedLabel* elementText_;
    ElidedLabel* alsoText_;
};
