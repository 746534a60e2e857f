#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/BattleMessage.h"
#include "engine/MathFunction.h"
#include "net/PacketChannel.h"
#include "net/SessionLayer.h"
#include "net/SessionMessages.h"
#include "shell/CharacterProfiles.h"
#include "shell/MapInfo.h"
#include "tests/support/PartTables.h"
#include "tests/unit/world/WorldTestSupport.h"
#include "world/ConsoleFiles.h"
#include "world/GameSettings.h"

// A networked battle as one station sees it: a Console in a game folder of its own with a
// database of four records of every part and ten items, three maps, playing as the joiner in
// slot 1 of a session whose host is slot 0. The packet channel may send (its transport is
// absent, so nothing leaves the process); what it sent is read back from its history.
class BattleNet : public ConsoleWorld {
protected:
    static constexpr int kLocal = 1;
    static constexpr int kParts = 4;
    static constexpr int kItems = 10;

    void SetUp() override {
        ConsoleWorld::SetUp();
        initMathFunction();
        savedSettings = gameSettings;
        savedMapCount = mapCount;
        std::memcpy(savedMaps, mapInfo, sizeof savedMaps);
        std::memcpy(savedProfiles, characterProfiles, sizeof savedProfiles);
        savedProfileCount = characterProfileCount;
        std::memset(characterProfiles, 0, sizeof characterProfiles);
        characterProfileCount = kMaxCharacterProfiles;
        mapCount = 3;
        const char* names[] = {"Dunes", "Arena", "Canyon"};
        for (int i = 0; i < 3; ++i) std::snprintf(mapInfo[i].name, sizeof mapInfo[i].name, "%s", names[i]);
        gameSettings = GameSettings{};
        make();
        Console& c = *console;
        fillPartTables(c, kParts, kItems);
        c.startPlayBy(1, 1);
        c.localPlayerIndex = kLocal;
        c.stage.localActorIndex = kLocal;
        c.mode = 2;
        gameSettings.map = 0;

        clearPlayerSlots();
        networkActive = 0;
        mySlot = kLocal;
        pnInit(1);
        for (int slot : {0, kLocal}) playerSlots[slot].active = 1;
    }
    void TearDown() override {
        if (console && console->autoPlayFile) {
            std::fclose(console->autoPlayFile);
            console->autoPlayFile = nullptr;
        }
        clearPlayerSlots();
        sendEnabled = 0;
        mySlot = 0;
        pnInit(0);
        sendEnabled = 0;
        gameSettings = savedSettings;
        mapCount = savedMapCount;
        std::memcpy(mapInfo, savedMaps, sizeof savedMaps);
        std::memcpy(characterProfiles, savedProfiles, sizeof savedProfiles);
        characterProfileCount = savedProfileCount;
        ConsoleWorld::TearDown();
    }

    Console& c() { return *console; }
    Stage& stage() { return console->stage; }
    Actor& actor(int slot) { return console->stage.actorPool[slot]; }

    // A player's set-up as its entry would give it: parts 1, items 2 and 3, team as given.
    void knowPlayer(int slot, int team, const char* name = "Rival") {
        stage().setActorTypeBy(slot, name, 0, team, 1, 1, 1, 1, 1, 2, 3, -1, -1, -1, -1);
        std::snprintf(actor(slot).name, sizeof actor(slot).name, "%s", name);
    }

    // The records this station has handed to the channel since the fixture began, oldest first.
    std::vector<BattleMessage> sent() const {
        std::vector<BattleMessage> out;
        const int next = sequenceNumbers[kLocal] < 0 ? 0 : sequenceNumbers[kLocal];
        for (int n = 0; n < next; ++n) {
            BattleMessage m;
            std::memcpy(m.bytes, sentRecords[kLocal][n], sizeof m.bytes);
            out.push_back(m);
        }
        return out;
    }
    BattleMessage lastSent() const {
        std::vector<BattleMessage> all = sent();
        return all.empty() ? BattleMessage{} : all.back();
    }

    // The Console's bytes, to show that a message changed nothing (or only what it should).
    std::vector<unsigned char> snapshot() const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(console.get());
        return std::vector<unsigned char>(bytes, bytes + sizeof(Console));
    }
    // Offsets of the bytes that differ.
    static std::vector<size_t> changedBytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        std::vector<size_t> out;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i]) out.push_back(i);
        return out;
    }
    template <typename T>
    size_t offsetOf(const T& member) const {
        return static_cast<size_t>(reinterpret_cast<const unsigned char*>(&member) -
                                   reinterpret_cast<const unsigned char*>(console.get()));
    }

    void receive(int sender, const BattleMessage& m, int length = kBattleMessageSize) {
        console->receiveBattleMessageBy(sender, length, m.bytes);
    }

    // Recording into a file of the test's folder; the records are read back unscrambled.
    void startRecording() {
        console->autoPlayFile = std::fopen(dir.file("rec.ape").c_str(), "wb");
        ASSERT_NE(console->autoPlayFile, nullptr);
        console->isRecording = 1;
    }
    std::vector<AutoPlayRecord> recorded() {
        std::fflush(console->autoPlayFile);
        std::vector<AutoPlayRecord> out;
        FILE* f = std::fopen(dir.file("rec.ape").c_str(), "rb");
        AutoPlayRecord r;
        while (f && readAutoPlayRecordFrom(f, r)) out.push_back(r);
        if (f) std::fclose(f);
        return out;
    }

    GameSettings savedSettings{};
    int savedMapCount = 0;
    MapInfo savedMaps[kMaxMaps]{};
    CharacterProfile savedProfiles[kMaxCharacterProfiles];
    int savedProfileCount = 0;
};

// Message builders for the tests.
inline BattleMessage stateOf(const ActorStateFields& f) {
    BattleMessage m;
    writeActorState(f, m);
    return m;
}
inline BattleMessage statusOf(const StatusFields& f) {
    BattleMessage m;
    writeStatus(f, m);
    return m;
}
inline BattleMessage eventOf(uint8_t type, const EventFields& f) {
    BattleMessage m;
    writeEvent(type, f, m);
    return m;
}
inline EventFields markedEvent() {
    EventFields f;
    f.marker = kEventMarker;
    return f;
}
