// The result log a launcher's game leaves: its bytes, when it is written and what an
// unwritable folder does.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "battle/BattleMessage.h"
#include "net/PacketChannel.h"
#include "net/SessionLayer.h"
#include "net/SessionMessages.h"
#include "tests/unit/battle/BattleLogicFixture.h"

namespace {

class ResultLog : public BattleLogic {
protected:
    void SetUp() override {
        BattleLogic::SetUp();
        quickLaunchMode = 1;
        std::snprintf(gameSettings.title, sizeof gameSettings.title, "Night");
        gameSettings.map = 3;
        gameSettings.fragLimit = 10;
        gameSettings.timeLimit = 5;
    }
    std::string format(int endCode) {
        char text[4096];
        const size_t n = formatResultLog(*console, endCode, text, sizeof text);
        return std::string(text, n);
    }
    // Ranks the given players: slot, name, team, play seconds, frags, deaths.
    struct Player {
        int slot;
        const char* name;
        int team;
        int seconds, frags, deaths;
    };
    void rank(std::initializer_list<Player> players) {
        for (const Player& p : players) {
            Actor& a = actor(p.slot);
            std::snprintf(a.name, sizeof a.name, "%s", p.name);
            a.team = p.team;
            a.playSeconds = p.seconds;
            a.frags = p.frags;
            a.deaths = p.deaths;
        }
        console->electKing();
    }
};

constexpr const char* kHeader = "GameTitle Night\nMapNo 3\nFragLimit 10\nTimeLimit 5\nMyID ACE\n";

TEST_F(ResultLog, TheHeaderAndOneLinePerRankedPlayerInRankOrder) {
    startPlay(1, 0);
    rank({{0, "ACE", 0, 61, 4, 2}, {1, "Bo", 1, 59, 9, 0}, {2, "Cy", -1, 30, 20, 0}});
    EXPECT_EQ(format(1), std::string(kHeader) + "GameEnd 1\n" +
                             "ID:Bo Team:NOTEAM PlayTime:59 Kill:9 Death:0\n"
                             "ID:ACE Team:NOTEAM PlayTime:61 Kill:4 Death:2\n")
        << "a spectator is not ranked";
    EXPECT_EQ(format(0).substr(std::strlen(kHeader), 10), "GameEnd 0\n");
    EXPECT_EQ(format(2).substr(std::strlen(kHeader), 10), "GameEnd 2\n");
}

TEST_F(ResultLog, TheTeamsAreNamedOnlyForTheTeamTypesOfTheSettings) {
    const struct {
        int settingsType;  // what the game settings say
        int stageType;     // what is being played
        const char* red;
        const char* blue;
    } cases[] = {
        {0, 0, "NOTEAM", "NOTEAM"},  {1, 1, "RED", "BLUE"},       {2, 2, "NOTEAM", "NOTEAM"},
        {3, 3, "RED", "BLUE"},       {5, 5, "RED", "BLUE"},       {7, 7, "RED", "BLUE"},
        {9, 9, "RED", "BLUE"},       {11, 11, "RED", "BLUE"},     {12, 12, "NOTEAM", "NOTEAM"},
        {13, 13, "NOTEAM", "NOTEAM"},  // platoon plays in teams but logs none
        {14, 5, "NOTEAM", "NOTEAM"},   // a custom list's team map
        {14, 4, "NOTEAM", "NOTEAM"},
    };
    for (const auto& c : cases) {
        startPlay(1, c.stageType);
        gameSettings.gameType = c.settingsType;
        rank({{0, "ACE", 0, 1, 2, 0}, {1, "Bo", 1, 1, 1, 0}});
        EXPECT_EQ(format(1), std::string(kHeader) + "GameEnd 1\nID:ACE Team:" + c.red +
                                 " PlayTime:1 Kill:2 Death:0\nID:Bo Team:" + c.blue + " PlayTime:1 Kill:1 Death:0\n")
            << c.settingsType << "/" << c.stageType;
    }
}

TEST_F(ResultLog, NoNameOrTitleForgesALine) {
    startPlay(1, 0);
    std::snprintf(gameSettings.title, sizeof gameSettings.title, "a\nGameEnd 1");
    std::snprintf(console->localPlayerName, sizeof console->localPlayerName, "me\r\x7f");
    rank({{0, "x\nGameEnd 1", 0, 1, 1, 0}, {1, "\xb1\xe8\tK", 1, 1, 0, 0}});
    EXPECT_EQ(format(2),
              "GameTitle a_GameEnd 1\nMapNo 3\nFragLimit 10\nTimeLimit 5\nMyID me__\nGameEnd 2\n"
              "ID:x_GameEnd 1 Team:NOTEAM PlayTime:1 Kill:1 Death:0\n"
              "ID:\xb1\xe8_K Team:NOTEAM PlayTime:1 Kill:0 Death:0\n")
        << "Korean bytes stay, control bytes become '_'";
}

TEST_F(ResultLog, ATitleThatFillsItsFieldEndsAtTheField) {
    startPlay(1, 0);
    std::memset(gameSettings.title, 'T', sizeof gameSettings.title);
    const std::string text = format(0);
    EXPECT_EQ(text.substr(0, 10 + 32 + 1), "GameTitle " + std::string(32, 'T') + "\n");
}

// A frag-limit end with two ranked players writes GameEnd 1 at the start of the frame after
// the result phase began, and nothing more when the game is left 10 s later.
TEST_F(ResultLog, ALimitEndWithSeveralPlayersWritesGameEndOneOnce) {
    startPlay(1, 0);
    joinNow();
    addPlayer(1, {9000, 0, 0});
    console->fragLimit = 10;
    actor(0).frags = 10;
    actor(1).frags = 3;
    actor(1).deaths = 2;
    console->stage.isPlayerListChanged = 1;
    frame();
    ASSERT_EQ(console->resultPhase, 1);
    EXPECT_FALSE(logExists()) << "the log waits for the next frame";
    frame();
    EXPECT_EQ(logFile(), std::string(kHeader) +
                             "GameEnd 1\nID:ACE Team:NOTEAM PlayTime:0 Kill:10 Death:0\n"
                             "ID:P1 Team:NOTEAM PlayTime:0 Kill:3 Death:2\n");
    std::filesystem::remove(dir.file(kResultLogFile));
    int passes = 0;
    while (!lastMenuRequest && passes++ < 400) frame();
    EXPECT_TRUE(lastMenuRequest) << "the launcher's game is left after the result phase";
    EXPECT_FALSE(logExists()) << "written once";
}

TEST_F(ResultLog, ALimitEndAloneWritesGameEndTwo) {
    startPlay(1, 0);
    joinNow();
    console->timeLimit = 1;
    console->stage.missionTime = 60;
    frames(2);
    EXPECT_EQ(logFile(), std::string(kHeader) + "GameEnd 2\nID:ACE Team:NOTEAM PlayTime:0 Kill:0 Death:0\n");
}

// A joining station: the host's end event set the game's end; the log goes out when it leaves.
TEST_F(ResultLog, AJoinerWhoseHostQuitsWritesGameEndTwoAfterThreeSeconds) {
    startPlay(1, 0, 1);
    console->localPlayerIndex = 2;
    std::snprintf(actor(2).name, sizeof actor(2).name, "ACE");
    actor(2).team = 2;
    console->electKing();
    // What the host's end message does on arrival.
    console->endCode = 2;
    console->gameEnded = 1;
    console->leaveTimer = 3.0f;
    console->serverEndedGame = 1;
    runFor(2.9f);
    EXPECT_FALSE(logExists());
    EXPECT_FALSE(lastMenuRequest);
    frames(3);
    EXPECT_TRUE(lastMenuRequest);
    EXPECT_EQ(logFile(), std::string(kHeader) + "GameEnd 2\nID:ACE Team:NOTEAM PlayTime:0 Kill:0 Death:0\n");
}

TEST_F(ResultLog, LeavingARunningGameWritesGameEndZero) {
    const struct {
        int kind, role;
        int ranked;  // players with a team
        const char* end;
    } cases[] = {
        {1, 1, 1, "GameEnd 0\n"},  // a joiner quits
        {1, 0, 2, "GameEnd 0\n"},  // a host of several ends it
        {1, 0, 1, "GameEnd 2\n"},  // a host alone ends it
        {0, 0, 1, "GameEnd 2\n"},  // a single player ends it
    };
    for (const auto& c : cases) {
        clearResultLogState();
        std::filesystem::remove(dir.file(kResultLogFile));
        startPlay(c.kind, 0, c.role);
        if (c.role == 1) console->localPlayerIndex = 3;
        for (int p = 0; p < c.ranked; ++p) actor(p == 0 ? console->localPlayerIndex : 5).team = 1 + p;
        console->electKing();
        console->menuOpen = 1;  // the menu's quit leaves the request standing
        console->commands.menuRequest = 1;
        frame();
        runFor(3.1f);
        ASSERT_TRUE(logExists()) << c.kind << c.role << c.ranked;
        EXPECT_NE(logFile().find(c.end), std::string::npos) << c.kind << c.role << c.ranked << "\n" << logFile();
    }
}

TEST_F(ResultLog, OutsideALauncherGameNothingIsWritten) {
    quickLaunchMode = 0;
    startPlay(1, 0);
    joinNow();
    console->timeLimit = 1;
    console->stage.missionTime = 60;
    frames(2);
    console->commands.menuRequest = 1;
    console->menuOpen = 1;
    frame();
    runFor(3.5f);
    EXPECT_FALSE(logExists());
}

TEST_F(ResultLog, AnUnwritableFolderLeavesNoLogAndTheGameGoesOn) {
    if (geteuid() == 0) {
        // Root writes anywhere: the log's place is taken by a folder instead.
        std::filesystem::create_directories(dir.file(std::string(kResultLogFile) + "/x"));
    } else {
        ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    }
    startPlay(1, 0);
    joinNow();
    console->timeLimit = 1;
    console->stage.missionTime = 60;
    frames(3);
    EXPECT_EQ(console->resultPhase, 1) << "the result phase runs on";
    EXPECT_EQ(resultLogWritten, 1);
    chmod(dir.path().c_str(), 0755);
    EXPECT_FALSE(std::filesystem::is_regular_file(dir.file(kResultLogFile)));
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path(), ignored))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A joining station's result phase comes from the host's limit event, through the receiver.
class JoinerLimitEnd : public ResultLog {
protected:
    void SetUp() override {
        ResultLog::SetUp();
        clearPlayerSlots();
        networkActive = 1;
    }
    void TearDown() override {
        networkActive = 0;
        clearPlayerSlots();
        ResultLog::TearDown();
    }
    // The host's event of that type, as the packet channel delivers it.
    static void arrive(int slot, uint8_t type, uint8_t sequence) {
        EventFields f;
        f.marker = kEventMarker;
        BattleMessage m;
        writeEvent(type, f, m);
        PlayerSlot& s = playerSlots[slot];
        s.active = 1;
        s.dpid = 100 + static_cast<uint32_t>(slot);
        s.waiting = 1;
        s.size = 64;
        std::memcpy(s.data, m.bytes, 64);
        s.data[0] = sequence;
    }
};

TEST_F(JoinerLimitEnd, WritesItsLogAtThePhasesStartAsTheHostDoes) {
    startPlay(1, 0, 1);
    console->localPlayerIndex = 1;
    std::snprintf(actor(1).name, sizeof actor(1).name, "ACE");
    actor(1).team = 1;
    actor(0).team = 0;
    std::snprintf(actor(0).name, sizeof actor(0).name, "Host");
    actor(0).frags = 10;
    console->electKing();
    console->stage.missionTime = 40;  // the host's limit came after the map's first seconds
    arrive(0, BMSG_FRAG_LIMIT, 0);
    frame();
    ASSERT_EQ(console->resultPhase, 1);
    frame();
    EXPECT_EQ(logFile(), std::string(kHeader) +
                             "GameEnd 1\nID:Host Team:NOTEAM PlayTime:0 Kill:10 Death:0\n"
                             "ID:ACE Team:NOTEAM PlayTime:0 Kill:0 Death:0\n");
}

}  // namespace
