#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/GamePath.h"
#include "shell/CharacterProfiles.h"
#include "shell/MapInfo.h"
#include "shell/SkirmishInfo.h"
#include "shell/TextTable.h"
#include "tools/qorvdata/CharacterProfileWriter.h"
#include "tools/qorvdata/MapInfoWriter.h"
#include "tools/qorvdata/SkirmishWriter.h"
#include "tools/qorvdata/TextTableWriter.h"

namespace {

std::string content(const std::string& name) {
    const char* root = std::getenv("QORV_SOURCE_DIR");
    std::string text;
    EXPECT_TRUE(root && platform::readWholeFile(std::string(root) + "/content/" + name, text)) << name;
    return text;
}

TextTableLine english[kTextTableLines];
TextTableLine korean[kTextTableLines];

}  // namespace

TEST(TextTableWriter, DemoTablesReadBackInBothLanguages) {
    std::string eng, kor, error;
    ASSERT_TRUE(qorvdata::buildTextTable(content("text/english.txt"), false, eng, error)) << error;
    ASSERT_TRUE(qorvdata::buildTextTable(content("text/korean.txt"), true, kor, error)) << error;
    int engLines = parseTextMessages(eng, english, kTextTableLines);
    int korLines = parseTextMessages(kor, korean, kTextTableLines);
    EXPECT_EQ(engLines, korLines);
    EXPECT_STREQ(english[115], "OK");
    EXPECT_STREQ(korean[115], "\xc8\xae\xc0\xce");  // 확인
    EXPECT_STREQ(english[471], "Death Match");
    // Texts in columns of the standard font (8 pixels an ASCII character, 16 a Hangul syllable):
    // the lobbies' lists give a game type's short label 58 pixels before the players column.
    const auto width = [](const char* text) {
        int w = 0;
        for (const char* p = text; *p; ++p) {
            const bool hangul = static_cast<unsigned char>(*p) >= 0x80 && p[1];
            w += hangul ? 16 : 8;
            if (hangul) ++p;
        }
        return w;
    };
    struct Lines {
        int first, last, pixels;
    };
    // The pilot panel: labels from x 328 before the values at 394, the character's text from
    // 394 to the portrait at 480.
    for (const Lines& l : {Lines{456, 470, 58}, Lines{811, 825, 58}, Lines{532, 535, 58}, Lines{830, 838, 86}})
        for (int n = l.first; n <= l.last; ++n)
            for (const TextTableLine* table : {english, korean})
                EXPECT_LE(width(table[n]), l.pixels) << "line " << n << ": " << table[n];
    // Both languages give a text for the same lines, so no screen is left with a gap.
    for (int n = 0; n < engLines; ++n)
        EXPECT_EQ(std::string(english[n]) == "-", std::string(korean[n]) == "-") << "line " << n;
    // Short labels fit their 20-byte fields whole.
    for (int n : {441, 442, 443, 444, 445}) EXPECT_LT(std::strlen(korean[n]), 20u) << n;
    for (int n = 456; n <= 470; ++n) {
        EXPECT_LT(std::strlen(english[n]), 20u) << n;
        EXPECT_LT(std::strlen(korean[n]), 20u) << n;
    }
}

TEST(TextTableWriter, RefusesTextsTheGameWouldShiftOrCut) {
    struct Case {
        const char* source;
        bool korean;
        bool ok;
    };
    const Case cases[] = {
        {"0 a\n2 c\n", false, true},
        {"0 // looks like a comment\n", false, false},
        {"0 a\n0 b\n", false, false},
        {"1000 a\n", false, false},
        {"x a\n", false, false},
        {"0\n", false, false},
        {"0 caf\xc3\xa9\n", false, false},      // not ASCII in the English table
        {"0 \xf0\x9f\x98\x80\n", true, false},  // outside KS X 1001
        {"0 \xed\x95\x9c\n", true, true},
    };
    for (const Case& c : cases) {
        std::string out, error;
        EXPECT_EQ(qorvdata::buildTextTable(c.source, c.korean, out, error), c.ok) << c.source;
    }
    std::string out, error;
    ASSERT_TRUE(qorvdata::buildTextTable("0 a\n2 c\n", false, out, error));
    static TextTableLine table[4];
    ASSERT_EQ(parseTextMessages(out, table, 4), 3);
    EXPECT_STREQ(table[1], "-");
    EXPECT_STREQ(table[2], "c");
    std::string longest(127, 'x');
    EXPECT_TRUE(qorvdata::buildTextTable("0 " + longest + "\n", false, out, error));
    EXPECT_FALSE(qorvdata::buildTextTable("0 " + longest + "x\n", false, out, error));
}

TEST(CharacterProfileWriter, DemoProfilesReadBackWithinTheirLimits) {
    for (const char* source : {"tables/profiles-english.txt", "tables/profiles-korean.txt"}) {
        std::vector<qorvdata::CharacterProfileSource> profiles;
        std::string bytes, error;
        bool korean = std::string(source).find("korean") != std::string::npos;
        ASSERT_TRUE(qorvdata::readCharacterProfileSource(content(source), korean, profiles, error)) << error;
        ASSERT_TRUE(qorvdata::buildCharacterProfiles(profiles, bytes, error)) << error;
        CharacterProfile read[kMaxCharacterProfiles];
        int count = 0;
        ASSERT_EQ(parseCharacterProfiles(bytes, read, kMaxCharacterProfiles, count), ProfileFileResult::ok);
        ASSERT_EQ(count, 9) << source;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(read[i].name, profiles[static_cast<size_t>(i)].name);
            // No demo bonus is above its limit, so none reads as 0 by accident.
            for (int b = 0; b < kCharacterBonusCount; ++b)
                EXPECT_EQ(read[i].bonus[b], profiles[static_cast<size_t>(i)].bonus[b]) << source << " " << i;
            EXPECT_EQ(read[i].textIndex, 285 + i);
        }
    }
    std::vector<qorvdata::CharacterProfileSource> out;
    std::string error;
    EXPECT_FALSE(qorvdata::readCharacterProfileSource("a | b | 1 | 2 | 1 2 3\n", false, out, error));
    EXPECT_FALSE(qorvdata::readCharacterProfileSource("a | b | x | 2 | 1 2 3 4 5 6 7 8 9\n", false, out, error));
    std::string bytes;
    EXPECT_FALSE(qorvdata::buildCharacterProfiles({{std::string(17, 'n'), "", 0, 0, {}}}, bytes, error));
}

TEST(MapInfoWriter, DemoMapsReadBack) {
    std::vector<qorvdata::MapInfoSource> maps;
    std::string bytes, error;
    ASSERT_TRUE(qorvdata::readMapInfoSource(content("tables/maps.txt"), maps, error)) << error;
    ASSERT_TRUE(qorvdata::buildMapInfo(maps, bytes, error)) << error;
    MapInfo read[kMaxMaps];
    int count = 0;
    ASSERT_TRUE(parseMapInfo(bytes, read, kMaxMaps, count));
    ASSERT_GE(count, 25);
    EXPECT_STREQ(read[0].name, "Dunes");
    EXPECT_EQ(std::string(read[14].description), maps[14].description);

    EXPECT_FALSE(qorvdata::buildMapInfo({{std::string(33, 'n'), ""}}, bytes, error));
    EXPECT_FALSE(qorvdata::buildMapInfo({{"a", std::string(81, 'd')}}, bytes, error));
    EXPECT_FALSE(qorvdata::buildMapInfo({{"a\xff", ""}}, bytes, error));  // would end the text early
    EXPECT_FALSE(qorvdata::readMapInfoSource("1 | skipped zero | x\n", maps, error));
}

TEST(MapInfoWriter, TextsBreakAtBlanksIntoTheLobbyBox) {
    struct Case {
        const char* source;
        bool fits;
        const char* stored;
    };
    const Case cases[] = {
        {"A narrow gorge.", true, "A narrow gorge."},
        // 29 characters fill the first line; the next word starts the second.
        {"Open sand under a white sun. Little cover, long sight lines.", false, ""},
        {"Open sand under a white sun, little cover.", true, "Open sand under a white sun,|little cover."},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaa b", true, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaa|b"},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false, ""},  // a word wider than the box
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(qorvdata::wrapMapText(c.source, out), c.fits) << c.source;
        if (c.fits) {
            EXPECT_EQ(out, c.stored) << c.source;
        }
    }
    std::vector<qorvdata::MapInfoSource> maps;
    std::string error;
    EXPECT_FALSE(qorvdata::readMapInfoSource("0 | a | Open sand under a white sun. Little cover, long sight lines.\n",
                                             maps, error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

TEST(SkirmishWriter, DemoStagesReadBack) {
    std::vector<SkirmishRow> rows;
    std::string bytes, error;
    ASSERT_TRUE(qorvdata::readSkirmishSource(content("tables/skirmish.txt"), rows, error)) << error;
    qorvdata::buildSkirmishInfo(rows, bytes);
    SkirmishRow read[kMaxSkirmishStages];
    int count = 0;
    ASSERT_TRUE(parseSkirmishInfo(bytes, read, kMaxSkirmishStages, count));
    ASSERT_EQ(count, 15);
    for (int i = 0; i < count; ++i) {
        const SkirmishRow& r = read[i];
        EXPECT_GT(r.value[SKIRMISH_RED_COUNT], 0) << i;
        EXPECT_LE(r.value[SKIRMISH_BLUE_COUNT], 8);
        EXPECT_GE(r.value[SKIRMISH_GAME_TYPE], 0);
        EXPECT_LE(r.value[SKIRMISH_GAME_TYPE], 14);
        for (int k = 0; k < r.value[SKIRMISH_RED_COUNT]; ++k) EXPECT_LE(r.value[SKIRMISH_RED_CHARACTERS + k], 8);
    }
    EXPECT_EQ(read[0].value[SKIRMISH_RED_COUNT], 3);
    EXPECT_EQ(read[0].value[SKIRMISH_RED_CHARACTERS + 2], 4);
    EXPECT_EQ(read[0].value[SKIRMISH_RED_CHARACTERS + 3], -1);

    EXPECT_FALSE(qorvdata::readSkirmishSource("0 | 0 | 5 | 5 | | 9\n", rows, error));
    EXPECT_FALSE(qorvdata::readSkirmishSource("0 | 15 | 5 | 5 | | 1\n", rows, error));
    EXPECT_FALSE(qorvdata::readSkirmishSource("0 | 0 | 5 | 5 | | 1 1 1 1 1 1 1 1 1\n", rows, error));
}

// Each red character is a raider the stage sends once, so the stage select shows all of them.
// The ladder climbs in small steps: a raider for every frag and one to spare (a raider lost to
// its own rocket or a wingman's shot leaves the stage still to be won), a raider more at most
// from one stage to the next, and never less time than the stage before.
TEST(SkirmishWriter, TheLadderClimbsInSmallSteps) {
    std::vector<SkirmishRow> rows;
    std::string error;
    ASSERT_TRUE(qorvdata::readSkirmishSource(content("tables/skirmish.txt"), rows, error)) << error;
    ASSERT_EQ(rows.size(), 15u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int32_t* v = rows[i].value;
        EXPECT_GT(v[SKIRMISH_FRAG_LIMIT], 0) << "stage " << i + 1;
        EXPECT_GE(v[SKIRMISH_RED_COUNT], v[SKIRMISH_FRAG_LIMIT] + 1) << "stage " << i + 1;
        EXPECT_GT(v[SKIRMISH_TIME_LIMIT], 0) << "stage " << i + 1;
        if (i == 0) continue;
        const int32_t* before = rows[i - 1].value;
        EXPECT_LE(v[SKIRMISH_RED_COUNT], before[SKIRMISH_RED_COUNT] + 1) << "stage " << i + 1;
        EXPECT_GE(v[SKIRMISH_TIME_LIMIT], before[SKIRMISH_TIME_LIMIT]) << "stage " << i + 1;
        EXPECT_LE(v[SKIRMISH_FRAG_LIMIT], before[SKIRMISH_FRAG_LIMIT] + 1) << "stage " << i + 1;
    }
}
