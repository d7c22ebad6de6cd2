// The viewer's windows on a screen of two device pixels per logical pixel (QT_SCALE_FACTOR=2,
// set before the application starts): the skin keeps the size it has on a 1x screen, every view
// pixel is a 2 x 2 block, the pointer hits the view pixel it is over, every menu and the
// program's name fit, and the usage map keeps its 1x size too.
#include "../shell/shell_fixture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// The fixture's program on the doubled screen.
struct Shell2x : Shell {
    // Qt reads the factor when the one application of the binary starts.
    static bool Doubled() {
        qputenv("QT_SCALE_FACTOR", "2");
        App();
        return true;
    }
    explicit Shell2x(const std::string& language = {}) : Shell((Doubled(), language)) {}
};

QAction* SizeItem(Shell& s, int factor) {
    for (QAction* a : s.window->Size()->Menu()->actions()) {
        if (a->text() == QString("&%1\u00D7").arg(factor)) {
            return a;
        }
    }
    return nullptr;
}

} // namespace

TEST(ViewSize2x, TheSkinHasItsSizeOnA1xScreenInExactBlocks) {
    Shell2x s;
    ASSERT_EQ(s.View()->devicePixelRatioF(), 2);
    EXPECT_EQ(s.window->Size()->Factor(), 2);
    EXPECT_TRUE(SizeItem(s, 2)->isChecked());
    s.form->WMDropFiles({s.files.Skin().string()});
    ASSERT_TRUE(s.form->Session().Current().Loaded);
    EXPECT_EQ(s.View()->size(), QSize(848, 564));
    EXPECT_EQ(s.View()->ImageSize(), QSize(848, 564));
    // Grabbed, and painted into an image as into the window's.
    QImage rendered(1696, 1128, QImage::Format_RGB32);
    rendered.setDevicePixelRatio(2);
    s.View()->render(&rendered);
    const QImage& view = s.form->Session().View();
    for (const QImage& shown : {s.View()->grab().toImage(), rendered}) {
        ASSERT_EQ(shown.size(), QSize(1696, 1128));
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF, PixelAt(view, x / 2, y / 2))
                    << "device pixel " << x << "," << y;
            }
        }
    }
}

TEST(ViewSize2x, APressHitsTheViewPixelItCoversAtEverySize) {
    for (const int factor : {1, 2, 3}) {
        SCOPED_TRACE(factor);
        Shell2x s;
        s.form->WMDropFiles({s.files.Skin().string()});
        SizeItem(s, factor)->trigger();
        EXPECT_EQ(s.View()->size(), QSize(848, 564) * factor / 2);
        // An odd view point: at 1x half a logical pixel.
        s.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 21, 15);
        s.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 121, 115);
        s.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 121, 115);
        EXPECT_EQ(s.form->Session().Current().Layout.Windows[0].Left, 105);
        EXPECT_EQ(s.form->Session().Current().Layout.Windows[0].Top, 106);
    }
}

TEST(ViewSize2x, EveryMenuAndTheProgramsNameFitInBothLanguages) {
    for (const char* language : {"Japanese", "English"}) {
        for (const int factor : {1, 2}) {
            SCOPED_TRACE(std::string(language) + " at " + std::to_string(factor));
            Shell2x s(ShippedLanguages());
            s.Action(language)->trigger();
            SizeItem(s, factor)->trigger();
            QApplication::processEvents();
            QMenuBar* bar = s.window->findChild<QMenuBar*>();
            // No menu hides behind the extension button.
            const auto* extension = bar->findChild<QToolButton*>("qt_menubar_ext_button");
            EXPECT_TRUE(extension == nullptr || extension->isHidden());
            for (QAction* menu : bar->actions()) {
                const QRect place = bar->actionGeometry(menu);
                EXPECT_FALSE(place.isEmpty()) << menu->text().toStdString();
                EXPECT_LE(place.right(), bar->width()) << menu->text().toStdString();
            }
            EXPECT_GE(s.window->width(), s.View()->width());
            QLabel* name = nullptr;
            for (QLabel* label : s.window->findChildren<QLabel*>()) {
                if (label->text() == "Mirelda") {
                    name = label;
                }
            }
            ASSERT_NE(name, nullptr);
            EXPECT_LE(QFontMetrics(name->font()).horizontalAdvance("Mirelda"), name->width());
        }
    }
}

TEST(ViewSize2x, TheProgressBarIsDrawnInExactBlocks) {
    Shell2x s;
    s.form->WMDropFiles({s.files.Skin().string()});
    const std::unique_ptr<Progress> progress =
        s.host.NewProgress(kProgressTop, kProgressLeft, kProgressWidth, kProgressHeight, 4);
    progress->Step();
    progress->Step();
    const QImage bar =
        s.window->Client()
            ->grab(s.window->ToClient(kProgressLeft, kProgressTop, kProgressWidth, kProgressHeight))
            .toImage();
    ASSERT_EQ(bar.size(), QSize(kProgressWidth, kProgressHeight) * 2);
    for (int y = 0; y < bar.height(); ++y) {
        for (int x = 0; x < bar.width(); ++x) {
            ASSERT_EQ(bar.pixel(x, y), bar.pixel(x - x % 2, y - y % 2)) << x << "," << y;
        }
    }
}

TEST(ViewSize2x, TheDefaultIsHeldToTheLargestSizeThatFitsTheScreen) {
    // The skin's 1x size takes 1696 x 1128 device pixels of the doubled screen: on one of
    // 2000 x 1300 it fits, on one of 1280 x 800 only one device pixel per view pixel does.
    for (const auto& [name, factor] : {std::pair("Medium", 2), std::pair("Small", 1)}) {
        SCOPED_TRACE(name);
        Shell2x s;
        s.form->WMDropFiles({s.files.Skin().string()});
        QScreen* screen = ScreenNamed(name);
        ASSERT_NE(screen, nullptr);
        s.window->windowHandle()->setScreen(screen);
        s.window->move(screen->availableGeometry().topLeft());
        QApplication::processEvents();
        ASSERT_EQ(s.window->screen(), screen);
        EXPECT_EQ(s.window->Size()->Factor(), factor);
        EXPECT_EQ(s.View()->size(), QSize(424, 282) * factor);
        EXPECT_EQ(s.View()->ImageSize(), QSize(848, 564));
        EXPECT_TRUE(screen->availableGeometry().contains(s.window->frameGeometry()));
    }
}

TEST(ViewSize2x, ThePointerHitsTheViewPixelOfItsDevicePixelAsTheWindowGetsIt) {
    // Main's left edge is view column 5, device columns 10 and 11. The window gets the pointer
    // to half a logical pixel, as the screen's device pixels give it; the view hands it on
    // without rounding it to a whole one.
    for (const auto& [device, moves] :
         {std::pair(9, false), std::pair(10, true), std::pair(11, true), std::pair(12, true)}) {
        SCOPED_TRACE(device);
        Shell2x s;
        s.form->WMDropFiles({s.files.Skin().string()});
        ASSERT_EQ(s.window->Size()->Factor(), 2);
        QApplication::processEvents();
        const int left = s.form->Session().Current().Layout.Windows[0].Left;
        const QPointF view = s.View()->mapTo(s.window.get(), QPointF(0, 0));
        for (const auto& [type, button, held, x] :
             {std::tuple(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, device),
              std::tuple(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, device + 60),
              std::tuple(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, device + 60)}) {
            const QPointF inWindow = view + QPointF(x / 2.0, 15);
            QMouseEvent event(type, inWindow, inWindow, s.window->mapToGlobal(inWindow), button,
                              held, Qt::NoModifier);
            QApplication::sendEvent(s.window->windowHandle(), &event);
        }
        EXPECT_EQ(s.form->Session().Current().Layout.Windows[0].Left != left, moves);
    }
}

TEST(ViewSize2x, TheUsageMapHasItsSizeOnA1xScreenInExactBlocks) {
    Shell2x s;
    s.form->WMDropFiles({s.files.Skin().string()});
    s.ActionOf("UsageMap")->trigger();
    UsageWindow* usage = s.windows.usage.get();
    ASSERT_TRUE(usage->isVisible());
    auto* map = usage->findChild<ImageWidget*>();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->devicePixelRatioF(), 2);
    const QImage& picture = usage->Picture();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(map->size(), picture.size());
    const QImage shown = map->grab().toImage();
    ASSERT_EQ(shown.size(), picture.size() * 2);
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF, picture.pixel(x / 2, y / 2) & 0xFFFFFF)
                << "device pixel " << x << "," << y;
        }
    }
}
