/*
 * Steps the opening animation of a menu panel and checks its length in frames and the lines and
 * box it returns. stepPanelOpening advances the globals panelPhase and panelStep through phases 1
 * to 3 and clears panelBusy at the end, so a caller sets all three before the first step.
 */
#include <gtest/gtest.h>

#include "shell/PanelOpening.h"

namespace {
// Frames drawn in each phase until the animation clears panelBusy.
struct Phases {
    // Indexed by the phase number, so entry 0 stays unused.
    int frames[4] = {};
};
Phases openPanel(int x1, int y1, int x2, int y2, float ff) {
    panelBusy = 1;
    panelPhase = 1;
    panelStep = 0;
    Phases p;
    for (int guard = 0; panelBusy && guard < 1000; ++guard) {
        // Counted before the step, because the call may already move panelPhase on.
        ++p.frames[panelPhase];
        stepPanelOpening(x1, y1, x2, y2, ff);
    }
    return p;
}
}  // namespace

TEST(PanelOpening, FramesPerPhase) {
    struct Case {
        int x1, x2;
        float ff;
        int phase1, phase2, phase3;
    } cases[] = {
        {100, 200, 1.0f, 11, 11, 10},  // 64 x 10 = 640 is not past the screen, 704 is
        {100, 205, 1.0f, 11, 11, 11},  // dx 10 reaches 105 on the 11th step
        {100, 200, 2.0f, 6, 6, 5},
        {100, 105, 1.0f, 11, 11, 10},  // narrower than 10 pixels: still opens
        {100, 100, 1.0f, 11, 11, 10},
        {200, 100, 1.0f, 11, 11, 1},   // reversed edges end at once
    };
    for (const auto& c : cases) {
        Phases p = openPanel(c.x1, 50, c.x2, 150, c.ff);
        EXPECT_EQ(p.frames[1], c.phase1) << c.x1 << "-" << c.x2 << " at " << c.ff;
        EXPECT_EQ(p.frames[2], c.phase2) << c.x1 << "-" << c.x2 << " at " << c.ff;
        EXPECT_EQ(p.frames[3], c.phase3) << c.x1 << "-" << c.x2 << " at " << c.ff;
        // The end leaves phase and step ready for the next opening.
        EXPECT_EQ(panelPhase, 1);
        EXPECT_EQ(panelStep, 0);
    }
}

TEST(PanelOpening, WhatEachPhaseDraws) {
    panelBusy = 1;
    panelPhase = 1;
    panelStep = 3;
    PanelOpeningFrame f = stepPanelOpening(100, 50, 300, 150, 1.0f);
    ASSERT_EQ(f.lineCount, 2);
    EXPECT_FLOAT_EQ(f.lines[0].x2, 192.0f);  // 64 x 3
    EXPECT_FLOAT_EQ(f.lines[1].y2, 480.0f - 144.0f);
    panelStep = 8;
    f = stepPanelOpening(100, 50, 300, 150, 1.0f);
    EXPECT_FLOAT_EQ(f.lines[0].x2, 300.0f) << "the sweep stops at the panel's edge";
    EXPECT_FLOAT_EQ(f.lines[1].y2, 480.0f - 150.0f);

    panelPhase = 2;
    panelStep = 4;
    f = stepPanelOpening(100, 50, 300, 150, 1.0f);
    ASSERT_EQ(f.lineCount, 4);
    EXPECT_FLOAT_EQ(f.lines[0].colour.alpha, 0.6f);
    // Step 4 has swept 4 x 64 = 256 pixels in from the right edge, and the alpha has lost 4
    // tenths.
    EXPECT_FLOAT_EQ(f.lines[2].x1, 640.0f - 256.0f);
    panelStep = 12;
    f = stepPanelOpening(100, 50, 300, 150, 1.0f);
    EXPECT_FLOAT_EQ(f.lines[0].colour.alpha, 0.0f) << "faded lines never go below 0";

    panelPhase = 3;
    panelStep = 4;
    // Both sides are 200 long, so a tenth is 20, and step 4 puts the box corner at 100 + 80 and 50
    // + 80.
    f = stepPanelOpening(100, 50, 300, 250, 1.0f);
    ASSERT_TRUE(f.hasBox);
    EXPECT_EQ(f.boxRight, 180);   // dx 20
    EXPECT_EQ(f.boxBottom, 130);  // dy 20
    EXPECT_FLOAT_EQ(f.lines[0].colour.green, 1.0f);
    EXPECT_FLOAT_EQ(f.lines[0].colour.blue, 0.0f);
}
