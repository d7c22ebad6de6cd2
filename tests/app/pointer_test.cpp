/*
 * Drives the main form with mouse events and menu clicks, then reads the results back from the
 * session's view, its layout and the magnifier's picture. The fixture writes the program and skin
 * files before the body of Loaded runs, so Start can build the form and Open can then load the
 * skin through it. Mouse positions are in view pixels.
 */
#include "program_fixture.h"
#include "support/image_compare.h"

#include <gtest/gtest.h>

namespace {

struct Loaded : ProgramFixture {
    Loaded() {
        Start();
        Open(Skin());
    }
};

} // namespace

// Main stands at 5,6 (20 x 10); its button covers 7..12 x 8..11 of the view.
TEST(Pointer, HoverShowsTheHoverLookAndLeavingTheWindowsKeepsIt) {
    Loaded p;
    p.form->ImageBackMouseMove(false, 9, 9);
    EXPECT_TRUE(PixelsAre(p.form->Session().View(), 8, 9, 2, 1, {kGreen, kGreen}));
    p.form->ImageBackMouseMove(false, 400, 400);
    EXPECT_TRUE(PixelsAre(p.form->Session().View(), 8, 9, 1, 1, {kGreen}));
    // Back on the window but off the button: the normal look returns.
    p.form->ImageBackMouseMove(false, 22, 14);
    // The point 22,14 is inside Main, which covers 5..24 x 6..15, but right of and below the
    // button.
    EXPECT_TRUE(PixelsAre(p.form->Session().View(), 8, 9, 1, 1, {kBlue}));
}

TEST(Pointer, DragMovesTheWindowOverTheBackground) {
    Loaded p;
    // The press lands on Main's red back, outside the button. The pointer then moves by 100 both
    // ways, which takes Main from 5,6 to 105,106.
    p.form->ImageBackMouseDown(MouseButton::Left, 20, 14);
    p.form->ImageBackMouseMove(true, 120, 114);
    p.form->ImageBackMouseUp(MouseButton::Left, 120, 114);
    const vWindow& main = p.form->Session().Shown().Layout.Windows[0];
    EXPECT_EQ(main.Left, 105);
    EXPECT_EQ(main.Top, 106);
    EXPECT_TRUE(PixelsAre(p.form->Session().View(), 5, 6, 1, 1, {kFuchsia}));
    EXPECT_TRUE(PixelsAre(p.form->Session().View(), 104, 106, 2, 1, {kFuchsia, kRed}));
    EXPECT_EQ(p.form->Session().Shown().DragWindow, -1);
    EXPECT_EQ(p.form->Session().Shown().DragBackground, nullptr);
}

TEST(Pointer, NothingHappensBeforeASkinIsLoaded) {
    ProgramFixture f;
    f.Start();
    // A QImage copy keeps its pixels when the original is painted later, so this is a true
    // snapshot.
    const QImage before = f.form->Session().View();
    f.form->ImageBackMouseDown(MouseButton::Left, 10, 10);
    f.form->ImageBackMouseMove(true, 50, 50);
    f.form->ImageBackMouseUp(MouseButton::Left, 50, 50);
    EXPECT_TRUE(SameImage(f.form->Session().View(), before));
    EXPECT_TRUE(f.host.events.empty());
}

TEST(Pointer, TheMagnifierFollowsEveryMouseEventWhileShown) {
    Loaded p;
    p.form->Item("Z1").Click();
    ASSERT_TRUE(p.zoom->Visible());
    p.zoom->FormResize(4, 4);
    // At 2x a 4 x 4 picture shows 2 x 2 view pixels around the pointer: 8,9 is the button.
    p.form->ImageBackMouseMove(false, 9, 10);
    // The top row is view pixels 8,9 and 9,9, each doubled. Green here means that the hover look
    // was drawn before the magnifier took its pixels from the view.
    EXPECT_TRUE(PixelsAre(p.zoom->Picture, 0, 0, 4, 1, {kGreen, kGreen, kGreen, kGreen}));
    p.form->Item("Z1").Click();
    EXPECT_FALSE(p.zoom->Visible());
}

TEST(ShowMenu, HidingAndShowingAWindow) {
    Loaded p;
    // The reference is used across both clicks, so the menu entry has to stay in place when it is
    // clicked.
    MenuItem& mainItem = p.form->Item("Show1")[0];
    mainItem.Click();
    EXPECT_FALSE(mainItem.Checked());
    EXPECT_FALSE(p.form->Session().Shown().Layout.Windows[0].Visible);
    EXPECT_TRUE(PixelsAre(p.form->Session().View(), 5, 6, 1, 1, {kFuchsia}));
    mainItem.Click();
    EXPECT_TRUE(mainItem.Checked());
    EXPECT_TRUE(PixelsAre(p.form->Session().View(), 5, 6, 1, 1, {kRed}));
}
