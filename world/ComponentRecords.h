#pragma once
#include <cstdint>
#include <cstring>

#include "engine/ByteOrder.h"
#include "engine/Unit.h"
#include "engine/Vector3.h"

class Shape;

// The component database (Data/Component.dat) and the pick-up item types (Data/Item.dat).
// Every record is kept as its file image and read by word position: this header names every
// word the game reads, and tools/qorvdata writes the files with the same names.

inline constexpr int32_t kComponentFileVersion = 4612;
inline constexpr int32_t kItemFileVersion = 4609;
inline constexpr int kComponentTableCapacity = 50;
inline constexpr int kItemTypeCapacity = 200;

inline constexpr int kComponentNameSize = 64;
inline constexpr int kUnitPartInfoWords = 17;  // shape name (64 bytes) and the position scale
inline constexpr int kUnitPoseInfoWords = 16;  // skeleton name (64 bytes)

// A record's bytes as stored; word n is the 32-bit value at byte 4 n.
template <int Size>
struct RecordImage {
    static_assert(Size % 4 == 0);
    static constexpr int kSize = Size;
    static constexpr int kWordCount = Size / 4;

    alignas(4) unsigned char bytes[Size];

    int32_t intAt(int word) const { return loadI32(bytes + 4 * word); }
    float floatAt(int word) const { return loadF32(bytes + 4 * word); }
    Vector3 vectorAt(int word) const { return Vector3{floatAt(word), floatAt(word + 1), floatAt(word + 2)}; }
    // A text field; the loaders end every text field of a record inside its bytes.
    const char* textAt(int word) const { return reinterpret_cast<const char*>(bytes + 4 * word); }
    const char* name() const { return textAt(0); }

    void setIntAt(int word, int32_t value) { storeI32(bytes + 4 * word, value); }
    void setFloatAt(int word, float value) { storeF32(bytes + 4 * word, value); }
    void setVectorAt(int word, const Vector3& v) {
        setFloatAt(word, v.x);
        setFloatAt(word + 1, v.y);
        setFloatAt(word + 2, v.z);
    }
    // False (field untouched) when the text and its end do not fit the field's bytes.
    bool setTextAt(int word, int fieldBytes, const char* text) {
        const size_t length = std::strlen(text);
        if (length >= static_cast<size_t>(fieldBytes)) return false;
        std::memset(bytes + 4 * word, 0, static_cast<size_t>(fieldBytes));
        std::memcpy(bytes + 4 * word, text, length);
        return true;
    }
    // Ends a text field at its last byte, so a text without its end is cut there.
    void endTextAt(int word, int fieldBytes) { bytes[4 * word + fieldBytes - 1] = 0; }
};

// Where a record keeps the part and pose lists of one model, in each of its variants (parts:
// near and far; weapons: cockpit, near and far), as Unit::loadFrom takes them.
struct ModelListLayout {
    int variantCount;
    int partCountWord;  // + variant
    int partListWord;   // + variant x partCapacity x 17
    int partCapacity;
    int poseCountWord;  // + variant
    int poseListWord;   // + variant x poseCapacity x 16
    int poseCapacity;

    int partCountWordOf(int variant) const { return partCountWord + variant; }
    int partWordOf(int variant, int index) const {
        return partListWord + (variant * partCapacity + index) * kUnitPartInfoWords;
    }
    int poseCountWordOf(int variant) const { return poseCountWord + variant; }
    int poseWordOf(int variant, int index) const {
        return poseListWord + (variant * poseCapacity + index) * kUnitPoseInfoWords;
    }
};

// Detail variants of the part models and views of the weapon models.
inline constexpr int kPartVariantNear = 0;
inline constexpr int kPartVariantFar = 1;
inline constexpr int kWeaponViewCockpit = 0;
inline constexpr int kWeaponViewNear = 1;
inline constexpr int kWeaponViewFar = 2;

// Head: 2728 bytes.
namespace headWord {
inline constexpr ModelListLayout model{2, 16, 274, 8, 546, 612, 2};
inline constexpr int weight = 676;          // float
inline constexpr int range = 677;           // float, world units
inline constexpr int lockAngle = 678;       // float, half angle of the lock cone, tenths of a degree
inline constexpr int sensorLevel = 679;     // int
inline constexpr int lockTimeFactor = 680;  // float
inline constexpr int lockHoldTime = 681;    // float, seconds
}  // namespace headWord

// Chest: 2748 bytes. The mounts are parts of the chest model (near, far) whose matrices carry
// the arm, leg, head and booster models.
namespace chestWord {
inline constexpr ModelListLayout model{2, 16, 274, 8, 546, 612, 2};
inline constexpr int armMount = 676;      // int part index, + variant
inline constexpr int legMount = 678;
inline constexpr int headMount = 680;
inline constexpr int boosterMount = 682;
inline constexpr int loadCapacity = 684;  // float
inline constexpr int armor = 685;         // int
inline constexpr int shield = 686;        // int
}  // namespace chestWord

// Arm: 4864 bytes. The mounts are parts of the arm model that carry the weapons.
namespace armWord {
inline constexpr ModelListLayout model{2, 16, 530, 16, 1074, 1140, 2};
inline constexpr int gunMount = 1204;            // int part index, + variant: the gun in hand
inline constexpr int rightShoulderMount = 1206;  // item slot 4
inline constexpr int leftShoulderMount = 1208;   // item slot 5
inline constexpr int weight = 1210;              // float
inline constexpr int accuracy = 1211;            // int
inline constexpr int ammoMax = 1212;             // int, + ammunition kind 0-3
}  // namespace armWord

// Exhaust points of a leg or booster model: part indexes, a flag per entry (1: only while
// boosting) and their count.
inline constexpr int kExhaustCapacity = 32;

// Leg: 5108 bytes.
namespace legWord {
inline constexpr ModelListLayout model{2, 16, 530, 16, 1074, 1140, 2};
inline constexpr int exhaustParts = 1204;  // int[32]
inline constexpr int exhaustFlags = 1236;  // int[32]
inline constexpr int exhaustCount = 1268;  // int
inline constexpr int weight = 1270;        // float
inline constexpr int controlRate = 1271;   // float
inline constexpr int acceleration = 1272;  // float
inline constexpr int topSpeedBonus = 1273;  // float, then boost forward, backward and sideways
inline constexpr int boostForwardBonus = 1274;
inline constexpr int boostBackwardBonus = 1275;
inline constexpr int boostSideBonus = 1276;
}  // namespace legWord

// Booster: 6176 bytes.
namespace boosterWord {
inline constexpr ModelListLayout model{2, 16, 658, 20, 1338, 1404, 2};
inline constexpr int exhaustParts = 1468;  // int[32]
inline constexpr int exhaustFlags = 1500;  // int[32]
inline constexpr int exhaustCount = 1532;  // int
inline constexpr int weight = 1534;        // float
inline constexpr int kind = 1535;          // int 0-2: exhaust effect kind and engine sound
inline constexpr int tilt = 1536;          // int
inline constexpr int boostDuration = 1537;  // float, seconds
inline constexpr int rechargeTime = 1538;   // float, seconds
inline constexpr int rechargeDelay = 1539;  // float, seconds
inline constexpr int topSpeed = 1540;       // float, then boost forward, backward and sideways
inline constexpr int boostForward = 1541;
inline constexpr int boostBackward = 1542;
inline constexpr int boostSide = 1543;
}  // namespace boosterWord

inline constexpr int kBoosterKindCount = 3;

// Weapons and equipment: 11800 bytes. The first model is the gun in hand or the slot-4 weapon,
// the second the slot-5 weapon; each view names the skeleton node of its muzzle and the
// cockpit offset of the model.
namespace itemWord {
inline constexpr ModelListLayout model{3, 16, 595, 12, 1207, 1306, 2};
inline constexpr int muzzleNode = 1402;     // char[64] node name, + 16 x view
inline constexpr int cockpitOffset = 1462;  // float[3], + 3 x view
inline constexpr ModelListLayout secondModel{3, 1471, 2050, 12, 2662, 2761, 2};
inline constexpr int secondMuzzleNode = 2857;
inline constexpr int secondCockpitOffset = 2917;
inline constexpr int weight = 2926;          // float
inline constexpr int mount = 2927;           // int: 0 hand weapon, 1 shoulder weapon, 2 equipment
inline constexpr int ammoKind = 2928;        // int 0-3; below 0: not a weapon
inline constexpr int ammoPerShot = 2929;     // int
inline constexpr int shotsPerCycle = 2930;   // int
inline constexpr int burstInterval = 2931;   // float, seconds; 0 all shots at once
inline constexpr int barrelStep = 2932;      // float[3]
inline constexpr int damageMode = 2935;      // int
inline constexpr int damage = 2936;          // int
inline constexpr int range = 2937;           // float, world units
inline constexpr int bulletSpeed = 2938;     // float, world units per second; 0 or less: at once
inline constexpr int spread = 2939;          // float
inline constexpr int effectSize = 2940;      // float
inline constexpr int splashRadius = 2941;    // float
inline constexpr int minFireDistance = splashRadius;  // what a computer player reads of it
inline constexpr int displayValue = 2942;    // int, shown by the hangar
inline constexpr int weaponKind = 2943;      // int 0-9
inline constexpr int fireSound = 2944;       // int, -1 none
inline constexpr int hitSound = 2945;        // int, -1 none
inline constexpr int fireInterval = 2946;    // float, seconds
inline constexpr int homingRate = 2947;      // float, tenths of a degree per steering step
inline constexpr int lockTime = 2948;        // float, seconds; 0 does not lock
inline constexpr int knockback = 2949;       // float
}  // namespace itemWord

inline constexpr int kWeaponKindCount = 10;
inline constexpr int kAmmoKindCount = 4;
inline constexpr int kItemMountHand = 0;
inline constexpr int kItemMountShoulder = 1;
inline constexpr int kItemMountEquipment = 2;

struct ActorHeadInfo : RecordImage<2728> {};
struct ActorChestInfo : RecordImage<2748> {};
struct ActorArmInfo : RecordImage<4864> {};
struct ActorLegInfo : RecordImage<5108> {};
struct ActorBoosterInfo : RecordImage<6176> {};
struct ActorItemInfo : RecordImage<11800> {};
static_assert(sizeof(ActorHeadInfo) == 2728 && sizeof(ActorChestInfo) == 2748 && sizeof(ActorArmInfo) == 4864 &&
              sizeof(ActorLegInfo) == 5108 && sizeof(ActorBoosterInfo) == 6176 && sizeof(ActorItemInfo) == 11800);

// The model lists of a record as Unit::loadFrom takes them, decoded field by field. The counts
// are the record's, which the loader has bounded by the lists' capacities.
template <int Size>
int readModelPartsBy(const RecordImage<Size>& record, const ModelListLayout& layout, int variant,
                     UnitPartInfo* out) {
    const int count = record.intAt(layout.partCountWordOf(variant));
    for (int i = 0; i < count; ++i) {
        const int word = layout.partWordOf(variant, i);
        std::memcpy(out[i].shapeName, record.textAt(word), sizeof out[i].shapeName);
        out[i].positionScale = record.floatAt(word + 16);
    }
    return count;
}
template <int Size>
int readModelPosesBy(const RecordImage<Size>& record, const ModelListLayout& layout, int variant,
                     UnitPoseInfo* out) {
    const int count = record.intAt(layout.poseCountWordOf(variant));
    for (int i = 0; i < count; ++i)
        std::memcpy(out[i].skeletonName, record.textAt(layout.poseWordOf(variant, i)), sizeof out[i].skeletonName);
    return count;
}

// One table of the component database: 50 records, then the count in use.
template <typename Record>
struct ComponentTable {
    Record records[kComponentTableCapacity];
    int32_t count;

    // The record of an index below the count, or null.
    const Record* find(int index) const { return index >= 0 && index < count ? &records[index] : nullptr; }
};

// A pick-up item type of Data/Item.dat (144 bytes on file). The model word of the file holds a
// 32-bit pointer; here the Shape found at load sits beside the image.
inline constexpr int kItemTypeFileSize = 144;
inline constexpr int kItemTypeImageSize = 140;
namespace itemTypeWord {
inline constexpr int name = 0;           // char[64]; an empty name: no model
inline constexpr int respawnSound = 16;  // int
inline constexpr int pickupSound = 17;   // int
inline constexpr int respawnTime = 18;   // float, seconds
inline constexpr int modelName = 19;     // char[64]
}  // namespace itemTypeWord

struct ItemTypeInfo {
    RecordImage<kItemTypeImageSize> image;
    Shape* model;
};

// The file the component database was last read from: the part and weapon models' names are its.
const char* componentDatabasePath();

// Ends every text field of a record read from the file and checks its list counts, mount
// parts and kinds; false with the fault described when the record cannot be used.
bool prepareComponentRecord(ActorHeadInfo& record, char* fault, int faultSize);
bool prepareComponentRecord(ActorChestInfo& record, char* fault, int faultSize);
bool prepareComponentRecord(ActorArmInfo& record, char* fault, int faultSize);
bool prepareComponentRecord(ActorLegInfo& record, char* fault, int faultSize);
bool prepareComponentRecord(ActorBoosterInfo& record, char* fault, int faultSize);
bool prepareComponentRecord(ActorItemInfo& record, char* fault, int faultSize);
void prepareItemTypeImage(RecordImage<kItemTypeImageSize>& image);
