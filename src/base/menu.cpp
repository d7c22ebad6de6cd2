/*
 * Builds a menu tree whose parents own their items, finds items by name, runs click handlers and
 * keeps radio siblings exclusive.
 */
#include "base/menu.h"

MenuItem::MenuItem(std::string name, AnsiString caption, std::string shortcut)
    : Caption(std::move(caption)), Shortcut(std::move(shortcut)), name_(std::move(name)) {}

void MenuItem::SetChecked(bool checked) {
    checked_ = checked;
    // Unchecking leaves siblings alone, so a radio group may have none checked.
    if (checked && RadioItem && parent_) {
        for (auto& sibling : parent_->items_) {
            if (sibling.get() != this && sibling->RadioItem) {
                sibling->checked_ = false;
            }
        }
    }
}

void MenuItem::Click() {
    if (OnClick) {
        OnClick(*this);
    }
}

MenuItem& MenuItem::Add(std::unique_ptr<MenuItem> item) {
    // Set before the move, which leaves `item` null.
    item->parent_ = this;
    items_.push_back(std::move(item));
    return *items_.back();
}

MenuItem& MenuItem::Add(std::string name, AnsiString caption, std::string shortcut) {
    return Add(
        std::make_unique<MenuItem>(std::move(name), std::move(caption), std::move(shortcut)));
}

MenuItem* MenuItem::Find(const std::string& name) {
    if (name_ == name) {
        return this;
    }
    // Depth first: a match inside the first item beats the second item itself.
    for (auto& item : items_) {
        if (MenuItem* found = item->Find(name)) {
            return found;
        }
    }
    return nullptr;
}
