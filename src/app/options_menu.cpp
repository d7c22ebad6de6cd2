// The Options menu's commands: the background picture, the file check, the optional images, the
// display text and the languages.
#include "app/kelvane_form.h"
#include "compose/arrangement.h"
#include "io/jpeg_reader.h"
#include "zoom/zoom_form.h"

#include <iterator>

namespace {

// The Options menu's items before the languages: H1, N256C1, M2, H2 and the separator.
constexpr size_t kFirstLanguageItem = 5;

} // namespace

void TKelvaneForm::H1Click(MenuItem&) {
    Guard([&] {
        const std::optional<std::string> file =
            host_.ChoosePicture(Sjis(u8"JPEGイメージ(*.jpg,*.jpeg)|*.jpg;*.jpeg"));
        if (!file) {
            return;
        }
        // The picture is read before the session is called, so an exception from ReadJpeg leaves
        // both the session and backgroundFile_ as they were.
        session_.LayBackground(ReadJpeg(*file));
        backgroundFile_ = *file;
        SyncShowMenu(Item("Show1"), session_.Current().Layout.Windows);
    });
}

void TKelvaneForm::N256C1Click(MenuItem&) {
    SetFileCheck(!session_.FileCheck());
    host_.StateChanged(Aspect::MainMenu);
}

void TKelvaneForm::M2Click(MenuItem&) {
    Guard([&] {
        session_.SetOptionalShown(!session_.OptionalShown());
        // The set is applied again under the new option before the Show menu is synced from the
        // resulting windows.
        session_.ApplyCheckedSet();
        SyncShowMenu(Item("Show1"), session_.Current().Layout.Windows);
    });
}

void TKelvaneForm::SetOptionalShown(bool shown) {
    session_.SetOptionalShown(shown);
    SyncOptionItems();
}

void TKelvaneForm::SetFileCheck(bool on) {
    session_.SetFileCheck(on);
    SyncOptionItems();
}

void TKelvaneForm::H2Click(MenuItem&) {
    Guard([&] {
        // The dialog edits a copy, so cancelling leaves the label as it was.
        QString text = Label2.Caption;
        const MsgTable& msg = session_.Messages();
        if (host_.InputQuery(msg[kMsgDisplayTextCaption], msg[kMsgDisplayTextPrompt], text)) {
            Label2.Caption = text;
            host_.StateChanged(Aspect::Labels);
        }
    });
}

// Languages.

void TKelvaneForm::AddLanguageItems() {
    MenuItem& options = Item("O1");
    options.Add("", "-");
    for (const AnsiString& section : langTable_.Sections) {
        // The section name serves as the caption and later as the key for looking up texts, so
        // these captions must stay untranslated.
        MenuItem& item = options.Add("", section);
        item.RadioItem = true;
        item.OnClick = [this](MenuItem& i) { NLangSetClick(i); };
    }
}

MenuItem* TKelvaneForm::LanguageItem(const AnsiString& name) {
    MenuItem& options = Item("O1");
    // Indexes 0 to 3 are commands and 4 is the separator, so the search starts at 5 and never
    // takes a command for a language. A name without an item gives null, and ReapplyLanguage then
    // changes nothing.
    for (size_t i = kFirstLanguageItem; i < options.Count(); ++i) {
        if (options[i].Caption == name) {
            return &options[i];
        }
    }
    return nullptr;
}

void TKelvaneForm::ReapplyLanguage() {
    if (MenuItem* item = LanguageItem(languageName_)) {
        NLangSetClick(*item);
    }
}

void TKelvaneForm::NLangSetClick(MenuItem& item) {
    item.SetChecked(true);
    languageName_ = item.Caption;
    // Reads languageName_ at each call, so the new name has to be stored before the first use.
    auto text = [&](int entry) { return LanguageText(langTable_, languageName_, entry); };
    Label1.Caption = DecodeSjis(text(kProgramNameEntry));
    ApplicationTitle = Label1.Caption;
    // Texts are matched by position: the component at index 2 takes entry kFirstMainMenuEntry + 2.
    // Reordering kMainMenuEntries would put captions on the wrong items.
    for (size_t i = 0; i < std::size(kMainMenuEntries); ++i) {
        Item(kMainMenuEntries[i]).Caption = text(kFirstMainMenuEntry + int(i));
    }
    session_.SetMessages(MessagesIn(langTable_, languageName_));
    // The magnifier is created after this form, so a language set before then reaches it only when
    // this handler runs again.
    if (!creating_ && ZoomForm) {
        ZoomForm->Caption = DecodeSjis(text(kZoomCaptionEntry));
        for (size_t i = 0; i < std::size(kZoomMenuEntries); ++i) {
            ZoomForm->Item(kZoomMenuEntries[i]).Caption = text(kFirstZoomMenuEntry + int(i));
        }
        host_.StateChanged(Aspect::ZoomCaption);
    }
    ApplyToolTexts();
    // The shell is told last, once the captions and messages are all in the new language.
    host_.StateChanged(Aspect::MainCaption);
    host_.StateChanged(Aspect::Labels);
    host_.StateChanged(Aspect::MainMenu);
}
