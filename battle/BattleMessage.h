#pragma once
#include <cstdint>

// The 64-byte battle message that keeps the stations' copies of a battle in step: byte 0 is
// the packet channel's sequence number, byte 1 the type, bytes 2-63 the type's payload.
// Little-endian and unaligned; every type is read and written field by field at its offsets,
// and the bytes a type does not use go out as 0.
inline constexpr int kBattleMessageSize = 64;

enum BattleMessageType : uint8_t {
    BMSG_ACTOR_STATE = 0,
    BMSG_STATUS = 1,
    BMSG_PLAYER_ENTRY = 2,
    BMSG_SERVER_END = 3,
    BMSG_FRAG_LIMIT = 4,
    BMSG_TIME_LIMIT = 5,
    BMSG_CHEAT = 6,
    BMSG_CHAT = 7,
    BMSG_CONNECTED = 8,
    BMSG_LEFT = 9,
    BMSG_JOIN_TEAM = 10,
    BMSG_CHANGE_TEAM = 11,
    BMSG_EMBLEM = 12,
    BMSG_COUNTDOWN = 13,
    BMSG_ITEM_TIMERS = 14,
};
inline constexpr int kBattleMessageTypeCount = 15;

// The byte the end and countdown events carry at offset 2; one without it is not an event.
inline constexpr uint8_t kEventMarker = 0xA7;

inline constexpr int kMessageNameLength = 16;  // player names: at most 16 characters and a NUL
inline constexpr int kMessageChatLength = 56;  // chat texts: at most 56 characters and a NUL
inline constexpr int kGuidedRecordCount = 5;
inline constexpr int kEmblemChunkPixels = 16;
inline constexpr int kEmblemLastChunk = 368;  // the first pixel of the last chunk
inline constexpr int kItemTimerPoints = 124;

struct BattleMessage {
    uint8_t bytes[kBattleMessageSize]{};
    uint8_t type() const { return bytes[1]; }
};
static_assert(sizeof(BattleMessage) == kBattleMessageSize);

// Type 0: one guided projectile of an actor's shot slot, 9 bytes.
enum GuidedFlag : uint8_t {
    GUIDED_ACTIVE = 1,
    GUIDED_FIRED = 2,    // fired since the previous state message
    GUIDED_AT_ACTOR = 4, // the target is an actor, else a collision plane
    GUIDED_ARRIVED = 8,  // it has travelled past its computed hit point
};
struct GuidedRecord {
    uint8_t flags{};
    uint16_t target{};  // the actor index, or the hit plane's index + 1 (0 none)
    int16_t x{}, y{}, z{};  // tenths of the position
};
inline constexpr int kGuidedRecordSize = 9;

// Type 0: one actor's motion, weapon, hit and guided projectiles.
struct ActorStateFields {
    uint16_t flags{};       // the actor's flags, low 16 bits; bit 14 the parity of its spawn count
    uint8_t isAlive{};      // bit 0 of byte 4
    uint8_t weaponField{};  // bits 1-3: item slot 0-5, 6 and 7 weapon modes 1 and 2
    uint8_t actor{};        // bits 4-7
    int16_t x{}, y{}, z{};  // position / 10
    uint8_t yaw{}, pitch{};     // angle x 256 / 3600
    int8_t speed[2]{};          // x 10
    uint8_t blend[2]{};         // x 15, nibbles of byte 15 (high first)
    uint8_t thirdAngle{};       // as yaw
    uint8_t hitReport{};        // bit 7 a hit, bit 6 no armour left, bits 0-3 the attacker
    uint8_t hitWeapon{};        // the item index of the hit, 255 none
    GuidedRecord guided[kGuidedRecordCount]{};
};
inline constexpr uint8_t kHitReported = 0x80;
inline constexpr uint8_t kHitDestroyed = 0x40;
inline constexpr uint8_t kHitWithoutWeapon = 255;

// Type 1: one player slot's score and clocks; from slot 0 also the host's map cycle.
struct StatusFields {
    uint8_t slot{};
    int8_t map{}, nextMap{}, gameType{}, nextGameType{};  // -1 without a map cycle or in the result phase
    int16_t stageMap{};
    int32_t missionTime{};
    float missionFraction{};
    int32_t playSeconds{};
    float playFraction{};
    uint32_t askEntryMask{};
    uint32_t askEmblemMask{};
    int16_t frags{}, deaths{};
    int16_t teamFrags[2]{};   // red, blue
    int16_t takenItemPoint{}; // -1 none
    // Bytes 43-55 carry the game-data integrity check, which this system neither computes nor
    // reads: they go out as 0.
};

// Type 2: one player's set-up.
struct PlayerEntryFields {
    char name[kMessageNameLength + 1]{};  // NUL-terminated as read; see nameIsTerminated
    int8_t character{}, team{}, level{};
    uint8_t slot{};
    uint8_t part[5]{};  // component index + 1, 0 none
    uint8_t item[6]{};  // item index + 1, 0 none
    uint8_t hue[10]{}, saturation[10]{}, value[10]{};  // packed paint, part x 2 + zone
};

// Types 3-11 and 13: one event. Which fields a type carries: 3, 4, 5, 13 the marker; 6 slot and
// code; 7 slot, text and team; 8 slot and name; 9 slot; 10 and 11 slot, team and name.
struct EventFields {
    uint8_t marker{};
    uint8_t slot{};
    uint8_t code{};
    int8_t team{};
    char text[kMessageChatLength + 1]{};
    char name[kMessageNameLength + 1]{};
};

// Type 12: 16 pixels of a 24 x 16 emblem.
struct EmblemFields {
    uint8_t slot{};
    int16_t firstPixel{};  // 0-368 in steps of 16; -1 the sender has no emblem
    uint8_t rgb[kEmblemChunkPixels][3]{};
};

// Type 14: the respawn state of up to 124 item points, one nibble each.
struct ItemTimerFields {
    uint8_t value[kItemTimerPoints]{};  // 0 present; n taken with its clock at n x 10 s
};

// Writers fill the whole record (byte 0 left 0 for the channel, byte 1 the type).
void writeActorState(const ActorStateFields& f, BattleMessage& m);
void writeStatus(const StatusFields& f, BattleMessage& m);
void writePlayerEntry(const PlayerEntryFields& f, BattleMessage& m);
void writeEvent(uint8_t type, const EventFields& f, BattleMessage& m);
void writeEmblem(const EmblemFields& f, BattleMessage& m);
void writeItemTimers(const ItemTimerFields& f, BattleMessage& m);

// Readers take the fields of their type; texts without their NUL within the field come back
// false (and cut), so that the receiver can refuse them.
ActorStateFields readActorState(const BattleMessage& m);
StatusFields readStatus(const BattleMessage& m);
bool readPlayerEntry(const BattleMessage& m, PlayerEntryFields& f);
bool readEvent(const BattleMessage& m, EventFields& f);
EmblemFields readEmblem(const BattleMessage& m);
ItemTimerFields readItemTimers(const BattleMessage& m);

// Value encodings shared by the senders and the receiver. Positions beyond what the fields
// hold saturate instead of wrapping; non-numbers encode as 0.
int16_t positionField(float v);              // v / 10, truncated toward zero
uint8_t angleField(float tenths);            // normalised to [0, 3600), x 256 / 3600, truncated
int8_t speedField(float v);                  // v x 10, truncated
uint8_t blendField(float v);                 // 0-1 x 15, truncated
float positionOf(int16_t field);             // x 10
float angleOf(uint8_t field);                // yaw and pitch: x 14.0625, wrapped to (-1800, 1800]
float thirdAngleOf(uint8_t field);           // x 3600 / 255, wrapped the same way
float speedOf(int8_t field);                 // x 0.1
float blendOf(uint8_t nibble);               // x 1 / 15
