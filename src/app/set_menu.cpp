// The Set menu's commands: a layout set checked, applied and saved, each a call of the skin
// session.
#include "app/kelvane_form.h"
#include "compose/arrangement.h"

#include <stdexcept>
#include <string>

void TKelvaneForm::CheckLayoutSet(int set) {
    MenuItem& s1 = Item("S1");
    for (size_t i = 2; i < s1.Count(); ++i) {
        if (s1[i].Tag == set) {
            session_.CheckSet(set);
            s1[i].SetChecked(true);
            return;
        }
    }
    throw std::logic_error("no Set-menu item for set " + std::to_string(set));
}

void TKelvaneForm::NSetClick(MenuItem& item) {
    Guard([&] { ApplySet(item); });
}

void TKelvaneForm::ApplySet(MenuItem& item) {
    item.SetChecked(true);
    session_.ApplySet(item.Tag);
    SyncShowMenu(Item("Show1"), session_.Current().Layout.Windows);
}

void TKelvaneForm::S2Click(MenuItem&) {
    Guard([&] {
        if (!session_.SaveCheckedSet()) {
            host_.ShowMessage(session_.Messages()[kMsgCannotSaveThere]);
        }
    });
}
