// The view size in the real windows on a screen of one device pixel per logical pixel: every view
// pixel a block of device pixels, the pointer, outlines and marks in view pixels at every size,
// and what the core and the settings file see stay view pixels.
#include "io/text_file.h"
#include "present/tool_texts.h"
#include "shell/start_picture.h"
#include "shell_fixture.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The View size item of this factor.
QAction* SizeItem(Shell& s, int factor) {
    for (QAction* a : s.window->Size()->Menu()->actions()) {
        if (a->text() == QString("&%1\u00D7").arg(factor)) {
            return a;
        }
    }
    return nullptr;
}

QAction* StepItem(Shell& s, ToolText text) {
    for (QAction* a : s.window->Size()->Menu()->actions()) {
        if (a->text() == ToolTextOf(text, ToolLanguageFor(s.form->LanguageName()))) {
            return a;
        }
    }
    return nullptr;
}

// Where `shown` (device pixels) differs from `view` enlarged by `factor`, outside the view pixels
// `skip`; empty when it is the exact enlargement.
std::string FirstDifference(const QImage& shown, const QImage& view, int factor,
                            const QRegion& skip = {}) {
    if (shown.size() != view.size() * factor) {
        return "size " + std::to_string(shown.width()) + "x" + std::to_string(shown.height());
    }
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (skip.contains(QPoint(x / factor, y / factor))) {
                continue;
            }
            const uint32_t want = PixelAt(view, x / factor, y / factor);
            const uint32_t got = shown.pixel(x, y) & 0xFFFFFF;
            if (got != want) {
                return "device pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       QString::number(got, 16).toStdString() + " instead of " +
                       QString::number(want, 16).toStdString();
            }
        }
    }
    return {};
}

// What the window shows in `area` of its client area: its pixels as painted, from the screen,
// not painted anew for the grab.
QImage OnScreen(Shell& s, const QRect& area) {
    QApplication::processEvents();
    const QPoint at = s.window->Client()->mapTo(s.window.get(), area.topLeft());
    return s.window->screen()
        ->grabWindow(s.window->winId(), at.x(), at.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(ViewSize, TheDefaultIsTheWholePartOfTheScreensScale) {
    for (const auto& [ratio, factor] :
         {std::pair(1.0, 1), std::pair(1.25, 1), std::pair(1.5, 1), std::pair(1.9999999, 2),
          std::pair(2.0, 2), std::pair(2.5, 2), std::pair(3.0, 3), std::pair(4.0, 4),
          std::pair(6.0, 4), std::pair(0.5, 1)}) {
        EXPECT_EQ(ViewSize::DefaultFor(ratio), factor) << ratio;
    }
    Shell s;
    EXPECT_EQ(s.window->Size()->Factor(), 1);
    EXPECT_TRUE(SizeItem(s, 1)->isChecked());
    EXPECT_EQ(s.View()->Scale(), 1);
}

TEST(ViewSize, EveryViewPixelIsAnExactBlockOfDevicePixels) {
    for (const int factor : {2, 3, 4}) {
        SCOPED_TRACE(factor);
        Shell s;
        s.form->WMDropFiles({s.files.Skin().string()});
        ASSERT_TRUE(s.form->Session().Current().Loaded);
        SizeItem(s, factor)->trigger();
        EXPECT_TRUE(SizeItem(s, factor)->isChecked());
        EXPECT_EQ(s.View()->size(), QSize(848, 564) * factor);
        EXPECT_EQ(s.View()->ImageSize(), QSize(848, 564));
        EXPECT_EQ(FirstDifference(s.View()->grab().toImage(), s.form->Session().View(), factor),
                  "");
        // Painted into an image, as into the window's, the blocks are written straight in; a
        // part starting inside a block too.
        QImage rendered(s.View()->size(), QImage::Format_RGB32);
        s.View()->render(&rendered);
        EXPECT_EQ(FirstDifference(rendered, s.form->Session().View(), factor), "");
        QImage part(41, 31, QImage::Format_ARGB32_Premultiplied);
        s.View()->render(&part, {}, QRegion(QRect(4, 5, 41, 31)));
        for (int y = 0; y < part.height(); ++y) {
            for (int x = 0; x < part.width(); ++x) {
                ASSERT_EQ(part.pixel(x, y),
                          0xFF000000u |
                              PixelAt(s.form->Session().View(), (4 + x) / factor, (5 + y) / factor))
                    << x << "," << y;
            }
        }
        // The pointer over the button lights it: only its rectangle is painted again.
        const uint32_t before = s.Shown(10, 9);
        s.PointTo(10, 9);
        ASSERT_NE(s.Shown(10, 9), before);
        EXPECT_EQ(FirstDifference(s.View()->grab().toImage(), s.form->Session().View(), factor),
                  "");
    }
}

TEST(ViewSize, TheProgressBarIsItsOneTimesPictureInBlocks) {
    // The bar over the view halfway through.
    const auto barShown = [](Shell& s) {
        const std::unique_ptr<Progress> progress =
            s.host.NewProgress(kProgressTop, kProgressLeft, kProgressWidth, kProgressHeight, 4);
        progress->Step();
        progress->Step();
        return OnScreen(
            s, s.window->ToClient(kProgressLeft, kProgressTop, kProgressWidth, kProgressHeight));
    };
    Shell one;
    one.form->WMDropFiles({one.files.Skin().string()});
    const QImage atOne = barShown(one);
    ASSERT_EQ(atOne.size(), QSize(kProgressWidth, kProgressHeight));
    for (const int factor : {2, 3}) {
        SCOPED_TRACE(factor);
        Shell s;
        s.form->WMDropFiles({s.files.Skin().string()});
        SizeItem(s, factor)->trigger();
        const QImage shown = barShown(s);
        ASSERT_EQ(shown.size(), atOne.size() * factor);
        // Each pixel of the 1x bar an exact block. Where the bar's rounded corners are mixed with
        // the view under them, the bar drawn apart and then laid over the view may round a
        // channel the other way.
        int edges = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb block = shown.pixel(x - x % factor, y - y % factor);
                ASSERT_EQ(shown.pixel(x, y), block) << x << "," << y;
                const QRgb want = atOne.pixel(x / factor, y / factor);
                if (block != want) {
                    ++edges;
                    ASSERT_LE(std::abs(qRed(block) - qRed(want)), 1) << x << "," << y;
                    ASSERT_LE(std::abs(qGreen(block) - qGreen(want)), 1) << x << "," << y;
                    ASSERT_LE(std::abs(qBlue(block) - qBlue(want)), 1) << x << "," << y;
                }
            }
        }
        // A few pixels at the rounded corners, counted once a block.
        EXPECT_LE(edges / (factor * factor), 8);
    }
}

TEST(ViewSize, AfterAFullRedrawTheWindowShowsExactBlocks) {
    for (const int factor : {2, 3}) {
        SCOPED_TRACE(factor);
        Shell s;
        s.form->WMDropFiles({s.files.Skin().string()});
        SizeItem(s, factor)->trigger();
        // The name labels lie over the view.
        QRegion labels;
        for (const auto* label : {&s.form->Label1, &s.form->Label2}) {
            labels += QRect(label->Left, label->Top, label->Width, label->Height);
        }
        const QRect view = s.View()->geometry();
        EXPECT_EQ(FirstDifference(OnScreen(s, view), s.form->Session().View(), factor, labels), "");
        // A set redraws every window with the progress bar over the view; once it is done the
        // bar leaves nothing behind.
        MenuItem& sets = s.form->Item("S1");
        ASSERT_GT(sets.Count(), 2u);
        QAction* firstSet = s.Action(DecodeSjis(sets[2].Caption));
        ASSERT_NE(firstSet, nullptr);
        firstSet->trigger();
        EXPECT_EQ(FirstDifference(OnScreen(s, view), s.form->Session().View(), factor, labels), "");
    }
}

TEST(ViewSize, PressAndDragWorkInViewPixels) {
    for (const int factor : {1, 2, 3, 4}) {
        SCOPED_TRACE(factor);
        Shell s;
        s.form->WMDropFiles({s.files.Skin().string()});
        SizeItem(s, factor)->trigger();
        // Main stands at 5,6: dragged by 100 view pixels from a point inside it.
        s.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 21, 15);
        s.Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 121, 115);
        s.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 121, 115);
        EXPECT_EQ(s.form->Session().Current().Layout.Windows[0].Left, 105);
        EXPECT_EQ(s.form->Session().Current().Layout.Windows[0].Top, 106);
    }
}

TEST(ViewSize, TheLastDevicePixelOfABlockBelongsToItsViewPixel) {
    // Main's left edge is view column 5: device columns 15 to 17. Just left of it, nothing
    // moves.
    for (const auto& [device, moves] :
         {std::pair(14.9, false), std::pair(15.0, true), std::pair(17.9, true)}) {
        SCOPED_TRACE(device);
        Shell s;
        s.form->WMDropFiles({s.files.Skin().string()});
        SizeItem(s, 3)->trigger();
        const int left = s.form->Session().Current().Layout.Windows[0].Left;
        for (const auto& [type, button, held, x] :
             {std::tuple(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, device),
              std::tuple(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, device + 30),
              std::tuple(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, device + 30)}) {
            const QPointF local(x, 30);
            QMouseEvent event(type, local, s.View()->mapToGlobal(local), button, held,
                              Qt::NoModifier);
            QApplication::sendEvent(s.View(), &event);
        }
        EXPECT_EQ(s.form->Session().Current().Layout.Windows[0].Left != left, moves);
    }
}

TEST(ViewSize, LargerAndSmallerStepThroughTheSizesAndTheWindowFollows) {
    Shell s;
    QAction* larger = StepItem(s, ToolText::ViewLarger);
    QAction* smaller = StepItem(s, ToolText::ViewSmaller);
    ASSERT_NE(larger, nullptr);
    ASSERT_NE(smaller, nullptr);
    EXPECT_TRUE(larger->shortcuts().contains(QKeySequence("Ctrl++")));
    EXPECT_EQ(smaller->shortcut(), QKeySequence("Ctrl+-"));
    for (const int expected : {2, 3, 4, 4}) {
        larger->trigger();
        EXPECT_EQ(s.View()->Scale(), expected);
    }
    EXPECT_TRUE(SizeItem(s, 4)->isChecked());
    EXPECT_EQ(s.window->sizeHint().width(), 848 * 4);
    // The name label and the progress bars' places follow the view.
    EXPECT_EQ(s.window->ToClient(745, 552, 103, 12), QRect(745 * 4, 552 * 4, 103 * 4, 12 * 4));
    for (const int expected : {3, 2, 1, 1}) {
        smaller->trigger();
        EXPECT_EQ(s.View()->Scale(), expected);
    }
    // Back at 1x the window is what it always was.
    EXPECT_EQ(s.window->minimumSize(), s.window->maximumSize());
    EXPECT_EQ(s.View()->size(), QSize(848, 564));
    EXPECT_EQ(s.window->ToClient(745, 552, 103, 12), QRect(745, 552, 103, 12));
}

TEST(ViewSize, OutlinesAndMarksCoverWholeBlocks) {
    Shell s;
    QImage button = ProgramFixture::Solid(6, 4, kBlue);
    button.setPixel(0, 0, 0xFFFA01FC);
    WriteBmp(s.files.Skin() / "btn.bmp", button, Depth(24));
    s.form->WMDropFiles({s.files.Skin().string()});
    SizeItem(s, 2)->trigger();
    s.ActionOf("Report1")->trigger();
    QTableWidget* table = s.report->Table();
    for (int r = 0; r < table->rowCount(); ++r) {
        // The tools speak Japanese without language.txt.
        if (table->item(r, 2)->text() ==
            FindingKindIn(FindingKind::BecomesKey, ToolLanguage::Japanese)) {
            table->selectRow(r);
        }
    }
    ASSERT_EQ(s.report->Overlay()->Marks(), (std::vector<Point>{{7, 8}}));
    QApplication::processEvents();
    const QImage shown = s.window->Client()->grab().toImage();
    // The outline lies on view pixel 6,7, the mark on 7,8: each their whole 2 x 2 block.
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            const QRgb outline = shown.pixel(12 + dx, 14 + dy) & 0xFFFFFF;
            EXPECT_TRUE(outline == 0x000000 || outline == 0xFFFF00) << std::hex << outline;
            EXPECT_EQ(shown.pixel(14 + dx, 16 + dy) & 0xFFFFFF, 0x00FFFFu) << dx << "," << dy;
        }
    }
    // Outside the outline the view shows through.
    EXPECT_EQ(shown.pixel(10, 12) & 0xFFFFFF, PixelAt(s.form->Session().View(), 5, 6));
}

TEST(ViewSize, TheSettingsFileKeepsViewPixelsAndNoKeyOfItsOwn) {
    std::string written[2];
    for (const int factor : {1, 3}) {
        Shell s;
        SizeItem(s, factor)->trigger();
        s.window->close();
        written[factor == 3] = ReadFileBytes(s.files.Program() / "kelvane.ini", 1 << 20);
    }
    EXPECT_NE(written[0].find("Width=848\r\nHeight=564\r\n"), std::string::npos) << written[0];
    EXPECT_EQ(written[1], written[0]);
}

TEST(PixelInfoWiring, ThePanelAndTheStatusLineClearWhenThePointerLeavesTheView) {
    Shell s;
    s.form->WMDropFiles({s.files.Skin().string()});
    s.ActionOf("PixelInfo")->trigger();
    s.Action(QString::fromUtf8(u8"スーン（・∀・）(&Z)"))->trigger();
    for (const int factor : {1, 2}) {
        SCOPED_TRACE(factor);
        SizeItem(s, factor)->trigger();
        s.PointTo(10, 9);
        EXPECT_FALSE(s.PixelStatus()->Line().isEmpty());
        EXPECT_TRUE(s.zoomWindow->Picture()->Crosshair().has_value());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(s.View(), &leave);
        EXPECT_EQ(s.PixelStatus()->Line(), "");
        EXPECT_FALSE(s.zoomWindow->Picture()->Crosshair().has_value());
    }
}

TEST(QtTexts, TheStandardDialogsSpeakTheToolsLanguage) {
    Shell s(ShippedLanguages());
    // Qt's own words, as its buttons and the file dialogs use them.
    auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    auto open = [] { return QCoreApplication::translate("QFileDialog", "Open"); };
    ASSERT_EQ(s.form->LanguageName(), "English");
    EXPECT_EQ(cancel(), "Cancel");
    s.Action("Japanese")->trigger();
    EXPECT_EQ(cancel(), QString::fromUtf8(u8"キャンセル"));
    EXPECT_NE(open(), "Open");
    EXPECT_EQ(s.window->Size()->Menu()->title(), QString::fromUtf8(u8"表示サイズ(&Z)"));
    s.Action("English")->trigger();
    EXPECT_EQ(s.form->LanguageName(), "English");
    EXPECT_EQ(cancel(), "Cancel");
    EXPECT_EQ(open(), "Open");
    EXPECT_EQ(s.window->Size()->Menu()->title(), "View si&ze");
}

TEST(QtTexts, TheFileDialogsKindsOfEntrySpeakTheToolsLanguage) {
    Shell s(ShippedLanguages());
    // What the file dialogs' Type column says of a folder (a file's kind is the desktop's).
    const QAbstractFileIconProvider kinds;
    const QFileInfo folder(QString::fromStdString(s.files.Skin().string()));
    EXPECT_EQ(kinds.type(folder), "Folder");
    s.Action("Japanese")->trigger();
    EXPECT_EQ(kinds.type(folder), QString::fromUtf8(u8"フォルダ"));
    // Qt's own translation still answers first.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
              QString::fromUtf8(u8"キャンセル"));
    s.Action("English")->trigger();
    EXPECT_EQ(kinds.type(folder), "Folder");
}

TEST(StartPicture, NamesTheMenusAsTheyReadAndWritesInTheToolsLanguage) {
    for (const auto& [caption, plain] :
         {std::pair("&File", "File"), std::pair("Open &2...", "Open 2..."),
          std::pair("A&&B", "A&B"), std::pair("Plain", "Plain")}) {
        EXPECT_EQ(PlainCaption(caption), plain);
    }
    EXPECT_EQ(PlainCaption(QString::fromUtf8(u8"開く(&O)...")), QString::fromUtf8(u8"開く..."));

    App();
    QImage art(567, 225, QImage::Format_RGB32);
    art.fill(0x203040);
    const QImage english = StartPicture(art, ToolLanguage::English, "File > Open...");
    const QImage japanese = StartPicture(art, ToolLanguage::Japanese, "File > Open...");
    EXPECT_EQ(english.size(), art.size());
    EXPECT_NE(english, art);
    EXPECT_NE(english, japanese);
    // The art above the texts stays as it is.
    EXPECT_EQ(english.copy(0, 0, 567, 80), art.copy(0, 0, 567, 80));
    EXPECT_TRUE(StartPicture(QImage(), ToolLanguage::English, "").isNull());
}

namespace {

// The window's frame lies inside the available part of the screen.
bool OnScreen(const QWidget& window, const QScreen& screen) {
    return screen.availableGeometry().contains(window.frameGeometry());
}

} // namespace

TEST(ViewSize, OnlyTheSizesThatFitTheScreenAreOfferedAndTheWindowIsKeptOnIt) {
    for (const auto& [name, largest] :
         {std::pair("Large", 4), std::pair("Medium", 2), std::pair("Small", 1)}) {
        SCOPED_TRACE(name);
        Shell s;
        s.form->WMDropFiles({s.files.Skin().string()});
        QScreen* screen = ScreenNamed(name);
        ASSERT_NE(screen, nullptr);
        // At 1x near the screen's bottom right corner.
        s.window->windowHandle()->setScreen(screen);
        const QRect room = screen->availableGeometry();
        const QPoint corner = room.bottomRight() - QPoint(s.window->frameGeometry().width(),
                                                          s.window->frameGeometry().height());
        s.window->move(corner);
        QApplication::processEvents();
        ASSERT_EQ(s.window->screen(), screen);
        ASSERT_TRUE(OnScreen(*s.window, *screen));
        emit s.window->Size()->Menu()->aboutToShow();
        for (int factor = 1; factor <= ViewSize::kLargest; ++factor) {
            EXPECT_EQ(SizeItem(s, factor)->isEnabled(), factor <= largest) << factor;
        }
        // Ctrl++ stops at the largest size that fits, and the window grows back inside the
        // screen.
        QAction* larger = StepItem(s, ToolText::ViewLarger);
        for (int step = 0; step < ViewSize::kLargest; ++step) {
            larger->trigger();
            QApplication::processEvents();
            EXPECT_EQ(s.View()->Scale(), std::min(step + 2, largest));
            EXPECT_TRUE(OnScreen(*s.window, *screen))
                << s.window->frameGeometry().x() << "," << s.window->frameGeometry().y() << " "
                << s.window->frameGeometry().width() << "x" << s.window->frameGeometry().height();
        }
        EXPECT_EQ(s.View()->size(), QSize(848, 564) * largest);
        // A size that does not fit cannot be had.
        if (largest < ViewSize::kLargest) {
            SizeItem(s, largest + 1)->trigger();
            EXPECT_EQ(s.View()->Scale(), largest);
        }
        // Without room to spare the window did not move.
        if (largest == 1) {
            EXPECT_EQ(s.window->frameGeometry().topLeft(), corner);
        }
    }
}
