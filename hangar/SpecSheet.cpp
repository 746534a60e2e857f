/*
 * Turns numeric readouts into the text rows of a category page, without drawing anything.
 * currentSpecSheetInputs takes a snapshot of the global readouts, the loads and the pilot's
 * percentages; specSheetEntries clears the output and hands both to the routine of the chosen
 * category. That routine claims rows with next and appends formatted pieces, mostly through a
 * Builder, so the order of calls is the order of the text. loadPenalty and speedBonus supply the
 * overload's share of a bonus. The two layouts differ in where a bonus lands and in how some
 * numbers are padded or rounded.
 */
#include "hangar/SpecSheet.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "hangar/HangarScreen.h"
#include "hangar/UserProfileStore.h"
#include "shell/CharacterProfiles.h"

namespace {

const char* line(int n) { return hangarText(n); }

// The attribute lets the compiler check the arguments from parameter 4 on against the format in
// parameter 3.
void put(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Overwrites out from its start, unlike add. Text too long for size is cut and still terminated.
void put(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(out, size, format, args);
    va_end(args);
}

// Appending needs a terminated string in the buffer already; the zeroing in next, in
// specSheetEntries and of the local part buffer provides the empty start.
void add(char* out, size_t size, const char* text) { appendText(out, size, text); }

// Holds its entry by reference, so the SpecSheetEntries behind it must outlive it. Successive
// calls extend the same value text.
struct Builder {
    bool english;
    SpecEntry& e;

    // The format must consume exactly one double. A format that ends in an open parenthesis counts
    // on a later unitAfter to close it.
    void value(const char* format, double v) {
        char text[kSpecTextSize];
        std::snprintf(text, sizeof text, format, v);
        add(e.value, sizeof e.value, text);
    }
    void valueInt(const char* format, int v) {
        char text[kSpecTextSize];
        std::snprintf(text, sizeof text, format, v);
        add(e.value, sizeof e.value, text);
    }
    // The bonus text: Korean keeps it apart with its colour, English appends its own part.
    void bonus(const char* text, bool yellow) {
        if (english) {
            // The small buffer cuts an English bonus at 19 characters before it joins the value;
            // the colour flag has no effect in this layout.
            char part[kSpecBonusPartSize] = {};
            add(part, sizeof part, text);
            add(e.value, sizeof e.value, part);
        } else {
            // The Korean bonus is replaced, not extended, so a second call on one entry would
            // leave just the later text.
            e.bonus[0] = '\0';
            add(e.bonus, sizeof e.bonus, text);
            e.bonusYellow = yellow;
        }
    }
    // Styles U0 and U1: a signed number and a unit in parentheses, or the unit alone.
    void unitStyle(double b, int unit, int decimals, bool yellowAtZero = false) {
        char text[kSpecTextSize];
        // The Korean bonus is drawn directly behind the value, so it brings its own separating
        // space.
        const char* lead = english ? "" : " ";
        // The test sees the unrounded number: 0.04 with one decimal still prints as +0.0 with its
        // unit, in yellow.
        if (b != 0.0) {
            // Only the plus is added by hand, since printf writes the minus itself. With one
            // decimal, 1.5 becomes "+1.5(unit)" in English and the same after a space in Korean.
            put(text, sizeof text, "%s%s%.*f(%s)", lead, b >= 0.0 ? "+" : "", decimals, b, line(unit));
            bonus(text, true);
        } else {
            put(text, sizeof text, "(%s)", line(unit));
            bonus(text, yellowAtZero);
        }
    }
    void countStyle(int n) {
        // Leaving early keeps the bonus empty, so neither layout shows a +0.
        if (n == 0) return;
        char text[kSpecTextSize];
        put(text, sizeof text, "%s%s%d", english ? "" : " ", n >= 0 ? "+" : "", n);
        bonus(text, true);
    }
    void twoDecimalStyle(double b) {
        if (b == 0.0) return;
        char text[kSpecTextSize];
        put(text, sizeof text, "%s%s%.2f", english ? "" : " ", b >= 0.0 ? "+" : "", b);
        bonus(text, true);
    }
    // Closes the parenthesis that the preceding value or valueInt format opened.
    void unitAfter(int unit) {
        add(e.value, sizeof e.value, line(unit));
        add(e.value, sizeof e.value, ")");
    }
};

// Claims the next row and zeroes it, ready for appending. A category may claim at most
// kSpecEntryCapacity rows; the summary page uses all ten. The reference stays valid while further
// rows are claimed, because the array never moves.
SpecEntry& next(SpecSheetEntries& out, int label) {
    SpecEntry& e = out.entries[out.count++];
    std::memset(&e, 0, sizeof e);
    e.labelLine = label;
    return e;
}

// The arm's ammunition entries: the items' extra inside the value text.
void armAmmo(SpecSheetEntries& out, bool english, int label, int v, float factor, float addend) {
    Builder b{english, next(out, label)};
    // The cast drops the fraction: 15 rounds with factor 0.1 and addend 2 give 3.5, so 3, and the
    // row reads "15+3(unit)".
    const int extra = static_cast<int>(static_cast<float>(v) * factor + addend);
    // An extra that comes out at zero or negative is not shown at all.
    if (extra < 1) {
        b.valueInt("%d(", v);
    } else {
        b.valueInt("%d", v);
        b.valueInt("+%d(", extra);
    }
    b.unitAfter(756);
}

void weightEntry(SpecSheetEntries& out, bool english, int label, float weight) {
    Builder b{english, next(out, label)};
    b.value("%.1f(", weight);
    b.unitAfter(755);
}

void legBonus(SpecSheetEntries& out, bool english, int label, float v, const SpecSheetInputs& in) {
    Builder b{english, next(out, label)};
    b.value("%.1f", v);
    // The pilot's share is a fraction of v and the penalty is negative or zero. With v 10, a pilot
    // fraction of 0.1 and a load of 110 on a capacity of 100, this is 1 - 4 = -3.
    float bonus = in.pilotBonus[5] * v + loadPenalty(v, in.totalLoad, in.loadCapacity);
    // loadPenalty may exceed the value under a heavy overload. The limit keeps v plus its bonus
    // from dropping below zero.
    if (bonus < -v) bonus = -v;
    b.twoDecimalStyle(bonus);
}

// A speed bonus as shown on the speed line: its sign, then its magnitude (at most the speed).
void speedPart(char* out, size_t size, float speed, float legPercent, const SpecSheetInputs& in, bool english,
               const char* tail) {
    float s = speedBonus(speed, legPercent, in);
    char sign = '+';
    if (s < 0.0f) {
        sign = '-';
        // The sign is already stored, so the magnitude is made positive here and held to the
        // speed, which a heavy overload could otherwise exceed.
        s = std::fmin(-s, std::fabs(speed));
    }
    char text[kSpecTextSize];
    // Three columns for the digits keep the parts aligned: a bonus of 7 is "+007/" in English and
    // "+  7/" in Korean.
    put(text, sizeof text, english ? "%c%03.0f%s" : "%c%3.0f%s", sign, static_cast<double>(s), tail);
    add(out, size, text);
}

void headEntries(SpecSheetEntries& out, bool english, const SpecSheetInputs& in) {
    const PartReadout& p = in.parts;
    const ItemBonuses& it = in.items;
    {
        Builder b{english, next(out, 601)};
        b.value("%.0f", p.headStat1);
        // The pilot's bonus scales with the part's own figure, while the item's is a flat amount
        // added on top.
        b.unitStyle(in.pilotBonus[8] * p.headStat1 + it.bonus32Head, 751, 0);
    }
    {
        Builder b{english, next(out, 602)};
        b.value("%.1f", p.headStat2);
        b.unitStyle(in.pilotBonus[8] * p.headStat2, 752, 1);
    }
    {
        Builder b{english, next(out, 603)};
        b.valueInt("%d", p.headStat3);
        // Truncation decides the branch below: an item level of 0.9 counts as 0 and shows the bare
        // (Lv).
        const int n = static_cast<int>(it.bonus32Level);
        char text[kSpecTextSize];
        if (n != 0) {
            put(text, sizeof text, "%s%s%d(Lv)", english ? "" : " ", n >= 0 ? "+" : "", n);
            b.bonus(text, true);
        } else {
            b.bonus("(Lv)", false);
        }
    }
    {
        Builder b{english, next(out, 604)};
        // A head without a lock time factor shows 0 rather than a division by it.
        const float w = p.headStat4 != 0.0f ? 100.0f / p.headStat4 * 100.0f : 0.0f;
        // For a factor of 80 this shows 125.0; a larger factor gives a smaller figure.
        b.value("%.1f", w);
        b.unitStyle(it.bonus32Factor * w, 753, 1);
    }
    {
        Builder b{english, next(out, 605)};
        b.value("%.1f", p.headStat5 * 0.001f);
        // The bonus takes the same 0.001 scale as the value above, so both read in one unit: 2500
        // shows as 2.5, and an item factor of 0.2 adds +0.5.
        b.unitStyle(it.bonus32HoldFactor * p.headStat5 * 0.001f, 761, 1);
    }
    weightEntry(out, english, 606, p.headWeight);
}

void chestEntries(SpecSheetEntries& out, bool english, const SpecSheetInputs& in) {
    const PartReadout& p = in.parts;
    {
        Builder b{english, next(out, 611)};
        b.value("%.1f", p.chestStat1);
        // Both bonuses are fractions of the same base. The final true keeps the Korean unit yellow
        // even when there is no bonus.
        b.unitStyle(in.pilotBonus[9] * p.chestStat1 + in.items.bonus34 * p.chestStat1, 755, 1, true);
    }
    {
        Builder b{english, next(out, 612)};
        b.valueInt("%d", p.chestStat2);
        // Adding 0.5 before the cast rounds a positive bonus to the nearest whole: 10 % of 15 is
        // 1.5 and shows as +2, while 3 % gives 0.45 and shows nothing.
        b.countStyle(static_cast<int>(in.pilotBonus[7] * static_cast<float>(p.chestStat2) + 0.5f));
    }
    {
        Builder b{english, next(out, 613)};
        b.valueInt("%d", p.chestStat3);
        // The fractions are summed before the single rounding. Two bonuses of 4 % on 10 give 0.8
        // and show +1; rounded apart, each would vanish.
        b.countStyle(static_cast<int>((in.pilotBonus[7] + in.items.bonus35) * static_cast<float>(p.chestStat3) + 0.5f));
    }
}

void armEntries(SpecSheetEntries& out, bool english, const SpecSheetInputs& in) {
    const PartReadout& p = in.parts;
    const ItemBonuses& it = in.items;
    {
        Builder b{english, next(out, 621)};
        b.valueInt("%d(Lv)", p.armStat1);
    }
    // The four rows share one factor, but each has its own addend. The addends run 29, 30, 28, 31,
    // so putting them in numeric order would attach them to the wrong rows.
    armAmmo(out, english, 622, p.armStat2, it.bonus27, it.bonus29);
    armAmmo(out, english, 623, p.armStat3, it.bonus27, it.bonus30);
    armAmmo(out, english, 624, p.armStat4, it.bonus27, it.bonus28);
    armAmmo(out, english, 625, p.armStat5, it.bonus27, it.bonus31);
    weightEntry(out, english, 626, p.armWeight);
}

void legEntries(SpecSheetEntries& out, bool english, const SpecSheetInputs& in) {
    const PartReadout& p = in.parts;
    legBonus(out, english, 631, p.legStat1, in);
    legBonus(out, english, 632, p.legStat2, in);
    const float percents[4] = {p.legStat3, p.legStat4, p.legStat5, p.legStat6};
    for (int k = 0; k < 4; ++k) {
        Builder b{english, next(out, 633 + k)};
        // The plus is part of the format for zero and above; a negative percentage brings its own
        // minus.
        b.value(percents[k] >= 0.0f ? "+%.1f(" : "%.1f(", percents[k]);
        b.unitAfter(753);
    }
    weightEntry(out, english, 637, p.legWeight);
}

void boosterEntries(SpecSheetEntries& out, bool english, const SpecSheetInputs& in) {
    const PartReadout& p = in.parts;
    const ItemBonuses& it = in.items;
    {
        SpecEntry& e = next(out, 641);
        add(e.value, sizeof e.value, line(651 + p.boosterKind));
    }
    {
        Builder b{english, next(out, 642)};
        b.value("%.1f", p.boosterStat2 * 0.001f);
        b.unitStyle(it.bonus33Duration * p.boosterStat2 * 0.001f, 761, 1);
    }
    {
        Builder b{english, next(out, 643)};
        b.value("%.1f", p.boosterStat3 * 0.001f);
        b.unitStyle(p.boosterStat3 * it.bonus33Recharge * 0.001f, 761, 1);
    }
    {
        Builder b{english, next(out, 644)};
        b.value("%.1f(", p.boosterStat4 * 0.001f);
        b.unitAfter(761);
    }
    {
        Builder b{english, next(out, 645)};
        b.value("%.0f", p.boosterSpeed1);
        float t = speedBonus(p.boosterSpeed1, p.legStat3, in);
        // Holds the loss to the whole speed, as speedPart does for the other three speeds.
        if (t < -p.boosterSpeed1) t = -p.boosterSpeed1;
        char text[kSpecTextSize];
        // Korean drops the fraction before the zero test, so 3.7 shows +3 and 0.4 shows nothing.
        // English keeps it, and the format rounds 3.7 to +4.
        if (!english) t = std::trunc(t);
        if (t != 0.0f) {
            put(text, sizeof text, "%s%s%.0f(%s)", english ? "" : " ", t >= 0.0f ? "+" : "", static_cast<double>(t),
                line(757));
            b.bonus(text, true);
        } else if (english) {
            // The English unit travels with the bonus text, so it has to be added even when there
            // is no bonus.
            put(text, sizeof text, "(%s)", line(757));
            b.bonus(text, false);
        }
    }
    {
        Builder b{english, next(out, 646)};
        if (english) {
            // The speeds run 2, 4, 3, the same order as in speedLine below. In English the zero
            // padding and the leading spaces stand in for the bonus line's digits and signs.
            b.value("%03.0f/", p.boosterSpeed2);
            b.value(" %03.0f/", p.boosterSpeed4);
            b.value(" %03.0f", p.boosterSpeed3);
            add(b.e.value, sizeof b.e.value, line(757));
        } else {
            b.value("%.0f/", p.boosterSpeed2);
            b.value(" %.0f/", p.boosterSpeed4);
            b.value(" %.0f(km/h)", p.boosterSpeed3);
        }
    }
    {
        Builder b{english, next(out, 647)};
        b.value("%.1f(Ton)", p.boosterWeight);
    }
    char* speedLine = out.speedLine;
    // Each speed is paired with its own leg percentage: 2 with legStat4, 4 with legStat5, 3 with
    // legStat6. The order must match entry 646, under which this line is drawn.
    speedPart(speedLine, kSpecTextSize, p.boosterSpeed2, p.legStat4, in, english, "/");
    speedPart(speedLine, kSpecTextSize, p.boosterSpeed4, p.legStat5, in, english, "/");
    speedPart(speedLine, kSpecTextSize, p.boosterSpeed3, p.legStat6, in, english, "");
    if (english) add(speedLine, kSpecTextSize, line(757));
}

void summaryEntries(SpecSheetEntries& out, bool english, const SpecSheetInputs& in) {
    const PerformanceReadout& f = in.performance;
    Builder{english, next(out, 671)}.value("%.1f(m)", f.perfStat1);
    Builder{english, next(out, 672)}.valueInt("%d(Lv)", f.perfStat2);
    Builder{english, next(out, 673)}.valueInt("%d", f.perfStat3);
    Builder{english, next(out, 674)}.valueInt("%d", f.perfStat4);
    Builder{english, next(out, 675)}.valueInt("%d(Lv)", f.perfStat5);
    {
        Builder b{english, next(out, 676)};
        // The first three numbers carry a slash and the fourth is added without one, giving the
        // form a/b/c/d.
        for (int i = 0; i < 3; ++i) b.valueInt("%d/", f.perfStat6[i]);
        b.valueInt("%d", f.perfStat6[3]);
    }
    Builder{english, next(out, 677)}.value("%.2f", f.perfStat7);
    Builder{english, next(out, 678)}.value(english ? "%.1f(km/h)" : "%.0f(km/h)", f.perfSpeed1);
    {
        Builder b{english, next(out, 679)};
        b.value(english ? "%.1f/" : "%.0f/", f.perfSpeed2);
        b.value(english ? "%.1f/" : "%.0f/", f.perfSpeed4);
        b.value(english ? "%.1f(km/h)" : "%.0f(km/h)", f.perfSpeed3);
    }
    {
        Builder b{english, next(out, 680)};
        b.value("%.1f/", f.perfStat8a * 0.001f);
        b.value("%.1f(", f.perfStat8b * 0.001f);
        b.unitAfter(761);
    }
}
}  // namespace

float loadPenalty(float value, float load, float capacity) {
    // Written as a negation so that a load equal to the capacity, or a NaN, gives no penalty.
    if (!(load > capacity)) return 0.0f;
    // Must come before the division below, which a capacity of 0 would break.
    if (capacity <= 0.0f) return -value;
    // A load of 110 on a capacity of 100 costs 0.1 x 4 = 40 % of the value. At 125 the whole value
    // is gone, and beyond that the result exceeds it, so callers apply their own limit.
    return -((load - capacity) / capacity) * 4.0f * value;
}

float speedBonus(float speed, float legPercent, const SpecSheetInputs& in) {
    // The pilot's bonus is a fraction and the leg's a percentage, hence the 0.01 on one term only.
    const float c = speed * in.pilotBonus[6] + speed * legPercent * 0.01f;
    // The penalty applies to the raised speed. Speed 200 with 5 % from the pilot and 10 % from the
    // leg gains 30; a 10 % overload then costs 0.4 x 230 = 92, leaving -62.
    return c + loadPenalty(speed + c, in.totalLoad, in.loadCapacity);
}

void specSheetEntries(int category, bool english, const SpecSheetInputs& in, SpecSheetEntries& out) {
    // Sets the count to 0 and empties speedLine, which next and speedPart build on, so a sheet can
    // be reused between calls.
    std::memset(&out, 0, sizeof out);
    switch (category) {
    case 0: headEntries(out, english, in); break;
    case 1: chestEntries(out, english, in); break;
    case 2: armEntries(out, english, in); break;
    case 3: legEntries(out, english, in); break;
    case 4: boosterEntries(out, english, in); break;
    // Any category outside 0 to 4 shows the summary.
    default: summaryEntries(out, english, in); break;
    }
}

void currentSpecSheetInputs(SpecSheetInputs& in) {
    // The zeroes remain as the pilot's bonuses when no valid character is in use; index 0 stays
    // zero in any case.
    std::memset(&in, 0, sizeof in);
    in.parts = partReadout;
    in.performance = performanceReadout;
    in.items = itemBonuses;
    in.totalLoad = totalLoad;
    in.loadCapacity = performanceReadout.loadCapacity;
    const int character = userProfileStore.block.character;
    // The index is checked against both the number of profiles and the array's limit before it is
    // used.
    if (character >= 0 && character < characterProfileCount && character < kMaxCharacterProfiles)
        for (int n = 1; n <= kCharacterBonusCount; ++n)
            // A division, not a product with 0.01: 10 % of 15 is exactly 1.5.
            in.pilotBonus[n] = static_cast<float>(characterProfiles[character].bonus[n - 1]) / 100.0f;
}
