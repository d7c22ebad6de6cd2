/*
 * Keeps the magnifier's state and menu for a shell that draws them. Place, size, factor and on-top
 * choice are read from the settings file on showing and written back on hiding. Show must have run
 * and FormResize must have given Picture a size before ZoomAt fills anything. ZoomAt remembers its
 * point, from which CellOf works out the same region again, and the host hears of changes through
 * StateChanged.
 */
#include "zoom/zoom_form.h"

#include "io/ini_file.h"
#include "zoom/magnify.h"

#include <algorithm>

// The lambda names its return type so that it hands out the image itself; without that it would
// return a copy. The image must outlive the form.
TZoomForm::TZoomForm(Host& host, std::filesystem::path settingsFile, const QImage& view)
    : TZoomForm(host, std::move(settingsFile), [&view]() -> const QImage& { return view; }) {}

TZoomForm::TZoomForm(Host& host, std::filesystem::path settingsFile,
                     std::function<const QImage&()> view)
    : Caption(DecodeSjis(Sjis(u8"（・∀・）ｽﾝｽﾝｽ-ﾝ♪ ( ﾟдﾟ)ﾊｯ!"))), MainMenu1("MainMenu1", {}),
      host_(host), settingsFile_(std::move(settingsFile)), view_(std::move(view)) {
    MenuItem& o1 = MainMenu1.Add("O1", Sjis(u8"おぷちょん(&O)"));
    MenuItem& w1 = o1.Add("W1", Sjis(u8"常に最前面(&W)"), "Ctrl+W");
    w1.Checkable = true;
    w1.OnClick = [this](MenuItem& i) { W1Click(i); };
    o1.Add("N5", "-");
    o1.Add("Close1", Sjis(u8"閉じる(&C)"), "Ctrl+C").OnClick = [this](MenuItem& i) {
        Close1Click(i);
    };
    const char8_t* factors[] = {u8"2倍(&2)", u8"4倍(&4)", u8"6倍(&6)", u8"8倍(&8)"};
    for (int i = 0; i < 4; ++i) {
        MenuItem& n = MainMenu1.Add("N" + std::to_string(i + 1), Sjis(factors[i]));
        // N1 to N4 carry 2, 4, 6 and 8, which NClick takes as the factor.
        n.Tag = 2 * (i + 1);
        n.OnClick = [this](MenuItem& item) { NClick(item); };
    }
    const IniFile ini(settingsFile_);
    Top = ini.ReadInteger("Main", "ZTop", Top);
    Left = ini.ReadInteger("Main", "ZLeft", Left);
    // An empty string means the key is missing, which a number read with a default could not tell.
    designWidth_ = ini.ReadString("Main", "ZWidth", "").empty();
    designHeight_ = ini.ReadString("Main", "ZHeight", "").empty();
    Width = ini.ReadInteger("Main", "ZWidth", Width);
    Height = ini.ReadInteger("Main", "ZHeight", Height);
}

// Each side is chosen by itself: with only ZWidth=500 stored, the width is 500 and the height
// comes from the designed client area.
QSize TZoomForm::OuterSize() const {
    const QSize design(kDesignClientWidth, kDesignClientHeight);
    const QSize outer = OuterSizeFor ? OuterSizeFor(design) : design;
    return {designWidth_ ? outer.width() : Width, designHeight_ ? outer.height() : Height};
}

MenuItem& TZoomForm::Item(const std::string& name) {
    MenuItem* item = MainMenu1.Find(name);
    if (!item) {
        throw std::logic_error("no magnifier menu item " + name);
    }
    return *item;
}

const MenuItem& TZoomForm::W1() const {
    return const_cast<TZoomForm*>(this)->Item("W1");
}

void TZoomForm::Show() {
    if (visible_) {
        return;
    }
    // Set first, because ZoomAt does nothing while the window counts as hidden.
    visible_ = true;
    FormShow();
    host_.StateChanged(Aspect::ZoomWindow);
}

void TZoomForm::Hide() {
    if (!visible_) {
        return;
    }
    visible_ = false;
    host_.StateChanged(Aspect::ZoomWindow);
    FormHide();
}

void TZoomForm::FormShow() {
    const IniFile ini(settingsFile_);
    // A missing key gives 30 or 350 here, not the designed geometry the constructor keeps.
    Top = ini.ReadInteger("Main", "ZTop", 30);
    Left = ini.ReadInteger("Main", "ZLeft", 30);
    Width = ini.ReadInteger("Main", "ZWidth", 350);
    Height = ini.ReadInteger("Main", "ZHeight", 350);
    designWidth_ = false;
    designHeight_ = false;
    ZoomFactor = ini.ReadInteger("Main", "Zoom", 2);
    Item("W1").SetChecked(ini.ReadBool("Main", "ZWtop", false));
}

void TZoomForm::FormHide() {
    SaveINI();
}

void TZoomForm::SaveINI() {
    try {
        IniFile ini(settingsFile_);
        ini.WriteInteger("Main", "ZTop", Top);
        ini.WriteInteger("Main", "ZLeft", Left);
        ini.WriteInteger("Main", "ZWidth", Width);
        ini.WriteInteger("Main", "ZHeight", Height);
        // Read as "Zoom" and written as "zoom": keys ignore case, and files keep this spelling.
        ini.WriteInteger("Main", "zoom", ZoomFactor);
        ini.WriteBool("Main", "ZWtop", StaysOnTop());
        ini.Commit();
    } catch (const IniWriteError&) {
        host_.ShowMessage(Sjis(u8"iniファイル書き込みエラーだよん"));
    }
}

void TZoomForm::FormResize(int clientWidth, int clientHeight) {
    // A side of 0 makes a null image, which ZoomAt and CellOf turn away.
    Picture = QImage(std::max(clientWidth, 0), std::max(clientHeight, 0), QImage::Format_RGB32);
    Picture.fill(Qt::white);
    ZoomAt(0, 0);
}

void TZoomForm::ZoomAt(int x, int y) {
    if (!visible_ || Picture.isNull()) {
        return;
    }
    pointX_ = x;
    pointY_ = y;
    ::ZoomAt(Picture, view_(), x, y, ZoomFactor);
    host_.StateChanged(Aspect::ZoomPicture);
}

std::optional<QRect> TZoomForm::CellOf(int x, int y) const {
    if (!visible_ || Picture.isNull() || x < 0 || y < 0 || x >= view_().width() ||
        y >= view_().height()) {
        return std::nullopt;
    }
    const int z = std::max(ZoomFactor, 1);
    const QPoint origin = ZoomOrigin(Picture.size(), view_().size(), pointX_, pointY_, z);
    // With a picture 102 wide, factor 4 and point x 50 in a wide view, the origin is 50 - 13 = 37.
    // View column 40 starts at 12, and column 62 starts at 100 and is cut to 2 wide.
    const QRect cell =
        QRect((x - origin.x()) * z, (y - origin.y()) * z, z, z).intersected(Picture.rect());
    if (cell.isEmpty()) {
        return std::nullopt;
    }
    return cell;
}

void TZoomForm::NClick(MenuItem& item) {
    ZoomFactor = item.Tag;
    ZoomAt(0, 0);
}

void TZoomForm::W1Click(MenuItem& item) {
    item.SetChecked(!item.Checked());
    host_.StateChanged(Aspect::ZoomWindow);
}

void TZoomForm::Close1Click(MenuItem&) {
    Hide();
}
