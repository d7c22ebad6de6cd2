#include "shell/menu_sync.h"

#include "base/ansi.h"

#include <QKeySequence>
#include <algorithm>
#include <vector>

MenuSync::MenuSync(QMenuBar* bar, MenuItem& root) : bar_(bar), root_(root) {
    Sync();
}

void MenuSync::Sync() {
    SyncMenu(bar_, root_);
}

QAction* MenuSync::ActionFor(QWidget* menu, MenuItem& item) {
    if (auto it = actions_.find(&item); it != actions_.end()) {
        return it->second;
    }
    QAction* action = nullptr;
    if (item.IsSubmenu()) {
        action = (new QMenu(menu))->menuAction();
    } else {
        action = new QAction(menu);
        action->setSeparator(item.IsSeparator());
        MenuItem* target = &item;
        QObject::connect(action, &QAction::triggered, action, [this, target] {
            target->Click();
            Sync();
        });
        if (item.RadioItem) {
            QActionGroup*& group = radioGroups_[item.Parent()];
            if (!group) {
                group = new QActionGroup(menu);
            }
            action->setActionGroup(group);
        }
    }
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
    const QList<QAction*> present = menu->actions();
    if (std::vector<QAction*>(present.begin(), present.end()) != wanted) {
        // Items were made or removed (the Show menu after a new layout, the language items).
        for (QAction* a : present) {
            menu->removeAction(a);
            if (std::find(wanted.begin(), wanted.end(), a) == wanted.end()) {
                std::erase_if(actions_, [a](const auto& entry) { return entry.second == a; });
                a->deleteLater();
            }
        }
        for (QAction* a : wanted) {
            menu->addAction(a);
        }
    }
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
