// kelvane-render --probe: what made a view pixel, in the block format scripts read.
#include "../app/program_fixture.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

TEST(Probe, PrintsWindowLineSourceAndBothColoursOfEachPoint) {
    ProgramFixture f;
    // A grey that the colour reduction changes.
    WriteBmp(f.Skin() / "back.bmp", ProgramFixture::Solid(20, 10, 0x808080), Depth(24));
    // Repeated --probe options are all answered, in the order given, below a single caption line.
    const CommandRun run =
        RunRender({"--program-dir", f.Program().string(), "--skin", f.Skin().string(), "--probe",
                   "6,7", "--probe", "8,9", "--probe", "100,100"});
    EXPECT_EQ(run.status, 0);
    // Main starts at 5,6 in the view: back lies at 0,0 in it, and the point 6,7 is its pixel 1,1.
    // The button lies at 2,2, so 8,9 gives 8-5-2 = 1 and 9-6-2 = 1. The grey 0x80 keeps 5 bits of
    // red and blue and 6 of green: 16 widens to 0x84 and 32 to 0x82. A point outside the windows
    // has no element, just a reduced colour.
    EXPECT_EQ(run.out, "caption: Blue - Test Layout\n"
                       "probe: 6,7\n"
                       "  window: Main\n"
                       "  line: 14\n"
                       "  element: back,0,0,0,NONFILE,NONFILE,\n"
                       "  file: back.bmp\n"
                       "  source: 1,1\n"
                       "  colour: #808080\n"
                       "  reduced: #848284\n"
                       "probe: 8,9\n"
                       "  window: Main\n"
                       "  line: 15\n"
                       "  element: btn,2,2,0,btn_hover,NONFILE,\n"
                       "  file: btn.bmp\n"
                       "  source: 1,1\n"
                       "  colour: #0000FF\n"
                       "  reduced: #0000FF\n"
                       "probe: 100,100\n"
                       "  view: background\n"
                       "  reduced: #FF00FF\n");
}

TEST(Probe, NamesThePaletteCellOfAFill) {
    ProgramFixture f;
    const CommandRun run = RunRender({"--program-dir", f.Program().string(), "--skin",
                                      f.Skin().string(), "--set", "fried", "--probe", "3,3"});
    EXPECT_EQ(run.status, 0);
    // The element names no file, so the source is the cell of chip.bmp that gave the colour, 14,2,
    // and not the place of the point inside the fill. This grey is already a reduced colour, so
    // both colour lines agree.
    EXPECT_EQ(run.out, "caption: Blue - Test Layout\n"
                       "probe: 3,3\n"
                       "  window: Other\n"
                       "  line: 17\n"
                       "  element: NONFILE,0,0,5,3,NONFILE,10,10,\n"
                       "  file: basic_interface/chip.bmp\n"
                       "  source: 14,2\n"
                       "  colour: #848284\n"
                       "  reduced: #848284\n");
}

TEST(Probe, ABadPointIsABadUsage) {
    // One number, letters, three numbers and an empty value. No program folder or skin is passed,
    // so the cases rest on the command line alone.
    for (const char* point : {"3", "a,b", "1,2,3", ""}) {
        EXPECT_EQ(RunRender({"--probe", point}).status, 2) << point;
    }
}
