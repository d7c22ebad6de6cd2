/*
 * Runs the main window's menus, mouse and settings on top of a SkinSession, which does the loading
 * and keeps the view. Opening a skin takes two steps: SetSkinPlace names the place, then LoadSkin
 * loads it. The session reports back through onCommitted, and Committed brings the menus, the
 * recent skins, the comparison and the view up to date. Commands that may fail run inside Guard,
 * which shows the error and then refreshes the check marks. Menu items are found by name, so a
 * name changed in BuildMenu must change wherever it is looked up. The constructor reads the
 * settings and FormClose writes them back.
 */
#include "app/kelvane_form.h"

#include "app/recent_skins.h"
#include "compose/arrangement.h"
#include "io/ini_file.h"
#include "present/tool_lines.h"
#include "present/tool_texts.h"
#include "session/run_inputs.h"
#include "zoom/zoom_form.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// Why a load stopped outside its own messages (a package that cannot be read), in a language.
QString StopTextIn(const LoadStop& stop, ToolLanguage language) {
    return UnreadablePlaceIn(DisplayName(stop.package), stop.reasonFault, stop.message, language);
}

// The settings' section of the main window.
constexpr const char* kMain = "Main";

// The Tools menu's items and their texts.
struct ToolItem {
    const char* name;
    ToolText text;
};
// BuildMenu adds these items with empty captions and ApplyToolTexts fills them from this table. An
// item missing here stays without text, and a name here that the menu lacks raises in Item.
const ToolItem kToolItems[] = {
    {"Tools1", ToolText::ToolsMenu},
    {"Report1", ToolText::HandOutReport},
    {"LiveReload", ToolText::LiveReload},
    {"PixelInfo", ToolText::PixelInfo},
    {"ExportPicture", ToolText::ExportPicture},
    {"UsageMap", ToolText::UsageMap},
    // Skin packages.
    {"OpenPackage", ToolText::OpenPackage},
    {"RecentSkins", ToolText::RecentSkins},
    {"MakePackage", ToolText::MakePackage},
    // Comparing two versions, and every look of every window.
    {"CompareWith", ToolText::CompareWith},
    {"CompareWithPackage", ToolText::CompareWithPackage},
    {"CompareWithOpened", ToolText::CompareWithOpened},
    {"OtherVersion", ToolText::OtherVersion},
    {"EndComparison", ToolText::EndComparison},
    {"ContactSheet", ToolText::ContactSheet},
};

// The sets' menu items S1[2..12]: name, caption, shortcut, tag.
struct SetItem {
    const char* name;
    const char8_t* caption;
    const char* shortcut;
    int tag;
};
// The tags do not follow the menu's order: the first two items carry 9 and 10, while F1 to F9
// carry 0 to 8. SyncOptionItems compares the tag with the session's checked set.
const SetItem kSetItems[] = {
    {"N4", u8"いつもの", "Ctrl+A", 9}, {"N5", u8"焼きビーフン", "Ctrl+B", 10},
    {"N6", u8"セット１", "F1", 0},     {"N7", u8"セット２", "F2", 1},
    {"N8", u8"セット３", "F3", 2},     {"N9", u8"セット４", "F4", 3},
    {"N10", u8"セット５", "F5", 4},    {"N11", u8"セット６", "F6", 5},
    {"N12", u8"セット７", "F7", 6},    {"N13", u8"セット８", "F8", 7},
    {"N14", u8"セット９", "F9", 8},
};

} // namespace

// The order of the steps matters. The menu must exist before the options are shown in it, the
// language table and name must be set before the texts are applied, and the client size must be
// known before the labels are placed and the view is started. The session's callbacks are
// connected last, when the form is complete.
TKelvaneForm::TKelvaneForm(Host& host, std::filesystem::path programDir,
                           std::filesystem::path settingsFile)
    : host_(host), mainMenu_("MainMenu1", {}),
      session_(host, std::move(programDir), std::move(settingsFile)) {
    ApplicationTitle = "Mirelda";
    Label1 = {"Mirelda", 745, 552, 103, 12};
    Label2 = {"", 745, 528, 103, 23};
    BuildMenu();
    creating_ = true;

    // The two path parameters were moved into the session above and must not be read any more,
    // hence the accessors.
    const ProgramStart start = ReadProgramStart(ProgramDir(), SettingsFile());
    titleText_ = start.title;
    Caption = MainCaption(titleText_, {});
    langTable_ = start.languages;
    languageName_ = start.language;
    if (start.languageFile) {
        AddLanguageItems();
    }
    Top = start.top;
    Left = start.left;
    ClientWidth = start.width;
    ClientHeight = start.height;
    openDir1_ = start.openDir1;
    openDir2_ = start.openDir2;
    session_.SetOptionalShown(start.optionalShown);
    session_.SetFileCheck(start.fileCheck);
    session_.SetLiveReload(start.liveReload);
    pixelInfo_ = start.pixelInfo;
    recentSkins_ = start.recentSkins;
    FillRecentMenu();
    // The check marks are taken from the session's options, so this follows the setters above.
    SyncOptionItems();

    ReapplyLanguage();
    ApplyToolTexts();
    creating_ = false;

    // The labels keep their distance from the right and bottom edges whatever size the settings
    // gave. At 848 by 564, Label1 lands at 745, 552 and Label2 at 745, 528, just where they were
    // created.
    Label1.Left = ClientWidth - 103;
    Label1.Top = ClientHeight - 12;
    Label2.Left = ClientWidth - 103;
    Label2.Top = ClientHeight - 36;
    session_.StartView(ClientWidth, ClientHeight);
    // Both callbacks hold this form's address, so the form must not move while the session can
    // call them.
    session_.onCommitted = [this](const LoadOutcome& outcome) { Committed(outcome); };
    session_.onShownVersion = [this](bool viewChanged) { ShownVersionChanged(viewChanged); };
}

// The items that need a loaded skin start disabled here, and EnableLoadedCommands turns them on by
// name. An item added with Enabled = false belongs in its list as well.
void TKelvaneForm::BuildMenu() {
    // Binds a member function to this form in the shape that OnClick takes. Both are captured by
    // value, because the closure is called long after BuildMenu has returned.
    auto on = [this](void (TKelvaneForm::*handler)(MenuItem&)) {
        return [this, handler](MenuItem& item) { (this->*handler)(item); };
    };
    MenuItem& file = mainMenu_.Add("File1", Sjis(u8"ファイル(&F)"));
    file.Add("Open1", Sjis(u8"開く(&O)..."), "Ctrl+O").OnClick = on(&TKelvaneForm::Open1Click);
    file.Add("W1", Sjis(u8"開く２(&W)..."), "Ctrl+W").OnClick = on(&TKelvaneForm::W1Click);
    file.Add("N1", "-");
    file.Add("Exit1", Sjis(u8"終了(&Q)"), "Ctrl+Q").OnClick = on(&TKelvaneForm::Exit1Click);

    MenuItem& options = mainMenu_.Add("O1", Sjis(u8"オプション(&O)"));
    MenuItem& h1 = options.Add("H1", Sjis(u8"背景(&H)..."), "Ctrl+H");
    h1.Enabled = false;
    h1.OnClick = on(&TKelvaneForm::H1Click);
    MenuItem& n256c1 = options.Add("N256C1", Sjis(u8"ファイルチェック(&C)"), "Ctrl+C");
    n256c1.Checkable = true;
    n256c1.OnClick = on(&TKelvaneForm::N256C1Click);
    MenuItem& m2 = options.Add("M2", Sjis(u8"ﾓﾌﾓたん(&M)"), "Ctrl+M");
    m2.Enabled = false;
    m2.Checkable = true;
    m2.OnClick = on(&TKelvaneForm::M2Click);
    options.Add("H2", Sjis(u8"表示文字(&D)"), "Ctrl+D").OnClick = on(&TKelvaneForm::H2Click);

    MenuItem& z1 = mainMenu_.Add("Z1", Sjis(u8"スーン（・∀・）(&Z)"), "Ctrl+Z");
    z1.Enabled = false;
    z1.OnClick = on(&TKelvaneForm::Z1Click);
    MenuItem& r1 = mainMenu_.Add("R1", Sjis(u8"再読込(&R)"), "Ctrl+R");
    r1.Enabled = false;
    r1.OnClick = on(&TKelvaneForm::R1Click);
    MenuItem& show1 = mainMenu_.Add("Show1", Sjis(u8"表示(&V)"));
    show1.Enabled = false;
    show1.Submenu = true;

    MenuItem& s1 = mainMenu_.Add("S1", Sjis(u8"セット(&S)"));
    s1.Enabled = false;
    // SyncOptionItems counts on exactly two items, this one and the separator, standing before the
    // sets.
    s1.Add("S2", Sjis(u8"セーブ(&S)"), "Ctrl+S").OnClick = on(&TKelvaneForm::S2Click);
    s1.Add("N3", "-");
    for (const SetItem& set : kSetItems) {
        MenuItem& item = s1.Add(set.name, Sjis(set.caption), set.shortcut);
        item.RadioItem = true;
        item.Tag = set.tag;
        item.OnClick = on(&TKelvaneForm::NSetClick);
    }

    // The tools for skin authors have a menu of their own, after the menus of the viewer.
    MenuItem& tools = mainMenu_.Add("Tools1", "");
    MenuItem& report = tools.Add("Report1", "", "Ctrl+E");
    report.Checkable = true;
    report.OnClick = on(&TKelvaneForm::Report1Click);
    MenuItem& live = tools.Add("LiveReload", "", "Ctrl+L");
    live.Checkable = true;
    // The click does not set the mark itself. SyncOptionItems does so at the end of Guard, so the
    // mark shows the session's real state even when the change failed.
    live.OnClick = [this](MenuItem&) {
        Guard([&] { session_.SetLiveReload(!session_.LiveReloadOn()); });
    };
    MenuItem& info = tools.Add("PixelInfo", "", "Ctrl+P");
    info.Checkable = true;
    info.OnClick = [this](MenuItem&) { SetPixelInfo(!pixelInfo_); };
    MenuItem& exportPicture = tools.Add("ExportPicture", "", "Ctrl+Shift+E");
    exportPicture.Enabled = false;
    exportPicture.OnClick = on(&TKelvaneForm::ExportPictureClick);
    tools.Add("UsageMap", "", "Ctrl+U").OnClick = [this](MenuItem&) { ShowUsageMap(-1); };
    tools.Add("", "-");
    tools.Add("RecentSkins", "").Submenu = true;
    tools.Add("OpenPackage", "", "Ctrl+Shift+O").OnClick = on(&TKelvaneForm::OpenPackageClick);
    MenuItem& make = tools.Add("MakePackage", "");
    make.Enabled = false;
    make.OnClick = on(&TKelvaneForm::MakePackageClick);
    tools.Add("CompareSeparator", "-");
    tools.Add("CompareWith", "", "Ctrl+K").OnClick = on(&TKelvaneForm::CompareWithClick);
    tools.Add("CompareWithPackage", "").OnClick = on(&TKelvaneForm::CompareWithPackageClick);
    tools.Add("CompareWithOpened", "", "Ctrl+Shift+K").OnClick =
        on(&TKelvaneForm::CompareWithOpenedClick);
    MenuItem& other = tools.Add("OtherVersion", "", "Ctrl+T");
    other.Checkable = true;
    other.OnClick = on(&TKelvaneForm::OtherVersionClick);
    tools.Add("EndComparison", "").OnClick = on(&TKelvaneForm::EndComparisonClick);
    tools.Add("ContactSheet", "").OnClick = on(&TKelvaneForm::ContactSheetClick);
    UpdateComparisonItems();
}

void TKelvaneForm::ApplyToolTexts() {
    const ToolLanguage language = ToolLanguageFor(languageName_);
    for (const ToolItem& tool : kToolItems) {
        // Captions are kept in Shift-JIS, like the others in this menu, so the text is encoded on
        // its way in.
        Item(tool.name).Caption = EncodeSjis(ToolTextOf(tool.text, language));
    }
    host_.StateChanged(Aspect::ToolTexts);
}

// Raises for an unknown name, so that callers can use the result without a null test.
MenuItem& TKelvaneForm::Item(const std::string& name) {
    MenuItem* item = mainMenu_.Find(name);
    if (!item) {
        throw std::logic_error("no menu item " + name);
    }
    return *item;
}

// Runs a command and shows a standard exception as an error box instead of letting it out to the
// caller. The marks and the menu are refreshed after a failure too, since the command may have
// changed something before it stopped. With menusMayChange false, both FollowShown and the refresh
// are left out.
void TKelvaneForm::Guard(const std::function<void()>& command, bool menusMayChange) {
    try {
        command();
        // Inside the try, so that an error raised while following the shown version is reported in
        // the same way.
        if (menusMayChange) {
            session_.FollowShown();
        }
    } catch (const LoadStopped& e) {
        // This handler stands before the general one, so that a stopped load is told in the tools'
        // language and not by what().
        host_.ShowError(StopTextIn(e.Stop(), ToolLanguageFor(languageName_)));
    } catch (const std::exception& e) {
        host_.ShowError(QString::fromStdString(e.what()));
    }
    if (menusMayChange) {
        SyncOptionItems();
        host_.StateChanged(Aspect::MainMenu);
    }
}

void TKelvaneForm::SyncOptionItems() {
    Item("N256C1").SetChecked(session_.FileCheck());
    Item("M2").SetChecked(session_.OptionalShown());
    Item("LiveReload").SetChecked(session_.LiveReloadOn());
    Item("PixelInfo").SetChecked(pixelInfo_);
    Item("Report1").SetChecked(reportShown_);
    MenuItem& s1 = Item("S1");
    // If no tag equals CheckedSet, the loop leaves the marks as they are.
    for (size_t i = 2; i < s1.Count(); ++i) {
        if (s1[i].Tag == session_.CheckedSet()) {
            s1[i].SetChecked(true);
        }
    }
}

// Folder selection.

void TKelvaneForm::SetSkinPlace(SkinPlace place) {
    // Another skin: the next whole load is the version at open.
    Caption = MainCaption(titleText_, place);
    Label2.Caption = QString::fromStdString(place.Name());
    // The place is given away here, so the caption and the label had to be made from it first.
    session_.SetPlace(std::move(place));
    host_.StateChanged(Aspect::MainCaption);
    host_.StateChanged(Aspect::Labels);
}

void TKelvaneForm::BrowseSkinFolder(int which) {
    // A reference, so that the choice below changes the remembered folder itself, which FormClose
    // saves. A value of which other than 1 means the second one.
    std::string& openDir = which == 1 ? openDir1_ : openDir2_;
    const std::optional<std::string> path =
        host_.ChooseFolder(session_.Messages()[kMsgChooseSkinFolder], openDir);
    if (!path) {
        return;
    }
    // Remembered before the load, so the next choice starts here even if this skin fails to load.
    openDir = *path;
    SetSkinPlace(SkinPlace::Folder(*path));
    LoadSkin();
}

void TKelvaneForm::BrowsePackage() {
    const ToolLanguage language = ToolLanguageFor(languageName_);
    const std::optional<std::string> path =
        host_.ChooseOpenFile(ToolTextOf(ToolText::OpenPackageTitle, language),
                             ToolTextOf(ToolText::PackageFilter, language), openDir1_);
    if (!path) {
        return;
    }
    // Open's start folder remembers a package as it remembers a folder.
    openDir1_ = *path;
    // Unlike a folder, a package goes through OpenPlace, which tries to read it before the skin on
    // view is given up.
    OpenPlace(SkinPlace::Package(*path));
}

void TKelvaneForm::OpenPlace(SkinPlace place) {
    // With a skin on the view, a package that cannot be read changes nothing: that skin stays,
    // named as it was, and its commands go on working.
    if (session_.Current().Loaded) {
        // The trial read has to come before SetSkinPlace, which already puts the new name into the
        // caption, the label and the session.
        if (const std::optional<LoadStop> stop = session_.ReadPackageFirst(place)) {
            host_.ShowError(StopTextIn(*stop, ToolLanguageFor(languageName_)));
            return;
        }
    }
    SetSkinPlace(std::move(place));
    LoadSkin();
}

// Only a drop of exactly one path loads something; two folders dropped together are ignored.
void TKelvaneForm::WMDropFiles(const std::vector<std::string>& paths) {
    Guard([&] {
        if (paths.size() != 1) {
            return;
        }
        // Anything else dropped loads again what was loaded.
        if (std::optional<SkinPlace> place = SkinPlaceOf(paths[0])) {
            OpenPlace(std::move(*place));
            return;
        }
        LoadSkin();
    });
}

void TKelvaneForm::OpenSkinPlace(SkinPlace place) {
    // The lambda may borrow place by reference, because Guard runs it before returning.
    Guard([&] { OpenPlace(std::move(place)); });
}

// The load pass.

void TKelvaneForm::FillShowMenu(const std::vector<ShowItem>& items) {
    MenuItem& show = Item("Show1");
    // The items are built anew each time, so a reference to an earlier item of this menu must not
    // be used after this call.
    show.Clear();
    for (const ShowItem& s : items) {
        MenuItem& item = show.Add("", s.caption);
        item.Checkable = true;
        item.SetChecked(s.checked);
        item.Tag = s.tag;
        item.OnClick = [this](MenuItem& i) { NShowWindowClick(i); };
    }
}

// The form takes in the result through Committed, not through a return value here.
void TKelvaneForm::LoadSkin() {
    session_.Load();
}

// The outcome tells which parts of the form are touched. New Show items must be in place before
// SyncShowMenu sets their marks from the layout's windows, and compare_ is updated before the menu
// items that go with it. A load that arranged nothing leaves the view as it is drawn.
void TKelvaneForm::Committed(const LoadOutcome& outcome) {
    if (outcome.showItems) {
        FillShowMenu(*outcome.showItems);
    }
    if (outcome.arranged) {
        SyncShowMenu(Item("Show1"), session_.Current().Layout.Windows);
    }
    SyncOptionItems();
    if (outcome.commandsEnabled) {
        EnableLoadedCommands();
    }
    RememberRecent();
    compare_.Update();
    UpdateComparisonItems();
    if (outcome.arranged) {
        ShowWholeView();
    }
    host_.StateChanged(Aspect::MainMenu);
}

void TKelvaneForm::ShowWholeView() {
    host_.ViewChanged(0, 0, session_.View().width(), session_.View().height());
    // The magnifier shows a part of the view, so it is drawn again at its last point; otherwise it
    // would keep the old picture until the mouse moved.
    if (ZoomForm && ZoomForm->Visible()) {
        ZoomForm->ZoomAt(ZoomForm->PointX(), ZoomForm->PointY());
    }
}

// These are the items that BuildMenu leaves disabled. Enabling them again after a later load
// changes nothing.
void TKelvaneForm::EnableLoadedCommands() {
    for (const char* name :
         {"R1", "Z1", "Show1", "S1", "M2", "H1", "ExportPicture", "MakePackage"}) {
        Item(name).Enabled = true;
    }
    StartupPictureVisible = false;
    host_.StateChanged(Aspect::MainMenu);
    host_.StateChanged(Aspect::Labels);
}

// Show menu.

void TKelvaneForm::NShowWindowClick(MenuItem& item) {
    // The Show menu's items are the current version's windows.
    Guard([&] { session_.ToggleWindow(item); });
}

// Magnifier.

void TKelvaneForm::Z1Click(MenuItem&) {
    Guard([&] {
        // Comes before the test for a magnifier, so the texts are applied again even when there is
        // none.
        ReapplyLanguage();
        if (!ZoomForm) {
            return;
        }
        if (ZoomForm->Visible()) {
            ZoomForm->Hide();
        } else {
            ZoomForm->Show();
        }
    });
}

// Mouse on the view.

void TKelvaneForm::ImageBackMouseDown(MouseButton button, int x, int y) {
    OnMouse([&] { session_.MouseDown(button, x, y); }, x, y);
}

void TKelvaneForm::ImageBackMouseMove(bool leftHeld, int x, int y) {
    OnMouse([&] { session_.MouseMove(leftHeld, x, y); }, x, y);
}

void TKelvaneForm::ImageBackMouseUp(MouseButton button, int x, int y) {
    OnMouse(
        [&] {
            // FollowShown is called by hand below, because OnMouse has Guard leave it out. Moves
            // and presses do without it.
            session_.MouseUp(button, x, y);
            // A drag or a click that brought a window to the front changed the arrangement.
            session_.FollowShown();
        },
        x, y);
}

void TKelvaneForm::OnMouse(const std::function<void()>& handler, int x, int y) {
    // Mouse events come often and change no menu: no menu update afterwards.
    Guard(
        [&] {
            // The handler goes first, so that the magnifier shows the view as the event left it.
            handler();
            if (ZoomForm && ZoomForm->Visible()) {
                ZoomForm->ZoomAt(x, y);
            }
        },
        false);
}

// Closing.

void TKelvaneForm::Exit1Click(MenuItem&) {
    host_.CloseMainWindow();
}

// A settings file that cannot be written costs only a message: the error is caught here and
// closing goes on.
void TKelvaneForm::FormClose() {
    try {
        IniFile ini(SettingsFile());
        ini.WriteInteger(kMain, "Top", Top);
        ini.WriteInteger(kMain, "Left", Left);
        ini.WriteInteger(kMain, "Width", ClientWidth);
        ini.WriteInteger(kMain, "Height", ClientHeight);
        ini.WriteString(kMain, "OpenDir1", openDir1_);
        ini.WriteString(kMain, "OpenDir2", openDir2_);
        ini.WriteBool(kMain, "Text", session_.OptionalShown());
        ini.WriteBool(kMain, "Check", session_.FileCheck());
        // Without a magnifier its design size and default place are written, so that the four Z
        // keys get a value in either case.
        const QSize zoomSize =
            ZoomForm ? ZoomForm->OuterSize()
                     : QSize(TZoomForm::kDesignClientWidth, TZoomForm::kDesignClientHeight);
        ini.WriteInteger(kMain, "ZTop", ZoomForm ? ZoomForm->Top : TZoomForm::kDefaultTop);
        ini.WriteInteger(kMain, "ZLeft", ZoomForm ? ZoomForm->Left : TZoomForm::kDefaultLeft);
        ini.WriteInteger(kMain, "ZWidth", zoomSize.width());
        ini.WriteInteger(kMain, "ZHeight", zoomSize.height());
        ini.WriteString(kMain, "Language", languageName_);
        // The options for skin authors are written once they differ from their defaults, so
        // that the file of someone who never changed them holds the viewer's own keys only.
        auto writeOption = [&](const char* key, bool value, bool def) {
            // The second test matters when an option returns to its default. Live reload switched
            // off is stored as false; switched on again it equals the default, but the key is in
            // the file and must be overwritten, or the old false would be read at the next start.
            if (value != def || !ini.ReadString(kMain, key, "").empty()) {
                ini.WriteBool(kMain, key, value);
            }
        };
        writeOption("LiveReload", session_.LiveReloadOn(), true);
        writeOption("PixelInfo", pixelInfo_, false);
        WriteRecentSkins(ini, recentSkins_);
        // Comes after the recent skins, so that they belong to the same write as the other keys.
        ini.Commit();
    } catch (const IniWriteError&) {
        host_.ShowMessage("ini Write Error");
    }
    // Comes last, because the options written above are still asked from the session.
    session_.Free();
}
