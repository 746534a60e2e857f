#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/ResultLog.h"
#include "net/PacketChannel.h"
#include "net/SessionLayer.h"
#include "net/LadderCharacter.h"
#include "shell/CommandLine.h"
#include "shell/ShellHooks.h"
#include "tests/support/WorldFiles.h"
#include "tests/unit/battle/BattleFixture.h"
#include "world/ComponentRecords.h"
#include "world/GameSettings.h"
#include "world/StageFileFormat.h"

// A Console whose stage counts as loaded, with a component database of four records of each
// part kind (all values zero but the chests' armour) and the plain equipment items the arena
// types force, driven one logic frame at a time with commands set by the test.
// The skirmish progress and the profile save go to the fixture.
class BattleLogic : public BattleConsole {
public:
    // For tables of set-ups that are handed the console: a join whose messages have gone by,
    // another player.
    void joinNowBy(Console&) {
        joinNow();
        console->centerMessageTimer = 0.0f;
        console->messageBoxTimer = 0.0f;
    }
    void addPlayerBy(Console&, int slot) { addPlayer(slot, {30000.0f * slot, 0.0f, 0.0f}); }

protected:
    void SetUp() override {
        writeComponents();
        try {
            BattleConsole::SetUp();
        } catch (const Terminated& t) {
            FAIL() << t.message;
        }
        gameSettings = GameSettings{};
        ladderCharacter = LadderCharacter{};
        clearResultLogState();
        savedQuickLaunch = quickLaunchMode;
        quickLaunchMode = 0;
        progress = 0;
        saves = 0;
        savedHooks = shellHooks;
        shellHooks.skirmishProgress = [] { return progress; };
        shellHooks.setSkirmishProgress = [](int p) { progress = p; };
        shellHooks.saveProfile = [] { ++saves; };
    }
    void TearDown() override {
        shellHooks = savedHooks;
        quickLaunchMode = savedQuickLaunch;
        clearResultLogState();
        BattleConsole::TearDown();
    }

    // A play as the battle set-up leaves it: kind 0 alone in slot 0, kind 1 hosting in slot 0
    // or joining without a slot (role 1), on a loaded stage of the given game type.
    void startPlay(int kind, int gameType = 0, int role = 0, const char* name = "ACE") {
        Console& c = *console;
        c.startPlayBy(role, kind);
        c.stage.setGameTypeBy(gameType);
        std::snprintf(c.localPlayerName, sizeof c.localPlayerName, "%s", name);
        for (int& p : c.localPartIndex) p = 0;
        for (int& i : c.localItemIndex) i = -1;
        c.localLevel = 1;
        c.localPlayerIndex = role == 1 ? -1 : 0;
        if (c.localPlayerIndex == 0) {
            c.stage.resetActorBy(0);
            c.stage.setActorTypeNameBy(0, c.localPlayerName);
            std::snprintf(c.stage.actorPool[0].name, sizeof c.stage.actorPool[0].name, "%s", c.localPlayerName);
            c.stage.actorPool[0].actorType = 0;
            c.stage.localActorIndex = 0;
        }
        c.rankingPinned = kind == 1 ? 1 : 0;
        c.isStageLoaded = 1;
        c.mode = 2;
        c.modeFrameCount = 1;
        c.viewMode = 1;
        c.requestedViewMode = 1;
        c.spectatorPreset = -1;
        c.localRank = -1;
        c.setLocalPlayerTeamBy(-1);
        c.resetScores();
        c.resetMessageLogBy(60.0f);
        c.resetTeamSlots();
        c.isSkirmishWon = 0;
        c.noSendTimer = 0.0f;
        c.frameTime = 0.05f;
    }

    // One logic frame with the commands the test set; they are cleared after it, as the input
    // of the next frame would.
    void frame() {
        console->processGameLogic();
        lastMenuRequest = console->commands.menuRequest;
        console->clearCommands();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Frames until the world's clock has run the given seconds (at the current frame time).
    void runFor(float seconds) {
        const int n = static_cast<int>(seconds / console->frameTime + 0.5f);
        frames(n);
    }

    // Joins and places the local player at once (fire with the emblem complete: in network
    // play the first frame starts its sending, and the senders finish it).
    void joinNow() {
        if (console->playKind == 1 && !console->isEmblemLoaded) {
            frame();
            console->stage.actorType[console->localPlayerIndex].emblemSendPosition = ActorType::kEmblemPixelCount;
        }
        // A team game's player takes the red team, as the team page would give it.
        if (console->stage.isTeamGame && console->localTeam < 0) console->setLocalPlayerTeamBy(console->getTeamOfSlotBy(0) < 0 ? 0 : console->getTeamOfSlotBy(0));
        console->joinRequested = 1;
        frame();
        ASSERT_TRUE(console->stage.isActorUsedBy(console->localPlayerIndex));
    }

    // Another player's mech in slot, alive at a point, of team team.
    void addPlayer(int slot, Vector3 at, int team = -1) {
        Stage& s = console->stage;
        char name[16];
        std::snprintf(name, sizeof name, "P%d", slot);
        s.setActorTypeBy(slot, name, 0, team < 0 ? slot : team, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1);
        ASSERT_EQ(s.addActorBy(slot, -1, slot, ActorInit{slot, 0, at, 0.0f, 0.0f}), slot);
        s.actorPool[slot].radius = 500.0f;
    }

    // The channel opened for sending as the given slot; sentTypes then lists the types of the
    // records handed to it, oldest first.
    void openChannelAs(int slot) {
        pnInit(1);
        mySlot = slot;
    }
    void closeChannel() {
        sendEnabled = 0;
        mySlot = 0;
    }
    std::vector<int> sentTypes(int slot) const {
        std::vector<int> types;
        for (int n = 0; n < sequenceNumbers[slot]; ++n) types.push_back(sentRecords[slot][n][1]);
        return types;
    }

    Actor& actor(int slot) { return console->stage.actorPool[slot]; }
    std::string logFile() { return readFile(kResultLogFile); }
    bool logExists() { return std::filesystem::exists(dir.file(kResultLogFile)); }

    int lastMenuRequest = 0;  // the leave request the last frame left standing
    static inline int progress = 0;
    static inline int saves = 0;
    ShellHooks savedHooks;
    int savedQuickLaunch = 0;

private:
    void writeComponents() {
        ComponentFileSource source;
        const int sizes[5] = {2728, 2748, 4864, 5108, 6176};
        for (int t = 0; t < 5; ++t)
            for (int i = 0; i < 4; ++i) {
                std::string record(static_cast<size_t>(sizes[t]), '\0');
                record[0] = 'P';
                record[1] = static_cast<char>('0' + i);
                if (t == 1) {
                    // A chest with armour, so that the mechs live.
                    const int32_t armor = 1000;
                    for (int b = 0; b < 4; ++b)
                        record[4 * chestWord::armor + b] = static_cast<char>(armor >> (8 * b) & 0xff);
                }
                source.tables[t].push_back(record);
            }
        // Plain equipment up to the items the arena types force, which a play reads the file for.
        for (int i = 0; i < kForcedItemCount; ++i) {
            std::string record(11800, '\0');
            std::snprintf(record.data(), 64, "IT%02d", i);
            for (int b = 0; b < 4; ++b) record[4 * itemWord::ammoKind + b] = '\xff';
            source.tables[5].push_back(record);
        }
        std::filesystem::create_directories(dir.file("Data"));
        std::ofstream(dir.file("Data/Component.dat"), std::ios::binary) << componentFileBytes(source);
        std::ofstream(dir.file("Data/Item.dat"), std::ios::binary) << itemFileBytes({});
    }
};
