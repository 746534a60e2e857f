/*
 * Checks the text of the hangar's spec sheet: stat values, bonus parts, units and the line of
 * speeds, in the Korean and the English layout. Each test fills the zeroed inputs with a few
 * stats, bonuses or loads and compares the strings that specSheetEntries() writes. The text table
 * is a global, so the fixture puts short markers in the lines it needs and clears them again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "hangar/SpecSheet.h"
#include "shell/TextTable.h"

namespace {
class Sheet : public ::testing::Test {
protected:
    void SetUp() override {
        for (int line : {751, 752, 753, 755, 756, 757, 761}) std::snprintf(textTable[line], kTextTableLineSize, "u%d", line);
        std::memset(&in, 0, sizeof in);
    }
    void TearDown() override {
        for (int line : {751, 752, 753, 755, 756, 757, 761}) textTable[line][0] = '\0';
    }
    // The reference points into out, which the next call fills again, so a result has to be
    // checked before another entry is asked for.
    const SpecEntry& entry(int category, bool english, int k) {
        specSheetEntries(category, english, in, out);
        return out.entries[k];
    }
    SpecSheetInputs in;
    SpecSheetEntries out;
};
}  // namespace

TEST_F(Sheet, ChestCountBonusRoundsHalfTowardZero) {
    in.parts.chestStat2 = 15;
    struct Case {
        int percent;
        const char* korean;
        const char* english;
    };
    // With a stat of 15, 10 percent is 1.5 and shows +2, -10 percent is -1.5 and shows -1, and -17
    // percent is -2.55 and shows -2. That fits adding one half and then cutting the fraction;
    // rounding to the nearest would give -3 in the last case.
    for (const Case c : {Case{10, " +2", "15+2"}, Case{-10, " -1", "15-1"}, Case{-17, " -2", "15-2"},
                         Case{0, "", "15"}}) {
        in.pilotBonus[7] = static_cast<float>(c.percent) / 100.0f;
        EXPECT_STREQ(entry(1, false, 1).bonus, c.korean) << c.percent;
        EXPECT_STREQ(entry(1, true, 1).value, c.english) << c.percent;
    }
}

TEST_F(Sheet, ArmAmmunitionCarriesTheItemsExtra) {
    in.parts.armStat2 = 100;
    struct Case {
        float factor27, addend29;
        const char* value;
    };
    // The factor is applied to the stat before the fixed amount is added: 100 * 0.3 + 100 gives
    // +130.
    for (const Case c : {Case{0, 0, "100(u756)"}, Case{0.3f, 0, "100+30(u756)"}, Case{0.3f, 100, "100+130(u756)"},
                         Case{0, 100, "100+100(u756)"}}) {
        in.items.bonus27 = c.factor27;
        in.items.bonus29 = c.addend29;
        EXPECT_STREQ(entry(2, false, 1).value, c.value);
        EXPECT_STREQ(entry(2, true, 1).value, c.value);
    }
}

TEST_F(Sheet, OverloadNeverTakesMoreThanTheValue) {
    in.parts.legStat1 = 2.0f;
    in.loadCapacity = 40.0f;
    // Both loads exceed the capacity of 40, and the loss shown is the whole stat of 2.00 for
    // either.
    for (float load : {50.0f, 80.0f}) {
        in.totalLoad = load;
        EXPECT_STREQ(entry(3, false, 0).bonus, " -2.00") << load;
        EXPECT_TRUE(entry(3, false, 0).bonusYellow);
    }
    in.totalLoad = 40.0f;
    EXPECT_STREQ(entry(3, false, 0).bonus, "") << "a load equal to the capacity is no overload";
    in.loadCapacity = 0.0f;
    in.totalLoad = 5.0f;
    EXPECT_STREQ(entry(3, true, 0).value, "2.0-2.00") << "no capacity under load: the limit";
}

// The Korean line pads with blanks; the English one pads with zeros and ends in the unit.
TEST_F(Sheet, SpeedLinesWithoutBonus) {
    specSheetEntries(4, false, in, out);
    EXPECT_STREQ(out.speedLine, "+  0/+  0/+  0");
    specSheetEntries(4, true, in, out);
    EXPECT_STREQ(out.speedLine, "+000/+000/+000u757");
}

TEST_F(Sheet, OverloadedSpeedsShowTheirMagnitudeAtMostTheSpeed) {
    // The line shows boosterSpeed2, boosterSpeed4 and boosterSpeed3 in that order. A load of 30 on
    // a capacity of 10 takes the full 120, 60 and 30, and no more.
    in.parts.boosterSpeed2 = 120.0f;
    in.parts.boosterSpeed4 = 60.0f;
    in.parts.boosterSpeed3 = 30.0f;
    in.loadCapacity = 10.0f;
    in.totalLoad = 30.0f;
    specSheetEntries(4, false, in, out);
    EXPECT_STREQ(out.speedLine, "-120/- 60/- 30");
}

TEST_F(Sheet, HeadBonusFromThePilot) {
    in.parts.headStat1 = 50.0f;
    const SpecEntry& plain = entry(0, false, 0);
    EXPECT_STREQ(plain.value, "50");
    EXPECT_STREQ(plain.bonus, "(u751)");
    EXPECT_FALSE(plain.bonusYellow);
    // A tenth of 50 is 5. Korean puts it in the bonus text, English in the value.
    in.pilotBonus[8] = 0.1f;
    const SpecEntry& bonus = entry(0, false, 0);
    EXPECT_STREQ(bonus.bonus, " +5(u751)");
    EXPECT_TRUE(bonus.bonusYellow);
    EXPECT_STREQ(entry(0, true, 0).value, "50+5(u751)");

    in.parts.headStat4 = 0.0f;
    EXPECT_STREQ(entry(0, false, 3).value, "0.0") << "no division by a zero lock time";
    in.items.bonus32Level = 3.0f;
    EXPECT_STREQ(entry(0, false, 2).bonus, " +3(Lv)");
    EXPECT_STREQ(entry(0, true, 2).value, "0+3(Lv)");
}

TEST_F(Sheet, LongTextsStayInsideTheirBuffers) {
    // Makes the unit as long as a table line allows, so the value, its bonus part and the speed
    // line each have to be cut to their own limit.
    std::memset(textTable[757], 'x', kTextTableLineSize - 1);
    textTable[757][kTextTableLineSize - 1] = '\0';
    in.parts.boosterSpeed1 = 100.0f;
    in.pilotBonus[6] = 0.5f;
    specSheetEntries(4, true, in, out);
    EXPECT_LE(std::strlen(out.entries[4].value), static_cast<size_t>(kSpecTextSize - 1));
    EXPECT_EQ(std::string(out.entries[4].value).substr(0, 3), "100");
    EXPECT_LE(std::strlen(out.entries[4].value) - 3, static_cast<size_t>(kSpecBonusPartSize - 1));
    EXPECT_LE(std::strlen(out.speedLine), static_cast<size_t>(kSpecTextSize - 1));
}
