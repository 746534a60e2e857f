#pragma once
#include <cstdint>

#include "engine/Matrix4.h"
#include "engine/PackedColor.h"
#include "engine/Unit.h"
#include "engine/Vector3.h"
#include "world/BulletSpawnInfo.h"

// What Stage::addActorBy makes an actor from.
struct ActorInit {
    int32_t actorType;
    int32_t computerKind;  // 0 player, 1 computer player, 2 computer player with unlimited ammunition
    Vector3 position;
    float pitch;  // tenths of a degree
    float yaw;
};

// The eleven values of a mech's motion: where it is, where it looks and how far each control
// has come.
struct ActorState {
    Vector3 position;
    float pitch;  // tenths of a degree, positive looking down
    float yaw;    // 0 along +z, growing toward +x
    float forwardFactor;
    float sideFactor;  // positive to the left
    float climbFactor;
    float bodyLean;  // tenths of a degree
    float boostFactor;
    float firePhase;
};
static_assert(sizeof(ActorState) == 44);

// The first ten values of the state as last received for an actor simulated elsewhere.
struct ActorNetworkState {
    Vector3 position;
    float pitch;
    float yaw;
    float forwardFactor;
    float sideFactor;
    float climbFactor;
    float bodyLean;
    float boostFactor;
};
static_assert(sizeof(ActorNetworkState) == 40);

// One shot slot as the battle messages carry it.
struct NetworkShot {
    int32_t isActive;
    int32_t isFired;
    int32_t hitActor;
    int32_t hitPlaneIndex;
    int32_t isEnded;
    Vector3 endPoint;
};
static_assert(sizeof(NetworkShot) == 32);

// One frame of a mech's controls.
struct ActorControl {
    int32_t forward;
    int32_t backward;
    int32_t stepLeft;
    int32_t stepRight;
    int32_t spare[2];
    float turnPitch;  // tenths of a degree for this frame
    float turnYaw;
    int32_t fire;
    int32_t climb;
    int32_t boost;
    int32_t weaponRequest;  // item slot, -1 none
    int32_t previousWeapon;
    int32_t nextWeapon;
};
static_assert(sizeof(ActorControl) == 56);

// What the upgrade items of an actor type fold into its values at creation.
struct UpgradeModifiers {
    float ammoMultiplier[4];
    int32_t ammoAddition[4];
    float rangeAddition;
    float lockTimeMultiplier;
    float lockHoldMultiplier;
    int32_t sensorAddition;
    float durationMultiplier;
    float rechargeTimeMultiplier;
    float rechargeDelayMultiplier;
    float capacityMultiplier;
    float shieldMultiplier;
    int32_t shieldRegeneration;  // points per second
};
static_assert(sizeof(UpgradeModifiers) == 72);

// The skeleton's pose values, from the current state.
struct ActorPose {
    float twist;
    float boosterPitch;
    float legTwist;
    float upperPhase;
    float legPhase;
    float boosterPhase;
};

// Where the camera of this frame sees the actor.
struct ActorScreenState {
    Vector3 position;  // x, y in pixels, view depth
    Vector3 left;      // the position moved by the radius to either side in view space
    Vector3 right;
    int32_t isVisible;
};
static_assert(sizeof(ActorScreenState) == 40);

// The eight models of a mech, in the order of its units.
enum ActorModel : int32_t {
    MODEL_HEAD = 0,
    MODEL_CHEST = 1,
    MODEL_ARM = 2,
    MODEL_LEG = 3,
    MODEL_BOOSTER = 4,
    MODEL_GUN = 5,           // the gun in hand, item slots 0-3
    MODEL_RIGHT_WEAPON = 6,  // item slot 4
    MODEL_LEFT_WEAPON = 7,   // item slot 5
    kActorModelCount = 8,
};

// Flags bits.
enum ActorFlag : int32_t {
    ACTOR_ARMOR_FULL = 0x1,
    ACTOR_ARMOR_EXTENDED_FULL = 0x2,
    ACTOR_SHIELD_FULL = 0x4,
    ACTOR_SHIELD_EXTENDED_FULL = 0x8,
    ACTOR_AMMO_FULL = 0x10,  // << ammunition kind
    ACTOR_DAMAGE_AMP = 0x100,
    ACTOR_CLOAKING_FIELD = 0x200,
    ACTOR_OVERED_BOOSTER = 0x400,
    ACTOR_GRAVITY_ARMOR = 0x800,
    ACTOR_BIG_HEAD = 0x1000,
    ACTOR_SHIELD_EMPTY = 0x2000,
    ACTOR_ODD_SERIAL = 0x4000,
    ACTOR_POWER_UPS = ACTOR_DAMAGE_AMP | ACTOR_OVERED_BOOSTER | ACTOR_GRAVITY_ARMOR,  // the drawn overlays
};

// Power-up clocks.
enum ActorPowerUp : int32_t {
    POWER_DAMAGE_AMP = 0,
    POWER_CLOAKING_FIELD = 1,
    POWER_OVERED_BOOSTER = 2,
    POWER_GRAVITY_ARMOR = 3,
};

enum ActorLifeState : int32_t { LIFE_FREE = 0, LIFE_ALIVE = 1, LIFE_DESTROYED = 2, LIFE_DEAD = 3 };

// One mech of the Stage's pool of 100 (slots 0-15 the network players). Every field is 32
// bits; the first 24 words are read by number (5 the load capacity, 20 the top speed).
struct Actor {
    static constexpr int kShotSlots = 5;
    // The reserved blocks of the eight models, one after another in unitMemory.
    static constexpr int kUnitMemorySize[kActorModelCount] = {2000, 2000, 4000, 4000, 3000, 6000, 6000, 6000};
    static constexpr int kUnitMemoryOffset[kActorModelCount] = {0, 2000, 4000, 8000, 12000, 15000, 21000, 27000};
    static constexpr int kUnitMemoryTotal = 33000;

    Actor() = default;
    ~Actor();
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    unsigned char* unitMemoryOf(int model) { return unitMemory + kUnitMemoryOffset[model]; }
    bool isAlive() const { return lifeState == LIFE_ALIVE; }

    // Performance values 0-23, derived from the actor type and the components
    float rangeSquared{};
    float lockAngle{};
    int32_t sensorLevel{};
    float lockTimeFactor{};
    float lockHoldTime{};
    float loadCapacity{};
    float totalWeight{};
    int32_t armorMax{};
    int32_t shieldMax{};
    int32_t armAccuracy{};
    int32_t ammoMax[4]{};  // 30MM, 60MM, E-PACK, MISSILE
    float controlRate{};
    float acceleration{};
    int32_t boosterTilt{};
    float boostDuration{};
    float boostRechargeTime{};
    float boostRechargeDelay{};
    float topSpeed{};
    float boostForwardFactor{};
    float boostBackwardFactor{};
    float boostSideFactor{};
    float boostNegativeSideFactor{};

    // Computer player settings
    int32_t spareSpawnValue{};  // kept from the spawn record, read by no rule
    float baseSpeed{};
    float turnRate{};  // tenths of a degree per second
    float spareSpawnFactor{};
    int32_t aimSpread{};  // tenths of a degree
    int32_t missionFlag{};
    float strafeWidth{};
    float climbWidth{};
    float strafePeriod{};
    float climbPeriod{};
    float keepDistance{};
    float burstPause{};
    float burstLength{};

    // Pilot and score: the eleven score counters run from hasEntered to playFraction
    char name[64]{};
    int32_t hasEntered{};
    int32_t level{};
    int32_t shownLevel{};
    int32_t frags{};
    int32_t deaths{};
    int32_t points{};
    int32_t reportedFrags{};
    int32_t reportedDeaths{};
    int32_t reportedPoints{};
    int32_t playSeconds{};
    float playFraction{};

    // Identity and ownership
    int32_t serialId{};
    int32_t isUsed{};
    int32_t actorType{};  // ActorType slot, -1 in a free slot
    int32_t ownerSlot{};  // the station that simulates it
    int32_t character{};
    int32_t team{};  // -1 spectator
    int32_t computerKind{};

    // Life, armour and weapons
    float age{};
    float deadline{};  // removed once the age passes it
    int32_t armor{};
    int32_t shield{};
    int32_t ammo[4]{};
    int32_t weaponSlot{};  // item slot 0-5, -1 none
    int32_t lastGunSlot{};
    int32_t weaponItemIndex{};
    int32_t lifeState{};  // ActorLifeState
    float lifeClock{};

    // Motion: this frame's state, the one being computed, and the one last received
    ActorState current{};
    ActorState next{};
    ActorNetworkState network{};
    Vector3 goalPosition{};
    float aimPitch{};
    float aimYaw{};

    // Firing and the shot slots
    int32_t networkFire{};
    int32_t firedThisFrame{};
    int32_t burstShotsLeft{};
    float burstClock{};
    NetworkShot networkShot[kShotSlots]{};
    BulletSpawnInfo shotRecord[kShotSlots]{};
    int32_t shotBullet[kShotSlots]{};  // projectile id, -1 free
    int32_t hasShotArrived{};          // cleared every frame

    // Body
    Vector3 velocity{};
    Vector3 motion{};
    ActorPose pose{};
    Matrix4 modelMatrix{};
    float radius{};
    int32_t chatIndicator{};  // 0-2, kept for the battle runtime
    int32_t flags{};         // ActorFlag
    float powerUpClock[4]{};
    UpgradeModifiers upgrade{};
    ActorControl control{};
    int32_t detailLevel{};  // 0 near, 1 far
    int32_t builtDetailLevel{};

    // Weapon change, booster and engine
    int32_t isLowering{};
    float raise{};  // 0..1
    float changeClock{};
    int32_t pendingSlot{};
    int32_t weaponView{};  // 0 cockpit, 1 + detail level otherwise
    int32_t isFireHeld{};
    float exhaustScale{};
    float engineSoundClock{};
    float boostEnergy{};
    float rechargeProgress{};
    int32_t isBoostExhausted{};
    int32_t isBoostLow{};

    // Damage, cheats and ranks
    int32_t lastDamageKind{};
    int32_t lastAttacker{};
    int32_t lastDamageValue{};  // the item that last hit, -1 none
    int32_t damageSpare{};
    int32_t weaponAmmoKind{};
    int32_t cheatCommand{};  // -1 none
    int32_t isBigHead{};
    int32_t isKing{};
    int32_t isCommander{};
    Vector3 deathPosition{};

    // Looks, notices and warps
    float glow{};
    PackedColor tint{};
    char noticeText[64]{};
    float noticeClock{};
    int32_t warpPoint{};
    int32_t isOnWarp{};
    float warpCooldown{};
    float shieldClock{};
    float warpClock{};
    int32_t boundUnits{};  // models whose textures are bound, 0-7
    int32_t isBoosterHidden{};
    int32_t isChaseSubject{};  // the chase camera follows it this frame

    // Models
    Unit units[kActorModelCount];
    alignas(8) unsigned char unitMemory[kUnitMemoryTotal]{};

    // Screen state and lock-on
    ActorScreenState screen{};
    float viewCosine{};
    float aimTime{};
    float lockFlash{};
    float closeViewClock{};

    // Computer player state
    int32_t needs{};  // 1 armour below 30 %, 2 no ammunition for slots 0 and 4
    int32_t path{};   // way-point path, -1 none
    int32_t point{};
    int32_t isBackward{};
    float waitClock{};
    int32_t waitFlag{};  // mission flag, -1 none
    int32_t isInvulnerable{};
    int32_t lookAtActor{};
    int32_t lookAtPath{};
    int32_t lookAtPoint{};
    int32_t followActor{};
    int32_t target{};
    float searchClock{};
    float burstPauseClock{};
    float aiBurstClock{};
    float strafeClock{};
    float climbClock{};
    int32_t aiSpare[3]{};
    float wanderClock{};
    float wayPointSearchRadius{};
    int32_t isSuspended{};
    int32_t hasHitEvent{};
    float hitClock{};
    float lockGraceClock{};
    Vector3 knockBack{};
    int32_t killPending{};
    float stuckClock{};
    int32_t lastAbandonedPath{};
    Vector3 stuckSum{};
    int32_t isMissileIncoming{};
    float missileAlarmClock{};
};
static_assert(Actor::kUnitMemoryOffset[kActorModelCount - 1] + Actor::kUnitMemorySize[kActorModelCount - 1] ==
              Actor::kUnitMemoryTotal);
