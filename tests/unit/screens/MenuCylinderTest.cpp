/*
 * Checks the menu cylinder by the draw calls it leaves in a recording device and by the animation
 * values it keeps between frames. drawCylinderPasses draws its passes in a fixed order, so a quad
 * is found by its index, counted from the last forget(). drawCylinderMenu also looks up the panel
 * under the cursor and moves menuAnimation on. That global is shared by every layout, so the tests
 * set the parts they depend on.
 */
#include <cmath>
#include <vector>

#include "screens/CylinderInstances.h"
#include "screens/DemoList.h"
#include "screens/MainMenu.h"
#include "screens/MenuCylinder.h"
#include "tests/unit/screens/ScreensFixture.h"

using platform::render::RecordingDevice;
using platform::render::Vertex;

namespace {
// The four corners of a quad drawn as the triangles a b c, c d a.
std::vector<Vertex> corners(const RecordingDevice::DrawCall& d) {
    // Vertex 3 repeats c and vertex 5 repeats a, so the fourth corner, d, is at index 4.
    return {d.vertices[0], d.vertices[1], d.vertices[2], d.vertices[4]};
}

// A point inside main-menu panel k on the screen.
struct Point {
    int x, y;
};
// Panels 0 to 2 lie on the left from top to bottom and 3 to 5 on the right. The screen's centre,
// 320 by 240, is in none of them, and the tests use it for hovering nothing.
constexpr Point kInsidePanel[6] = {{170, 90}, {120, 240}, {170, 390}, {470, 90}, {520, 240}, {470, 390}};

class Cylinder : public ScreensFixture {
protected:
    const std::vector<RecordingDevice::DrawCall>& draws() { return gl.device.draws(); }
};
}  // namespace

TEST_F(Cylinder, TheBandSplitsWhereTheScrollHasCarriedIt) {
    const CylinderLayout& backdrop = cylinderLayoutOf(BACKDROP_STAGE_SELECT);
    struct Case {
        float scroll;
        // The split travels the 80 units from z 40 to -40 while the scroll goes from 0 to 200,
        // which is 0.4 a unit. The texture moves by one full width over the same way, 0.005 a
        // unit.
        float zs, us;
    } cases[] = {{0.0f, 40.0f, 0.0f}, {199.9f, 40.0f - 0.4f * 199.9f, 0.005f * 199.9f}};
    for (const Case& c : cases) {
        gl.device.forget();
        menuAnimation.scroll = c.scroll;
        drawCylinderPasses(backdrop, kNoPanel);
        // Pass 0: a quad per panel; pass 1: two per panel; no highlight; pass 3: a quad per panel.
        ASSERT_EQ(draws().size(), 6u + 12u + 6u) << c.scroll;
        // Panel 0 on the left wall, panel 3 on the right.
        const auto leftFirst = corners(draws()[6]), leftSecond = corners(draws()[7]);
        // Pass 1 starts at draw 6 with two quads per panel, so panel 3 has draws 6 + 2 * 3 = 12
        // and 13.
        const auto rightFirst = corners(draws()[12]), rightSecond = corners(draws()[13]);
        for (const Vertex& v : leftFirst) EXPECT_FLOAT_EQ(v.x, -29.9f);
        for (const Vertex& v : rightFirst) EXPECT_FLOAT_EQ(v.x, 29.9f);
        EXPECT_FLOAT_EQ(leftFirst[0].z, c.zs);
        EXPECT_FLOAT_EQ(leftFirst[1].z, -40.0f);
        EXPECT_FLOAT_EQ(leftFirst[1].u, 1 - c.us);
        EXPECT_FLOAT_EQ(leftSecond[0].z, 40.0f);
        EXPECT_FLOAT_EQ(leftSecond[1].z, c.zs);
        EXPECT_FLOAT_EQ(leftSecond[0].u, 1 - c.us);
        // The right wall is the mirror of the left: its quads run the other way along z, and u
        // counts up from 0 where the left wall counts down from 1.
        EXPECT_FLOAT_EQ(rightFirst[0].u, c.us);
        EXPECT_FLOAT_EQ(rightFirst[1].z, c.zs);
        EXPECT_FLOAT_EQ(rightSecond[1].u, c.us);
        EXPECT_FLOAT_EQ(leftFirst[0].y, 10.0f);
        EXPECT_FLOAT_EQ(leftFirst[2].v, 0.5f);
    }
    // At scroll 0 the second quad has no length; just below 200 the first one nearly none.
    menuAnimation.scroll = 0;
    gl.device.forget();
    drawCylinderPasses(backdrop, kNoPanel);
    EXPECT_FLOAT_EQ(corners(draws()[7])[0].z, corners(draws()[7])[1].z);
}

TEST_F(Cylinder, LabelStripsAndTheHoveredHighlight) {
    const CylinderLayout& menu = cylinderLayoutOf(CYLINDER_MAIN_MENU);
    // At a sweep of 40 the highlight has no opacity yet, which the check of the colour's top byte
    // relies on.
    menuAnimation.sweep = 40;
    drawCylinderPasses(menu, 4);
    ASSERT_EQ(draws().size(), 6u + 12u + 1u + 6u);
    // The highlight comes after the 6 and 12 quads of the first two passes, so it is draw 18 and
    // the labels begin at 19.
    const auto highlight = corners(draws()[18]);
    // Each pass lies 0.1 nearer the axis than the one before: the band at 29.9, the highlight at
    // 29.8, the labels at 29.7.
    EXPECT_FLOAT_EQ(highlight[0].x, 29.8f);
    EXPECT_FLOAT_EQ(highlight[0].z, -45.0f) << "right-hand strips are 90 long";
    // Each panel has a texture row of 0.15625, so panel 4 covers v from 0.625 to 0.78125.
    EXPECT_FLOAT_EQ(highlight[0].v, 4 * 0.15625f);
    EXPECT_FLOAT_EQ(highlight[2].v, 5 * 0.15625f);
    EXPECT_EQ(highlight[0].color >> 24, 0u) << "a new highlight starts invisible";
    const auto leftLabel = corners(draws()[19]);
    EXPECT_FLOAT_EQ(leftLabel[0].x, -29.7f);
    EXPECT_FLOAT_EQ(leftLabel[0].z, 35.0f) << "left-hand strips are 70 long";
    EXPECT_FLOAT_EQ(leftLabel[0].y, 5.0f);
    // Four-panel instances: half height 12 and quarter rows.
    gl.device.forget();
    drawCylinderPasses(cylinderLayoutOf(BACKDROP_ARENA_LOBBY), kNoPanel);
    ASSERT_EQ(draws().size(), 4u + 8u + 4u);
    // Without a highlight the labels start at 4 + 8 = 12. Draw 13 is therefore panel 1, whose
    // quarter row begins at v 0.25.
    const auto label = corners(draws()[13]);
    EXPECT_FLOAT_EQ(label[0].y, 6.0f);
    EXPECT_FLOAT_EQ(label[0].v, 0.25f);
}

TEST_F(Cylinder, StepsClampOrTurnByTheInstance) {
    struct Case {
        AnimationRule rule;
        float sweep, sweepDirection, pulse, pulseDirection;
    } cases[] = {
        {AnimationRule::clamp, 2, 1, 100, -1},
        {AnimationRule::sweepTurnsOnly, 20 - 50, 1, 100, -1},
        {AnimationRule::turnsOnly, 20 - 50, 1, 60 + 50, -1},
        {AnimationRule::noSweep, 20, -1, 100, -1},
    };
    // A step of 50 overshoots on purpose: the sweep goes from 20 to -30 and the pulse from 60 to
    // 110. A clamping rule puts them back to 2 and 100 and turns them, a turning rule keeps the
    // overshoot and only reverses the direction, and noSweep leaves the sweep at 20.
    for (const Case& c : cases) {
        menuAnimation = MenuAnimation{};
        menuAnimation.sweep = 20;
        menuAnimation.sweepDirection = -1;
        menuAnimation.sweepActive = 1;
        menuAnimation.pulse = 60;
        menuAnimation.scroll = 190;
        advanceMenuAnimation(c.rule, 50.0f);
        EXPECT_FLOAT_EQ(menuAnimation.sweep, c.sweep) << int(c.rule);
        EXPECT_FLOAT_EQ(menuAnimation.sweepDirection, c.sweepDirection) << int(c.rule);
        EXPECT_FLOAT_EQ(menuAnimation.pulse, c.pulse) << int(c.rule);
        EXPECT_FLOAT_EQ(menuAnimation.pulseDirection, c.pulseDirection) << int(c.rule);
        EXPECT_FLOAT_EQ(menuAnimation.scroll, 0.0f) << "past 200 the band starts from 0, not from the excess";
    }
    menuAnimation = MenuAnimation{};
    menuAnimation.sweep = 20;
    advanceMenuAnimation(AnimationRule::clamp, 1.0f);
    EXPECT_FLOAT_EQ(menuAnimation.sweep, 20.0f) << "the sweep rests while nothing is hovered";
}

TEST_F(Cylinder, AHoverRestartsOnlyOnAnotherPanel) {
    const CylinderLayout& menu = cylinderLayoutOf(CYLINDER_MAIN_MENU);
    // One frame with the cursor in the given panel, or in the centre for -1.
    auto frameAt = [&](int panel) {
        menuCursorX = panel < 0 ? 320 : kInsidePanel[panel].x;
        menuCursorY = panel < 0 ? 240 : kInsidePanel[panel].y;
        drawCylinderMenu(menu);
    };
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(cylinderPanelAt(menu, kInsidePanel[k].x, kInsidePanel[k].y), k);
    frameAt(2);
    EXPECT_EQ(lastHoveredPanel, 2);
    EXPECT_FLOAT_EQ(menuAnimation.sweep, 38.0f) << "drawn at 40, invisible, then held at 38";
    // Ten more frames take the sweep away from 38, so going on and starting again give different
    // values below.
    for (int i = 0; i < 10; ++i) frameAt(2);
    const float sweep = menuAnimation.sweep;
    // Leaving stops the sweep but does not forget the panel, which is how the return to panel 2 is
    // told from a move to panel 3.
    frameAt(-1);
    EXPECT_EQ(menuAnimation.sweepActive, 0);
    frameAt(2);
    EXPECT_FLOAT_EQ(menuAnimation.sweep, sweep - 1) << "back on the same panel the highlight goes on";
    frameAt(3);
    EXPECT_EQ(lastHoveredPanel, 3);
    EXPECT_FLOAT_EQ(menuAnimation.sweep, 38.0f) << "another panel starts it again";
}

TEST_F(Cylinder, AFlyInHoversNothing) {
    const CylinderLayout& menu = cylinderLayoutOf(CYLINDER_MAIN_MENU);
    mainMenuCylinderMoving = 1;
    EXPECT_EQ(cylinderPanelAt(menu, kInsidePanel[0].x, kInsidePanel[0].y), kNoPanel);
    mainMenuCylinderMoving = 0;
    // The cursor rests on panel 0 for both arena drawings, so only the panel state differs between
    // them and the extra draws are the hint's.
    menuCursorX = kInsidePanel[0].x;
    menuCursorY = kInsidePanel[0].y;
    // The arena menu's hint waits for its panel state and the idle tunnel.
    const CylinderLayout& arena = cylinderLayoutOf(CYLINDER_ARENA_LOBBY);
    arenaPanelState = 1;
    drawCylinderMenu(arena);
    const size_t withoutHint = draws().size();
    gl.device.forget();
    arenaPanelState = 2;
    drawCylinderMenu(arena);
    EXPECT_GT(draws().size(), withoutHint) << "the hint line adds its glyphs";
}

TEST_F(Cylinder, MainMenuHintAndIdleHint) {
    enterMainMenu();
    // A cylinder still flying in hovers nothing, so the counts below make sense only once it is at
    // rest.
    ASSERT_EQ(mainMenuCylinderMoving, 0);
    EXPECT_FLOAT_EQ(mainMenuCylinderDepth, -550.0f);
    menuCursorX = kInsidePanel[0].x;
    menuCursorY = kInsidePanel[0].y;
    gl.device.forget();
    pass();
    const size_t hovered = draws().size();
    // Nothing hovered: no hint until two seconds have gone by, then the blinking one.
    menuCursorX = 320;
    menuCursorY = 240;
    // 119 frames and the one recorded make 120, two seconds at 60 frames a second; the hint must
    // not show before they are over.
    passes(119);
    gl.device.forget();
    pass();
    const size_t idle = draws().size();
    EXPECT_LT(idle, hovered);
    passes(5);
    gl.device.forget();
    pass();
    EXPECT_GT(draws().size(), idle) << "AUTOPLAY-F1";
    EXPECT_GT(hintBlink, 0.0f);
    // The list open holds the hint back, and a hovered panel under it lights nothing.
    openAutoplayList();
    // Set well above zero, so the 0 expected after the frame shows that the open list restarts the
    // idle time.
    mainMenuIdleTime = 500;
    menuCursorX = kInsidePanel[1].x;
    menuCursorY = kInsidePanel[1].y;
    pass();
    EXPECT_EQ(menuAnimation.sweepActive, 0);
    EXPECT_FLOAT_EQ(mainMenuIdleTime, 0.0f);
}
