/*
 * Mirrors the core's menu tree in Qt actions and sends clicks back to it. A pass starts at the
 * root: it finds or makes the action of each core item, rebuilds a menu's list of actions only
 * where it differs from the wanted one, then copies the items' state and goes down into submenus.
 * Actions, radio groups and appended actions are looked up by the address of a core item, so an
 * item must not move while it is in the tree.
 */
#include "shell/menu_sync.h"

#include "base/ansi.h"

#include <QKeySequence>
#include <algorithm>
#include <unordered_set>
#include <vector>

MenuSync::MenuSync(QMenuBar* bar, MenuItem& root) : bar_(bar), root_(root) {
    Sync();
}

void MenuSync::Sync() {
    SyncMenu(bar_, root_);
}

// The action is only noted here; the pass that follows puts it into the menu, and later passes
// keep it because it is part of the wanted list again.
void MenuSync::Append(const MenuItem& parent, QAction* action) {
    appended_[&parent].push_back(action);
    Sync();
}

QAction* MenuSync::ActionFor(QWidget* menu, MenuItem& item) {
    if (auto it = actions_.find(&item); it != actions_.end()) {
        return it->second;
    }
    QAction* action = nullptr;
    if (item.IsSubmenu()) {
        // The submenu's own action stands for the item, which is how SyncMenu later finds the
        // QMenu through action->menu().
        action = (new QMenu(menu))->menuAction();
    } else {
        action = new QAction(menu);
        action->setSeparator(item.IsSeparator());
        MenuItem* target = &item;
        // Qt flips a checkable action by itself before this runs, so the pass after the click also
        // sets the mark back to what the core says.
        QObject::connect(action, &QAction::triggered, action, [this, target] {
            target->Click();
            Sync();
        });
        if (item.RadioItem) {
            // A reference into the map, so that the group made below is stored for the menu's next
            // radio item.
            QActionGroup*& group = radioGroups_[item.Parent()];
            if (!group) {
                group = new QActionGroup(menu);
            }
            action->setActionGroup(group);
        }
    }
    // Read once, when the action is made: SyncMenu does not copy shortcuts.
    if (!item.Shortcut.empty()) {
        action->setShortcut(QKeySequence::fromString(QString::fromStdString(item.Shortcut)));
    }
    actions_[&item] = action;
    return action;
}

void MenuSync::SyncMenu(QWidget* menu, MenuItem& parent) {
    std::vector<QAction*> wanted;
    for (size_t i = 0; i < parent.Count(); ++i) {
        wanted.push_back(ActionFor(menu, parent[i]));
    }
    if (auto it = appended_.find(&parent); it != appended_.end()) {
        wanted.insert(wanted.end(), it->second.begin(), it->second.end());
    }
    const QList<QAction*> present = menu->actions();
    if (std::vector<QAction*>(present.begin(), present.end()) != wanted) {
        // Items were made or removed (the Show menu after a new layout, the language items).
        // Sets, not scans: a layout may have a hundred thousand windows.
        const std::unordered_set<QAction*> kept(wanted.begin(), wanted.end());
        std::unordered_set<QAction*> gone;
        // Every action is taken out, kept ones too, since addAction appends and only a full refill
        // gives the wanted order.
        for (QAction* a : present) {
            menu->removeAction(a);
            if (!kept.contains(a)) {
                gone.insert(a);
                // Deleted later, not now: the pass may run inside this very action's triggered
                // signal.
                a->deleteLater();
            }
        }
        if (!gone.empty()) {
            // The entries must go with their actions, or ActionFor would hand out a deleted one.
            std::erase_if(actions_, [&](const auto& entry) { return gone.contains(entry.second); });
        }
        for (QAction* a : wanted) {
            menu->addAction(a);
        }
    }
    // The core items' actions come first in `wanted`, so one index serves both; appended actions
    // lie behind them and keep their own state.
    for (size_t i = 0; i < parent.Count(); ++i) {
        MenuItem& item = parent[i];
        QAction* action = wanted[i];
        if (!item.IsSeparator()) {
            action->setText(DecodeSjis(item.Caption));
        }
        action->setEnabled(item.Enabled);
        action->setCheckable(item.CanCheck());
        action->setChecked(item.Checked());
        if (QMenu* sub = action->menu()) {
            SyncMenu(sub, item);
        }
    }
}
