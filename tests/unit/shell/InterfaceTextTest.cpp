/*
 * Draws interface text on a recording GL device and checks where the glyph quads land. A call
 * makes up to three passes, and a pass with no quads leaves no draw, so the tests pick a pass by
 * its draw number. The corner helper turns a recorded draw into screen positions, while the end
 * position and the clipped flag are read from globals after the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/InterfaceText.h"
#include "shell/MenuView.h"
#include "shell/ScreenState.h"
#include "tests/support/RecordingGl.h"

namespace {
// Top-left corner (virtual screen, y down) of every quad of one draw.
struct Corner {
    int x, y;
    bool operator==(const Corner&) const = default;
};

class InterfaceText : public testing::Test {
protected:
    void SetUp() override {
        projectionKind = 0;
        screenState = SCREEN_MAIN_MENU;
        initInterfaceText();
        fillInterfaceColors();
        // White is the colour that the letters after colour mark 7 are expected to keep.
        setTextColor(1, 1, 1, 1);
    }

    // Takes six vertices as one quad and keeps the smallest x and the largest y, since the
    // device's y runs upward. Subtracting from 480 turns y down again: a device y of 430 becomes
    // 50.
    std::vector<Corner> corners(size_t draw) const {
        std::vector<Corner> out;
        const auto& v = gl.device.draws().at(draw).vertices;
        for (size_t q = 0; q + 6 <= v.size(); q += 6) {
            float x = v[q].x, y = v[q].y;
            for (size_t k = q; k < q + 6; ++k) x = std::min(x, v[k].x), y = std::max(y, v[k].y);
            out.push_back({static_cast<int>(x), 480 - static_cast<int>(y)});
        }
        return out;
    }
    size_t draws() const { return gl.device.draws().size(); }

    RecordingGl gl;
};
}  // namespace

TEST_F(InterfaceText, ThreePassesLineThePiecesAndLettersUp) {
    // The literal is split before B because B is a hex digit and would join the escape. Letters
    // advance 8 and the syllable 16: A at 100, HAN at 108, B at 124, end at 132.
    drawText(100, 50, "A\xC7\xD1" "B");  // A, the syllable HAN, B
    ASSERT_EQ(draws(), 3u);
    EXPECT_EQ(corners(0), (std::vector<Corner>{{108, 50}})) << "initial piece";
    EXPECT_EQ(corners(1), (std::vector<Corner>{{108, 50}, {108, 50}})) << "medial and final pieces";
    EXPECT_EQ(corners(2), (std::vector<Corner>{{100, 50}, {124, 50}})) << "the letters step over the syllable";
    EXPECT_EQ(textEndX, 132);
    EXPECT_EQ(textEndY, 50);
}

TEST_F(InterfaceText, SmallTextHasOnlyTheLetterPassAndIgnoresTheClip) {
    textClipped = 0;
    setTextClipRight(110);
    setTextClipBottom(100);
    // Small letters advance 6, so c lands at 100 + 2 x 6 + 16 = 128. That x and the y of 470 both
    // lie beyond the limits set above.
    drawTextSmall(100, 470, "ab\xC7\xD1" "c");
    ASSERT_EQ(draws(), 1u);
    EXPECT_EQ(corners(0), (std::vector<Corner>{{100, 470}, {106, 470}, {128, 470}})) << "a 16-pixel gap for HAN";
    EXPECT_EQ(textClipped, 0);
}

TEST_F(InterfaceText, AStoppedTextSetsTheClippedFlag) {
    textClipped = 0;
    // The bar starts a second line at x 100, 17 lower, and the text stops there before C. The end
    // position is the start of that undrawn line, 470 + 17 = 487.
    drawText(100, 470, "AB|CD");
    ASSERT_EQ(draws(), 1u) << "passes with nothing to draw draw nothing";
    EXPECT_EQ(corners(0), (std::vector<Corner>{{100, 470}, {108, 470}}));
    EXPECT_EQ(textClipped, 1);
    EXPECT_EQ(textEndX, 100);
    EXPECT_EQ(textEndY, 487);
}

TEST_F(InterfaceText, OnlyTheFourSizesDraw) {
    for (int size : {0, 4, 6, 12, 33}) drawTextBySize(10, 10, "x", size);
    for (int size : {0, 12}) drawTextCenteredBySize(10, 10, 100, "x", size);
    EXPECT_EQ(draws(), 0u);
    drawTextBySize(10, 10, "x", 5);
    EXPECT_EQ(draws(), 1u);
    drawTextBySize(10, 10, "x", 32);
    EXPECT_EQ(draws(), 2u);
}

TEST_F(InterfaceText, CentredStartsByTheirSizeRules) {
    struct Case {
        const char* what;
        int state;
        void (*draw)(int, int, int, const char*);
        const char* text;
        std::vector<Corner> letters;  // of the last pass (the only one of the small size)
    } cases[] = {
        // centre 320 - 4 x (7 - 5 x 1) for the one colour mark
        {"standard, marks not counted", SCREEN_MAIN_MENU, drawTextCentered, "$[1]xAB", {{312, 220}, {320, 220}}},
        {"small", SCREEN_MAIN_MENU, drawTextSmallCentered, "AB", {{314, 220}, {320, 220}}},
        // the second line "C": 320 - 4 x 1 - 3 x 1, 17 below the first
        {"medium, split at the bar", SCREEN_MAIN_MENU, drawTextMediumCentered, "AB|C", {{313, 237}}},
        // 320 - 4 x 4 - 3 x 4: the bar is a glyph
        {"medium in a battle: one line", SCREEN_IN_GAME, drawTextMediumCentered, "AB|C",
         {{292, 220}, {305, 220}, {318, 220}, {331, 220}}},
        // 320 - 8 x 2 - 3 x 2 + 4
        {"large", SCREEN_MAIN_MENU, drawTextLargeCentered, "Ai", {{302, 220}, {324, 220}}},
    };
    for (const Case& c : cases) {
        gl.device.forget();
        screenState = c.state;
        // The ends 105 and 535 put the centre at (105 + 535) / 2 = 320, the number the cases start
        // from.
        c.draw(105, 220, 535, c.text);
        ASSERT_GE(draws(), 1u) << c.what;
        EXPECT_EQ(corners(draws() - 1), c.letters) << c.what;
    }
}

TEST_F(InterfaceText, CentredMediumTextIsCutAt99Bytes) {
    std::string text(120, 'x');
    drawTextMediumCentered(0, 100, 640, text.c_str());
    EXPECT_EQ(corners(draws() - 1).size(), 99u);
}

TEST_F(InterfaceText, ColourMarksPickTheInterfaceColours) {
    drawText(10, 10, "$[1]xR" "$[7]xN" "e");
    ASSERT_EQ(draws(), 1u);
    const auto& v = gl.device.draws().at(0).vertices;
    // Three letters of six vertices each, as the marks add no quad; vertices 0, 6 and 12 begin R,
    // N and e.
    ASSERT_EQ(v.size(), 18u);
    EXPECT_EQ(v[0].color, 0xFFFF0000u) << "mark 1 is red";
    EXPECT_EQ(v[6].color, 0xFFFFFFFFu) << "mark 7 names no colour and keeps the text colour";
    EXPECT_EQ(v[12].color, 0xFFFFFFFFu);
}
