#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "engine/PackedColor.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "world/GroundSectionFormat.h"
#include "world/ObjectInfo.h"

// The stage file ("Map/NAME.bfd"): a plain version word (kStageFileVersion), then five sections,
// the first four each behind its length word, every byte after the version through the
// scrambler. The records of sections 2 to 4 and what the game keeps of them; tools/qorvdata
// writes them with the same encoders.

inline constexpr int kStageSectionCount = 5;  // the fifth, the ground, has no length word

inline constexpr int kPlayPointRecordSize = 36;
inline constexpr int kMissionCommandSize = 48;
inline constexpr int kWayPointRecordSize = 20;
inline constexpr int kTriggerRecordSize = 28;
inline constexpr int kActorTypeInfoSize = 88;
inline constexpr int kActorSpawnInfoSize = 92;

inline constexpr int kObjectReadBatch = 56;
inline constexpr int kPlayPointReadBatch = 1820;

// What the Stage holds of them.
inline constexpr int kObjectCapacity = 1000;
inline constexpr int kMultiPlayStartCapacity = 32;
inline constexpr int kItemPointCapacity = 200;
inline constexpr int kMissionCommandCapacity = 10000;
inline constexpr int kWayPointCapacity = 1000;
inline constexpr int kTriggerCapacity = 200;
inline constexpr int kActorTypeInfoCapacity = 16;
inline constexpr int kActorSpawnCapacity = 100;
inline constexpr int kShadingCacheCapacity = 1000000;
inline constexpr int kCharacterPresetCount = 10;  // characters -1 to 9 in an actor type record
inline constexpr int kTeamCapacity = 100;

// Section 1: objects, ObjectInfo records (world/ObjectInfo.h).

// Section 2: a start point or an item point.
enum PlayPointKind : int32_t { PLAY_POINT_START = 0, PLAY_POINT_NETWORK_START = 1, PLAY_POINT_ITEM = 2 };
struct PlayPointRecord {
    int32_t kind;
    int32_t itemType;
    int32_t link;        // a warp zone's destination item point
    int32_t pitchTenth;  // pitch / 10 of a warp zone's arrival
    Vector3 position;
    float pitch;  // first angle, degrees
    float yaw;    // second angle, degrees
};

// A start point in memory: angles in tenths of a degree.
struct StartPoint {
    Vector3 position;
    float pitch;
    float yaw;
};

// An item point in memory (40 bytes): the type after the game type's rules.
struct ItemPoint {
    int32_t type;  // -1: no item
    int32_t link;
    int32_t pitchTenth;
    Vector3 position;
    float pitch;  // tenths of a degree
    float yaw;    // tenths of a degree: a warp zone's arrival yaw, the spin of any other item
    int32_t state;  // kItemPresent or kItemTaken
    float timer;    // seconds since the item was taken, or since it came back
};
inline constexpr int32_t kItemPresent = 0;
inline constexpr int32_t kItemTaken = 1;

// Section 3: the mission.
inline constexpr int kCommandOperandCount = 11;
struct MissionCommand {
    int32_t opcode;
    unsigned char operandBytes[4 * kCommandOperandCount];

    // Operand n counts from 1, the first word after the opcode.
    int32_t intOperand(int n) const;
    float floatOperand(int n) const;
    // The NUL-terminated text from operand n's word on, bounded by the record.
    std::string_view textOperand(int n) const;
    void setIntOperand(int n, int32_t value);
    void setFloatOperand(int n, float value);
    // False when the text and its end do not fit from operand n's word to the record's end.
    bool setTextOperand(int n, std::string_view text);
};

enum MissionOpcode : int32_t {
    COMMAND_ENABLE_TRIGGER = 0,
    COMMAND_DISABLE_TRIGGER = 1,
    COMMAND_FIRE_TRIGGER = 2,
    COMMAND_WAIT = 4,
    COMMAND_WAIT_FOR_TRIGGER = 5,
    COMMAND_FOLLOW_PATH = 7,
    COMMAND_FIRE_TRIGGER_WHEN_TARGETING = 8,
    COMMAND_MISSION_FLAG_OFF = 10,
    COMMAND_MISSION_FLAG_ON = 11,
    COMMAND_RESET_ACTOR = 12,
    COMMAND_SPEED = 13,
    COMMAND_INVULNERABLE = 14,
    COMMAND_SPAWN = 15,
    COMMAND_WRECK_ACTOR = 16,
    COMMAND_REMOVE_ACTOR = 17,
    COMMAND_LOOK_AT_ACTOR = 18,
    COMMAND_LOOK_AT_POINT = 19,
    COMMAND_SWITCH_WEAPON = 20,
    COMMAND_FOLLOW_ACTOR = 21,
    COMMAND_PATH_OFF = 22,
    COMMAND_PATH = 23,
    COMMAND_SUSPEND = 24,
    COMMAND_RELEASE = 25,
    COMMAND_MESSAGE = 26,
    COMMAND_SCENE = 27,
    COMMAND_ANIMATE_OBJECT = 28,
    COMMAND_SOUND = 29,
    COMMAND_SHOW_OBJECT = 30,
    COMMAND_HIDE_OBJECT = 31,
};

struct WayPoint {
    Vector3 position;
    int32_t commandCount;
    int32_t firstCommand;  // filled at load
};

enum TriggerCondition : int32_t { TRIGGER_ON_TIME = 1, TRIGGER_ON_PROXIMITY = 2 };
struct Trigger {
    int32_t wayPointCount;
    int32_t firstWayPoint;  // filled at load
    int32_t enabled;
    int32_t conditionFlags;
    float time;           // mission time, seconds
    float radiusSquared;  // the file's radius r (metres) as (r x 100)^2
    int32_t fired;
};

// Section 4: the computer players' set-ups and the spawn records.
struct ActorTypeInfo {
    int32_t unused;
    int32_t character;  // on file the character + 1 (0 none); in memory the character, -1 none
    char name[32];
    int32_t team;
    int32_t parts[5];  // head, chest, arm, leg, booster
    int32_t items[6];
};

struct ActorSpawnInfo {
    int32_t actorType;
    Vector3 position;
    float pitch;  // tenths of a degree
    float yaw;
    int32_t computerKind;
    int32_t spareValue;
    int32_t armor;
    int32_t shield;
    float topSpeed;      // km/h
    float turnRate;      // degrees per second
    float range;         // metres
    float spareFactor;
    float aimSpread;     // degrees
    int32_t missionFlag; // also the respawn flag of the battle runtime
    float strafeWidth;   // metres
    float climbWidth;    // metres
    float strafePeriod;
    float climbPeriod;
    float keepDistance;
    float burstPause;
    float burstLength;
};

// Field by field, little-endian; the decoders end every text inside its field.
void decodePlayPointRecord(const unsigned char* bytes, PlayPointRecord& out);
void encodePlayPointRecord(const PlayPointRecord& record, unsigned char* bytes);
void decodeMissionCommand(const unsigned char* bytes, MissionCommand& out);
void encodeMissionCommand(const MissionCommand& command, unsigned char* bytes);
void decodeWayPoint(const unsigned char* bytes, WayPoint& out);
void encodeWayPoint(const WayPoint& point, unsigned char* bytes);
void decodeTrigger(const unsigned char* bytes, Trigger& out);  // radius as stored
void encodeTrigger(const Trigger& trigger, unsigned char* bytes);
void decodeActorTypeInfo(const unsigned char* bytes, ActorTypeInfo& out);  // character as stored
void encodeActorTypeInfo(const ActorTypeInfo& info, unsigned char* bytes);
void decodeActorSpawnInfo(const unsigned char* bytes, ActorSpawnInfo& out);
void encodeActorSpawnInfo(const ActorSpawnInfo& info, unsigned char* bytes);

// Whether every value is a number, neither infinite nor NaN.
bool allFinite(std::initializer_list<float> values);

// Item point types: category x 10 + index; category 0 ammunition, 1 armour and shields,
// 2 and 3 power-ups and warp zones.
inline int itemCategoryOf(int type) { return type / 10; }

// The game type's rules for an item point's type, in their order; -1 is no item.
int applyItemRulesBy(int type, bool suddenDeath, bool shotgunArena, bool ionCannonArena, bool rocketArena,
                     bool gladiator);

// The paint of a computer player by its character (hue in degrees, saturation, value of zone 1,
// then of zone 2).
struct PaintPreset {
    float hue1, saturation1, value1, hue2, saturation2, value2;
};
extern const PaintPreset characterPaintPresets[kCharacterPresetCount];

// The forced loadout of the arena game types 2-11: the item of slot 0 and of slot 1 (-1 none);
// false for any other game type.
bool forcedLoadoutOf(int gameType, int& slot0, int& slot1);
// The items a table needs for every forced loadout: numbers 0 to 36.
inline constexpr int kForcedItemCount = 37;
