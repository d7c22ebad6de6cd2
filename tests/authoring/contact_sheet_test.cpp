// The contact sheet: the panels, their order and their pixels, rows wrapped at 2048 pixels, and
// the map for scripts.
#include "authoring/contact_sheet.h"
#include "authoring/labels.h"
#include "present/sheet_format.h"
#include "support/image_compare.h"
#include "support/run_command.h"
#include "support/viewer_fixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::string Describe(const SheetPanel& p) {
    return p.windowName.toStdString() + " " + std::to_string(p.element) + " line " +
           std::to_string(p.line) + " " + LookName(p.look);
}

// A window of no element, as wide as asked.
int AddBlank(Viewer& v, int width) {
    return AddWindow(v, 0, 0, width, 10, {});
}

} // namespace

TEST(ContactSheet, EveryWindowInEachLookOfEachElementAsTheCompositorDrawsIt) {
    Viewer v = MakeViewer(100, 100);
    const int normal = AddSkin(v, Solid(2, 2, R));
    const int hover = AddSkin(v, Solid(2, 2, G));
    const int pressed = AddSkin(v, Solid(2, 2, B));
    // A hidden window with a button of both looks and an optional badge with a hover look, then
    // a window whose image has no other look.
    AddWindow(v, 50, 50, 4, 3,
              {Image(normal, 0, 0, 0, hover, pressed), Image(normal, 2, 1, 4, hover, NONFILE)},
              false);
    v.Layout.Windows[0].DataLines = {7, 8};
    AddWindow(v, 0, 0, 3, 2, {Image(normal, 1, 0)});
    v.Layout.Windows[1].DataLines = {9};
    const QImage viewBefore = v.View.copy();

    const ContactSheet sheet = MakeContactSheet(v);
    std::vector<std::string> panels;
    for (const SheetPanel& p : sheet.panels) {
        panels.push_back(Describe(p));
    }
    EXPECT_EQ(panels, (std::vector<std::string>{"w0 -1 line 0 normal", "w0 0 line 7 hover",
                                                "w0 0 line 7 pressed", "w0 1 line 8 hover",
                                                "w1 -1 line 0 normal"}));
    auto at = [&](size_t panel, std::initializer_list<uint32_t> pixels) {
        const Rect& r = sheet.panels[panel].picture;
        return PixelsAre(sheet.image, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, pixels);
    };
    EXPECT_TRUE(at(0, {R, R, F, F, //
                       R, R, R, R, //
                       F, F, R, R}));
    EXPECT_TRUE(at(1, {G, G, F, F, //
                       G, G, R, R, //
                       F, F, R, R}));
    EXPECT_TRUE(at(2, {B, B, F, F, //
                       B, B, R, R, //
                       F, F, R, R}));
    EXPECT_TRUE(at(3, {R, R, F, F, //
                       R, R, G, G, //
                       F, F, G, G}));
    EXPECT_TRUE(at(4, {F, R, R, //
                       F, R, R}));
    // The viewer it was drawn from is as it was.
    EXPECT_EQ(v.View, viewBefore);
    EXPECT_FALSE(v.Layout.Windows[0].Visible);
    EXPECT_EQ(v.Layout.Windows[0].Left, 50);

    // Without the optional images, the badge has no look to show.
    v.OptionalShown = false;
    EXPECT_EQ(MakeContactSheet(v).panels.size(), 4u);
}

TEST(ContactSheet, ALookOfTheWindowsOwnBufferGetsItsPanelAsThePointerShowsIt) {
    Viewer v = MakeViewer(100, 100);
    const int normal = AddSkin(v, Solid(2, 2, R));
    const int pressed = AddSkin(v, Solid(2, 2, B));
    // A hover look of BUFFEREXPORT; a pressed look of BUFFEREXPORT, which shows the hover look.
    AddWindow(v, 0, 0, 4, 2,
              {Image(normal, 0, 0, 0, BUFFEREXPORT, pressed),
               Image(normal, 2, 0, 0, pressed, BUFFEREXPORT)});
    v.Layout.Windows[0].DataLines = {7, 8};
    std::vector<std::string> panels;
    for (const SheetPanel& p : MakeContactSheet(v).panels) {
        panels.push_back(Describe(p));
    }
    EXPECT_EQ(panels, (std::vector<std::string>{"w0 -1 line 0 normal", "w0 0 line 7 hover",
                                                "w0 0 line 7 pressed", "w0 1 line 8 hover"}));
}

TEST(ContactSheet, RowsAreNoWiderThan2048PixelsUnlessOnePanelIs) {
    Viewer v = MakeViewer(10, 10);
    for (const int width : {1000, 1000, 100, 2100, 1, 30}) {
        AddBlank(v, width);
    }
    const ContactSheet sheet = MakeContactSheet(v);
    ASSERT_EQ(sheet.panels.size(), 6u);
    const int label = LabelHeight();
    const int row = label + 2 + 10 + 12;
    auto top = [&](int r) { return 8 + r * row + label + 2; };
    std::vector<Rect> rects;
    for (const SheetPanel& p : sheet.panels) {
        rects.push_back(p.picture);
    }
    // The window one pixel wide takes the width of its label.
    const int x = 8 + 1 + 12 + std::max(0, LabelWidth("w4: normal") - 1);
    EXPECT_EQ(rects, (std::vector<Rect>{{8, top(0), 1008, top(0) + 10},
                                        {1020, top(0), 2020, top(0) + 10},
                                        {8, top(1), 108, top(1) + 10},
                                        {8, top(2), 2108, top(2) + 10},
                                        {8, top(3), 9, top(3) + 10},
                                        {x, top(3), x + 30, top(3) + 10}}));
    EXPECT_EQ(sheet.image.size(), QSize(2116, 8 + 4 * row - 12 + 8));
}

TEST(ContactSheet, TheMapListsEachPanelsRectangleWindowLineAndLook) {
    Viewer v = MakeViewer(10, 10);
    const int normal = AddSkin(v, Solid(2, 2, R));
    const int hover = AddSkin(v, Solid(2, 2, G));
    AddWindow(v, 0, 0, 4, 3, {Image(normal, 0, 0, 0, hover, NONFILE)});
    v.Layout.Windows[0].Name = "Bag";
    v.Layout.Windows[0].DataLines = {12};
    const ContactSheet sheet = MakeContactSheet(v);
    ASSERT_EQ(sheet.panels.size(), 2u);
    const Rect& a = sheet.panels[0].picture;
    const Rect& b = sheet.panels[1].picture;
    auto panel = [](const Rect& r, const std::string& rest) {
        return "    {\"x\": " + std::to_string(r.Left) + ", \"y\": " + std::to_string(r.Top) +
               ", \"width\": 4, \"height\": 3, \"window\": \"Bag\", " + rest + "}";
    };
    EXPECT_EQ(ContactSheetMap(sheet, "skins/Bag", "/opt/kelvane"),
              "{\n"
              "  \"skin\": \"skins/Bag\",\n"
              "  \"program\": \"/opt/kelvane\",\n"
              "  \"width\": " +
                  std::to_string(sheet.image.width()) +
                  ",\n  \"height\": " + std::to_string(sheet.image.height()) +
                  ",\n"
                  "  \"panels\": [\n" +
                  panel(a, "\"line\": null, \"look\": \"normal\"") + ",\n" +
                  panel(b, "\"line\": 12, \"look\": \"hover\"") +
                  "\n"
                  "  ]\n"
                  "}\n");
    EXPECT_EQ(PanelLabel(sheet.panels[0]), "Bag: normal");
    EXPECT_EQ(PanelLabel(sheet.panels[1]), "Bag: line 12, hover");
}

TEST(ContactSheet, ASheetTooLargeIsRefusedBeforeDrawingAndNoWindowIsDrawnIntoNothing) {
    // The child may take little more memory than it has: drawing what cannot be had fails at
    // once instead of taking the machine's memory.
    const auto limited = [](int64_t more) {
        std::ifstream statm("/proc/self/statm");
        int64_t pages = 0;
        statm >> pages;
        const rlim_t bytes = rlim_t(pages * sysconf(_SC_PAGESIZE) + more);
        const rlimit limit{bytes, bytes};
        return setrlimit(RLIMIT_AS, &limit) == 0;
    };
    const auto sheetOf = [&](Viewer& v, int64_t more) {
        return RunInChild([&] {
            if (!limited(more)) {
                return std::string("no limit");
            }
            try {
                MakeContactSheet(v);
                return std::string("drawn");
            } catch (const BitmapSizeError& e) {
                return std::string(e.what());
            }
        });
    };

    // 45 windows of 8000 x 8000 with a hover look each: the layout alone says it is too much.
    Viewer huge = MakeViewer(10, 10);
    const int normal = AddSkin(huge, Solid(2, 2, R));
    for (int w = 0; w < 45; ++w) {
        vWindow win;
        win.Name = "w" + std::to_string(w);
        win.Width = 8000;
        win.Height = 8000;
        win.DataList = {Image(normal, 0, 0, 0, normal, NONFILE)};
        huge.Layout.Windows.push_back(win);
        huge.WindowBuffers.emplace_back();
        huge.ZOrder.push_back(unsigned(w));
    }
    EXPECT_EQ(sheetOf(huge, 64 << 20), "the contact sheet's 90 panels hold 5760000000 pixels, "
                                       "more than the 32000000 one sheet may hold");

    // Within the budget, but without the memory to draw it: refused, never drawn into nothing.
    Viewer large = MakeViewer(10, 10);
    AddWindow(large, 0, 0, 4000, 3000, {Image(AddSkin(large, Solid(2, 2, R)), 0, 0)});
    const std::optional<std::string> said = sheetOf(large, 80 << 20);
    ASSERT_TRUE(said);
    EXPECT_TRUE(said->starts_with("out of memory for a bitmap")) << *said;
}
