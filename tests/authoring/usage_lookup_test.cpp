// Questions asked of a bitmap's usage from the viewer: which other places read the file pixel
// that made a point of the view, which rectangle a point of the map falls in.
#include "authoring/contact_sheet.h"
#include "authoring/usage.h"
#include "authoring/usage_lookup.h"
#include "authoring/usage_map.h"
#include "base/headless_host.h"
#include "base/msg_table.h"
#include "compose/compositor.h"
#include "present/tool_lines.h"
#include "support/viewer_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const LoadRecord kNoLoad;

std::vector<std::string> Places(const std::vector<UsedRect>& rects) {
    std::vector<std::string> out;
    for (const UsedRect& u : rects) {
        out.push_back("w" + std::to_string(u.window) + " element " + std::to_string(u.element) +
                      " " + LookName(u.look));
    }
    return out;
}

// A bitmap `art` of 4 x 2 read by four windows: whole by window 0 (whose button has `hover` for
// its hover look), its left half by window 1, whole by a hidden window 2, and as the hover look
// of window 3's button.
struct Scene {
    Viewer v = MakeViewer(40, 10);
    int art = 0, hover = 0, other = 0;

    Scene() {
        art = AddSkin(v, Solid(4, 2, R));
        hover = AddSkin(v, Solid(4, 2, G));
        other = AddSkin(v, Solid(4, 2, B));
        AddWindow(v, 0, 0, 4, 2, {Image(art, 0, 0, 0, hover)});
        AddWindow(v, 10, 0, 2, 2, {Image(art, 0, 0)});
        AddWindow(v, 20, 0, 4, 2, {Image(art, 0, 0)}, false);
        AddWindow(v, 30, 0, 4, 2, {Image(other, 0, 0, 0, art)});
        HeadlessHost host;
        RedrawAllWindows(v, host, BuiltInMessages());
    }
};

} // namespace

// The point's own element in its look is left out; every other reader of the same file pixel,
// hidden windows and other looks included, is named. A file pixel only its own element reads,
// a pixel of another file nobody else reads, and the background name nobody.
TEST(UsageLookup, OthersReadingTheSourcePixelOfAViewPoint) {
    const Scene s;
    EXPECT_EQ(Places(OthersReadingViewPixel(s.v, kNoLoad, 1, 1)),
              (std::vector<std::string>{"w1 element 0 normal", "w2 element 0 normal",
                                        "w3 element 0 hover"}));
    // Window 1 shows the same file pixel as window 0 does at (1, 1).
    EXPECT_EQ(Places(OthersReadingViewPixel(s.v, kNoLoad, 11, 1)),
              (std::vector<std::string>{"w0 element 0 normal", "w2 element 0 normal",
                                        "w3 element 0 hover"}));
    // Column 3 of the file: window 1 does not reach it.
    EXPECT_EQ(Places(OthersReadingViewPixel(s.v, kNoLoad, 3, 0)),
              (std::vector<std::string>{"w2 element 0 normal", "w3 element 0 hover"}));
    EXPECT_TRUE(OthersReadingViewPixel(s.v, kNoLoad, 31, 1).empty());
    EXPECT_TRUE(OthersReadingViewPixel(s.v, kNoLoad, 6, 5).empty());
    EXPECT_TRUE(OthersReadingViewPixel(s.v, kNoLoad, 400, 5).empty());

    EXPECT_EQ(
        AlsoUsedByLine(s.v, OthersReadingViewPixel(s.v, kNoLoad, 3, 0), ToolLanguage::English),
        "also used by: w2, normal look; w3, hover look");
    EXPECT_EQ(AlsoUsedByLine(s.v, {}, ToolLanguage::English), "");
}

// The rectangle a file pixel belongs to is the smallest that holds it; where rectangles are as
// small, the first.
TEST(UsageLookup, TheInnermostRectangleHoldingAPixel) {
    BitmapUsage usage;
    usage.width = 10;
    usage.height = 10;
    const Rect rects[] = {{0, 0, 10, 10}, {2, 2, 5, 5}, {2, 2, 5, 5}, {4, 4, 8, 8}};
    for (const Rect& r : rects) {
        UsedRect& used = usage.rects.emplace_back();
        used.number = int(usage.rects.size());
        used.rect = r;
    }
    struct Case {
        int x, y, number;
    };
    for (const Case& c : std::vector<Case>{
             {0, 0, 1}, {9, 9, 1}, {2, 2, 2}, {4, 4, 2}, {5, 5, 4}, {7, 4, 4}, {8, 8, 1}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const UsedRect* used = InnermostRectAt(usage, c.x, c.y);
        ASSERT_NE(used, nullptr);
        EXPECT_EQ(used->number, c.number);
    }
    EXPECT_EQ(RectsHolding(usage, 4, 4).size(), 4u);
    EXPECT_EQ(InnermostRectAt(usage, 10, 0), nullptr);
    EXPECT_EQ(InnermostRectAt(usage, -1, 3), nullptr);
}

// A point of the map picture names the file pixel under it, through the margin and the
// magnification the picture has; the margin and the legend name none.
TEST(UsageLookup, MapPointsToFilePixels) {
    Viewer v = MakeViewer(40, 40);
    const int file = AddSkin(v, Solid(8, 4, R));
    AddWindow(v, 0, 0, 4, 4, {Image(file, 0, 0)});
    const BitmapUsage usage = UsageOfBitmap(v, kNoLoad, file);
    const QImage map = UsageMapPicture(v, SkinBitmap(v, file), usage);
    ASSERT_EQ(UsageMapScale(8, 4), 16);
    const int margin = 8;
    struct Case {
        int x, y;
        std::optional<Point> file;
    };
    for (const Case& c : std::vector<Case>{
             {margin, margin, Point{0, 0}},
             {margin + 15, margin + 15, Point{0, 0}},
             {margin + 16, margin + 33, Point{1, 2}},
             {margin + 8 * 16 - 1, margin + 4 * 16 - 1, Point{7, 3}},
             {margin - 1, margin, std::nullopt},
             {margin, margin - 1, std::nullopt},
             {margin + 8 * 16, margin, std::nullopt},
             {margin, margin + 4 * 16, std::nullopt},
             {margin, map.height() - 2, std::nullopt},
         }) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(FilePointOnMap(usage, c.x, c.y), c.file);
    }
}
