#pragma once
#include <cstdint>

#include "engine/ShapeManager.h"
#include "engine/SkeletonManager.h"

// One player set-up: who plays, which components and items the mech is built from, its paint
// and the player's emblem. The Stage holds one per player slot.
struct ActorType {
    int32_t isUsed{};
    char name[64]{};
    int32_t characterIndex{};  // CharacterProfile of the pilot
    int32_t team{};            // -1 none
    char partName[5][64]{};    // head, chest, arm, leg, booster
    char itemName[6][64]{};    // slots 0-3 weapons, 4 right shoulder, 5 left shoulder
    int32_t partIndex[5]{};    // component numbers, -1 none
    int32_t itemIndex[6]{};    // ActorItemInfo numbers, -1 empty

    // Part meshes and animations: head, chest, arm, leg, booster
    ShapeManager partShapeManager[5];
    SkeletonManager partSkeletonManager[5];

    // Paint: index part x 2 + zone
    int8_t paintHue[10]{};
    int8_t paintSaturation[10]{};
    int8_t paintValue[10]{};

    // Emblem: 24 x 16 pixels of red, green, blue, alpha
    static constexpr int kEmblemWidth = 24;
    static constexpr int kEmblemHeight = 16;
    static constexpr int kEmblemPixelCount = kEmblemWidth * kEmblemHeight;
    uint8_t emblem[kEmblemPixelCount * 4];
    int32_t hasEmblem{};
    int32_t isEmblemChanged{};
    int32_t emblemSendPosition{};  // next pixel to send, kEmblemPixelCount when nothing is to be sent
    int32_t isEmblemSentWhole{};   // the emblem has gone out whole since it was loaded
    int32_t isEmblemResendDue{};   // asked again while going out: once more after this round
};
