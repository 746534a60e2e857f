// The HUD's pieces on the recording device: their texts with places and colours, and their
// quads by texture cell.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Pen.h"
#include "net/SessionMessages.h"
#include "tests/unit/battle/HudFixture.h"

namespace {

// Puts the console, its stage and its actors into a chosen state, has one HUD method draw, and
// compares what the device recorded with the expected places, sizes and colours. In each test
// startPlay comes first, then the state is written, then draw runs the method through a lambda. As
// draw forgets the earlier recording, texts and quads describe the latest call alone, so a second
// draw must come after the checks of the first. Colours are compared as packed 0xAARRGGBB values,
// alpha included.
constexpr uint32_t kWhite = 0xffffffffu, kRed = 0xffff0000u, kBlue = 0xff0000ffu, kGreen = 0xff00ff00u,
                   kYellow = 0xffffff00u;

TEST_F(HudTest, LimitCountersCountDownToTheLimitAndBlinkRedNearIt) {
    const struct {
        const char* what;
        // The time limit counts minutes and the clock seconds: a limit of 5 with the clock at 290
        // leaves 5 * 60 - 290 = 10, shown as "00:10". From 300 on, the counter no longer counts
        // and shows the limit itself, "05:00", in white.
        int fragLimit, timeLimit, leaderFrags, clock;
        // The part of the current second drives the blink: at 0.3 the red is opaque, at 0.7 the
        // same text is drawn with alpha 0. It is therefore still recorded, and text() finds it in
        // both phases.
        float fraction;
        const char* shown;
        float x;
        uint32_t color;
    } cases[] = {
        {"one frag to go", 10, 0, 9, 0, 0.3f, "1", 260, kRed},
        {"one frag to go, blinked off", 10, 0, 9, 0, 0.7f, "1", 260, 0x00ff0000u},
        {"the limit reached", 10, 0, 10, 0, 0.3f, "0", 260, kRed},
        {"far from the limit", 10, 0, 0, 0, 0.3f, "10", 247, kWhite},
        {"ten seconds left", 0, 5, 0, 290, 0.3f, "00:10", 391, kRed},
        {"the time is up", 0, 5, 0, 300, 0.3f, "05:00", 391, kWhite},
        {"past the limit", 0, 5, 0, 420, 0.3f, "05:00", 391, kWhite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startPlay(1);
        addPlayer(1, {0, 0, 0});
        actor(1).frags = c.leaderFrags;
        // The ranking is written by hand, so slot 1 is the leader whose frags the counter
        // subtracts from the limit: 10 - 9 shows "1".
        console->rankOrder[0] = 1;
        console->numOfRankedPlayer = 1;
        console->fragLimit = c.fragLimit;
        console->timeLimit = c.timeLimit;
        console->stage.missionTime = c.clock;
        console->stage.missionTimeFraction = c.fraction;
        draw([](Console& con) { con.drawLimitCounters(); });
        const HudText t = text(c.shown);
        EXPECT_EQ(t.size, 16);
        EXPECT_FLOAT_EQ(t.x, c.x);
        EXPECT_FLOAT_EQ(t.y, 8);
        EXPECT_EQ(t.color, c.color);
        // The icon beside it: frags left of the number, the clock's left of the time.
        const int icon = c.fragLimit ? 1 : 2;
        // The icons share one row of the texture, each an eighth of its width: icon 1 spans u
        // 0.125 to 0.25 and icon 2 spans 0.25 to 0.375.
        const auto icons = quadsOfCell(icon * 0.125f, 0.375f, (icon + 1) * 0.125f, 0.5f);
        ASSERT_EQ(icons.size(), 1u);
        // The icon stands 24 units left of its text. The frag number grows to the left by 13 units
        // a digit, so its icon moves along: "1" at 260 has it at 236, "10" at 247 has it at 223.
        // The time keeps its width, so 391 and 367 are fixed.
        EXPECT_FLOAT_EQ(icons[0].left, c.fragLimit ? 249.0f - 13.0f * std::strlen(c.shown) : 367.0f);
        EXPECT_FLOAT_EQ(icons[0].top, 0);
    }
    // The leader's score stands while its mech is down.
    startPlay(1);
    addPlayer(1, {0, 0, 0});
    actor(1).frags = 9;
    console->electKing();
    // The removal follows the election, so the leader is already chosen when its mech leaves the
    // pool.
    console->stage.removeActorBy(1);
    console->fragLimit = 10;
    console->timeLimit = 0;
    draw([](Console& con) { con.drawLimitCounters(); });
    EXPECT_TRUE(drew("1"));
    // A "10" would mean that the fallen leader's frags counted as zero.
    EXPECT_FALSE(drew("10"));
}

// The counter takes the best team's frags, not the sum or the first slot's: 10 - 8 = 2. With one
// frag to go the number is red, but with two it must still be white.
TEST_F(HudTest, TeamLimitCountsTheLeadingTeam) {
    startPlay(1, 1);
    console->teamSlots[0] = 4;
    console->teamSlots[1] = 7;
    console->stage.teamFragCount[4] = 3;
    console->stage.teamFragCount[7] = 8;
    console->fragLimit = 10;
    draw([](Console& con) { con.drawLimitCounters(); });
    EXPECT_EQ(text("2").color, kWhite);
}

TEST_F(HudTest, CenterMessageShowsTheRestartCountdownFirst) {
    const struct {
        // The countdown's whole seconds are shown, with the fraction cut off: 3.4 reads 3 and 1.0
        // reads 1. Rounding would break the 0.6 case, which has no whole second left and must read
        // "START!". At 0 the ordinary message takes over, smaller and lower on the screen.
        float countdown;
        const char* shown;
        uint32_t color;
        float y;
        int size;
    } cases[] = {
        {3.4f, "READY 3", kYellow, 240, 32},
        {1.0f, "READY 1", kYellow, 240, 32},
        {0.6f, "START!", kRed, 240, 32},
        {0.0f, "SET!", kYellow, 370, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        startPlay(0);
        // The message is set in every case, so the count of one text below proves that the
        // countdown replaces it and is not drawn beside it.
        console->setCenterMessageBy("SET!");
        console->restartCountdown = c.countdown;
        draw([](Console& con) { con.drawCenterMessage(); });
        const HudText t = text(c.shown);
        EXPECT_EQ(t.color, c.color);
        EXPECT_FLOAT_EQ(t.y, c.y);
        EXPECT_EQ(t.size, c.size);
        EXPECT_EQ(texts().size(), 1u);
    }
}

TEST_F(HudTest, RecordingSignBlinksOnTheClocksFraction) {
    startPlay(1);
    std::strcpy(console->recordName, "duel");
    // The fraction 0.7 falls in the hidden part of the blink, so neither text nor icon may be
    // drawn. The 66.2 used later falls in the visible part, and its 66 whole seconds read "01:06".
    console->autoPlayClock = 65.7f;
    draw([](Console& con) { con.drawRecordingSign(); });
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(quads().empty());

    // The sign keeps its place whether the in-game menu is open or not.
    for (const int open : {0, 1}) {
        SCOPED_TRACE(open);
        console->menuOpen = open;
        console->autoPlayClock = 66.2f;
        draw([](Console& con) { con.drawRecordingSign(); });
        const HudText clock = text("01:06");
        EXPECT_FLOAT_EQ(clock.x, 290);
        EXPECT_FLOAT_EQ(clock.y, 320);
        EXPECT_FLOAT_EQ(text("\"AutoPlay\\duel\"").y, 296);
        const auto icons = quadsOfCell(0.5f, 0.375f, 0.625f, 0.5f);  // icon 4
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_FLOAT_EQ(icons[0].top, 312);  // centred on the clock's line
    }
}

TEST_F(HudTest, ResultBannerNamesTheWinningTeamOrADraw) {
    const struct {
        // The winner is a team number, not a slot index. The colour and name come from the slot
        // holding it: 4 sits in teamSlots[0] and is red, 7 sits in teamSlots[1] and is blue. With
        // -1 no team has won.
        int winner;
        const char* shown;
        uint32_t color;
    } cases[] = {{4, "RED TEAM WIN!", kRed}, {7, "BLUE TEAM WIN!", kBlue}, {-1, "DRAW GAME!", kGreen}};
    for (const auto& c : cases) {
        startPlay(1, 1);
        console->teamSlots[0] = 4;
        console->teamSlots[1] = 7;
        console->winnerTeam = c.winner;
        draw([](Console& con) { con.drawResultBanner(); });
        const HudText t = text(c.shown);
        EXPECT_EQ(t.color, c.color) << c.shown;
        EXPECT_EQ(t.size, 32) << c.shown;
    }
}

TEST_F(HudTest, RankingBoardRowsShowScoresAndPlayTime) {
    startPlay(1);
    addPlayer(1, {0, 0, 0});
    actor(1).frags = 7;
    actor(1).deaths = 12;
    // 125 seconds are two minutes and five seconds, hence "TIME 02:05".
    actor(1).playSeconds = 125;
    console->rankOrder[0] = 1;
    console->numOfRankedPlayer = 1;
    // Stations present: this one, the ranked player's, and a joiner (slot 3) that has not
    // entered the fight; slot 5 is a computer player's set-up, no station.
    clearPlayerSlots();
    for (int slot : {0, 1, 3}) playerSlots[slot].active = 1;
    console->stage.actorType[0].isUsed = 1;  // in the game, not yet placed
    console->stage.setActorTypeNameBy(3, "JOINER");
    console->stage.actorType[5].isUsed = 1;
    draw([](Console& con) { con.drawRankingBoard(); });
    // The station marks are cleared as soon as the board is recorded. The checks below read the
    // recording alone and no longer need them.
    clearPlayerSlots();
    EXPECT_TRUE(drew("DEATH MATCH RANKING"));
    // Both numbers are padded to three places so that the columns line up, which makes the blanks
    // part of the expected string.
    const HudText score = text("KILL/DEATH   7/ 12");
    EXPECT_FLOAT_EQ(score.x, 252);
    EXPECT_FLOAT_EQ(score.y, 140);
    EXPECT_EQ(score.size, 8);
    EXPECT_FLOAT_EQ(text("TIME 02:05").x, 432);
    EXPECT_FLOAT_EQ(text("JOINER").y, 164);
    // The ranked player's row is red; the unranked stations follow in green, the local one's
    // stronger, each once.
    std::vector<std::pair<float, uint32_t>> rows;
    // A row's box is known by its edges at 112 and 528, and the limit of 140 leaves out whatever
    // lies above the first row. Rows are collected in drawing order, so the comparison checks
    // their order too.
    for (const HudQuad& q : quads())
        if (q.left == 112 && q.right == 528 && q.top >= 140) rows.push_back({q.top, q.color});
    const std::vector<std::pair<float, uint32_t>> expected = {
        {140.0f, argbOf(1, 0, 0, 0.2f)}, {152.0f, argbOf(0, 1, 0, 0.5f)}, {164.0f, argbOf(0, 1, 0, 0.2f)}};
    EXPECT_EQ(rows, expected);
}

TEST_F(HudTest, TeamRankingPutsTheLeadingTeamFirst) {
    startPlay(1, 1);
    console->teamSlots[0] = 4;  // red
    console->teamSlots[1] = 7;  // blue
    addPlayer(1, {0, 0, 0}, 4);
    addPlayer(2, {0, 0, 0}, 7);
    console->stage.teamFragCount[7] = 5;
    // The player ranking names the red player first on purpose of the check: blue's 5 team frags
    // against red's 0 must still bring P2's row to the top.
    console->rankOrder[0] = 1;
    console->rankOrder[1] = 2;
    console->numOfRankedPlayer = 2;
    draw([](Console& con) { con.drawRankingBoard(); });
    // Blue leads: its row comes first, then the red group 12 units further than a plain row.
    EXPECT_FLOAT_EQ(text("P2").y, 140);
    // One row of 12 units plus the gap of 12 between groups: 140 + 12 + 12 = 164.
    EXPECT_FLOAT_EQ(text("P1").y, 164);
}

// A row of the ranking board: the name, its place and its box's colour.
struct BoardRow {
    std::string name;
    float y;
    uint32_t color;
    // The positions are compared exactly, without tolerance, which holds because the expected rows
    // lie on whole numbers.
    bool operator==(const BoardRow&) const = default;
    // GoogleTest finds this function by argument lookup and uses it to print rows when a
    // comparison fails. std::hex stays set on a stream, so std::dec has to restore it for the
    // numbers that follow.
    friend void PrintTo(const BoardRow& r, std::ostream* os) {
        *os << r.name << " at " << r.y << " in " << std::hex << r.color << std::dec;
    }
};

// Every ranked player keeps its row whatever became of its mech: one fallen (out of the pool
// until it comes back, or for good, as a mission's raider), or one with a team not yet placed.
// Players with no team have none, unless their station is in the game (green).
TEST_F(HudTest, RankingBoardListsEveryRankedPlayerWithOrWithoutAMech) {
    // A fallen player is added like a living one and then removed from the pool, while one not
    // placed never goes through addPlayer and gets only its name, type and team.
    enum Mech { kAlive, kFallen, kNotPlaced };
    struct Player {
        int slot, team, frags, deaths;
        Mech mech;
    };
    const uint32_t red = argbOf(1, 0, 0, 0.2f), blue = argbOf(0, 0, 1, 0.2f), green = argbOf(0, 1, 0, 0.2f);
    const uint32_t localRed = argbOf(1, 0, 0, 0.5f);
    const struct {
        const char* what;
        int kind, gameType;
        std::vector<Player> players;
        std::vector<int> stations;  // slots whose station is in the game
        // Rows are expected by frags, then by fewer deaths, then by slot, inside each team's
        // group. In the skirmish P6, P7 and P5 all have 0 frags, and P5 comes last for its one
        // death. In the deathmatch P0 and P3 have 2 frags each, and P0 leads with 1 death against
        // 3.
        std::vector<BoardRow> rows;
    } cases[] = {
        {"a skirmish of ten lost 1-6: the raiders' team first; the fallen wingman holds red's frag; "
         "the two raiders still to come have no team",
         0,
         1,
         {{0, 3, 0, 4, kAlive},
          {1, 3, 1, 1, kFallen},
          {2, 5, 3, 0, kAlive},
          {3, 5, 2, 0, kFallen},
          {4, 5, 1, 0, kAlive},
          {5, 5, 0, 1, kFallen},
          {6, 5, 0, 0, kAlive},
          {7, 5, 0, 0, kAlive},
          {8, -1, 0, 0, kNotPlaced},
          {9, -1, 0, 0, kNotPlaced}},
         {},
         {{"P2", 140, blue},
          {"P3", 152, blue},
          {"P4", 164, blue},
          {"P6", 176, blue},
          {"P7", 188, blue},
          {"P5", 200, blue},
          {"P1", 224, red},
          {"P0", 236, localRed}}},
        {"a network deathmatch whose leader is down, with a spectator",
         1,
         0,
         {{0, 0, 2, 1, kAlive}, {1, 1, 5, 0, kFallen}, {2, -1, 0, 0, kNotPlaced}, {3, 3, 2, 3, kFallen}},
         {0, 1, 2, 3},
         {{"P1", 140, red}, {"P0", 152, localRed}, {"P3", 164, red}, {"P2", 176, green}}},
        {"a network team game: a player with a team but no mech yet is in its team's group",
         1,
         1,
         {{0, 0, 1, 0, kAlive}, {1, 1, 0, 0, kNotPlaced}, {2, 1, 0, 2, kAlive}},
         {0, 1, 2},
         {{"P0", 140, localRed}, {"P1", 164, blue}, {"P2", 176, blue}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startPlay(c.kind, c.gameType);
        Stage& s = console->stage;
        for (const Player& p : c.players) {
            if (p.mech == kNotPlaced) {
                // What a station's connection and team choice leave for a player without a mech.
                char name[16];
                std::snprintf(name, sizeof name, "P%d", p.slot);
                s.setActorTypeNameBy(p.slot, name);
                std::snprintf(actor(p.slot).name, sizeof actor(p.slot).name, "%s", name);
                actor(p.slot).actorType = p.slot;
                s.setActorTypeTeamBy(p.slot, p.team);
                actor(p.slot).team = p.team;  // as it reaches an actor below the pool's count
            } else {
                // The slot number spaces the mechs 30000 units apart, so no two are put in the
                // same place.
                addPlayer(p.slot, {30000.0f * p.slot, 0.0f, 0.0f}, p.team);
            }
            actor(p.slot).frags = p.frags;
            actor(p.slot).deaths = p.deaths;
            // The team totals are summed here because the frags are written straight into the
            // actors. In the skirmish team 5 gets 3 + 2 + 1 = 6 and team 3 gets 1. A team of -1
            // must be skipped, as it would index before the array.
            if (p.team >= 0) s.teamFragCount[p.team] += p.frags;
            // Removal comes last, after the scores are written, so the board is tested on scores
            // that must outlast the mech.
            if (p.mech == kFallen) s.removeActorBy(p.slot);
        }
        clearPlayerSlots();
        for (int slot : c.stations) playerSlots[slot].active = 1;
        // No rankOrder is set by hand here, unlike in the tests above, so the election runs once
        // all scores and removals are in place.
        console->electKing();
        draw([](Console& con) { con.drawRankingBoard(); });
        clearPlayerSlots();

        std::vector<BoardRow> rows;
        for (const HudText& t : texts()) {
            // Names start at x 112, while scores and times stand in columns further right, so this
            // keeps one text for each row.
            if (t.x != 112 || t.y < 140) continue;
            uint32_t color = 0;
            // The box belongs to the name when their tops are equal. If none matches, the colour
            // stays 0, which no expected row has, and the comparison fails.
            for (const HudQuad& q : quads())
                if (q.left == 112 && q.right == 528 && q.top == t.y) color = q.color;
            rows.push_back({t.text, t.y, color});
        }
        EXPECT_EQ(rows, c.rows);
        if (c.kind == 0) {
            EXPECT_FLOAT_EQ(text("KILL/DEATH   1/  1").y, 224) << "the wingman's frag on its row";
        }
    }
}

TEST_F(HudTest, LevelBadgesCoverLevelsOneToTwenty) {
    const struct {
        int level;
        bool drawn;
        // Badges are cells of 24 x 16 in a 256 x 256 texture, ten to a row from row 14. The column
        // is (level - 1) % 10 and the row 14 + (level - 1) / 10: level 11 is column 0 of row 15,
        // level 20 is column 9 of row 15.
        float u0, v0;
    } cases[] = {
        {0, false, 0, 0},
        {1, true, 0, 14 * 16.0f / 256},
        {11, true, 0, 15 * 16.0f / 256},
        {20, true, 9 * 24.0f / 256, 15 * 16.0f / 256},
        {25, false, 0, 0},
        {-3, false, 0, 0},
    };
    for (const auto& c : cases) {
        startPlay(0);
        draw([&](Console& con) { con.drawLevelBadgeBy(c.level, 40, 50); });
        const auto q = quads();
        // A mismatch must end the test here, since the checks below read q[0].
        ASSERT_EQ(q.size(), c.drawn ? 1u : 0u) << c.level;
        if (!c.drawn) continue;
        EXPECT_TRUE(near(q[0].u0, c.u0) && near(q[0].v0, c.v0)) << c.level;
        EXPECT_TRUE(near(q[0].u1 - q[0].u0, 24.0f / 256) && near(q[0].v1 - q[0].v0, 16.0f / 256));
        EXPECT_FLOAT_EQ(q[0].left, 40);
        EXPECT_FLOAT_EQ(q[0].right, 64);
        EXPECT_FLOAT_EQ(q[0].bottom, 66);
    }
}

TEST_F(HudTest, MessageBoxFadesWithItsTimer) {
    startPlay(0);
    console->addMessageBy(1, "HELLO");
    console->messageBoxTimer = 0.3f;
    draw([](Console& con) { con.drawMessageLog(); });
    const auto q = quads();
    ASSERT_FALSE(q.empty());
    // The box has half the text's opacity: a timer of 0.3 gives the box alpha 0.15 and the text
    // alpha 0.3.
    EXPECT_EQ(q[0].color, argbOf(0, 0, 0, 0.15f));
    EXPECT_EQ(text("HELLO").color, argbOf(1, 1, 1, 0.3f));

    console->messageBoxTimer = -1.0f;
    draw([](Console& con) { con.drawMessageLog(); });
    // A negative timer must count as alpha 0. The texts may still be recorded, so their alpha is
    // checked and not their absence.
    for (const HudText& t : texts()) EXPECT_EQ(t.color >> 24, 0u) << t.text;
}

// A full ring of five kill lines, oldest first, one every 16 pixels from the box's top.
TEST_F(HudTest, MessageBoxShowsEveryLineOfTheLog) {
    startPlay(0);
    const char* lines[] = {"ONE", "TWO", "THREE", "FOUR", "FIVE"};
    // The line goes in as an argument of "%s", so its own characters are not read as a format.
    for (const char* line : lines) console->addMessageBy(1, "%s", line);
    console->messageBoxTimer = 1.0f;
    draw([](Console& con) { con.drawMessageLog(); });
    const auto q = quads();
    ASSERT_FALSE(q.empty());
    EXPECT_FLOAT_EQ(q[0].top, 36);
    EXPECT_FLOAT_EQ(q[0].bottom, 108);
    for (int n = 0; n < 5; ++n) {
        const HudText t = text(lines[n]);
        EXPECT_FLOAT_EQ(t.x, 32) << lines[n];
        EXPECT_FLOAT_EQ(t.y, 40 + 16 * n) << lines[n];
        EXPECT_EQ(t.size, 8) << lines[n];
    }
}

TEST_F(HudTest, PendingMissionMessageHidesTheLogUntilRead) {
    startPlay(0);
    console->addMessageBy(1, "LOG LINE");
    Stage& s = console->stage;
    s.missionText[3].isValid = 1;
    std::strcpy(s.missionText[3].text, "GO NORTH");
    // The second line of a mission text begins 65 bytes into the same buffer, after the first
    // line's terminator. It is drawn 16 units below the first, at 56.
    std::strcpy(s.missionText[3].text + 65, "FIND THE GATE");
    s.addMissionMessageBy(1, 3, 0, 0);
    console->messageBoxTimer = 1.0f;
    draw([](Console& con) { con.drawMessageLog(); });
    EXPECT_FALSE(drew("LOG LINE"));
    const RealColor& c = realColorPalette[1];
    EXPECT_EQ(text("GO NORTH").color, argbOf(c.red, c.green, c.blue, 1));
    EXPECT_FLOAT_EQ(text("FIND THE GATE").y, 56);

    // A message naming a text outside the table shows nothing and never reads past it.
    s.missionMessageRing.readCount = s.missionMessageRing.writeCount;
    s.addMissionMessageBy(1, 5000, 0, 0);
    draw([](Console& con) { con.drawMessageLog(); });
    // The log stays hidden as well: a pending message holds the box even when it has no text to
    // show.
    EXPECT_TRUE(texts().empty());

    s.missionMessageRing.readCount = s.missionMessageRing.writeCount;
    draw([](Console& con) { con.drawMessageLog(); });
    EXPECT_TRUE(drew("LOG LINE"));
}

TEST_F(HudTest, AMissionMessageHoldsTheBoxOpenForItsTimeThenTheLogReturns) {
    startPlay(0);
    Stage& s = console->stage;
    s.missionText[3].isValid = 1;
    std::strcpy(s.missionText[3].text, "GO NORTH");
    s.addMissionMessageBy(1, 3, 0, 0);
    // Two messages wait together to show that their times run one after the other and not side by
    // side.
    s.addMissionMessageBy(1, 3, 0, 0);
    console->messageBoxTimer = 0.0f;
    frame();
    EXPECT_GT(console->messageBoxTimer, 0.0f) << "the box opens for it";
    // Each message stays for about five seconds. After 4.5 the first is still unread, and 0.6 more
    // carries it past its time. Another 5.1 ends the second, and the last second shows that
    // readCount does not run past the two messages written.
    runFor(4.5f);
    EXPECT_EQ(s.missionMessageRing.readCount, 0);
    runFor(0.6f);
    EXPECT_EQ(s.missionMessageRing.readCount, 1);
    runFor(5.1f);
    EXPECT_EQ(s.missionMessageRing.readCount, 2);
    runFor(1.0f);
    EXPECT_EQ(s.missionMessageRing.readCount, 2);
}

// Adds a way to write an actor's screen position directly, so markers can be tested at exact
// places without the camera projecting anything. As place also makes the actor alive and visible,
// a test that wants it dead or hidden must change that afterwards.
class HudMarkers : public HudTest {
protected:
    // Player slot on screen at (x, y) of the 640 x 480 window.
    void place(int slot, float x, float y) {
        Actor& a = actor(slot);
        a.lifeState = LIFE_ALIVE;
        a.screen.isVisible = 1;
        a.screen.position = {x, y, 100.0f};
    }
};

TEST_F(HudMarkers, NamesTakeTheirTeamSlotsColour) {
    startPlay(1, 1);
    console->teamSlots[0] = 4;
    console->teamSlots[1] = 7;
    console->teamSlots[2] = 9;
    console->cameraMode = 0;
    const struct {
        int slot, team;
        // The colour follows the index in teamSlots, not the team number: index 0 is red, 1 is
        // blue, and the third slot's team 9 is white.
        uint32_t color;
    } cases[] = {{1, 4, kRed}, {2, 7, kBlue}, {3, 9, kWhite}};
    for (const auto& c : cases) {
        addPlayer(c.slot, {0, 0, 0}, c.team);
        place(c.slot, 100.0f * c.slot, 200);
    }
    draw([](Console& con) { con.drawPlayerMarkers(); });
    for (const auto& c : cases) {
        const HudText t = text("P" + std::to_string(c.slot));
        EXPECT_EQ(t.color, c.color) << c.slot;
        EXPECT_FLOAT_EQ(t.y, 184) << c.slot;
    }
}

TEST_F(HudMarkers, OnlyLivingVisibleOtherPlayersAreMarked) {
    startPlay(1);
    console->cameraMode = 0;
    for (int slot = 1; slot <= 3; ++slot) {
        addPlayer(slot, {0, 0, 0});
        place(slot, 100.0f * slot, 200);
    }
    actor(2).lifeState = LIFE_DESTROYED;
    actor(3).screen.isVisible = 0;
    // The local player is alive and in the middle of the screen, so only its being the own player
    // keeps it unmarked.
    place(0, 320, 240);
    draw([](Console& con) { con.drawPlayerMarkers(); });
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].text, "P1");
}

TEST_F(HudMarkers, AFollowedPlayerKeepsItsMarksButLosesItsName) {
    startPlay(3);
    addPlayer(3, {0, 0, 0});
    place(3, 300, 200);
    actor(3).isKing = 1;
    console->followedPlayer = 3;
    draw([](Console& con) { con.drawPlayerMarkers(); });
    EXPECT_TRUE(texts().empty());
    const auto king = quadsOfCell(0, 0.75f, 0.25f, 1.0f);
    ASSERT_EQ(king.size(), 1u);
    // The mark is 64 units wide and centred on the player's x of 300, so it starts at 268, and its
    // lower edge rests on the player's y.
    EXPECT_FLOAT_EQ(king[0].left, 268);
    EXPECT_FLOAT_EQ(king[0].bottom, 200);
}

TEST_F(HudMarkers, ATypingPlayerShowsItsChatMarkAboveItsName) {
    startPlay(1);
    console->cameraMode = 0;
    const struct {
        int slot, state;
        float v0;  // the mark's cell, none when below 0
    } cases[] = {{1, 0, -1}, {2, 1, 0.5f}, {3, 2, 0.625f}, {4, 3, -1}};
    for (const auto& c : cases) {
        addPlayer(c.slot, {0, 0, 0});
        place(c.slot, 100.0f * c.slot, 300);
        actor(c.slot).displayState = c.state;
    }
    draw([](Console& con) { con.drawPlayerMarkers(); });
    for (const auto& c : cases) {
        // Both cells are searched for each slot, so a mark with the wrong cell fails as surely as
        // a missing one. The -1 of states 0 and 3 matches neither, so those slots must show no
        // mark. The mark ends at 284, where the name begins, 16 above the player's 300.
        for (float v0 : {0.5f, 0.625f}) {
            const auto marks = quadsOfCell(0, v0, 0.125f, v0 + 0.125f);
            const bool shown = std::any_of(marks.begin(), marks.end(), [&](const HudQuad& q) {
                return q.left == 100.0f * c.slot - 32 && q.right == 100.0f * c.slot + 32 && q.top == 220 &&
                       q.bottom == 284;
            });
            EXPECT_EQ(shown, v0 == c.v0) << "slot " << c.slot << " cell " << v0;
        }
    }
}

TEST_F(HudMarkers, RankCornerShowsRankTextOrTheLeaderIcon) {
    const struct {
        const char* what;
        // Rank 1 earns the icon only with at least one frag; without any, the rank is written out.
        // In game type 13 the rank does not matter, and the commander flag alone decides on the
        // icon.
        int gameType, rank, frags, commander;
        const char* shown;  // null: an icon or nothing
        bool icon;
    } cases[] = {
        {"second of eight", 0, 2, 3, 0, "2/8 ", false},
        {"the leader", 0, 1, 1, 0, nullptr, true},
        {"first without frags", 0, 1, 0, 0, "1/8 ", false},
        {"platoon private", 13, 2, 3, 0, nullptr, false},
        {"platoon commander", 13, 2, 3, 1, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startPlay(1, c.gameType);
        joinNow();
        console->cameraMode = 1;
        actor(0).frags = c.frags;
        actor(0).isCommander = c.commander;
        actor(0).team = 0;
        console->rankOfPlayer[0] = c.rank;
        console->numOfRankedPlayer = 8;
        draw([](Console& con) { con.drawStatusPanel(); });
        bool cornerIcon = false;
        for (const HudQuad& q : quads())
            if (q.textured && q.left == 576 && q.top == 0 && q.right == 640 && q.bottom == 64) cornerIcon = true;
        EXPECT_EQ(cornerIcon, c.icon);
        if (c.shown) {
            const HudText t = text(c.shown);
            // The text ends at the right edge: four characters of 13 units, the trailing blank
            // included, start at 640 - 52 = 588.
            EXPECT_FLOAT_EQ(t.x, 640 - 13 * 4);
            EXPECT_FLOAT_EQ(t.y, 8);
        } else {
            // The panel may draw other texts, so the check looks for the slash that only a rank
            // would bring.
            for (const HudText& t : texts()) EXPECT_EQ(t.text.find('/'), std::string::npos) << t.text;
        }
    }
}

TEST_F(HudMarkers, StatusPanelWaitsForAPlayerToFollow) {
    startPlay(1);
    joinNow();
    console->cameraMode = 0;
    console->followedPlayer = -1;
    draw([](Console& con) { con.drawStatusPanel(); });
    // The whole recording must be empty, lines and fills included, not just the texts.
    EXPECT_TRUE(gl.device.draws().empty());
}

TEST_F(HudMarkers, CrosshairSitsAtTheCentreAndWidensBetweenShots) {
    startPlay(0);
    joinNow();
    console->cameraMode = 1;
    for (float phase : {0.0f, 0.3f}) {
        actor(0).current.firePhase = phase;
        draw([](Console& con) { con.drawStatusPanel(); });
        // Between shots the half width grows from 32 to 36 and the opacity falls to three
        // quarters: 0.75 * 255 is 191 once the fraction is cut off.
        const float half = phase > 0 ? 36.0f : 32.0f;
        bool found = false;
        for (const HudQuad& q : quadsOfCell(0, 0, 1, 1))
            if (q.left == 320 - half && q.right == 320 + half && q.top == 240 - half && q.bottom == 240 + half) {
                found = true;
                EXPECT_EQ(q.color >> 24, phase > 0 ? 191u : 255u);
            }
        EXPECT_TRUE(found) << phase;
    }
    // The bottom strip of texture 3 spans the screen's bottom.
    const auto strip = quadsOfCell(0, 0.7109375f, 1, 1);
    ASSERT_EQ(strip.size(), 1u);
    EXPECT_FLOAT_EQ(strip[0].left, 0);
    EXPECT_FLOAT_EQ(strip[0].right, 640);
    EXPECT_FLOAT_EQ(strip[0].bottom, 480);
}

TEST_F(HudTest, TeamBarOutlinesTheOwnTeam) {
    startPlay(1, 1);
    console->teamSlots[0] = 4;
    console->teamSlots[1] = 7;
    console->stage.teamFragCount[4] = 3;
    console->stage.teamFragCount[7] = 12;
    console->setLocalPlayerTeamBy(7);
    // All five numbers on the bar differ, so each text can be found by its value and its colour
    // tied to one count.
    console->teamMemberCount[0] = 2;
    console->teamMemberCount[1] = 1;
    console->spectatorCount = 5;
    draw([](Console& con) { con.drawTeamBar(); });
    EXPECT_FLOAT_EQ(text("3").y, 9);
    EXPECT_EQ(text("12").color, kWhite);
    EXPECT_EQ(text("2").color, kRed);
    EXPECT_EQ(text("5").color, kGreen);
    EXPECT_EQ(text("1").color, kBlue);
    int outlines = 0;
    for (const auto& d : gl.device.draws())
        if (d.primitive == platform::render::Primitive::LineStrip) {
            ++outlines;
            // The outline begins just right of the middle, at 320, because team 7 holds the second
            // slot. The vertex is read raw, without the scaling quadOf applies, so 321 holds for a
            // window 640 wide.
            EXPECT_FLOAT_EQ(d.vertices[0].x, 321);
        }
    EXPECT_EQ(outlines, 1);
}

}  // namespace
