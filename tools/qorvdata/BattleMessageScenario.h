#pragma once
#include <cstdint>

// The input of the battle message fuzz target: one setting byte, then records of a sender byte
// (signed), a length byte and the 64 bytes of a message, as the channel hands them out.
namespace qorvdata {

// Setting byte: bits 0-1 the station's state (loading, in a battle, playing a replay), bit 2 a
// team game, bits 4-7 the local slot (15: a joiner the host has not given a slot yet).
enum BattleFuzzState : uint8_t { BATTLE_FUZZ_LOADING = 0, BATTLE_FUZZ_PLAYING = 1, BATTLE_FUZZ_REPLAY = 2 };
inline constexpr uint8_t kBattleFuzzTeamGame = 4;
inline constexpr int kBattleFuzzNoSlot = 15;
inline constexpr int kBattleFuzzRecordSize = 66;
inline constexpr int kBattleFuzzMaxRecords = 64;

inline uint8_t battleFuzzSetting(BattleFuzzState state, bool teamGame, int localSlot) {
    return static_cast<uint8_t>(state | (teamGame ? kBattleFuzzTeamGame : 0) | (localSlot & 15) << 4);
}

}  // namespace qorvdata
