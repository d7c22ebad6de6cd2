// Comparing versions in the real windows: the Tools menu's items and keys, the outlines over the
// view (never in it), the status line, and the blink between the versions.
#include "shell_fixture.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The button's pixel 3,1 on the view: Main stands at 5,6 and the button at 2,2 of it.
constexpr int kX = 10;
constexpr int kY = 9;

// The shell with the skin opened, then the button edited in one pixel and reloaded. Live reload
// is off: the test reloads itself, and a second reload arriving late from the watcher would put
// the current version back on the view in the middle of a test.
struct Edited : Shell {
    Edited() {
        if (form->LiveReloadOn()) {
            ActionOf("LiveReload")->trigger();
        }
        form->WMDropFiles({files.Skin().string()});
        QImage button = ProgramFixture::Solid(6, 4, kBlue);
        button.setPixel(3, 1, 0xFF000000u | kRed);
        WriteBmp(files.Skin() / "btn.bmp", button, Depth(8));
        EXPECT_EQ(form->Session().ReloadQuietly(false), std::nullopt);
    }
};

} // namespace

TEST(CompareWiring, TheToolsMenuHoldsTheItemsWithTheirKeys) {
    Shell s;
    for (const auto& [name, keys] :
         {std::pair("CompareWith", "Ctrl+K"), std::pair("CompareWithOpened", "Ctrl+Shift+K"),
          std::pair("OtherVersion", "Ctrl+T"), std::pair("EndComparison", ""),
          std::pair("ContactSheet", "")}) {
        QAction* action = s.ActionOf(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->shortcut(), QKeySequence(keys)) << name;
        // Nothing to compare or draw before a skin is loaded.
        EXPECT_FALSE(action->isEnabled()) << name;
    }
    EXPECT_EQ(s.ActionOf("CompareWithOpened")->text(),
              QString::fromUtf8(u8"開いた時の版と比較(&O)"));
    EXPECT_TRUE(s.ActionOf("OtherVersion")->isCheckable());
}

TEST(CompareWiring, ChangedPixelsAreOutlinedOverTheViewAndTheKeyBlinks) {
    Edited s;
    const QImage current = s.form->Session().View().copy();
    QAction* compare = s.ActionOf("CompareWithOpened");
    ASSERT_TRUE(compare->isEnabled());
    compare->trigger();

    ReportOverlay* overlay = s.tools->ComparisonOverlay();
    EXPECT_EQ(overlay->Outlines(), (std::vector<Rect>{{kX, kY, kX + 1, kY + 1}}));
    EXPECT_TRUE(overlay->Marks().empty());
    // The outline shows on the screen only: the view holds the skin's pixels.
    EXPECT_EQ(s.form->Session().View(), current);
    QApplication::processEvents();
    const QImage shown = s.window->Client()->grab().toImage();
    const QPoint corner = s.window->ToClient(kX - 1, kY - 1, 1, 1).topLeft();
    const QRgb drawn = shown.pixel(corner) & 0xFFFFFF;
    EXPECT_TRUE(drawn == 0x000000 || drawn == 0x00FFFF) << std::hex << drawn;
    EXPECT_EQ(PixelAt(current, kX - 1, kY - 1), kBlue);
    const QString status = s.CompareStatus()->Line();
    // The changes are counted in the tools' language too.
    EXPECT_TRUE(status.contains(QString::fromUtf8(
        u8"開いた時の版 と比較: 1 個のウィンドウが変化（1 ピクセル）、1 個のファイル"
        u8"が変化。表示中: 現在の版")))
        << status.toStdString();

    // The key's item puts the version at open on the view, and the magnifier follows it.
    s.Action(QString::fromUtf8(u8"スーン（・∀・）(&Z)"))->trigger();
    s.zoom->ZoomAt(kX, kY);
    const QImage magnified = s.zoom->Picture.copy();
    QAction* other = s.ActionOf("OtherVersion");
    other->trigger();
    EXPECT_TRUE(other->isChecked());
    EXPECT_EQ(s.Shown(kX, kY), kBlue);
    EXPECT_NE(s.zoom->Picture, magnified);
    QApplication::processEvents();
    EXPECT_EQ(
        s.window->Client()->grab().toImage().pixel(s.window->ToClient(kX, kY, 1, 1).topLeft()) &
            0xFFFFFF,
        kBlue);
    EXPECT_EQ(overlay->Outlines(), (std::vector<Rect>{{kX, kY, kX + 1, kY + 1}}));
    EXPECT_TRUE(s.CompareStatus()->Line().contains(QString::fromUtf8(u8"表示中: 開いた時の版")));
    other->trigger();
    EXPECT_FALSE(other->isChecked());
    EXPECT_EQ(s.Shown(kX, kY), kRed);
    EXPECT_EQ(s.zoom->Picture, magnified);

    // Ending the comparison clears the outlines and the status line.
    s.ActionOf("EndComparison")->trigger();
    EXPECT_TRUE(overlay->Outlines().empty());
    EXPECT_TRUE(s.CompareStatus()->Line().isEmpty());
    EXPECT_FALSE(other->isEnabled());
}

TEST(CompareWiring, PixelInfoDescribesTheVersionOnTheView) {
    Edited s;
    s.ActionOf("PixelInfo")->trigger();
    s.ActionOf("CompareWithOpened")->trigger();
    QTest::mouseMove(s.View(), s.window->ToClient(kX, kY, 1, 1).topLeft());
    // Over the button its hover look shows; the pixel info tells the hover file.
    EXPECT_TRUE(s.PixelStatus()->toolTip().contains("file: btn_hover.bmp"));
    s.ActionOf("OtherVersion")->trigger();
    // A blink redraws the version put on the view in its normal look.
    EXPECT_TRUE(s.PixelStatus()->toolTip().contains("file: btn.bmp"))
        << s.PixelStatus()->toolTip().toStdString();
    EXPECT_TRUE(s.PixelStatus()->toolTip().contains("reduced: #0000FF"));
}
