#pragma once
#include <cstdint>

// One mech of the Stage's pool of 100 (slots 0-15 the network players). All fields 32 bits.
struct Actor {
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
    int32_t ammoMax[4]{};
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

    // Computer player settings

    // Pilot and score: the eleven score counters run from entryWord to playFraction
    char name[64]{};
    int32_t entryWord{};
    int32_t level{};
    int32_t shownLevel{};
    int32_t frags{};
    int32_t deaths{};
    int32_t experience{};
    int32_t reportedFrags{};
    int32_t reportedDeaths{};
    int32_t reportedExperience{};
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
    float deadline{};
    int32_t armor{};
    int32_t shield{};
    int32_t ammo[4]{};
    int32_t weaponSlot{};
    int32_t lastGunSlot{};
    int32_t weaponItemIndex{};
    int32_t lifeState{};  // 0 free, 1 alive, 2 destroyed, 3 dead
    float lifeClock{};

    // Motion, network state, shots, controls, models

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

    // Looks, notices, warps, units, screen state, computer player state
};
