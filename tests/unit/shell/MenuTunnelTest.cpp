/*
 * Runs the menu tunnel frame by frame without a window and checks the camera, view angle, segment
 * list and screen change it produces. A flight starts with startTunnelBy, is moved on by
 * updateTunnel once a frame, and on arrival adds or removes a segment and makes nextScreenState
 * the current screen. The drawing tests call drawMenuTunnel under a RecordingGl, which keeps the
 * draws for inspection. All tunnel state is global, so the fixture resets it before each test and
 * frees the segments afterwards.
 */
#include <gtest/gtest.h>

#include "shell/CommandLine.h"
#include "shell/MenuTunnel.h"
#include "shell/ScreenState.h"
#include "shell/Startup.h"
#include "tests/support/RecordingGl.h"

namespace {

// Gives each test a tunnel with its first segment, a 45 degree view and a camera at z 500 looking
// towards z 400. With frameFactor at 1, one updateTunnel call is one frame unit, which the frame
// counts in the tests rely on.
class MenuTunnelTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetTunnelAnimation();
        resetTunnel();
        frameFactor = 1.0f;
        menuFov = 45.0f;
        simpleMenu = 0;
        quickLaunchMode = 0;
        GameConnectStep = 0;
        screenState = nextScreenState = SCREEN_TITLE;
        placeCamera(500, 400);
    }
    // Clears tunnelEntersHangar as well, so that a test's callback does not stay installed for the
    // next one.
    void TearDown() override {
        freeTunnel();
        resetTunnelAnimation();
        tunnelEntersHangar = nullptr;
    }
    // Places eye and target on the tunnel's axis, with x and y at 0, so z alone tells how far a
    // flight has gone.
    static void placeCamera(float eyeZ, float targetZ) {
        for (int i = 0; i < 3; ++i) menuCameraPosition[i] = menuCameraTarget[i] = 0.0f;
        menuCameraPosition[2] = eyeZ;
        menuCameraTarget[2] = targetZ;
    }
    // Frames until the mode leaves `mode`, at most a limit.
    static int framesIn(int mode) {
        int frames = 0;
        // The limit makes a mode that never ends show up as a count of 1000 instead of hanging the
        // test run.
        while (TunnelMode == mode && frames < 1000) {
            updateTunnel();
            ++frames;
        }
        return frames;
    }
    // One whole transition in the given mode, from the camera where it stands.
    static void fly(int mode, int next) {
        // Set before the start, because the arrival copies this value into screenState.
        nextScreenState = next;
        // The start position is copied out first, since updateTunnel moves the camera globals
        // during the flight.
        const float eye[3] = {menuCameraPosition[0], menuCameraPosition[1], menuCameraPosition[2]};
        const float target[3] = {menuCameraTarget[0], menuCameraTarget[1], menuCameraTarget[2]};
        startTunnelBy(mode, eye, target, 0);
        while (TunnelMode != TUNNEL_IDLE) updateTunnel();
        updateTunnel();  // the idle frame after arrival
    }
};

}  // namespace

TEST_F(MenuTunnelTest, FlightFramesAndArrivalByLength) {
    struct Case {
        const char* what;
        int shortStep, longStep;
        float eyeX;
        int flightFrames;
        float length;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, 37, 1100},    // 30 a frame: the 37th reaches 1110
        {"short", 1, 0, 15, 32, 950},    // 960 on the 32nd, and the camera is put on the axis
        {"long", 0, 1, 0, 74, 2200},
    };
    for (const Case& c : cases) {
        // The fixture's own setup covers one case, so each further case calls SetUp and TearDown
        // itself to begin with a single segment.
        SetUp();
        menuCameraPosition[0] = c.eyeX;
        tunnelLongStep = c.longStep;
        const float eye[3] = {c.eyeX, 0, 500}, target[3] = {c.eyeX, 0, 400};
        nextScreenState = SCREEN_MAIN_MENU;
        startTunnelBy(TUNNEL_WIDEN_FORWARD, eye, target, c.shortStep);

        // 22 frames widen the view from 45 to 89 degrees, and the 23rd would pass 90 and is held
        // there.
        EXPECT_EQ(framesIn(TUNNEL_WIDEN_FORWARD), 23) << c.what << ": 45 to 90 degrees at 2 a frame";
        EXPECT_FLOAT_EQ(menuFov, 90.0f) << c.what;
        EXPECT_EQ(screenState, SCREEN_TITLE) << c.what << ": the screen changes only on arrival";
        // At 30 a frame, 36 frames cover 1080 of the 1100 units, so one more is needed. The long
        // flight stands at 2190 after 73 frames and arrives on the 74th.
        EXPECT_EQ(framesIn(TUNNEL_FORWARD), c.flightFrames) << c.what;

        EXPECT_EQ(screenState, SCREEN_MAIN_MENU) << c.what;
        // The last step overshoots, 1110 for a flight of 1100, so the camera must be set to the
        // exact end, here -600. Otherwise the error would add up over several flights.
        EXPECT_FLOAT_EQ(menuCameraPosition[2], 500 - c.length) << c.what << ": exactly one flight, whatever the steps";
        EXPECT_FLOAT_EQ(menuCameraTarget[2], 400 - c.length) << c.what;
        EXPECT_FLOAT_EQ(menuCameraPosition[0], c.shortStep ? 0.0f : c.eyeX) << c.what;
        EXPECT_EQ(tunnelSegmentCount, 1) << c.what;
        // An assertion that stops the test, because the next line reads through the newest
        // segment.
        ASSERT_EQ(tunnelSegmentsInList(), 2) << c.what;
        EXPECT_EQ(newestTunnelSegment()->index, 1) << c.what;
        EXPECT_EQ(tunnelShortStep, 0) << c.what << ": the short flight is cleared on arrival";
        EXPECT_EQ(mainMenuCylinderMoving, 1) << c.what;

        // At rest the view narrows back to 45 degrees by one a frame.
        updateTunnel();
        EXPECT_FLOAT_EQ(menuFov, 89.0f) << c.what;
        TearDown();
    }
}

TEST_F(MenuTunnelTest, FlightsBackRemoveWhatFlightsForwardAdded) {
    // The three flights arrive at three consecutive screen values, and each one appends a segment:
    // indexes 1, 2 and 3 after the first segment's 0.
    for (int i = 0; i < 3; ++i) fly(TUNNEL_WIDEN_FORWARD, SCREEN_MAIN_MENU + i);
    EXPECT_EQ(tunnelSegmentCount, 3);
    EXPECT_EQ(tunnelSegmentsInList(), 4);
    EXPECT_FLOAT_EQ(menuCameraPosition[2], 500 - 3 * 1100);
    // Each flight back returns 1100 units and drops the newest segment, so three of them end at z
    // 500 with segment 0 alone.
    for (int i = 0; i < 3; ++i) fly(TUNNEL_WIDEN_BACK, SCREEN_PROFILE);
    EXPECT_EQ(tunnelSegmentCount, 0);
    ASSERT_EQ(tunnelSegmentsInList(), 1);
    EXPECT_EQ(tunnelHead->index, 0);
    EXPECT_FLOAT_EQ(menuCameraPosition[2], 500);
    EXPECT_EQ(screenState, SCREEN_PROFILE);
}

TEST_F(MenuTunnelTest, FlightBackFromTheFirstSegmentKeepsIt) {
    // Starts directly in the flying mode, without the widening phase, while segment 0 is the only
    // one there is to remove.
    fly(TUNNEL_BACK, SCREEN_PROFILE);
    EXPECT_EQ(screenState, SCREEN_PROFILE) << "the flight still arrives";
    ASSERT_EQ(tunnelSegmentsInList(), 1);
    EXPECT_EQ(tunnelHead->index, 0);
    EXPECT_EQ(tunnelSegmentCount, 0);
    // And the tunnel goes on working: the next flight forward appends segment 1.
    fly(TUNNEL_FORWARD, SCREEN_MAIN_MENU);
    EXPECT_EQ(newestTunnelSegment()->index, 1);
}

TEST_F(MenuTunnelTest, SlowFrameStepsAsTwoFrameUnits) {
    startTunnelBy(TUNNEL_FORWARD, menuCameraPosition, menuCameraTarget, 0);
    // A factor above 10 is replaced by 2, in the global itself. The step is then 2 x 30 = 60,
    // which takes the camera from 500 to 440.
    frameFactor = 12.0f;
    updateTunnel();
    EXPECT_FLOAT_EQ(frameFactor, 2.0f);
    EXPECT_EQ(tunnelStep, 60);
    EXPECT_FLOAT_EQ(menuCameraPosition[2], 440);
    frameFactor = 10.0f;  // not above 10: kept
    updateTunnel();
    // A factor of exactly 10 is used as it stands: 10 x 30 = 300.
    EXPECT_EQ(tunnelStep, 300);
}

TEST_F(MenuTunnelTest, FlightBackNarrowsTheViewByHalfFrameUnits) {
    menuFov = 90.0f;
    startTunnelBy(TUNNEL_BACK, menuCameraPosition, menuCameraTarget, 0);
    updateTunnel();
    // One frame unit takes half a degree off the view, while the camera moves back by 30 from 500
    // to 530.
    EXPECT_FLOAT_EQ(menuFov, 89.5f);
    EXPECT_FLOAT_EQ(menuCameraPosition[2], 530);
}

TEST_F(MenuTunnelTest, IdleTunnelSavesTheCameraWhenAsked) {
    // The flag is a request for one save: the next idle frame copies the camera and clears it, so
    // later camera moves leave the saved copy alone.
    tunnelSaveCamera = 1;
    placeCamera(-450, -550);
    updateTunnel();
    EXPECT_FLOAT_EQ(tunnelSavedPosition[2], -450);
    EXPECT_FLOAT_EQ(tunnelSavedTarget[2], -550);
    EXPECT_EQ(tunnelSaveCamera, 0);
    placeCamera(0, -100);
    updateTunnel();
    EXPECT_FLOAT_EQ(tunnelSavedPosition[2], -450) << "saved once only";
}

TEST_F(MenuTunnelTest, GameConnectStartEntersTheHangarOnce) {
    static int entries;
    // Static data keeps its value when the test is repeated in one process, so the count starts
    // again here.
    entries = 0;
    tunnelEntersHangar = [] { ++entries; };
    tunnelShortStep = 1;
    GameConnectStep = 101;
    updateTunnel();
    EXPECT_EQ(entries, 0) << "only in a quick launch";
    quickLaunchMode = 1;
    updateTunnel();
    // The first quick launch frame moved the step from 101 to 102, which keeps this second frame
    // from entering again.
    updateTunnel();
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(GameConnectStep, 102);
    EXPECT_EQ(tunnelShortStep, 0);
}

TEST_F(MenuTunnelTest, RebuildLeavesTheMainMenuLevel) {
    fly(TUNNEL_FORWARD, SCREEN_ARENA);
    fly(TUNNEL_FORWARD, SCREEN_ARENA);
    // Two flights have built segments 0, 1 and 2. The rebuild leaves 0 and 1, the newer one
    // starting a single flight length down at z -1100.
    rebuildTunnel();
    EXPECT_EQ(tunnelSegmentCount, 1);
    ASSERT_EQ(tunnelSegmentsInList(), 2);
    EXPECT_EQ(tunnelHead->index, 0);
    EXPECT_FLOAT_EQ(newestTunnelSegment()->position[2], -1100);
    freeTunnel();
    EXPECT_EQ(tunnelHead, nullptr);
    // An empty tunnel takes a frame without harm.
    startTunnelBy(TUNNEL_FORWARD, menuCameraPosition, menuCameraTarget, 0);
    updateTunnel();
    EXPECT_EQ(tunnelHead, nullptr);
}

TEST_F(MenuTunnelTest, PlateSizesAndColourPulseTurnAtTheirBounds) {
    RecordingGl gl;
    // The simple menu draws no tunnel, but drawMenuTunnel still advances the animation values
    // tested here.
    simpleMenu = 1;
    drawMenuTunnel();
    EXPECT_LT(tunnelPlateSize2, 48.0f) << "plate 2 shrinks first";
    EXPECT_GT(tunnelPlateSize3, 10.0f) << "plate 3 grows first";
    EXPECT_FLOAT_EQ(tunnelPulse, 0.91f);
    // Each record starts at the bound its plate leaves from, so that only movement towards the
    // other bound can change it.
    float lowest2 = 48, highest3 = 10, highestPulse = 0;
    for (int f = 0; f < 400; ++f) {
        drawMenuTunnel();
        lowest2 = std::min(lowest2, tunnelPlateSize2);
        highest3 = std::max(highest3, tunnelPlateSize3);
        highestPulse = std::max(highestPulse, tunnelPulse);
    }
    // The tolerance leaves room for one step, since a plate's size need not land exactly on the
    // bound where it turns.
    EXPECT_NEAR(lowest2, 10.0f, 0.21f);
    EXPECT_NEAR(highest3, 48.0f, 0.21f);
    EXPECT_FLOAT_EQ(highestPulse, 0.95f);
    EXPECT_GE(tunnelPulse, 0.05f);
}

TEST_F(MenuTunnelTest, SimpleMenuDrawsNothingButStillTurns) {
    RecordingGl gl;
    extendTunnel();
    simpleMenu = 1;
    const float outer = newestTunnelSegment()->outerAngle, plate = tunnelHead->plates[3].angle;
    drawMenuTunnel();
    EXPECT_TRUE(gl.device.draws().empty());
    // At rest one draw turns the outer tube by 0.2 and this plate by 1.5. In flight the tube turns
    // by 1.0, added to the first turn.
    EXPECT_FLOAT_EQ(newestTunnelSegment()->outerAngle, outer + 0.2f);
    EXPECT_FLOAT_EQ(tunnelHead->plates[3].angle, plate + 1.5f);

    // Flying, the tubes turn five times as fast.
    TunnelMode = TUNNEL_FORWARD;
    drawMenuTunnel();
    EXPECT_FLOAT_EQ(newestTunnelSegment()->outerAngle, outer + 0.2f + 1.0f);
}

TEST_F(MenuTunnelTest, DrawsTubesPlatesAndBoxesOfTheNewestTwoSegments) {
    RecordingGl gl;
    qgl::glMatrixMode(qgl::GL_MODELVIEW);
    extendTunnel();
    extendTunnel();
    drawMenuTunnel();
    const auto& draws = gl.device.draws();
    // Per segment: outer and inner tube, six plates, the box's four sides.
    ASSERT_EQ(draws.size(), 2u * (2 + 6 + 4));
    const auto& outer = draws[0].vertices;
    // 600 vertices are 100 quads of two triangles each.
    ASSERT_EQ(outer.size(), 100u * 6u);
    float maxU = 0, maxV = 0;
    for (const auto& v : outer) {
        maxU = std::max(maxU, v.u);
        maxV = std::max(maxV, v.v);
    }
    EXPECT_FLOAT_EQ(maxU, 1.0f) << "five repeats around the tube";
    EXPECT_FLOAT_EQ(maxV, 20.0f);
    // The tube colour follows the pulse: (0, g, 1 - g, 0.8) with g 0.9.
    EXPECT_EQ(outer[0].color, qgl::packColor(0.0f, 0.9f, 0.1f, 0.8f));
    EXPECT_EQ(draws[1].vertices[0].color, qgl::packColor(0.1f, 0.9f, 0.9f, 0.6f));
    // The newest segment (index 2) is drawn first; its tube sits at z -2200.
    EXPECT_FLOAT_EQ(draws[0].state.world[14] - draws[2].state.world[14], -1100.0f);
}
