/*
 * Keeps the view's scale factor and the menu that sets it. Menu entries and shortcuts go through
 * Choose, which stores the size, updates the menu and calls onChanged if the factor differs.
 * Factor is worked out anew on each call from the choice or else the screen, held to what fits
 * allows.
 */
#include "shell/view_size.h"

#include <QActionGroup>
#include <algorithm>
#include <cmath>

ViewSize::ViewSize(QWidget* window) : QObject(window), window_(window), menu_(new QMenu(window)) {
    auto* group = new QActionGroup(menu_);
    for (int i = 0; i < kLargest; ++i) {
        QAction* size = menu_->addAction(QString("&%1\u00D7").arg(i + 1));
        size->setCheckable(true);
        size->setActionGroup(group);
        connect(size, &QAction::triggered, this, [this, i] { Choose(i + 1); });
        sizes_[size_t(i)] = size;
    }
    menu_->addSeparator();
    larger_ = menu_->addAction(QString());
    // Ctrl+= is the same key without Shift on most keyboards.
    larger_->setShortcuts({QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")});
    connect(larger_, &QAction::triggered, this, [this] { Choose(Factor() + 1); });
    smaller_ = menu_->addAction(QString());
    smaller_->setShortcut(QKeySequence("Ctrl+-"));
    connect(smaller_, &QAction::triggered, this, [this] { Choose(Factor() - 1); });
    // The menu shows what the screen gives while nothing is chosen.
    connect(menu_, &QMenu::aboutToShow, this, [this] { ShowFactor(); });
    ShowFactor();
}

// A ratio of 1.5 gives 1, and 5 is held to 4.
int ViewSize::DefaultFor(qreal devicePixelRatio) {
    // A ratio a hair under a whole number (1.9999) counts as that number.
    return std::clamp(int(std::floor(devicePixelRatio + 1e-6)), 1, kLargest);
}

int ViewSize::Factor() const {
    // chosen_ itself is not lowered here, so a chosen 4 held to 2 comes back once 4 fits again.
    return std::min(chosen_.value_or(DefaultFor(window_->devicePixelRatioF())), Largest());
}

int ViewSize::Largest() const {
    int largest = kLargest;
    // Tries 4, 3 and 2 in turn; 1 is taken without asking.
    while (largest > 1 && fits && !fits(largest)) {
        --largest;
    }
    return largest;
}

void ViewSize::Choose(int factor) {
    // Read before chosen_ changes, or there would be nothing to compare with.
    const int before = Factor();
    chosen_ = std::clamp(factor, 1, Largest());
    ShowFactor();
    if (Factor() != before && onChanged) {
        onChanged();
    }
}

void ViewSize::ShowFactor() {
    const int factor = Factor();
    const int largest = Largest();
    for (int i = 0; i < kLargest; ++i) {
        // setChecked does not emit triggered, so this does not lead back into Choose.
        sizes_[size_t(i)]->setChecked(i + 1 == factor);
        sizes_[size_t(i)]->setEnabled(i + 1 <= largest);
    }
}

void ViewSize::ApplyTexts(ToolLanguage language) {
    menu_->setTitle(ToolTextOf(ToolText::ViewSize, language));
    larger_->setText(ToolTextOf(ToolText::ViewLarger, language));
    smaller_->setText(ToolTextOf(ToolText::ViewSmaller, language));
}
