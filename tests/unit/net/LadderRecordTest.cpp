/*
 * Checks how a character's totals become the ladder record: the derived ratio, rating and level,
 * the record's exact bytes, and when it goes out to the server. The tests install a real rank
 * lookup and a capturing callback in the global links, fill the global character, send, and
 * compare what the callback stored with what the globals now hold. Links and capture outlive a
 * test, so useLinks runs first and the links are emptied at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/LadderRecord.h"
#include "net/LobbyClient.h"
#include "net/LobbyProtocol.h"
#include "shell/MainWindow.h"
#include "shell/RegistrySettings.h"
#include "tests/unit/net/LobbyFixture.h"
#include "world/RankLevel.h"

namespace {

struct Sent {
    int calls = 0;
    LadderRecord record{};
    float ratio = -1;
} sent;

// Starts from a fresh capture, so calls counted by an earlier test do not carry over into this
// one.
void useLinks() {
    sent = Sent{};
    ladderRecordLinks.rankLevel = rankLevelFromPoints;
    ladderRecordLinks.recordSent = [](const LadderRecord& r, float ratio) {
        ++sent.calls;
        sent.record = r;
        sent.ratio = ratio;
    };
}

std::string recordBytes(const LadderRecord& r) {
    unsigned char b[kLadderRecordSize];
    writeLadderRecord(r, b);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

TEST(LadderRecordTotals, RatioAndRatingFollowTheKillsDeathsAndPoints) {
    struct Case {
        int kills, deaths, points;
        float ratio, rating;
        int level;
    };
    // The ratio is 100 x kills / (kills + deaths), and the rating is ratio x 0.01 x points. For 30
    // kills, 10 deaths and 1000 points that gives 30 / 40 = 75 percent and a rating of 750. The
    // last row shows that negative points make a negative rating, about -16.7, while the level
    // stays at 1.
    const Case cases[] = {
        {30, 10, 1000, 75.0f, 750.0f, 4},
        {0, 0, 5000, 0.0f, 0.0f, 6},
        {5, 0, 200, 100.0f, 200.0f, 2},
        {0, 7, 99, 0.0f, 0.0f, 1},
        {-4, 2, 100, 0.0f, 0.0f, 2},  // a sum of 0 or less counts as none
        {1, 2, -50, 100.0f / 3.0f, 100.0f / 3.0f * 0.01f * -50.0f, 1},
    };
    useLinks();
    for (const Case& c : cases) {
        clearLadderCharacter();
        std::memcpy(ladderCharacter.name, "ace", 3);
        ladderCharacter.kills = c.kills;
        ladderCharacter.deaths = c.deaths;
        ladderCharacter.points = c.points;
        ladderCharacter.games = 3;
        sendLadderRecord();
        EXPECT_FLOAT_EQ(sent.ratio, c.ratio) << c.kills << "/" << c.deaths;
        EXPECT_FLOAT_EQ(ladderCharacter.rating, c.rating) << c.kills << "/" << c.deaths;
        EXPECT_EQ(lobbyBodies.ladderRecord.level, c.level) << c.points;
        EXPECT_EQ(sent.record.level, c.level);
        EXPECT_EQ(sent.record.games, 3);
    }
    ladderRecordLinks = LadderRecordLinks{};
}

TEST(LadderRecordTotals, TheRecordBodyIsTheCharactersTotals) {
    useLinks();
    clearLadderCharacter();
    std::memset(ladderCharacter.name, 'n', sizeof ladderCharacter.name);  // 30 characters, no terminator
    ladderCharacter.games = 1;
    ladderCharacter.kills = 30;
    ladderCharacter.deaths = 10;
    ladderCharacter.points = 1000;
    sendLadderRecord();
    std::string expected(30, 'n');
    // After the 30 name bytes come five 4-byte integers, low byte first: games, kills, deaths,
    // points (1000 is 0x03e8) and level, then the rating as a float. The explicit length of 24
    // keeps the zero bytes, at which the string would otherwise end.
    expected += std::string("\x01\0\0\0\x1e\0\0\0\x0a\0\0\0\xe8\x03\0\0\x04\0\0\0\0\x80\x3b\x44", 24);  // 750.0f
    EXPECT_EQ(recordBytes(lobbyBodies.ladderRecord), expected);
    ladderRecordLinks = LadderRecordLinks{};
}

struct LadderRecordSubmit : LobbyFixture {};

TEST_F(LadderRecordSubmit, OnlyANamedAccountsRecordGoesOutWhole) {
    useLinks();
    ASSERT_TRUE(connect(kLadderChannel));
    std::memset(ladderAccountName, 0, sizeof ladderAccountName);
    clearLadderCharacter();
    ladderCharacter.kills = 5;
    // The character has kills to report, but the account name is all zeros, so the submit must
    // stop before the callback.
    submitLadderRecord();
    EXPECT_EQ(sent.calls, 0) << "no login in this run: nothing is sent";

    const std::string thirty(30, 'q');
    std::memcpy(ladderAccountName, thirty.data(), thirty.size());
    ladderCharacter.games = 2;
    ladderCharacter.points = 200;
    submitLadderRecord();
    EXPECT_EQ(sent.calls, 1);
    ASSERT_TRUE(pumpUntil([&] { return server->received().size() == 1; }));
    const auto got = server->received();
    EXPECT_EQ(got[0].type, LOBBY_LADDER_RECORD);
    ASSERT_EQ(got[0].body.size(), kLadderRecordSize);
    EXPECT_EQ(got[0].body.substr(0, 30), thirty) << "a 30-character name travels whole";
    EXPECT_EQ(got[0].body, recordBytes(lobbyBodies.ladderRecord));
    EXPECT_EQ(awaitedRequest, 0) << "no reply is awaited";
    // The account name is global too; cleared, it leaves later tests without a login.
    std::memset(ladderAccountName, 0, sizeof ladderAccountName);
    ladderRecordLinks = LadderRecordLinks{};
}

}  // namespace
