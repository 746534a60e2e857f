// The nine characters as the demo folder ships them, field by field as the pilot screen shows
// them (name, alias, the profile line, the age, the nine bonuses), in both languages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "hangar/ProfileScreen.h"
#include "shell/BlankText.h"
#include "shell/CharacterProfiles.h"
#include "shell/TextTable.h"
#include "tests/support/FileBytes.h"

namespace {
// Both ends of the range are accepted ages.
constexpr int kYoungestPilot = 16, kOldestPilot = 75;

// One language's tables as parsed. The lines are value-initialised, so those beyond textCount stay
// empty; the unique_ptr makes the struct impossible to copy, hence the pointers in the loops.
struct Shipped {
    const char* language = "";
    CharacterProfile profiles[kMaxCharacterProfiles]{};
    int count = 0;
    std::unique_ptr<TextTableLine[]> texts = std::make_unique<TextTableLine[]>(kTextTableLines);
    int textCount = 0;
};

// The game folder's profile table and interface texts of one language, read as the game reads them.
void readShipped(const char* language, const char* profiles, const char* texts, Shipped& out) {
    out.language = language;
    const char* game = std::getenv("QORV_GAME_DIR");
    // The environment variable must name the game folder. Without it the test fails here, before a
    // null pointer could go into a std::string.
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(parseCharacterProfiles(readBytes(std::string(game) + "/" + profiles), out.profiles, kMaxCharacterProfiles,
                                     out.count),
              ProfileFileResult::ok)
        << profiles;
    out.textCount = parseTextMessages(readBytes(std::string(game) + "/" + texts), out.texts.get(), kTextTableLines);
}

class CharacterContent : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT inside readShipped only leaves that function. The wrapper passes the failure
        // on, so SetUp stops and the test body does not run on half-read tables.
        ASSERT_NO_FATAL_FAILURE(readShipped("English", "initdata/profeng.dat", "initdata/msgeng.dat", english));
        ASSERT_NO_FATAL_FAILURE(readShipped("Korean", "initdata/profkor.dat", "initdata/msgkor.dat", korean));
    }
    Shipped english, korean;
};
}  // namespace

TEST_F(CharacterContent, EveryCharacterShowsANameAnAliasAProfileAndAnAge) {
    for (const Shipped* s : {&english, &korean}) {
        SCOPED_TRACE(s->language);
        EXPECT_EQ(s->count, kCharacterCount) << "one character for each picture of the sheet";
        // Names must differ within a language; the set starts empty for each, so the same name may
        // appear in both.
        std::set<std::string> names;
        for (int i = 0; i < s->count; ++i) {
            const CharacterProfile& c = s->profiles[i];
            EXPECT_FALSE(isBlankText(c.name)) << "character " << i;
            EXPECT_FALSE(isBlankText(c.secondText)) << "character " << i;
            EXPECT_TRUE(names.insert(c.name).second) << "character " << i << " has the name of another";
            const int line = 545 + c.textIndex;
            ASSERT_GE(c.textIndex, 0) << "character " << i;
            ASSERT_LT(line, s->textCount) << "character " << i;
            // A text line the source leaves out is written as "-".
            EXPECT_FALSE(isBlankText(s->texts[line]) || std::string(s->texts[line]) == "-")
                << "character " << i << ": profile line " << line;
            EXPECT_GE(c.number, kYoungestPilot) << "character " << i << " (" << c.name << ") shows age " << c.number;
            EXPECT_LE(c.number, kOldestPilot) << "character " << i << " (" << c.name << ") shows age " << c.number;
        }
    }
}

TEST_F(CharacterContent, BothLanguagesAgreeInEveryNumber) {
    // Fatal, because the loop uses the English count to index both tables.
    ASSERT_EQ(english.count, korean.count);
    for (int i = 0; i < english.count; ++i) {
        const CharacterProfile& e = english.profiles[i];
        const CharacterProfile& k = korean.profiles[i];
        // The index has to match as well, so that a character points at the same profile line in
        // both text tables.
        EXPECT_EQ(e.textIndex, k.textIndex) << "character " << i;
        EXPECT_EQ(e.number, k.number) << "character " << i << ": the age";
        for (int b = 0; b < kCharacterBonusCount; ++b) EXPECT_EQ(e.bonus[b], k.bonus[b]) << "character " << i << " bonus " << b;
    }
}
