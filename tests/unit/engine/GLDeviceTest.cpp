/*
 * Checks the error side of the device layer: the text for each result code, the boxes that
 * reportRenderError shows, and a device start without OpenGL. ErrorCapture collects the boxes in
 * place of a display. The failing start runs in a process of its own and gives its verdict as an
 * exit code.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/GL.h"
#include "tests/support/ErrorCapture.h"

using namespace qgl;

TEST(GLDevice, ResultTextsByCode) {
    struct Case {
        std::uint32_t code;
        const char* text;
    };
    // Codes without an entry, such as 1, share one fallback text, while 0 is success. Different
    // codes may share a text, as the two for lack of memory do, and some codes give only their
    // symbolic name.
    const Case cases[] = {
        {0, "No error."},
        {1, "Unrecognized error value."},
        {0x12345678u, "Unrecognized error value."},
        {0x80004001u, "Action not supported."},
        {0x80004005u, "Generic failure."},
        {0x80070057u, "One or more of the parameters passed to the function are incorrect."},
        {0x8007000Eu, "DirectDraw does not have enough memory to perform the operation."},
        {0x8876017Cu, "DirectDraw does not have enough memory to perform the operation."},
        {0x887601C2u, "Access to this surface is being refused because the surface memory is gone. The "
                      "DirectDrawSurface object representing this surface should have Restore called on it."},
        {0x887600E1u, "Operation requires the application to have exclusive mode but the application does not "
                      "have exclusive mode."},
        {0x88760078u, "DirectDraw does not support the requested mode."},
        {0x887600AAu, "There is no 3D present."},
        {0x887602BCu, "D3DERR_BADMAJORVERSION"},
        {0x887602D7u, "D3DERR_TEXTURELOCKED"},
        {0x887602EEu, "D3DERR_LIGHT_SET_FAILED"},
    };
    for (const Case& c : cases) EXPECT_STREQ(renderResultText(c.code), c.text) << std::hex << c.code;
}

TEST(GLDevice, ReportRenderErrorShowsOwnOrResultTextAndNothingForOtherKinds) {
    ErrorCapture capture;
    // The first argument chooses the source of the text: 0 takes the layer's own messages by
    // number, 1 the result texts by code. The last argument is the header, and null becomes
    // "Error".
    reportRenderError(0, 2, "glTexParameterf()");
    reportRenderError(1, 0x887600AAu, nullptr);
    reportRenderError(0, 99, "x");
    reportRenderError(3, 0, "x");
    // Four calls give two boxes: number 99 has no message of its own and kind 3 is unknown, so
    // both stay silent.
    ASSERT_EQ(capture.boxes().size(), 2u);
    EXPECT_EQ(capture.boxes()[0].header, "glTexParameterf()");
    EXPECT_EQ(capture.boxes()[0].message, "you must run blndtexture() before this command.");
    EXPECT_EQ(capture.boxes()[1].header, "Error");
    EXPECT_EQ(capture.boxes()[1].message, "There is no 3D present.");
}

TEST(GLDeviceDeathTest, WithoutAnOpenGlContextTheTwoBoxesAreShownAndInitFails) {
    // SDL's dummy video driver has no OpenGL; a fresh process, so no earlier video is reused.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The driver variable has to be set before initDevice starts the video. Expectations failing
    // in the child would not reach the parent, so the child folds the zero result, the absent
    // device and both boxes into exit code 0 or 1.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            ErrorCapture capture;
            int ok = initDevice(nullptr, 640, 480, 16, 1);
            const auto& boxes = capture.boxes();
            bool shown = boxes.size() == 2 && boxes[0].message == "not detect 3d card." &&
                         boxes[0].header == "Error" && boxes[1].message == "Unrecognized error value.";
            std::exit(ok == 0 && currentDevice() == nullptr && shown ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
