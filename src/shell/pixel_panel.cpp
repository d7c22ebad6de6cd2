/*
 * Lays out a small grid of two colour swatches and six text lines, and fills it from a list of
 * named fields. ShowFields writes every line on each call, and remembers the fields when there are
 * some. FillMenu works from those remembered fields, not from what is on display, so the context
 * menu still has a subject after the panel was emptied. What the menu offers depends on `locate`,
 * which the owner sets.
 */
#include "shell/pixel_panel.h"

#include <QGridLayout>

namespace {

// Two text heights wide and one high: at a font height of 16 the swatch is 32 by 16. Paint only
// changes the palette's Window colour, so without the filled background the colour would not show.
QFrame* NewSwatch(QWidget* parent, const char* name) {
    auto* swatch = new QFrame(parent);
    swatch->setObjectName(name);
    swatch->setFrameShape(QFrame::Box);
    swatch->setAutoFillBackground(true);
    const int side = parent->fontMetrics().height();
    swatch->setFixedSize(side * 2, side);
    return swatch;
}

ElidedLabel* NewLine(QWidget* parent, const char* name) {
    auto* label = new ElidedLabel(parent);
    label->setObjectName(name);
    return label;
}

// The swatch shows the colour "#RRGGBB", or nothing without one.
void Paint(QFrame* swatch, const QString& colour) {
    swatch->setVisible(!colour.isEmpty());
    if (!colour.isEmpty()) {
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, QColor(colour));
        swatch->setPalette(palette);
    }
}

} // namespace

PixelPanel::PixelPanel(QWidget* parent) : QWidget(parent) {
    // The width hint is ignored, so that a long line is cut instead of widening the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(0);
    colourSwatch_ = NewSwatch(this, "colourSwatch");
    reducedSwatch_ = NewSwatch(this, "reducedSwatch");
    colourText_ = NewLine(this, "colourText");
    reducedText_ = NewLine(this, "reducedText");
    placeText_ = NewLine(this, "placeText");
    fileText_ = NewLine(this, "fileText");
    elementText_ = NewLine(this, "elementText");
    alsoText_ = NewLine(this, "alsoText");
    grid->addWidget(colourSwatch_, 0, 0);
    grid->addWidget(colourText_, 0, 1);
    grid->addWidget(reducedSwatch_, 0, 2);
    grid->addWidget(reducedText_, 0, 3);
    grid->addWidget(placeText_, 1, 0, 1, 4);
    grid->addWidget(fileText_, 2, 0, 1, 4);
    grid->addWidget(elementText_, 3, 0, 1, 4);
    grid->addWidget(alsoText_, 4, 0, 1, 4);
    // The two text columns share the spare width equally, while the swatches' columns take none of
    // it.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The swatches keep their room while hidden, so that the lines never move.
    for (QFrame* swatch : {colourSwatch_, reducedSwatch_}) {
        QSizePolicy policy = swatch->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        swatch->setSizePolicy(policy);
    }
    // Must come after all the widgets are made, as it writes to each of them.
    ShowFields({}, ToolLanguage::English);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        if (FillMenu(menu)) {
            menu.exec(mapToGlobal(at));
        }
    });
}

// Needs `locate` and a pixel described before. When it returns false the menu has nothing to offer
// and should not be opened.
bool PixelPanel::FillMenu(QMenu& menu) const {
    if (!locate || described_.empty()) {
        return false;
    }
    // The panel is empty once the pointer left the view on its way here: the menu names the
    // pixel it is about.
    QString title = FieldValue(described_, "file");
    // With both file and line the two are joined by a dot; with a line alone the title is just the
    // line, without a leading dot.
    if (const QString line = FieldValue(described_, "line"); !line.isEmpty()) {
        title +=
            (title.isEmpty() ? "" : " · ") + ToolTextOf(ToolText::ShortLine, language_).arg(line);
    }
    QAction* heading = menu.addAction(title);
    // Disabled, as it is a title and not a choice.
    heading->setEnabled(false);
    // Without actions the heading is taken out again, so that no menu holds a title alone.
    if (!AddFileActions(menu, locate(described_), language_)) {
        menu.clear();
        return false;
    }
    return true;
}

void PixelPanel::ShowFields(const std::vector<PixelField>& fields, ToolLanguage language,
                            const QString& alsoUsedBy) {
    // Empty fields clear the display but leave the last described pixel for FillMenu;
    // ForgetDescribed is what drops it.
    if (!fields.empty()) {
        described_ = fields;
    }
    language_ = language;
    auto label = [language](ToolText text) { return ToolTextOf(text, language) + ": "; };
    auto value = [&](const char* name) { return FieldValue(fields, name); };
    // A field without a value gives an empty string, not a label with nothing after it.
    auto labelled = [&](ToolText text, const char* name) {
        return value(name).isEmpty() ? QString() : label(text) + value(name);
    };
    // The gap is put in only between two texts: "a" and "b" give "a   b", "a" and an empty string
    // give "a".
    auto joined = [](const QString& a, const QString& b) {
        return a.isEmpty() || b.isEmpty() ? a + b : a + "   " + b;
    };

    Paint(colourSwatch_, value("colour"));
    Paint(reducedSwatch_, value("reduced"));
    colourText_->SetLine(labelled(ToolText::FieldColour, "colour"));
    reducedText_->SetLine(labelled(ToolText::FieldReduced, "reduced"));
    // On the background one fixed text takes the place of the window and its line.
    if (value("view") == "background") {
        placeText_->SetLine(ToolTextOf(ToolText::ViewBackground, language));
    } else {
        placeText_->SetLine(joined(labelled(ToolText::FieldWindow, "window"),
                                   labelled(ToolText::FieldLine, "line")));
    }
    fileText_->SetLine(
        joined(labelled(ToolText::FieldFile, "file"), labelled(ToolText::FieldSource, "source")));
    elementText_->SetLine(value("element"));
    // Dropped without fields, even if the caller passed a text, so that an empty panel is empty
    // throughout.
    alsoText_->SetLine(fields.empty() ? QString() : alsoUsedBy);
}
