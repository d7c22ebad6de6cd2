/*
 * Drives the magnifier window, TZoomForm, without the main form: it gets a settings path and a
 * view image whose pixels encode their own position. Show reads the settings and Hide writes them,
 * so the tests change factor, place and size between the two. What the window draws is checked in
 * Picture, and CellOf is checked against that same picture.
 */
#include "base/headless_host.h"
#include "support/image_compare.h"
#include "support/temp_dir.h"
#include "zoom/zoom_form.h"

#include <gtest/gtest.h>

namespace {

// A view whose pixel (x, y) is x + 256 * y, so every copied pixel tells where it came from.
QImage CoordinateView(int w, int h) {
    QImage view(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The sum is unique only while x stays below 256, which the views of 64 and 8 pixels
            // keep to. The top byte makes the pixel opaque and is left out of the expected values.
            view.setPixel(x, y, 0xFF000000u | uint32_t(x + 256 * y));
        }
    }
    return view;
}

} // namespace

TEST(ZoomForm, ShowReadsAndHideWritesItsSettings) {
    TempDir dir;
    const auto ini = dir.Write("k.ini", "[Main]\r\nZoom=4\r\nZTop=7\r\n");
    HeadlessHost host;
    const QImage view = CoordinateView(64, 64);
    TZoomForm zoom(host, ini, view);
    zoom.Show();
    EXPECT_TRUE(zoom.Visible());
    EXPECT_EQ(zoom.ZoomFactor, 4);
    EXPECT_EQ(zoom.Top, 7);
    // Keys missing from the file take the defaults of Show, 30 and 350 x 350, which differ from
    // those the main form saves for a magnifier never shown.
    EXPECT_EQ(zoom.Left, 30);
    EXPECT_EQ(zoom.Width, 350);
    EXPECT_EQ(zoom.Height, 350);
    EXPECT_FALSE(zoom.StaysOnTop());
    zoom.Item("W1").Click();
    EXPECT_TRUE(zoom.StaysOnTop());
    zoom.Item("N4").Click();
    EXPECT_EQ(zoom.ZoomFactor, 8);
    zoom.Left = -5;
    zoom.Item("Close1").Click();
    EXPECT_FALSE(zoom.Visible());
    // Keys already in the file keep their lines and get new values; the others are appended behind
    // them.
    EXPECT_EQ(ReadAll(ini), "[Main]\r\nZoom=8\r\nZTop=7\r\nZLeft=-5\r\nZWidth=350\r\n"
                            "ZHeight=350\r\nZWtop=1\r\n");
    zoom.Show();
    EXPECT_EQ(zoom.ZoomFactor, 8);
    EXPECT_TRUE(zoom.StaysOnTop());
}

TEST(ZoomForm, FactorAndResizeShowTheTopLeftCorner) {
    TempDir dir;
    HeadlessHost host;
    const QImage view = CoordinateView(64, 64);
    TZoomForm zoom(host, dir / "k.ini", view);
    zoom.Show();
    zoom.FormResize(8, 4);
    // Moves the region away from the corner first, so that the click on N1 has something to undo.
    zoom.ZoomAt(40, 40);
    zoom.Item("N1").Click();
    EXPECT_EQ(zoom.ZoomFactor, 2);
    EXPECT_TRUE(
        PixelsAre(zoom.Picture, 0, 0, 8, 2, {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2, 2, 3, 3}));
    // At factor 2 each view row fills two picture rows, so picture row 2 is the first to show view
    // row 1, whose pixel 0 is 256.
    EXPECT_TRUE(PixelsAre(zoom.Picture, 0, 2, 2, 1, {256, 256}));
}

TEST(ZoomForm, AFailedWriteIsReportedOnce) {
    TempDir dir;
    HeadlessHost host;
    const QImage view = CoordinateView(8, 8);
    TZoomForm zoom(host, dir / "missing" / "k.ini", view);
    zoom.Show();
    zoom.Hide();
    EXPECT_EQ(host.Texts(), std::vector<AnsiString>{Sjis(u8"iniファイル書き込みエラーだよん")});
}

TEST(ZoomForm, CellOfIsWhereThePictureShowsAViewPixel) {
    TempDir dir;
    HeadlessHost host;
    const QImage view = CoordinateView(64, 64);
    TZoomForm zoom(host, dir / "k.ini", view);
    // Before the first Show there is no picture, so no pixel has a cell.
    EXPECT_FALSE(zoom.CellOf(10, 10));
    zoom.Show();
    zoom.FormResize(9, 8);
    zoom.Item("N2").Click();
    struct Case {
        QPoint around, pixel;
        std::optional<QRect> cell;
    };
    // Four times: the picture shows 3 x 2 view pixels, the last column cut to one.
    const Case cases[] = {
        {{20, 20}, {20, 20}, QRect(4, 4, 4, 4)},
        {{20, 20}, {19, 19}, QRect(0, 0, 4, 4)},
        {{20, 20}, {21, 20}, QRect(8, 4, 1, 4)},
        {{20, 20}, {22, 20}, std::nullopt},
        // At the view's edge the region stops there.
        {{0, 0}, {0, 0}, QRect(0, 0, 4, 4)},
        {{63, 63}, {63, 63}, QRect(8, 4, 1, 4)},
        {{63, 63}, {64, 63}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Around (20,20) the 3 x 2 region starts at (19,19), so pixel (21,20) is at (2 * 4, 1 * 4)
        // = (8,4), one pixel wide because 9 - 8 = 1. Around (63,63) the start is pulled back to
        // (61,62) to stay inside the view.
        zoom.ZoomAt(c.around.x(), c.around.y());
        EXPECT_EQ(zoom.CellOf(c.pixel.x(), c.pixel.y()), c.cell)
            << c.around.x() << "," << c.around.y() << " " << c.pixel.x() << "," << c.pixel.y();
        if (c.cell) {
            // Ties the computed cell to what was really drawn there.
            EXPECT_EQ(PixelAt(zoom.Picture, c.cell->x(), c.cell->y()),
                      uint32_t(c.pixel.x() + 256 * c.pixel.y()));
        }
    }
}
