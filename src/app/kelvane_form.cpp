#include "app/kelvane_form.h"

#include "app/handout_package.h"
#include "authoring/contact_sheet.h"
#include "base/headless_host.h"
#include "base/limits.h"
#include "base/paths.h"
#include "compose/arrangement.h"
#include "compose/compositor.h"
#include "compose/show_menu.h"
#include "io/file_source.h"
#include "io/ini_file.h"
#include "io/jpeg_reader.h"
#include "io/output_file.h"
#include "io/package.h"
#include "io/text_file.h"
#include "layout/layout_sets.h"
#include "layout/reader.h"
#include "present/tool_texts.h"
#include "session/run_inputs.h"
#include "zoom/zoom_form.h"

#include <QPainter>
#include <filesystem>
#include <iterator>
#include <string>

namespace {

// The settings' section of the main window.
constexpr const char* kMain = "Main";

// The texts a language replaces, in entry order: the program's name, the main window's menu
// items, the magnifier's caption and menu items, then the message table.
const char* const kMainMenuEntries[] = {
    "File1", "Open1", "W1",    "Exit1", "O1",  "H1",  "N256C1", "M2", "H2",
    "Z1",    "R1",    "Show1", "S1",    "S2",  "N4",  "N5",     "N6", "N7",
    "N8",    "N9",    "N10",   "N11",   "N12", "N13", "N14",
};
const char* const kZoomMenuEntries[] = {"O1", "W1", "Close1", "N1", "N2", "N3", "N4"};
constexpr int kProgramNameEntry = 0;
constexpr int kFirstMainMenuEntry = kProgramNameEntry + 1;
constexpr int kZoomCaptionEntry = kFirstMainMenuEntry + int(std::size(kMainMenuEntries));
constexpr int kFirstZoomMenuEntry = kZoomCaptionEntry + 1;
constexpr int kFirstMessageEntry = kFirstZoomMenuEntry + int(std::size(kZoomMenuEntries));
static_assert(kFirstMessageEntry + kMsgCount == kLanguageEntries);

// The Options menu's items before the languages: H1, N256C1, M2, H2 and the separator.
constexpr size_t kFirstLanguageItem = 5;

// The Tools menu's items and their texts.
struct ToolItem {
    const char* name;
    ToolText text;
};
const ToolItem kToolItems[] = {
    {"Tools1", ToolText::ToolsMenu},
    {"Report1", ToolText::HandOutReport},
    {"LiveReload", ToolText::LiveReload},
    {"PixelInfo", ToolText::PixelInfo},
    {"ExportPicture", ToolText::ExportPicture},
    // Skin packages.
    {"OpenPackage", ToolText::OpenPackage},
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
const SetItem kSetItems[] = {
    {"N4", u8"いつもの", "Ctrl+A", 9}, {"N5", u8"焼きビーフン", "Ctrl+B", 10},
    {"N6", u8"セット１", "F1", 0},     {"N7", u8"セット２", "F2", 1},
    {"N8", u8"セット３", "F3", 2},     {"N9", u8"セット４", "F4", 3},
    {"N10", u8"セット５", "F5", 4},    {"N11", u8"セット６", "F6", 5},
    {"N12", u8"セット７", "F7", 6},    {"N13", u8"セット８", "F8", 7},
    {"N14", u8"セット９", "F9", 8},
};

} // namespace

TKelvaneForm::TKelvaneForm(Host& host, std::filesystem::path programDir,
                           std::filesystem::path settingsFile)
    : MainMenu1("MainMenu1", {}), Msg(BuiltInMessages()), host_(host),
      programDir_(std::move(programDir)), settingsFile_(std::move(settingsFile)) {
    ApplicationTitle = "Mirelda";
    Label1 = {"Mirelda", 745, 552, 103, 12};
    Label2 = {"", 745, 528, 103, 23};
    BuildMenu();
    Creating = true;

    TitleText = "Kelvane NotFound Setting.txt!";
    const std::filesystem::path setting = programDir_ / "setting.txt";
    if (std::filesystem::is_regular_file(setting)) {
        const std::vector<AnsiString> lines = ReadLines(setting);
        if (lines.empty()) {
            throw StartupError(setting.string() + " holds no line: the first line must be the "
                                                  "title of the layout description.");
        }
        TitleText = lines[0].size() > 2 ? lines[0].substr(2) : AnsiString();
    }
    Caption = DecodeSjis(TitleText);

    ReadLanguageFile();

    {
        const IniFile ini(settingsFile_);
        Top = ini.ReadInteger(kMain, "Top", 20);
        Left = ini.ReadInteger(kMain, "Left", 20);
        ClientWidth = ini.ReadInteger(kMain, "Width", 848);
        ClientHeight = ini.ReadInteger(kMain, "Height", 564);
        OpenDir1 = ini.ReadString(kMain, "OpenDir1", "C:\\Program Files\\Halvorn\\Duskmere\\skin");
        OpenDir2 = ini.ReadString(kMain, "OpenDir2", "C:\\My Documents");
        SetOptionalShown(ini.ReadBool(kMain, "Text", false));
        SetFileCheck(ini.ReadBool(kMain, "Check", false));
        LanguageName = ini.ReadString(kMain, "Language", LanguageName);
        Item("LiveReload").SetChecked(ini.ReadBool(kMain, "LiveReload", true));
        Item("PixelInfo").SetChecked(ini.ReadBool(kMain, "PixelInfo", false));
    }
    // A size beyond the limits gives the default, so a damaged file cannot keep the program
    // from starting.
    if (ClientWidth < 1 || ClientWidth > limits::kMaxViewSide || ClientHeight < 1 ||
        ClientHeight > limits::kMaxViewSide ||
        int64_t(ClientWidth) * ClientHeight > limits::kMaxBitmapPixels / 4) {
        ClientWidth = 848;
        ClientHeight = 564;
    }

    ReapplyLanguage();
    ApplyToolTexts();
    Creating = false;

    Label1.Left = ClientWidth - 103;
    Label1.Top = ClientHeight - 12;
    Label2.Left = ClientWidth - 103;
    Label2.Top = ClientHeight - 36;
    // The view holds no picture until the first load draws the background into it.
    V.View = NewBitmap(ClientWidth, ClientHeight, 0xF0F0F0);
    V.BackBitmap = NewBitmap(ClientWidth, ClientHeight, kFuchsia);
}

void TKelvaneForm::BuildMenu() {
    auto on = [this](void (TKelvaneForm::*handler)(MenuItem&)) {
        return [this, handler](MenuItem& item) { (this->*handler)(item); };
    };
    MenuItem& file = MainMenu1.Add("File1", Sjis(u8"ファイル(&F)"));
    file.Add("Open1", Sjis(u8"開く(&O)..."), "Ctrl+O").OnClick = on(&TKelvaneForm::Open1Click);
    file.Add("W1", Sjis(u8"開く２(&W)..."), "Ctrl+W").OnClick = on(&TKelvaneForm::W1Click);
    file.Add("N1", "-");
    file.Add("Exit1", Sjis(u8"終了(&Q)"), "Ctrl+Q").OnClick = on(&TKelvaneForm::Exit1Click);

    MenuItem& options = MainMenu1.Add("O1", Sjis(u8"オプション(&O)"));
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

    MenuItem& z1 = MainMenu1.Add("Z1", Sjis(u8"スーン（・∀・）(&Z)"), "Ctrl+Z");
    z1.Enabled = false;
    z1.OnClick = on(&TKelvaneForm::Z1Click);
    MenuItem& r1 = MainMenu1.Add("R1", Sjis(u8"再読込(&R)"), "Ctrl+R");
    r1.Enabled = false;
    r1.OnClick = on(&TKelvaneForm::R1Click);
    MenuItem& show1 = MainMenu1.Add("Show1", Sjis(u8"表示(&V)"));
    show1.Enabled = false;
    show1.Submenu = true;

    MenuItem& s1 = MainMenu1.Add("S1", Sjis(u8"セット(&S)"));
    s1.Enabled = false;
    s1.Add("S2", Sjis(u8"セーブ(&S)"), "Ctrl+S").OnClick = on(&TKelvaneForm::S2Click);
    s1.Add("N3", "-");
    for (const SetItem& set : kSetItems) {
        MenuItem& item = s1.Add(set.name, Sjis(set.caption), set.shortcut);
        item.RadioItem = true;
        item.Tag = set.tag;
        item.OnClick = on(&TKelvaneForm::NSetClick);
    }
    Item("N4").SetChecked(true);

    // The tools for skin authors have a menu of their own, after the menus of the viewer.
    MenuItem& tools = MainMenu1.Add("Tools1", "");
    MenuItem& report = tools.Add("Report1", "", "Ctrl+E");
    report.Checkable = true;
    report.OnClick = on(&TKelvaneForm::Report1Click);
    auto toggle = [this](MenuItem& item) {
        item.SetChecked(!item.Checked());
        host_.StateChanged(Aspect::MainMenu);
    };
    MenuItem& live = tools.Add("LiveReload", "", "Ctrl+L");
    live.Checkable = true;
    MenuItem& info = tools.Add("PixelInfo", "", "Ctrl+P");
    info.Checkable = true;
    info.OnClick = toggle;
    MenuItem& exportPicture = tools.Add("ExportPicture", "", "Ctrl+Shift+E");
    exportPicture.Enabled = false;
    exportPicture.OnClick = on(&TKelvaneForm::ExportPictureClick);
    tools.Add("", "-");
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
    // Live reload watches the files of the version it loads: that one goes back on the view.
    live.OnClick = [this, toggle](MenuItem& item) {
        Guard([&] { ShowCurrentVersion(); });
        toggle(item);
    };
    UpdateComparisonItems();
}

void TKelvaneForm::ApplyToolTexts() {
    const ToolLanguage language = ToolLanguageFor(LanguageName);
    for (const ToolItem& tool : kToolItems) {
        Item(tool.name).Caption = EncodeSjis(ToolTextOf(tool.text, language));
    }
    host_.StateChanged(Aspect::ToolTexts);
}

MenuItem& TKelvaneForm::Item(const std::string& name) {
    MenuItem* item = MainMenu1.Find(name);
    if (!item) {
        throw std::logic_error("no menu item " + name);
    }
    return *item;
}

void TKelvaneForm::Guard(const std::function<void()>& command, bool menusMayChange) {
    try {
        command();
        if (menusMayChange) {
            FollowComparison();
        }
    } catch (const std::exception& e) {
        host_.ShowError(QString::fromStdString(e.what()));
    }
    if (menusMayChange) {
        host_.StateChanged(Aspect::MainMenu);
    }
}

void TKelvaneForm::ViewChangedWhole() {
    host_.ViewChanged(0, 0, V.View.width(), V.View.height());
}

// Folder selection.

void TKelvaneForm::SetSkinFolder(const std::string& path) {
    // Another folder: the next whole load is the version at open.
    EndComparison();
    opened_.reset();
    openedPending_ = true;
    SkinDir[0] = path + "/";
    SkinDir[1] = SkinDir[0] + "basic_interface/";
    const QString last = QString::fromStdString(LastComponent(path));
    Caption = last + " - " + DecodeSjis(TitleText);
    Label2.Caption = last;
    host_.StateChanged(Aspect::MainCaption);
    host_.StateChanged(Aspect::Labels);
}

void TKelvaneForm::BrowseSkinFolder(int which) {
    std::string& openDir = which == 1 ? OpenDir1 : OpenDir2;
    const std::optional<std::string> path = host_.ChooseFolder(Msg[kMsgChooseSkinFolder], openDir);
    if (!path) {
        return;
    }
    openDir = *path;
    SetSkinFolder(*path);
    LoadSkin();
}

void TKelvaneForm::BrowsePackage() {
    const ToolLanguage language = ToolLanguageFor(LanguageName);
    const std::optional<std::string> path =
        host_.ChooseOpenFile(ToolTextOf(ToolText::OpenPackageTitle, language),
                             ToolTextOf(ToolText::PackageFilter, language), OpenDir1);
    if (!path) {
        return;
    }
    // Open's start folder remembers a package as it remembers a folder.
    OpenDir1 = *path;
    SetSkinFolder(*path);
    LoadSkin();
}

void TKelvaneForm::WMDropFiles(const std::vector<std::string>& paths) {
    Guard([&] {
        if (paths.size() != 1) {
            return;
        }
        std::error_code ec;
        if (std::filesystem::is_directory(paths[0], ec)) {
            std::string path = paths[0];
            while (path.size() > 1 && path.back() == '/') {
                path.pop_back();
            }
            SetSkinFolder(path);
        } else if (Package::IsPackageName(paths[0]) &&
                   std::filesystem::is_regular_file(paths[0], ec)) {
            SetSkinFolder(paths[0]);
        }
        LoadSkin();
    });
}

void TKelvaneForm::MakePackageClick(MenuItem&) {
    Guard([&] {
        const ToolLanguage language = ToolLanguageFor(LanguageName);
        const std::optional<std::string> out =
            host_.ChooseSaveFile(ToolTextOf(ToolText::MakePackageTitle, language),
                                 ToolTextOf(ToolText::ZipFilter, language), SuggestedPackage());
        if (!out) {
            return;
        }
        HandOutPackageRequest request;
        request.out = *out;
        const ProtectedFiles inputs = InputFiles();
        request.inputs = &inputs;
        const HandOutPackageResult result = MakeHandOutPackage(*this, request);
        if (!result.blocking.empty()) {
            // The report window shows what has to be mended first.
            SetReportShown(true);
            host_.ShowMessage(EncodeSjis(
                ToolTextOf(ToolText::PackageRefused, language).arg(result.blocking.size())));
            return;
        }
        host_.ShowMessage(EncodeSjis(ToolTextOf(ToolText::PackageWritten, language)
                                         .arg(QString::fromStdString(*out))
                                         .arg(result.written.size())));
    });
}

ProtectedFiles TKelvaneForm::InputFiles() const {
    ProtectedFiles inputs;
    AddProgramFiles(inputs, programDir_, settingsFile_);
    AddLoadedFiles(inputs, lastLoad_, V.Layout.FileList);
    if (compare_.Active()) {
        AddLoadedFiles(inputs, compare_.Held().load, compare_.Held().viewer.Layout.FileList);
    }
    if (!backgroundFile_.empty()) {
        inputs.Add(backgroundFile_);
    }
    return inputs;
}

std::string TKelvaneForm::SuggestedPackage() const {
    std::filesystem::path skin = SkinDir[0];
    if (!skin.has_filename() && skin.has_relative_path()) {
        skin = skin.parent_path();
    }
    if (Package::IsPackageName(skin)) {
        // Never the package the skin is read from.
        return (skin.parent_path() / (skin.stem().string() + "-handout.zip")).string();
    }
    return skin.string() + ".zip";
}

// The load pass.

void TKelvaneForm::FillShowMenu(const std::vector<ShowItem>& items) {
    MenuItem& show = Item("Show1");
    show.Clear();
    for (const ShowItem& s : items) {
        MenuItem& item = show.Add("", s.caption);
        item.Checkable = true;
        item.SetChecked(s.checked);
        item.Tag = s.tag;
        item.OnClick = [this](MenuItem& i) { NShowWindowClick(i); };
    }
}

LoadRequest TKelvaneForm::BaseRequest() const {
    LoadRequest request;
    request.programDir = programDir_;
    request.settingsFile = settingsFile_;
    request.msg = &Msg;
    SetSkinPlace(request, SkinDir[0]);
    return request;
}

void TKelvaneForm::LoadSkin() {
    ShowCurrentVersion();
    // The old skin's bitmaps go first; what the load keeps of the viewer moves to the staged
    // one, the view's pixels included, which it draws anew.
    V.Loaded = false;
    V.SkinFiles.clear();
    Viewer next;
    next.Layout = std::move(V.Layout);
    next.WindowBuffers = std::move(V.WindowBuffers);
    next.ZOrder = std::move(V.ZOrder);
    next.Scratch = V.Scratch;
    next.BackBitmap = V.BackBitmap;
    next.View = V.View;
    next.OptionalShown = V.OptionalShown;

    LoadRequest request = BaseRequest();
    request.fileCheck = Item("N256C1").Checked();
    if (const MenuItem* set = CheckedSetItem()) {
        request.set = set->Tag;
    }
    LoadOutcome outcome = StageLoad(next, request, host_);
    const std::optional<LoadStop> stop = outcome.record.stop;
    Commit(std::move(next), std::move(outcome));
    if (stop && stop->kind == LoadStop::Kind::Error) {
        // Not one of the load's own messages: the standard error display shows it.
        throw std::runtime_error(stop->message.toStdString());
    }
}

std::optional<QuietFailure> TKelvaneForm::ReloadQuietly(bool descriptionChanged) {
    ShowCurrentVersion();
    // Whatever the load says goes to this host, never to a message box.
    HeadlessHost quiet;
    quiet.defaultAnswer = false;
    Viewer next;
    next.Layout = V.Layout;
    next.OptionalShown = V.OptionalShown;
    next.BackBitmap = V.BackBitmap;
    next.Scratch = V.Scratch;

    LoadRequest request = BaseRequest();
    request.readUserSets = false;
    request.keepArrangementOf = &V;
    if (const MenuItem* set = CheckedSetItem()) {
        request.set = set->Tag;
    }
    std::vector<AnsiString> lines;
    if (descriptionChanged) {
        const std::filesystem::path setting = programDir_ / "setting.txt";
        try {
            lines = ReadLines(setting);
        } catch (const std::exception& e) {
            std::error_code ec;
            if (!std::filesystem::exists(setting, ec)) {
                // Some editors delete the old file before they write the new one.
                QuietFailure gone{QuietFailure::Kind::FileGone, "setting.txt", {}};
                gone.midWrite = true;
                return gone;
            }
            return QuietFailure{QuietFailure::Kind::Error, {}, QString::fromStdString(e.what())};
        }
        if (lines != V.Layout.Lines) {
            request.readLayout = true;
            request.layoutLines = &lines;
        }
    }
    if (!request.readLayout) {
        // The windows keep their buffers' sizes: fresh buffers, so that the shown view stays
        // whole until the new one is committed.
        try {
            next.WindowBuffers = NewWindowBuffers(next.Layout.Windows, programDir_ / "setting.txt");
        } catch (const std::exception& e) {
            return QuietFailure{QuietFailure::Kind::Error, {}, QString::fromStdString(e.what())};
        }
        next.ZOrder = V.ZOrder;
    }
    LoadOutcome outcome = StageLoad(next, request, quiet);
    if (std::optional<QuietFailure> failure =
            QuietLoadFailure(outcome, next.Layout.FileList, lastLoad_, V.Layout.FileList, lines)) {
        return failure;
    }
    // The file check asked nothing: it stays as the person left it.
    outcome.fileCheck = Item("N256C1").Checked();
    Commit(std::move(next), std::move(outcome));
    return std::nullopt;
}

void TKelvaneForm::Commit(Viewer&& next, LoadOutcome&& outcome) {
    // The view keeps its place in memory: the windows of the shell show it by reference.
    V = std::move(next);
    lastLoad_ = std::move(outcome.record);
    ++loadCount_;
    if (outcome.showItems) {
        FillShowMenu(*outcome.showItems);
    }
    if (outcome.arranged) {
        SyncShowMenu(Item("Show1"), V.Layout.Windows);
    }
    Item("N256C1").SetChecked(outcome.fileCheck);
    if (outcome.commandsEnabled) {
        EnableLoadedCommands();
    }
    if (V.Loaded && openedPending_) {
        opened_ = KeepVersion(V, lastLoad_);
        openedPending_ = false;
    }
    if (compare_.Active()) {
        if (V.Loaded) {
            compare_.CurrentReloaded(V, lastLoad_, CheckedSet());
        } else {
            EndComparison();
        }
        host_.StateChanged(Aspect::ShownVersion);
    }
    UpdateComparisonItems();
    if (outcome.arranged) {
        ShowWholeView();
    }
    host_.StateChanged(Aspect::MainMenu);
    host_.StateChanged(Aspect::SkinLoaded);
}

void TKelvaneForm::ShowWholeView() {
    ViewChangedWhole();
    if (ZoomForm && ZoomForm->Visible()) {
        ZoomForm->ZoomAt(ZoomForm->PointX(), ZoomForm->PointY());
    }
}

void TKelvaneForm::EnableLoadedCommands() {
    for (const char* name :
         {"R1", "Z1", "Show1", "S1", "M2", "H1", "ExportPicture", "MakePackage"}) {
        Item(name).Enabled = true;
    }
    StartupPictureVisible = false;
    host_.StateChanged(Aspect::MainMenu);
    host_.StateChanged(Aspect::Labels);
}

// Layout sets.

void TKelvaneForm::CheckLayoutSet(int set) {
    MenuItem& s1 = Item("S1");
    for (size_t i = 2; i < s1.Count(); ++i) {
        if (s1[i].Tag == set) {
            s1[i].SetChecked(true);
            return;
        }
    }
    throw std::logic_error("no Set-menu item for set " + std::to_string(set));
}

MenuItem* TKelvaneForm::CheckedSetItem() {
    MenuItem& s1 = Item("S1");
    for (size_t i = 2; i < s1.Count(); ++i) {
        if (s1[i].Checked()) {
            return &s1[i];
        }
    }
    return nullptr;
}

void TKelvaneForm::NSetClick(MenuItem& item) {
    Guard([&] { ApplySet(item); });
}

void TKelvaneForm::ApplySet(MenuItem& item) {
    ShowCurrentVersion();
    item.SetChecked(true);
    PlaceWindows(V.Layout.Windows, V.Layout.Sets.at(size_t(item.Tag)));
    SyncShowMenu(Item("Show1"), V.Layout.Windows);
    RedrawView(V, host_, Msg);
    ViewChangedWhole();
}

void TKelvaneForm::ApplyCheckedSet() {
    // Unguarded: a failure belongs to the command that applies the set (the load reports it
    // with its own message).
    if (MenuItem* item = CheckedSetItem()) {
        ApplySet(*item);
    }
}

void TKelvaneForm::S2Click(MenuItem&) {
    Guard([&] {
        ShowCurrentVersion();
        MenuItem* checked = CheckedSetItem();
        if (!checked) {
            return;
        }
        const int t = checked->Tag;
        if (t > 8) {
            host_.ShowMessage(Msg[kMsgCannotSaveThere]);
            return;
        }
        LayoutSet& set = V.Layout.Sets.at(size_t(t));
        for (const vWindow& w : V.Layout.Windows) {
            set[w.Name] = {w.Left, w.Top, w.Visible};
        }
        try {
            SaveLayoutSet(settingsFile_, t, V.Layout.Windows);
        } catch (const IniWriteError&) {
            host_.ShowMessage("ini Write Error");
        }
    });
}

// Show menu.

void TKelvaneForm::NShowWindowClick(MenuItem& item) {
    Guard([&] {
        // The Show menu's items are the current version's windows.
        ShowCurrentVersion();
        ::NShowWindowClick(V, host_, Msg, item);
    });
}

// Background picture and options.

void TKelvaneForm::H1Click(MenuItem&) {
    Guard([&] {
        ShowCurrentVersion();
        const std::optional<std::string> file =
            host_.ChoosePicture(Sjis(u8"JPEGイメージ(*.jpg,*.jpeg)|*.jpg;*.jpeg"));
        if (!file) {
            return;
        }
        const QImage picture = ReadJpeg(*file);
        backgroundFile_ = *file;
        const int w = picture.width();
        const int h = picture.height();
        if (w <= 0 || h <= 0) {
            // Tiling steps by the picture's size; an empty picture leaves the background.
            return;
        }
        QImage back = NewBitmap(V.View.width(), V.View.height(), kFuchsia);
        for (int y = 0; y < back.height(); y += h) {
            for (int x = 0; x < back.width(); x += w) {
                CopyRect(back, x, y, picture, {0, 0, w, h});
            }
        }
        V.BackBitmap = std::move(back);
        ApplyCheckedSet();
    });
}

void TKelvaneForm::N256C1Click(MenuItem& item) {
    SetFileCheck(!item.Checked());
    host_.StateChanged(Aspect::MainMenu);
}

void TKelvaneForm::M2Click(MenuItem& item) {
    Guard([&] {
        ShowCurrentVersion();
        SetOptionalShown(!item.Checked());
        ApplyCheckedSet();
    });
}

void TKelvaneForm::SetOptionalShown(bool shown) {
    Item("M2").SetChecked(shown);
    V.OptionalShown = shown;
}

void TKelvaneForm::SetFileCheck(bool on) {
    Item("N256C1").SetChecked(on);
}

void TKelvaneForm::H2Click(MenuItem&) {
    Guard([&] {
        QString text = Label2.Caption;
        if (host_.InputQuery(Msg[kMsgDisplayTextCaption], Msg[kMsgDisplayTextPrompt], text)) {
            Label2.Caption = text;
            host_.StateChanged(Aspect::Labels);
        }
    });
}

void TKelvaneForm::Report1Click(MenuItem& item) {
    SetReportShown(!item.Checked());
}

// Comparing versions and the contact sheet.

LoadOutcome TKelvaneForm::StageVersion(Viewer& next, const std::string& place, Host& host) {
    next.Layout = V.Layout;
    next.OptionalShown = V.OptionalShown;
    next.BackBitmap = V.BackBitmap;
    next.WindowBuffers = NewWindowBuffers(next.Layout.Windows, programDir_ / "setting.txt");
    next.ZOrder = V.ZOrder;
    LoadRequest request = BaseRequest();
    SetSkinPlace(request, place);
    request.readUserSets = false;
    request.keepArrangementOf = &V;
    if (const MenuItem* set = CheckedSetItem()) {
        request.set = set->Tag;
    }
    return StageLoad(next, request, host);
}

const LayoutSet* TKelvaneForm::CheckedSet() {
    const MenuItem* set = CheckedSetItem();
    return set ? &V.Layout.Sets.at(size_t(set->Tag)) : nullptr;
}

void TKelvaneForm::StartComparison(KeptVersion other, const QString& name) {
    EndComparison();
    compare_.Start(std::move(other), name, V, lastLoad_, CheckedSet());
    UpdateComparisonItems();
    host_.StateChanged(Aspect::ShownVersion);
}

void TKelvaneForm::EndComparison() {
    if (!compare_.Active()) {
        return;
    }
    const bool otherShown = compare_.OtherShown();
    compare_.End(V, lastLoad_);
    UpdateComparisonItems();
    if (otherShown) {
        ShowWholeView();
    }
    host_.StateChanged(Aspect::ShownVersion);
}

void TKelvaneForm::ShowCurrentVersion() {
    if (compare_.OtherShown()) {
        compare_.Exchange(V, lastLoad_, CheckedSet());
        UpdateComparisonItems();
        ShowWholeView();
        host_.StateChanged(Aspect::ShownVersion);
    }
}

void TKelvaneForm::FollowComparison() {
    if (compare_.Follow(V, lastLoad_, CheckedSet())) {
        host_.StateChanged(Aspect::ShownVersion);
    }
}

void TKelvaneForm::UpdateComparisonItems() {
    const bool active = compare_.Active();
    Item("CompareWith").Enabled = V.Loaded;
    Item("CompareWithPackage").Enabled = V.Loaded;
    Item("CompareWithOpened").Enabled = V.Loaded && opened_.has_value();
    Item("OtherVersion").Enabled = active;
    Item("OtherVersion").SetChecked(compare_.OtherShown());
    Item("EndComparison").Enabled = active;
    Item("ContactSheet").Enabled = V.Loaded;
}

void TKelvaneForm::CompareWithClick(MenuItem&) {
    Guard([&] {
        if (!V.Loaded) {
            return;
        }
        const ToolLanguage language = ToolLanguageFor(LanguageName);
        // Other versions of a skin usually lie beside it.
        const std::string beside = std::filesystem::path(SkinDir[0]).parent_path().parent_path();
        if (const std::optional<std::string> path = host_.ChooseFolder(
                EncodeSjis(ToolTextOf(ToolText::ChooseOtherVersion, language)), beside)) {
            CompareWithPlace(*path);
        }
    });
}

void TKelvaneForm::CompareWithPackageClick(MenuItem&) {
    Guard([&] {
        if (!V.Loaded) {
            return;
        }
        const ToolLanguage language = ToolLanguageFor(LanguageName);
        const std::string beside = std::filesystem::path(SkinDir[0]).parent_path().parent_path();
        if (const std::optional<std::string> path =
                host_.ChooseOpenFile(ToolTextOf(ToolText::ChooseOtherPackage, language),
                                     ToolTextOf(ToolText::PackageFilter, language), beside)) {
            CompareWithPlace(*path);
        }
    });
}

void TKelvaneForm::CompareWithPlace(const std::string& path) {
    const ToolLanguage language = ToolLanguageFor(LanguageName);
    ShowCurrentVersion();
    // The other version's load asks nothing and shows no message box.
    HeadlessHost quiet;
    quiet.defaultAnswer = false;
    KeptVersion other;
    const QString name = QString::fromStdString(LastComponent(path));
    if (!IsSkinPlace(path)) {
        host_.ShowError(
            ToolTextOf(ToolText::CannotCompare, language)
                .arg(name, QString::fromStdString(path + " is neither a folder nor a package")));
        return;
    }
    LoadOutcome outcome = StageVersion(other.viewer, path, quiet);
    if (!outcome.loaded) {
        QString why = outcome.record.stop ? outcome.record.stop->message.simplified() : QString();
        if (outcome.record.stop && !outcome.record.stop->reason.isEmpty()) {
            why += " (" + outcome.record.stop->reason + ")";
        }
        host_.ShowError(ToolTextOf(ToolText::CannotCompare, language).arg(name, why));
        return;
    }
    other.load = std::move(outcome.record);
    StartComparison(std::move(other), name);
}

void TKelvaneForm::CompareWithOpenedClick(MenuItem&) {
    Guard([&] {
        if (!V.Loaded || !opened_) {
            return;
        }
        ShowCurrentVersion();
        StartComparison(KeepVersion(opened_->viewer, opened_->load),
                        ToolTextOf(ToolText::VersionAtOpen, ToolLanguageFor(LanguageName)));
    });
}

void TKelvaneForm::OtherVersionClick(MenuItem&) {
    Guard([&] {
        if (!compare_.Active()) {
            return;
        }
        compare_.Exchange(V, lastLoad_, CheckedSet());
        UpdateComparisonItems();
        ShowWholeView();
        host_.StateChanged(Aspect::ShownVersion);
    });
}

void TKelvaneForm::EndComparisonClick(MenuItem&) {
    Guard([&] { EndComparison(); });
}

void TKelvaneForm::ContactSheetClick(MenuItem&) {
    Guard([&] {
        if (!V.Loaded) {
            return;
        }
        // Beside the skin folder, not in it, where it would be one more file of the skin.
        std::string skin = SkinDir[0];
        while (skin.size() > 1 && skin.back() == '/') {
            skin.pop_back();
        }
        const std::optional<std::string> file = host_.ChooseSaveFile(
            ToolTextOf(ToolText::ContactSheetTitle, ToolLanguageFor(LanguageName)), "PNG (*.png)",
            skin + "-sheet.png");
        if (!file) {
            return;
        }
        const ProtectedFiles inputs = InputFiles();
        if (const std::optional<OutputFailure> refused = RefusedTarget(*file, &inputs)) {
            throw std::runtime_error(OutputFailureText(*file, *refused));
        }
        const ContactSheet sheet = MakeContactSheet(V);
        if (const std::optional<OutputFailure> failure = WritePng(sheet.image, *file, &inputs)) {
            throw std::runtime_error(OutputFailureText(*file, *failure));
        }
    });
}

void TKelvaneForm::SetReportShown(bool shown) {
    Item("Report1").SetChecked(shown);
    host_.StateChanged(Aspect::ReportWindow);
    host_.StateChanged(Aspect::MainMenu);
}

void TKelvaneForm::ExportPictureClick(MenuItem&) {
    Guard([&] {
        const ToolLanguage language = ToolLanguageFor(LanguageName);
        // Named after the skin, beside its folder until the person chooses another folder.
        const std::filesystem::path skin = std::filesystem::path(SkinDir[0]).parent_path();
        const std::filesystem::path suggested =
            (exportDir_.empty() ? skin.parent_path() : exportDir_) /
            (LastComponent(skin.string()) + ".png");
        const std::optional<std::string> chosen =
            host_.ChooseSaveFile(ToolTextOf(ToolText::ExportTitle, language),
                                 ToolTextOf(ToolText::PngFilter, language), suggested.string());
        if (!chosen) {
            return;
        }
        const std::filesystem::path file = *chosen;
        exportDir_ = file.parent_path();
        const ProtectedFiles inputs = InputFiles();
        if (const std::optional<OutputFailure> failure = WritePng(V.View, file, &inputs)) {
            host_.ShowError(ToolTextOf(ToolText::ExportFailed, language)
                                .arg(QString::fromStdString(file.string()),
                                     OutputFailureReason(*failure, language)));
        }
    });
}

// Magnifier.

void TKelvaneForm::Z1Click(MenuItem&) {
    Guard([&] {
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
    OnMouse([&] { ViewMouseDown(V, host_, Msg, button, x, y); }, x, y);
}

void TKelvaneForm::ImageBackMouseMove(bool leftHeld, int x, int y) {
    OnMouse([&] { ViewMouseMove(V, host_, Msg, leftHeld, x, y); }, x, y);
}

void TKelvaneForm::ImageBackMouseUp(MouseButton button, int x, int y) {
    OnMouse(
        [&] {
            ViewMouseUp(V, host_, Msg, button, x, y);
            // A drag or a click that brought a window to the front changed the arrangement.
            FollowComparison();
        },
        x, y);
}

void TKelvaneForm::OnMouse(const std::function<void()>& handler, int x, int y) {
    // Mouse events come often and change no menu: no menu update afterwards.
    Guard(
        [&] {
            handler();
            if (ZoomForm && ZoomForm->Visible()) {
                ZoomForm->ZoomAt(x, y);
            }
        },
        false);
}

// Language.

void TKelvaneForm::ReadLanguageFile() {
    const std::filesystem::path file = programDir_ / "language.txt";
    if (!std::filesystem::is_regular_file(file)) {
        LanguageName = "Japanese";
        return;
    }
    LanguageName = "English";
    LangTable = ParseLanguageFile(ReadLines(file));
    MenuItem& options = Item("O1");
    options.Add("", "-");
    for (const AnsiString& section : LangTable.Sections) {
        MenuItem& item = options.Add("", section);
        item.RadioItem = true;
        item.OnClick = [this](MenuItem& i) { NLangSetClick(i); };
    }
}

MenuItem* TKelvaneForm::LanguageItem(const AnsiString& name) {
    MenuItem& options = Item("O1");
    for (size_t i = kFirstLanguageItem; i < options.Count(); ++i) {
        if (options[i].Caption == name) {
            return &options[i];
        }
    }
    return nullptr;
}

void TKelvaneForm::ReapplyLanguage() {
    if (MenuItem* item = LanguageItem(LanguageName)) {
        NLangSetClick(*item);
    }
}

bool TKelvaneForm::ChooseLanguage(const AnsiString& name) {
    MenuItem* item = LanguageItem(name);
    if (item) {
        NLangSetClick(*item);
    }
    return item != nullptr;
}

void TKelvaneForm::NLangSetClick(MenuItem& item) {
    item.SetChecked(true);
    LanguageName = item.Caption;
    auto text = [&](int entry) { return LanguageText(LangTable, LanguageName, entry); };
    Label1.Caption = DecodeSjis(text(kProgramNameEntry));
    ApplicationTitle = Label1.Caption;
    for (size_t i = 0; i < std::size(kMainMenuEntries); ++i) {
        Item(kMainMenuEntries[i]).Caption = text(kFirstMainMenuEntry + int(i));
    }
    for (size_t i = 0; i < Msg.size(); ++i) {
        Msg[i] = text(kFirstMessageEntry + int(i));
    }
    if (!Creating && ZoomForm) {
        ZoomForm->Caption = DecodeSjis(text(kZoomCaptionEntry));
        for (size_t i = 0; i < std::size(kZoomMenuEntries); ++i) {
            ZoomForm->Item(kZoomMenuEntries[i]).Caption = text(kFirstZoomMenuEntry + int(i));
        }
        host_.StateChanged(Aspect::ZoomCaption);
    }
    ApplyToolTexts();
    host_.StateChanged(Aspect::MainCaption);
    host_.StateChanged(Aspect::Labels);
    host_.StateChanged(Aspect::MainMenu);
}

// Closing.

void TKelvaneForm::Exit1Click(MenuItem&) {
    host_.CloseMainWindow();
}

void TKelvaneForm::FormClose() {
    try {
        IniFile ini(settingsFile_);
        ini.WriteInteger(kMain, "Top", Top);
        ini.WriteInteger(kMain, "Left", Left);
        ini.WriteInteger(kMain, "Width", ClientWidth);
        ini.WriteInteger(kMain, "Height", ClientHeight);
        ini.WriteString(kMain, "OpenDir1", OpenDir1);
        ini.WriteString(kMain, "OpenDir2", OpenDir2);
        ini.WriteBool(kMain, "Text", Item("M2").Checked());
        ini.WriteBool(kMain, "Check", Item("N256C1").Checked());
        const QSize zoomSize =
            ZoomForm ? ZoomForm->OuterSize()
                     : QSize(TZoomForm::kDesignClientWidth, TZoomForm::kDesignClientHeight);
        ini.WriteInteger(kMain, "ZTop", ZoomForm ? ZoomForm->Top : TZoomForm::kDefaultTop);
        ini.WriteInteger(kMain, "ZLeft", ZoomForm ? ZoomForm->Left : TZoomForm::kDefaultLeft);
        ini.WriteInteger(kMain, "ZWidth", zoomSize.width());
        ini.WriteInteger(kMain, "ZHeight", zoomSize.height());
        ini.WriteString(kMain, "Language", LanguageName);
        // The options for skin authors are written once they differ from their defaults, so
        // that the file of someone who never changed them holds the viewer's own keys only.
        auto writeOption = [&](const char* key, bool def) {
            const bool value = Item(key).Checked();
            if (value != def || !ini.ReadString(kMain, key, "").empty()) {
                ini.WriteBool(kMain, key, value);
            }
        };
        writeOption("LiveReload", true);
        writeOption("PixelInfo", false);
        ini.Commit();
    } catch (const IniWriteError&) {
        host_.ShowMessage("ini Write Error");
    }
    V.SkinFiles.clear();
    V.WindowBuffers.clear();
    V.BackBitmap = QImage();
}
