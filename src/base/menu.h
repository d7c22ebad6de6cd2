// A toolkit-free menu: the core keeps captions, check marks, enabled states, tags and handlers;
// the shell shows the tree and forwards clicks.
#pragma once

#include "base/ansi.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MenuItem {
public:
    using Handler = std::function<void(MenuItem&)>;

    MenuItem(std::string name, AnsiString caption, std::string shortcut = {});

    // The component name ("Open1", "N256C1"); empty for items made at run time.
    const std::string& Name() const { return name_; }
    AnsiString Caption;
    // A key sequence in Qt's portable text form ("Ctrl+O", "F1"); empty for none.
    std::string Shortcut;
    bool Enabled = true;
    bool RadioItem = false;
    // The item can show a check mark (radio items always can).
    bool Checkable = false;
    // The item opens a menu even while it holds no items.
    bool Submenu = false;
    int Tag = 0;
    Handler OnClick;

    bool Checked() const { return checked_; }
    // Checking a radio item unchecks the other radio items among its siblings.
    void SetChecked(bool checked);
    bool IsSeparator() const { return Caption == "-"; }
    bool CanCheck() const { return Checkable || RadioItem; }
    bool IsSubmenu() const { return Submenu || !items_.empty(); }

    // Runs the click handler, if any.
    void Click();

    MenuItem& Add(std::unique_ptr<MenuItem> item);
    MenuItem& Add(std::string name, AnsiString caption, std::string shortcut = {});
    void Clear() { items_.clear(); }
    size_t Count() const { return items_.size(); }
    MenuItem& operator[](size_t i) { return *items_[i]; }
    const MenuItem& operator[](size_t i) const { return *items_[i]; }
    MenuItem* Parent() const { return parent_; }

    // The first item of this name in the subtree (this item included), or null.
    MenuItem* Find(const std::string& name);

private:
    std::string name_;
    bool checked_ = false;
    MenuItem* parent_ = nullptr;
    std::vector<std::unique_ptr<MenuItem>> items_;
};
