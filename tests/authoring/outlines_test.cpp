#include "authoring/outlines.h"
#include "support/viewer_fixture.h"

#include <gtest/gtest.h>
#include <string>

// An element outlines the files it draws from: an image element that is drawn (mode 4 only
// while the optional images show, a negative mode as a piece) its bitmaps, a fill of modes 5 to
// 9 the colorchip; a text or an element of a mode above 11 neither.
TEST(Outlines, EachModeOutlinesTheFilesItDrawsFrom) {
    struct Case {
        int mode;
        bool optionalShown;
        bool image;
        bool chip;
    };
    const Case cases[] = {
        {-1, false, true, false}, {0, false, true, false},  {1, false, true, false},
        {2, false, true, false},  {3, false, true, false},  {4, true, true, false},
        {4, false, false, false}, {5, false, false, true},  {6, false, false, true},
        {7, false, false, true},  {8, false, false, true},  {9, false, false, true},
        {10, true, false, false}, {12, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) +
                     (c.optionalShown ? ", optional shown" : ", optional hidden"));
        Viewer v = MakeViewer(20, 20);
        v.OptionalShown = c.optionalShown;
        const int chip = AddSkin(v, Solid(32, 8, R));
        v.Layout.ColorChipIndex = chip;
        const int image = AddSkin(v, Solid(4, 4, G));
        // Arg1 and Arg2 name no file: palette index 3 and colorchip pixel (3, 2) for a fill.
        AddWindow(v, 2, 3, 10, 10, {{image, 1, 1, c.mode, 3, 2, 5, 6}});

        const std::vector<ElementOutline> images = ElementsDrawingFile(v, image);
        ASSERT_EQ(images.size(), c.image ? 1u : 0u);
        if (c.image) {
            EXPECT_EQ(images[0].rect, (Rect{3, 4, 7, 8}));
        }
        EXPECT_EQ(PointsInView(v, image, {{3, 3}}).size(), c.image ? 1u : 0u);
        const std::vector<ElementOutline> chips = ElementsDrawingFile(v, chip);
        ASSERT_EQ(chips.size(), c.chip ? 1u : 0u);
        if (c.chip) {
            EXPECT_EQ(chips[0].rect, (Rect{3, 4, 7, 9}));
        }
    }
}
