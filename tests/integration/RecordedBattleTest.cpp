// A battle really recorded: the host of a networked battle starts a recording from its in-game
// menu as a player would, and the file it leaves is played back twice: by the real game from
// the main menu's demo list of a fresh folder, and in this process to the ranking of the
// host's result log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "battle/ResultLog.h"
#include "shell/ScreenState.h"
#include "tests/integration/NetworkBattles.h"
#include "tests/integration/ReplayRuns.h"
#include "tests/integration/StationRuns.h"
#include "tests/support/GameHarness.h"
#include "world/Console.h"

namespace fs = std::filesystem;

namespace {
// Once the host has joined the fight: ESCAPE opens the menu on QUIT, UP twice reaches RECORD,
// ENTER asks for the name, and the name with ENTER starts the recording. All of it falls
// between the fire pairs every station plays.
constexpr const char* kRecordFromTheMenu =
    "1450 key 1 down\n1452 key 1 up\n"
    "1480 key 200 down\n1482 key 200 up\n"
    "1500 key 200 down\n1502 key 200 up\n"
    "1520 key 28 down\n1522 key 28 up\n"
    "1540 text HostBattle\n"
    "1560 key 28 down\n1562 key 28 up\n";

// The replay's log as the host's ranking would write it, each pass of the replay; the last
// one is how the replay ended.
std::string rankingAtTheEnd(GameHarness& game, int gameEnd, bool& ended) {
    std::string last;
    bool playing = false;
    ended = game.runUntil(
        [&] {
            if (!console || console->mode != 4) return playing;
            playing = true;
            char text[4096];
            last.assign(text, formatResultLog(*console, gameEnd, text, sizeof text));
            return false;
        },
        6000);
    return last;
}
}  // namespace

// Two stations, not four, at 1/25 s a pass: the four-station run already costs minutes of the
// test time, and the host's recording holds a joiner's messages as it holds three's.
TEST(RecordedBattle, TheHostsMenuRecordingReplaysToItsLogsRankingHereAndFromTheDemoList) {
    NetworkBattle battle(freeStationPort(), "0.04");
    BattleStation& host = battle.host({}, kRecordFromTheMenu);
    battle.join("127.0.0.1");
    ASSERT_TRUE(battle.waitForTheEnd());
    for (auto& s : battle.stations()) ASSERT_EQ(s->run.wait(Passes{0}), 0) << s->name << s->run.errors();
    const std::string recording = host.game + "/AutoPlay/HostBattle.ape";
    ASSERT_TRUE(fs::exists(recording)) << "the host's menu started a recording";
    const ResultLogLines log = resultLogLinesOf(host.resultLog());
    ASSERT_EQ(log.gameEnd, RESULT_LOG_LIMIT) << host.resultLog();
    ASSERT_EQ(log.playTime.size(), 2u) << host.resultLog();

    // The real game, as a new user would: the demo list plays the recording; ESCAPE leaves it
    // for the main menu.
    {
        ReplayRun t(recording);
        ProgramRun program;
        ASSERT_TRUE(t.run(std::string(kPlayTheDemoList) + "600 key 1 down\n602 key 1 up\n680 quit\n", program))
            << program.errors() << program.output();
        EXPECT_EQ(program.errors().find("Termination"), std::string::npos) << program.errors();
        int firstReplay = -1, lastReplay = -1, menu = -1;
        Frame f;
        for (int n = 5; menu < 0 && t.frame(n, f); n += 5) {
            const bool replay = showsCameraTarget(f) && !showsLoading(f);
            if (replay) {
                if (firstReplay < 0) firstReplay = n;
                lastReplay = n;
            } else if (firstReplay > 0 && !showsLoading(f) && f.litShare() > 0.3) {
                menu = n;
            }
        }
        ASSERT_GT(firstReplay, 0) << "the replay showed its camera target";
        ASSERT_GE(lastReplay - firstReplay, 50) << "the replay ran for frames";
        ASSERT_TRUE(t.frame(lastReplay, f, "recorded-battle-playing.png"));
        EXPECT_GT(f.litShare(), 0.2) << "the stage is drawn";
        EXPECT_GT(menu, 0) << "the menu key left for the main menu";
        if (menu > 0) {
            EXPECT_TRUE(t.frame(menu, f, "recorded-battle-back-at-the-menu.png"));
        }
    }

    // Here: the same list in the game's own loop, to the end of the file, at 1/10 s a pass.
    GameHarness game(0.1);
    const std::string autoPlay = game.gameFolder() + "/AutoPlay";
    fs::remove(autoPlay);  // the link to the demo folder's recordings
    fs::create_directories(autoPlay);
    fs::copy_file(recording, autoPlay + "/HostBattle.ape");
    ASSERT_TRUE(game.setInputScript(kPlayTheDemoList));
    ASSERT_TRUE(game.start());
    bool ended = false;
    const std::string replayed = rankingAtTheEnd(game, log.gameEnd, ended);
    ASSERT_TRUE(ended) << "the replay reached the end of its file";
    EXPECT_EQ(resultLogLinesOf(replayed).lines, log.lines) << replayed << "\n" << host.resultLog();
}
