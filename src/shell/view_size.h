// The view size: how many device pixels each view pixel takes along each side, 1 to 4. Until the
// person chooses one it is the whole part of the screen's scale factor, so that on a 2x screen
// the skin has the size it has on a 1x screen. The sizes are a submenu of their own, with
// Ctrl++ and Ctrl+- to step through them. Only the sizes at which the window fits its screen are
// offered: the larger ones are disabled, and the size in use is held to the largest that fits.
// Nothing of it is stored: every view pixel stays a view pixel to the core, the settings file
// and Export picture.
#pragma once

#include "present/tool_texts.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class ViewSize : public QObject {
    Q_OBJECT
public:
    static constexpr int kLargest = 4;

    // `window` is the window whose screen gives the default; the menu is its child.
    explicit ViewSize(QWidget* window);

    // The whole part of a device pixel ratio, held to the sizes there are.
    static int DefaultFor(qreal devicePixelRatio);
    // The size chosen, else the default of the window's screen; held to the largest that fits.
    int Factor() const;
    // The largest size at which the window fits its screen; 1 when none does.
    int Largest() const;
    // Chooses a size (held to 1 to the largest that fits) and tells onChanged when the factor
    // changed.
    void Choose(int factor);
    QMenu* Menu() const { return menu_; }
    // The menu's texts in the tools' language.
    void ApplyTexts(ToolLanguage language);
    // Called when the factor changed.
    std::function<void()> onChanged;
    // Whether the window fits its screen with the view at this size; without it every size
    // fits.
    std::function<bool(int)> fits;

private:
    // The check mark on the size in use, and the sizes that fit enabled.
    void ShowFactor();

    QWidget* window_;
    std::optional<int> chosen_;
    QMenu* menu_;
    std::array<QAction*, kLargest> sizes_;
    QAction* larger_;
    QAction* smaller_;
};
