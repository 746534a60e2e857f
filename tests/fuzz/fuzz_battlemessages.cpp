// Battle messages from any slot, of any length and content, into a station that is loading, in
// a battle or playing a replay, with a slot or still without one: nothing is written outside
// its table, and every index the messages set stays within what the stage holds.
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/PacketChannel.h"
#include "net/SessionLayer.h"
#include "net/SessionMessages.h"
#include "tests/fuzz/FuzzBattle.h"
#include "tests/support/PartTables.h"
#include "tools/qorvdata/BattleMessageScenario.h"
#include "world/Console.h"
#include "world/GameSettings.h"
#include "world/StageFileFormat.h"

namespace {
using namespace qorvdata;

constexpr int kParts = 4;
// The items every arena game type forces: a message may name any game type.
constexpr int kItems = kForcedItemCount;
constexpr int kItemPoints = 6;

void setUp(Console& c, uint8_t setting) {
    const int state = setting & 3;
    const int slot = setting >> 4;
    c.startPlayBy(state == BATTLE_FUZZ_REPLAY ? 3 : 1, 1);
    c.playKind = state == BATTLE_FUZZ_REPLAY ? 3 : 1;
    c.mode = state == BATTLE_FUZZ_LOADING ? 1 : 2;
    c.isWaitingForStageInfo = state == BATTLE_FUZZ_LOADING ? 1 : 0;
    c.localPlayerIndex = slot == kBattleFuzzNoSlot ? -1 : slot;
    c.stage.localActorIndex = c.localPlayerIndex;
    c.networkRole = c.localPlayerIndex == 0 ? 0 : 1;
    c.stage.isTeamGame = (setting & kBattleFuzzTeamGame) ? 1 : 0;
    c.stage.missionTime = 45;
    // What the receiver writes of the Console, as a battle's set-up leaves it.
    c.endCode = -1;
    c.resultPhase = 0;
    c.resultTimer = 0.0f;
    c.gameEnded = 0;
    c.leaveTimer = 0.0f;
    c.winnerTeam = 0;
    c.restartCountdown = 0.0f;
    c.serverEndedGame = 0;
    c.itemTimersReceived = 0;
    c.emblemUpdateTimer = 0.0f;
    c.nextMapIndex = 0;
    c.nextGameType = 0;
    c.modeFrameCount = 0;
    gameSettings = GameSettings{};
    gameSettings.map = 0;
    // A message of the last run may have changed the game type, whose forced loadouts the
    // known players' set-up would then not meet.
    c.stage.setGameTypeBy(0);
    // Players 0 and 2 are known; the others arrive through the messages.
    for (int p : {0, 2}) c.stage.setActorTypeBy(p, "Known", 0, p == 0 ? 0 : 1, 1, 1, 1, 1, 1, 2, 3, -1, -1, -1, -1);
    c.stage.numOfItemPoint = kItemPoints;
    for (int i = 0; i < kItemPoints; ++i)
        c.stage.itemPoint[i] = ItemPoint{i == 5 ? -1 : 1, 0, 0, {}, 0, 0, kItemPresent, 0};
    clearPlayerSlots();
    for (PlayerSlot& s : playerSlots) s.active = 1;
    mySlot = static_cast<uint8_t>(c.localPlayerIndex < 0 ? 0 : c.localPlayerIndex);
    pnInit(1);
}

void check(const Console& c) {
    if (gameSettings.map < -1 || gameSettings.map >= mapCount) std::abort();
    fuzzCheckActorTypes(c, kParts, kItems);
    for (int i = 0; i < kItemPoints; ++i)
        if (c.stage.itemPoint[i].state != kItemPresent && c.stage.itemPoint[i].state != kItemTaken) std::abort();
}

}  // namespace

// The battle folder becomes the working folder at the first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzKeepPathsAbsolute(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzBattleFolder folder{"battlemessages"};
    // One Console for the run (making one is slow); every play start resets its players.
    static Console* console = [] {
        Console* c = new Console();
        fuzzUseSmallCollisionPools(*c);
        // Messages only read the part tables: they are filled once.
        fillPartTables(*c, kParts, kItems);
        return c;
    }();
    if (size < 1) return 0;
    setUp(*console, data[0]);
    size_t at = 1;
    for (int n = 0; n < kBattleFuzzMaxRecords && at + kBattleFuzzRecordSize <= size; ++n, at += kBattleFuzzRecordSize) {
        const int sender = static_cast<int8_t>(data[at]);
        const int length = data[at + 1];
        try {
            console->receiveBattleMessageBy(sender, length, data + at + 2);
        } catch (const FuzzTerminated&) {
            std::abort();  // a message never ends the game
        }
    }
    check(*console);
    clearPlayerSlots();
    pnInit(0);
    return 0;
}
