#include "base/headless_host.h"
#include "compose/arrangement.h"
#include "compose/compositor.h"
#include "compose/interaction.h"
#include "compose/show_menu.h"
#include "support/image_compare.h"
#include "support/viewer_fixture.h"

#include <gtest/gtest.h>

// Window 0 (front, red, with a button that has a cyan hover look) at (0,0) 3 x 2 over
// window 1 (back, green) at (2,0) 3 x 2, on a 6 x 2 view.
class ShowToggle : public ::testing::Test {
protected:
    void SetUp() override {
        v.ColorChip[0] = PixelToColorValue(R);
        v.ColorChip[1] = PixelToColorValue(G);
        const int n = AddSkin(v, Solid(3, 2, Y));
        const int h = AddSkin(v, Solid(3, 2, C));
        AddWindow(v, 0, 0, 3, 2, {Fill(6, 0, 0, 3, 2, 0), Image(n, 0, 0, 0, h)});
        AddWindow(v, 2, 0, 3, 2, {Fill(6, 0, 0, 3, 2, 1)});
        for (int w = 0; w < 2; ++w) {
            items.push_back(std::make_unique<MenuItem>("", v.Layout.Windows[size_t(w)].Name));
            items.back()->Tag = w;
            items.back()->SetChecked(true);
        }
        RedrawAllWindows(v, host, BuiltInMessages());
    }

    void Click(int w) { NShowWindowClick(v, host, BuiltInMessages(), *items[size_t(w)]); }

    Viewer v = MakeViewer(6, 2);
    HeadlessHost host;
    std::vector<std::unique_ptr<MenuItem>> items;
};

TEST_F(ShowToggle, HidingTheTopWindowShowsTheLowerOneWhole) {
    ASSERT_TRUE(PixelsAre(v.View, 0, 0, 6, 2, {Y, Y, Y, G, G, Bg, Y, Y, Y, G, G, Bg}));
    Click(0);
    EXPECT_FALSE(items[0]->Checked());
    EXPECT_FALSE(v.Layout.Windows[0].Visible);
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 6, 2, {Bg, Bg, G, G, G, Bg, Bg, Bg, G, G, G, Bg}));
    // It keeps its place in the stacking.
    EXPECT_EQ(v.ZOrder, (std::list<unsigned>{0, 1}));
}

TEST_F(ShowToggle, AWindowShownAgainComesToTheFront) {
    Click(1);
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 6, 2, {Y, Y, Y, Bg, Bg, Bg, Y, Y, Y, Bg, Bg, Bg}));
    Click(1);
    EXPECT_TRUE(items[1]->Checked());
    EXPECT_TRUE(v.Layout.Windows[1].Visible);
    EXPECT_EQ(v.ZOrder, (std::list<unsigned>{1, 0}));
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 6, 2, {Y, Y, G, G, G, Bg, Y, Y, G, G, G, Bg}));
}

TEST_F(ShowToggle, AWindowShownAgainIsInItsNormalLook) {
    ASSERT_EQ(TrackPointer(v, host, BuiltInMessages(), 1, 1, kPointerMove), -1);
    ASSERT_EQ(PixelAt(v.View, 0, 0), C);
    Click(0);
    Click(0);
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 6, 2, {Y, Y, Y, G, G, Bg, Y, Y, Y, G, G, Bg}));
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 0, 0, 3, 2, {Y, Y, Y, Y, Y, Y}));
}

// A layout set checks the Show menu by caption: each window, in order, sets the first item that
// bears its name, so where names repeat the last window of a name decides and later items of
// that name keep their marks.
TEST(SyncShowMenu, EachWindowChecksTheFirstItemOfItsName) {
    MenuItem show("Show1", "");
    for (const char* caption : {"A", "B", "A", "C"}) {
        show.Add("", caption).Checkable = true;
    }
    show[2].SetChecked(true);
    show[3].SetChecked(true);
    WindowList windows(3);
    windows[0].Name = "A";
    windows[0].Visible = true;
    windows[1].Name = "B";
    windows[1].Visible = true;
    windows[2].Name = "A";
    windows[2].Visible = false;
    SyncShowMenu(show, windows);
    EXPECT_FALSE(show[0].Checked());
    EXPECT_TRUE(show[1].Checked());
    EXPECT_TRUE(show[2].Checked());
    // No window of that name: the item keeps its mark.
    EXPECT_TRUE(show[3].Checked());
}
