/*
 * Checks the paint sliders' arithmetic in both directions, from cursor to value and back to the
 * knob, then how clicks and the copy commands change the working paint records, and last the
 * bonuses of a pair of special items.
 */
#include <gtest/gtest.h>

#include "hangar/HangarPreview.h"
#include "hangar/HangarScreen.h"
#include "hangar/PaintPage.h"
#include "shell/HangarSelection.h"

TEST(PaintSliders, ValuesAtTheEndsAndTheMiddle) {
    const int right = 630;  // the track runs from 446 to 606
    struct Case {
        int slider, x;
        float value;
        int shown;
    };
    // Slider 0 goes round: 180 at the left end, 0 in the middle at 526, and 179 at the right end.
    // Its knob therefore cannot be placed by the size of the value alone.
    for (const Case c : {Case{0, 446, 180.0f, 0}, Case{0, 606, 179.0f, 99}, Case{0, 526, 0.0f, 50},
                         Case{1, 446, 0.0f, 0}, Case{1, 606, 1.0f, 99}, Case{4, 446, -1.0f, 0},
                         Case{4, 606, 1.0f, 99}, Case{5, 526, 0.0f, 50}}) {
        const float v = paintValueAt(c.slider, sliderPosition(c.x, right));
        EXPECT_FLOAT_EQ(v, c.value) << c.slider << " at " << c.x;
        EXPECT_EQ(shownPaintNumber(c.slider, v), c.shown) << c.slider << " at " << c.x;
        EXPECT_NEAR(sliderOfValue(c.slider, v), sliderPosition(c.x, right), 0.01f) << "knob of " << c.slider;
    }
}

TEST(PaintSliders, AClickPaintsTheChosenRecord) {
    resetHangarSelection();
    hangar = HangarState{};
    hangar.paintPart = 2;
    setPaintFromSlider(3, 526);
    EXPECT_FLOAT_EQ(workingSelection.paint[2][3], 0.0f);
    setPaintFromSlider(1, 606);
    EXPECT_FLOAT_EQ(workingSelection.paint[2][1], 1.0f);
    EXPECT_EQ(paint.dirty, 1);
    workingSelection.paint[1][0] = 42.0f;
    copyChestPaintToAll();
    // Record 5 stands for all parts: the chest's record 1 is copied into it, and spreadAllPaint
    // then copies it to parts 0 to 4.
    EXPECT_FLOAT_EQ(workingSelection.paint[5][0], 42.0f);
    spreadAllPaint();
    for (int part = 0; part < 5; ++part) EXPECT_FLOAT_EQ(workingSelection.paint[part][0], 42.0f) << part;
}

TEST(SpecialItems, BonusesCountOncePerItem) {
    const ItemBonuses none = specialItemBonusesOf(-1, 17);
    EXPECT_EQ(none.bonus28, 0.0f);
    EXPECT_EQ(none.bonus32Level, 0.0f);
    // The same item twice gives 100, not 200, while two different items each give their own bonus.
    EXPECT_EQ(specialItemBonusesOf(28, 28).bonus28, 100.0f);
    const ItemBonuses both = specialItemBonusesOf(32, 33);
    EXPECT_EQ(both.bonus32Level, 3.0f);
    EXPECT_EQ(both.bonus33Recharge, -0.1f);
    EXPECT_EQ(specialItemBonusesOf(36, 99).bonus27, 0.0f) << "weapons and unknown ids give nothing";
}
