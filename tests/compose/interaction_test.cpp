#include "base/headless_host.h"
#include "compose/compositor.h"
#include "compose/interaction.h"
#include "support/image_compare.h"
#include "support/viewer_fixture.h"

#include <gtest/gtest.h>

namespace {

const MsgTable& Msgs() {
    return BuiltInMessages();
}

// Pixel words of the button's looks.
constexpr uint32_t Normal = Y;
constexpr uint32_t Hover = C;
constexpr uint32_t Pressed = B;

} // namespace

// A 12 x 6 view with two windows:
//   window 0 (front) at (1,1), 5 x 4, red, with a 3 x 2 button at (1,1) of it: normal yellow,
//     hover cyan, pressed blue;
//   window 1 (back) at (4,2), 5 x 3, green, with a 3 x 3 element at (1,0) that has only a hover
//     look (red).
class Pointer : public ::testing::Test {
protected:
    void SetUp() override {
        v.ColorChip[0] = PixelToColorValue(R);
        v.ColorChip[1] = PixelToColorValue(G);
        const int n = AddSkin(v, Solid(3, 2, Normal));
        const int h = AddSkin(v, Solid(3, 2, Hover));
        const int p = AddSkin(v, Solid(3, 2, Pressed));
        const int plain = AddSkin(v, Solid(3, 3, F));
        const int hover1 = AddSkin(v, Solid(3, 3, R));
        AddWindow(v, 1, 1, 5, 4, {Fill(6, 0, 0, 5, 4, 0), Image(n, 1, 1, 0, h, p)});
        AddWindow(v, 4, 2, 5, 3, {Fill(6, 0, 0, 5, 3, 1), Image(plain, 1, 0, 0, hover1)});
        RedrawAllWindows(v, host, Msgs());
        host.viewChanges.clear();
    }

    ::testing::AssertionResult ViewIs(std::initializer_list<uint32_t> pixels) {
        return PixelsAre(v.View, 0, 0, 12, 6, pixels);
    }

    int Track(int x, int y, int action) { return TrackPointer(v, host, Msgs(), x, y, action); }

    Viewer v = MakeViewer(12, 6);
    HeadlessHost host;
};

constexpr std::initializer_list<uint32_t> kStartView = {
    Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, //
    Bg, R,  R,  R,  R,  R,  Bg, Bg, Bg, Bg, Bg, Bg, //
    Bg, R,  Y,  Y,  Y,  R,  G,  G,  G,  Bg, Bg, Bg, //
    Bg, R,  Y,  Y,  Y,  R,  G,  G,  G,  Bg, Bg, Bg, //
    Bg, R,  R,  R,  R,  R,  G,  G,  G,  Bg, Bg, Bg, //
    Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, //
};

TEST_F(Pointer, StartsWithTheFirstWindowOnTop) {
    EXPECT_TRUE(ViewIs(kStartView));
}

TEST_F(Pointer, ElementIsHitOnlyStrictlyInsideItsRectangle) {
    // The button covers view columns 2-4 and rows 2-3 and has its hit rectangle's right and
    // bottom edges at 5 and 4; strictly inside lie only columns 3-4 of row 3.
    struct Case {
        int x, y;
        int expected; // -1: the button was found; 0: window 0 was hit without an element
    };
    const Case cases[] = {
        {2, 3, 0},  // x on the element's left edge
        {3, 2, 0},  // y on the element's top edge
        {3, 3, -1}, // inside
        {4, 3, -1}, // last column inside
        {5, 3, 0},  // x on the right edge (exclusive)
        {3, 4, 0},  // y on the bottom edge (exclusive)
        {1, 1, 0},  // the window's own top-left corner hits the window
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Track(c.x, c.y, kPointerMove), c.expected) << c.x << "," << c.y;
        EXPECT_EQ(v.HotActive, c.expected == -1) << c.x << "," << c.y;
    }
}

TEST_F(Pointer, HoverLookFollowsThePointerAndStaysWhenItLeavesAllWindows) {
    EXPECT_EQ(Track(3, 3, kPointerMove), -1);
    EXPECT_EQ(PixelAt(v.View, 2, 2), Hover);
    EXPECT_EQ((std::tuple{v.HotWindow, v.HotElement, v.HotActive}), (std::tuple{0, 1, true}));

    // Off every window: nothing changes.
    EXPECT_EQ(Track(11, 0, kPointerMove), -1);
    EXPECT_EQ(PixelAt(v.View, 2, 2), Hover);
    EXPECT_TRUE(v.HotActive);

    // Another part of the same window: back to normal, the stacking stays.
    EXPECT_EQ(Track(5, 4, kPointerMove), 0);
    EXPECT_TRUE(ViewIs(kStartView));
    EXPECT_EQ((std::tuple{v.HotWindow, v.HotElement, v.HotActive}), (std::tuple{0, 2, false}));
    EXPECT_EQ(v.ZOrder, (std::list<unsigned>{0, 1}));
}

TEST_F(Pointer, PressShowsThePressedLookAndStartsNoDrag) {
    ViewMouseDown(v, host, Msgs(), MouseButton::Left, 3, 3);
    EXPECT_EQ(v.DragWindow, -1);
    EXPECT_FALSE(v.DragBackground);
    EXPECT_EQ(PixelAt(v.View, 2, 2), Pressed);
    // Moving with the button held keeps the pressed look; without it, the hover look.
    ViewMouseMove(v, host, Msgs(), true, 4, 3);
    EXPECT_EQ(PixelAt(v.View, 2, 2), Pressed);
    ViewMouseMove(v, host, Msgs(), false, 4, 3);
    EXPECT_EQ(PixelAt(v.View, 2, 2), Hover);
}

TEST_F(Pointer, PressOnAnElementWithOnlyAHoverLookShowsTheHoverLook) {
    // Window 1's element at view columns 6-7, rows 3-4 (strictly inside), not under window 0.
    EXPECT_EQ(Track(6, 3, kPointerPress), -1);
    EXPECT_EQ(PixelAt(v.View, 6, 3), R);
    EXPECT_EQ((std::tuple{v.HotWindow, v.HotElement, v.HotActive}), (std::tuple{1, 1, true}));
}

TEST_F(Pointer, HoverOnAnElementOfABackWindowBringsItToTheFront) {
    EXPECT_EQ(Track(6, 3, kPointerMove), -1);
    EXPECT_EQ(v.ZOrder, (std::list<unsigned>{1, 0}));
    // Window 1's buffer now lies over window 0 where they overlap.
    EXPECT_TRUE(PixelsAre(v.View, 4, 2, 5, 3,
                          {G, R, R, R, G, //
                           G, R, R, R, G, //
                           G, R, R, R, G}));
}

TEST_F(Pointer, PressOnAWindowBringsItToTheFrontAndStartsADrag) {
    EXPECT_EQ(Track(8, 4, kPointerPress), 1);
    EXPECT_EQ(v.ZOrder, (std::list<unsigned>{1, 0}));
    // A move there only hit-tests.
    EXPECT_EQ(Track(1, 1, kPointerMove), 0);
    EXPECT_EQ(v.ZOrder, (std::list<unsigned>{1, 0}));
}

TEST_F(Pointer, HiddenWindowIsNeverHit) {
    v.Layout.Windows[0].Visible = false;
    EXPECT_EQ(Track(2, 2, kPointerPress), -1);
    EXPECT_EQ(Track(5, 3, kPointerPress), 1);
    EXPECT_EQ(v.ZOrder, (std::list<unsigned>{1, 0}));
}

TEST_F(Pointer, NothingHappensWithoutALoadedSkin) {
    v.Loaded = false;
    for (const int action : {kPointerMove, kPointerPress, kPointerReset}) {
        EXPECT_EQ(Track(8, 4, action), -1);
        EXPECT_EQ(Track(3, 3, action), -1);
    }
    ViewMouseDown(v, host, Msgs(), MouseButton::Left, 8, 4);
    EXPECT_EQ(v.DragWindow, -1);
    EXPECT_EQ(v.ZOrder, (std::list<unsigned>{0, 1}));
    EXPECT_FALSE(v.HotActive);
    EXPECT_TRUE(host.viewChanges.empty());
    EXPECT_TRUE(ViewIs(kStartView));
}

TEST(PointerElements, FirstListedElementWinsAndOneWithoutTheLookIsSkipped) {
    Viewer v = MakeViewer(4, 4);
    const int plain = AddSkin(v, Solid(3, 3, R));
    const int first = AddSkin(v, Solid(3, 3, G));
    const int second = AddSkin(v, Solid(3, 3, B));
    // Element 0 has no hover look, 1 and 2 both have one: 1 wins.
    AddWindow(v, 0, 0, 4, 4,
              {Image(plain, 0, 0), Image(plain, 0, 0, 0, first), Image(plain, 0, 0, 0, second)});
    HeadlessHost host;
    RedrawAllWindows(v, host, BuiltInMessages());
    EXPECT_EQ(TrackPointer(v, host, BuiltInMessages(), 1, 1, kPointerMove), -1);
    EXPECT_EQ(v.HotElement, 1);
    EXPECT_EQ(PixelAt(v.View, 1, 1), G);
}

TEST(PointerElements, OptionalImageWithAHoverLookIsFoundWhileHidden) {
    Viewer v = MakeViewer(4, 2);
    const int img = AddSkin(v, Solid(3, 2, R));
    AddWindow(v, 0, 0, 2, 2, {});
    AddWindow(v, 0, 0, 4, 2, {Image(img, 0, -1, 4, img)});
    HeadlessHost host;
    // Drawn once while shown, so that its hit rectangle is known; then hidden.
    RedrawAllWindows(v, host, BuiltInMessages());
    v.OptionalShown = false;
    FillRect(v.View, {0, 0, 4, 2}, Bg);
    RedrawAllWindows(v, host, BuiltInMessages());
    EXPECT_EQ(TrackPointer(v, host, BuiltInMessages(), 2, 0, kPointerMove), -1);
    EXPECT_EQ(v.ZOrder, (std::list<unsigned>{1, 0}));
    EXPECT_EQ(v.HotElement, 0);
    EXPECT_TRUE(PixelsAre(v.View, 0, 0, 4, 2, {Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg}));
}

TEST_F(Pointer, DragMovesTheWindowOverAnIntactBackgroundAndOtherWindows) {
    ViewMouseDown(v, host, Msgs(), MouseButton::Left, 1, 1);
    ASSERT_EQ(v.DragWindow, 0);
    ASSERT_TRUE(v.DragBackground);
    host.viewChanges.clear();
    ViewMouseMove(v, host, Msgs(), true, 6, 3);

    EXPECT_EQ((std::pair{v.Layout.Windows[0].Left, v.Layout.Windows[0].Top}), (std::pair{6, 3}));
    EXPECT_TRUE(ViewIs({
        Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, //
        Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, //
        Bg, Bg, Bg, Bg, G,  G,  G,  G,  G,  Bg, Bg, Bg, //
        Bg, Bg, Bg, Bg, G,  G,  R,  R,  R,  R,  R,  Bg, //
        Bg, Bg, Bg, Bg, G,  G,  R,  Y,  Y,  Y,  R,  Bg, //
        Bg, Bg, Bg, Bg, Bg, Bg, R,  Y,  Y,  Y,  R,  Bg, //
    }));
    EXPECT_EQ(host.viewChanges, (std::vector<Rect>{{1, 1, 6, 5}, {6, 3, 11, 6}}));
    EXPECT_EQ(v.DragRect, (Rect{6, 3, 11, 7}));

    ViewMouseUp(v, host, Msgs(), MouseButton::Left, 6, 3);
    EXPECT_EQ(v.DragWindow, -1);
    EXPECT_FALSE(v.DragBackground);
    // The release ran a move at the drop point: the dropped window is the hot one, on top.
    EXPECT_EQ(v.HotWindow, 0);
    EXPECT_EQ(v.ZOrder.front(), 0u);
}

TEST_F(Pointer, DragOutOfTheViewAndBackRestoresThePicture) {
    ViewMouseDown(v, host, Msgs(), MouseButton::Middle, 8, 4); // window 1, offset (4,2)
    ASSERT_EQ(v.DragWindow, 1);
    for (const auto& [x, y] : {std::pair{-20, -20}, std::pair{2, 1}, std::pair{40, 30},
                               std::pair{11, 5}, std::pair{8, 4}}) {
        ViewMouseMove(v, host, Msgs(), false, x, y);
    }
    EXPECT_EQ((std::pair{v.Layout.Windows[1].Left, v.Layout.Windows[1].Top}), (std::pair{4, 2}));
    ViewMouseUp(v, host, Msgs(), MouseButton::Middle, 8, 4);
    // Window 1 came to the front when it was pressed.
    EXPECT_TRUE(ViewIs({
        Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, //
        Bg, R,  R,  R,  R,  R,  Bg, Bg, Bg, Bg, Bg, Bg, //
        Bg, R,  Y,  Y,  G,  G,  G,  G,  G,  Bg, Bg, Bg, //
        Bg, R,  Y,  Y,  G,  G,  G,  G,  G,  Bg, Bg, Bg, //
        Bg, R,  R,  R,  G,  G,  G,  G,  G,  Bg, Bg, Bg, //
        Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, Bg, //
    }));
}

TEST_F(Pointer, RightButtonPressesWithoutDragAndItsReleaseRefreshesTheWindow) {
    ViewMouseDown(v, host, Msgs(), MouseButton::Right, 3, 3);
    EXPECT_EQ(v.DragWindow, -1);
    EXPECT_EQ(PixelAt(v.View, 2, 2), Pressed);
    ViewMouseUp(v, host, Msgs(), MouseButton::Right, 3, 3);
    EXPECT_TRUE(ViewIs(kStartView));
    EXPECT_TRUE(PixelsAre(v.WindowBuffers[0], 1, 1, 1, 1, {Normal}));

    // Away from any element: the window comes to the front, still no drag.
    ViewMouseDown(v, host, Msgs(), MouseButton::Right, 8, 4);
    EXPECT_EQ(v.DragWindow, -1);
    EXPECT_FALSE(v.DragBackground);
    EXPECT_EQ(v.ZOrder.front(), 1u);
}
