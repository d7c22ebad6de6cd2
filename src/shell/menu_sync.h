// Shows a core menu tree in Qt menus and forwards clicks to the core.
#pragma once

#include "base/menu.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <map>
#include <vector>

class MenuSync {
public:
    MenuSync(QMenuBar* bar, MenuItem& root);

    // Brings the Qt menus in line with the core tree: items made or removed at run time are
    // added or dropped, captions, check marks and enabled states are copied.
    void Sync();
    // Keeps an action of the shell's own after the core items of `parent`'s menu.
    void Append(const MenuItem& parent, QAction* action);

private:
    void SyncMenu(QWidget* menu, MenuItem& parent);
    QAction* ActionFor(QWidget* menu, MenuItem& item);

    QMenuBar* bar_;
    MenuItem& root_;
    std::map<const MenuItem*, QAction*> actions_;
    // The radio items of one menu form one exclusive group, so that they look like radio items.
    std::map<const MenuItem*, QActionGroup*> radioGroups_;
    std::map<const MenuItem*, std::vector<QAction*>> appended_;
};
