// LAN games through the arena lobby's menus: A, the real game in this process, hosts from the
// create panel with a one-minute time limit; B, a qorvgame run beside it, searches the LAN from
// the join panel, finds A's session in the list and joins it. Both fight until A's time limit
// ends the round; the result phase's ranking board shows the same players in the same order
// on both, and after the round of a team game both show the same teams.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/SessionMessages.h"
#include "platform/base/Counter.h"
#include "shell/ScreenState.h"
#include "tests/integration/ArenaRuns.h"
#include "tests/support/GameHarness.h"
#include "world/Console.h"

namespace fs = std::filesystem;

namespace {
constexpr int kI = 23;
// A battle frame counts at most 1/15 s: A's frames of 0.02 s take this much more once both
// fight, so that the minute runs in 900 passes.
constexpr double kBattleFrameExtra = 1.0 / 15.0 - 0.02;

bool bright(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
// The board's names are near white; its red rows and the world behind them are not.
bool white(const unsigned char* p) { return p[0] > 170 && p[1] > 170 && p[2] > 170; }

bool inBattle() {
    return screenState == SCREEN_IN_GAME && console && console->mode == 2 && console->isStageLoaded == 1;
}

// Fire opens the battle's menu on its join and fire again joins.
std::string fireToJoin(int pass) {
    return std::to_string(pass) + " button 1 down\n" + std::to_string(pass + 2) + " button 1 up\n" +
           std::to_string(pass + 30) + " button 1 down\n" + std::to_string(pass + 32) + " button 1 up\n";
}
// The pairs repeat for a station still loading at the first.
std::string joinTheFight(int from) {
    std::string s;
    for (int pass = from; pass < from + 600; pass += 200) s += fireToJoin(pass);
    return s;
}

// The newest frame a run has captured so far.
bool newestFrame(const std::string& folder, Frame& out, std::string& path) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".png" && e.path().string() > path) path = e.path().string();
    return !path.empty() && readPng(path, out);
}

// The names column of the ranking board's first two rows (from y 140, 12 apart, names from x 112).
struct BoardNames {
    std::vector<bool> mask;
    int lit = 0;
    explicit BoardNames(const Frame& f) {
        for (int y = 140; y < 164; ++y)
            for (int x = 112; x < 252; ++x) {
                const bool on = white(f.at(x, y));
                mask.push_back(on);
                lit += on;
            }
    }
    int differences(const BoardNames& other) const {
        int n = 0;
        for (size_t i = 0; i < mask.size() && i < other.mask.size(); ++i) n += mask[i] != other.mask[i];
        return n;
    }
};

// The counts under the team bar (x 281-359, y 27-41): the members of red in red, the
// spectators in green and the members of blue in blue.
struct TeamCounts {
    std::vector<bool> mask;
    int lit = 0;
    explicit TeamCounts(const Frame& f) {
        for (int y = 27; y < 42; ++y)
            for (int x = 281; x < 359; ++x) {
                const unsigned char* p = f.at(x, y);
                const bool on = x < 307   ? p[0] > 200 && p[1] < 100 && p[2] < 120
                                : x < 333 ? p[1] > 200 && p[0] < 120 && p[2] < 150
                                          : p[2] > 230 && p[0] < 100 && p[1] < 100;
                mask.push_back(on);
                lit += on;
            }
    }
    // Close enough to read alike: the same digits differ only at a few edges.
    bool sameAs(const TeamCounts& other) const {
        int n = 0;
        for (size_t i = 0; i < mask.size() && i < other.mask.size(); ++i) n += mask[i] != other.mask[i];
        return lit > 20 && n <= lit / 4;
    }
};

// The clock's digits at the top right, which a round shows and its result phase does not.
bool showsTheClock(const Frame& f) { return f.count(391, 8, 460, 24, bright) > 30; }

// Fire three times from pass `from`: the menu on its join, the team page, the team it opens on.
std::string pickTheTeam(int from) {
    std::string s;
    for (int pass : {from, from + 30, from + 60})
        s += std::to_string(pass) + " button 1 down\n" + std::to_string(pass + 2) + " button 1 up\n";
    return s;
}

// A hosting from its create panel and B joining from its join panel, B's session port given
// to A; each step waits for what it needs, so that the two games meet on a busy machine.
struct ArenaLanGame : ::testing::Test {
    GameHarness a;  // first: its fixed clock is the process's
    ArenaRun b;
    ProgramRun bRun;

    void SetUp() override {
        b.captureEvery = 10;
        char ports[96];
        std::snprintf(ports, sizeof ports, "\"SessionPort\"=dword:%08x\n", b.sessionPort);
        std::ofstream(a.folder() + "/registry.ini", std::ios::app) << "[SOFTWARE\\QorvArena\\SelectServer]\n" << ports;
    }

    // A's passes paced to the wall clock, each adding `extra` seconds to the frame time, until
    // done says so or B ends.
    bool paced(const std::function<bool()>& done, int maxPasses, double extra, int milliseconds) {
        const auto begin = std::chrono::steady_clock::now();
        const int first = a.passes();
        return a.runUntil(
            [&] {
                std::this_thread::sleep_until(begin + std::chrono::milliseconds(milliseconds * (a.passes() - first)));
                if (extra > 0.0) platform::advanceFixedCounter(extra);
                return done() || !bRun.running();
            },
            maxPasses);
    }

    // A hosts with its create panel's clicks (after the pilot, the lobby and the panel, from
    // pass 500 on, then LAN creation at 620) and plays `inTheBattle` once in its battle; B
    // searches the LAN meanwhile, until it lists A's session, and Return joins it.
    void hostAndJoin(const std::string& createPanel, const std::string& inTheBattle) {
        ASSERT_TRUE(a.setInputScript(kCreateAce + press(320, kM) + press(420, kC) + createPanel + press(620, kI)));
        ASSERT_TRUE(a.start());
        // B, at once beside A: the arena lobby and its join panel (J). B stays until the test
        // has seen what it checks.
        ASSERT_TRUE(b.start(createPilot("Bea") + press(320, kM) + press(420, kJ), bRun, 0));
        ASSERT_TRUE(a.runUntil(inBattle, 3000)) << "screen " << screenState;
        Console& c = *console;
        EXPECT_EQ(c.playKind, 1);
        EXPECT_EQ(c.networkRole, 0) << "A hosts";
        EXPECT_EQ(c.timeLimit, 1);
        ASSERT_TRUE(a.setInputScript(inTheBattle));

        const auto listsA = [](const Frame& f) { return f.count(52, 140, 150, 156, bright) > 15; };
        const auto bFrames = b.dir.file("frames");
        Frame listed;
        std::string listedPath;
        const auto searched = [&] {
            listedPath.clear();
            // Frames after the join panel (J at pass 420 presents frame 459), not the title's letters.
            return bRun.running() && newestFrame(bFrames, listed, listedPath) && frameNumberOf(listedPath) > 500 &&
                   listsA(listed);
        };
        bool found = false;
        for (int search = 0; search < 6 && !found; ++search) {
            giveInput(b.dir.file("script.txt"), press(1, kI));
            found = a.runUntil(
                        [&] {
                            std::this_thread::sleep_for(std::chrono::milliseconds(40));
                            return searched() || !bRun.running();
                        },
                        400) &&
                    searched();
        }
        ASSERT_TRUE(found) << "B lists A's session\n" << bRun.errors();
        keepForInspection(listedPath, "arena-lan-list.png");
        EXPECT_LT(listed.count(52, 164, 150, 180, bright), 5) << "one session only";
        // Return joins once the panel's search is done; before, it is refused: again then,
        // until A's session holds B.
        const auto slotsTaken = [] { return hostedPlayerCount; };
        for (int tries = 0; tries < 10 && slotsTaken() < 2 && bRun.running(); ++tries) {
            giveInput(b.dir.file("script.txt"), press(1, kReturn));
            a.runUntil(
                [&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(40));
                    return slotsTaken() >= 2 || !bRun.running();
                },
                100);
        }
        ASSERT_GE(slotsTaken(), 2) << "B joined A's session\n" << bRun.errors();
    }
};
}  // namespace

TEST_F(ArenaLanGame, BFindsTheHostInTheLanListAndBothEndTheRoundAlike) {
    // A's create panel: the time limit typed as 1.
    ASSERT_NO_FATAL_FAILURE(
        hostAndJoin(clickAt(540, 190, 326) + erase(550, 3) + "570 text 1\n" + press(580, kReturn), joinTheFight(20)));
    Console& c = *console;
    giveInput(b.dir.file("script.txt"), joinTheFight(150));

    // A's passes slower than B's frames while B finds its way in, so that A's minute does not
    // run out before B is there; then at 50 a second. How many passes B spends loading and
    // waiting for A's stage follows the wall clock, so its pairs above can all go by before it
    // shows the battle: fire again every four seconds until A ranks it.
    int lastFire = a.passes();
    const auto bRanked = [&] {
        if (c.numOfRankedPlayer >= 2) return true;
        if (a.passes() - lastFire >= 100) {
            giveInput(b.dir.file("script.txt"), fireToJoin(1));
            lastFire = a.passes();
        }
        return false;
    };
    ASSERT_TRUE(paced(bRanked, 6000, 0.0, 40)) << bRun.errors();
    ASSERT_TRUE(bRun.running()) << bRun.errors() << bRun.output();
    ASSERT_EQ(c.numOfRankedPlayer, 2) << "both in the fight";
    EXPECT_LT(c.stage.missionTime, 50) << "B joined well before the limit";

    ASSERT_TRUE(paced([&] { return c.resultPhase == 1; }, 2000, kBattleFrameExtra, 20)) << "mission " << c.stage.missionTime;
    EXPECT_EQ(c.endCode, 1) << "the time limit ended the round";
    EXPECT_GE(c.stage.missionTime, 60);
    // Two seconds into A's result phase (of ten), each shows the ranking board.
    a.captureFrames(5);
    paced([] { return false; }, 100, kBattleFrameExtra, 20);
    ASSERT_EQ(c.resultPhase, 1);
    EXPECT_EQ(c.numOfRankedPlayer, 2);
    std::string aPath, bPath;
    Frame aBoard, bBoard;
    ASSERT_TRUE(newestFrame(a.folder() + "/frames", aBoard, aPath));
    ASSERT_TRUE(newestFrame(b.dir.file("frames"), bBoard, bPath));
    keepForInspection(aPath, "arena-lan-a-result.png");
    keepForInspection(bPath, "arena-lan-b-result.png");
    const BoardNames aNames(aBoard), bNames(bBoard);
    EXPECT_GT(aNames.lit, 40) << "two names on A's board";
    EXPECT_GT(bNames.lit, 40) << "two names on B's board";
    // Antialiased glyphs over other backgrounds differ at a few edges; the names swapped
    // differ at most of their pixels.
    EXPECT_LE(bNames.differences(aNames), aNames.lit / 3) << "the same players in the same order on both";
    bRun.terminate();
}

// The stations end their result phases one after the other. Each must end with the other's
// player where that station has put it: by the rules of the round, a spectator until it
// picks a team again. The one that restarts first still hears the other's old team for a
// moment; the other's restart must undo it.
TEST_F(ArenaLanGame, AfterATimeLimitRoundOfATeamGameBothShowTheSameTeams) {
    // A's create panel: the next game type (TEAM DEATH MATCH) and the time limit typed as 1;
    // in the battle A takes the red team the team page offers first.
    ASSERT_NO_FATAL_FAILURE(hostAndJoin(clickAt(500, 240, 258) + clickAt(540, 190, 326) + erase(550, 3) +
                                            "570 text 1\n" + press(580, kReturn),
                                        pickTheTeam(20)));
    Console& c = *console;
    ASSERT_TRUE(c.stage.isTeamGame);
    // B's picks once it holds its slot (before, fire would open the quit page): the team page
    // opens on blue, red having a member.
    ASSERT_TRUE(paced([&] { return std::strcmp(c.stage.actorPool[1].name, "Bea") == 0; }, 3000, 0.0, 40))
        << bRun.errors();
    ASSERT_TRUE(paced([&] { return c.teamMemberCount[0] == 1; }, 500, 0.0, 40)) << "A in red";
    // B is counted from the frame its connection arrives: a spectator until it picks.
    EXPECT_EQ(c.spectatorCount, 1) << "A counts B";
    a.captureFrames(5);
    const auto bFrames = b.dir.file("frames");
    std::string aPath, bPath;
    Frame aFrame, bFrame;
    // Both boards read alike once B's frames have caught up.
    const auto alike = [&] {
        aPath.clear();
        bPath.clear();
        return newestFrame(a.folder() + "/frames", aFrame, aPath) && newestFrame(bFrames, bFrame, bPath) &&
               TeamCounts(aFrame).sameAs(TeamCounts(bFrame));
    };
    // The team page opens on the team with fewer members by what B knows: B picks once its
    // board, like A's, shows A in red. Its first picks can still go by while its emblem goes
    // out (fire joins only after it), so they are given again once B's own passes have taken
    // the last ones; once B plays, fire only shoots.
    ASSERT_TRUE(paced(alike, 3000, 0.0, 40)) << "B's board shows A in red\n" << bRun.errors();
    keepForInspection(aPath, "arena-lan-team-a-arrival.png");
    keepForInspection(bPath, "arena-lan-team-b-arrival.png");
    const auto bPass = [&] { return frameNumberOf(newestFrame(bFrames)); };
    giveInput(b.dir.file("script.txt"), pickTheTeam(1));
    int lastPick = bPass();
    const auto bInBlue = [&] {
        if (c.teamMemberCount[1] == 1) return true;
        if (bPass() - lastPick >= 150) {
            giveInput(b.dir.file("script.txt"), pickTheTeam(1));
            lastPick = bPass();
        }
        return false;
    };
    const bool picked = paced(bInBlue, 3000, 0.0, 40);
    if (!picked) keepForInspection(newestFrame(bFrames), "arena-lan-team-b-pick.png");
    ASSERT_TRUE(picked) << "B in blue, B at pass " << bPass() << "\n" << bRun.errors();
    EXPECT_EQ(c.teamMemberCount[0], 1);
    EXPECT_LT(c.stage.missionTime, 50) << "B joined well before the limit";

    ASSERT_TRUE(paced(alike, 500, 0.0, 20)) << "both show 1 red, 1 blue";
    keepForInspection(aPath, "arena-lan-team-a-fight.png");
    keepForInspection(bPath, "arena-lan-team-b-fight.png");

    ASSERT_TRUE(paced([&] { return c.resultPhase == 1; }, 2000, kBattleFrameExtra, 20)) << "mission " << c.stage.missionTime;
    EXPECT_EQ(c.endCode, 1) << "the time limit ended the round";
    // A's result phase runs at 1/15 s a pass, three times B's: A starts the next round first,
    // and B's last states of the round reach it there.
    ASSERT_TRUE(paced([&] { return c.resultPhase == 0; }, 400, kBattleFrameExtra, 20));
    const int bFirstAfter = frameNumberOf(newestFrame(bFrames));
    Frame bNow;
    std::string bNowPath;
    const auto bRestarted = [&] {
        bNowPath.clear();
        return newestFrame(bFrames, bNow, bNowPath) && frameNumberOf(bNowPath) > bFirstAfter && showsTheClock(bNow);
    };
    ASSERT_TRUE(paced(bRestarted, 1000, 0.0, 20)) << "B's round ends too\n" << bRun.errors();
    // A second for B's word to arrive and both boards to be drawn.
    paced([] { return false; }, 50, 0.0, 20);
    const bool agreed = paced(alike, 500, 0.0, 20);
    keepForInspection(aPath, "arena-lan-team-a-next.png");
    keepForInspection(bPath, "arena-lan-team-b-next.png");
    EXPECT_TRUE(agreed) << "both boards show the same teams";
    EXPECT_EQ(c.teamMemberCount[0], 0) << "A's board";
    EXPECT_EQ(c.teamMemberCount[1], 0) << "A's board";
    EXPECT_EQ(c.spectatorCount, 2) << "A's board";
    EXPECT_EQ(c.stage.actorPool[1].team, -1);
    EXPECT_FALSE(c.stage.isActorUsedBy(1)) << "no mech of B's old round on A";
    bRun.terminate();
}
