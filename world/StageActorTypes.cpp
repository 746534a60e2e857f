#include <cstdio>
#include <cstring>

#include "world/Stage.h"

namespace {
bool isTypeSlot(int slot) { return slot >= 0 && slot < Stage::kActorTypeCount; }
}  // namespace

void Stage::resetActorTypes() {
    for (int slot = 0; slot < kActorTypeCount; ++slot) {
        ActorType& t = actorType[slot];
        t.isUsed = 0;
        t.name[0] = '\0';
        t.characterIndex = 0;
        t.team = -1;
        for (auto& n : t.partName) n[0] = '\0';
        for (auto& n : t.itemName) n[0] = '\0';
        for (int32_t& i : t.partIndex) i = -1;
        for (int32_t& i : t.itemIndex) i = -1;
        std::memset(t.paintHue, 0, sizeof t.paintHue);
        std::memset(t.paintSaturation, 0, sizeof t.paintSaturation);
        std::memset(t.paintValue, 0, sizeof t.paintValue);
        releaseEmblemBy(slot);
    }
    numOfActorType = 0;
}

void Stage::setActorTypeNameBy(int slot, const char* name) {
    if (!isTypeSlot(slot)) return;
    ActorType& t = actorType[slot];
    std::snprintf(t.name, sizeof t.name, "%s", name ? name : "");
    if (numOfActorType < slot + 1) numOfActorType = slot + 1;
    for (int i = 0; i < actorPool.count; ++i)
        if (actorPool[i].actorType == slot) std::memcpy(actorPool[i].name, t.name, sizeof t.name);
}

void Stage::setActorTypeCharacterBy(int slot, int character) {
    if (!isTypeSlot(slot)) return;
    actorType[slot].characterIndex = character;
    if (numOfActorType < slot + 1) numOfActorType = slot + 1;
    for (int i = 0; i < actorPool.count; ++i)
        if (actorPool[i].actorType == slot) actorPool[i].character = character;
}

void Stage::setActorTypeTeamBy(int slot, int team) {
    if (!isTypeSlot(slot)) return;
    actorType[slot].team = team;
    if (numOfActorType < slot + 1) numOfActorType = slot + 1;
    for (int i = 0; i < actorPool.count; ++i) {
        Actor& a = actorPool[i];
        if (a.actorType != slot) continue;
        a.team = team;
        if (team < 0) a.lifeState = 0;
    }
    isPlayerListChanged = 1;
}

void Stage::useActorTypeBy(int slot) {
    if (isTypeSlot(slot)) actorType[slot].isUsed = 1;
}

void Stage::releaseActorTypeBy(int slot) {
    if (!isTypeSlot(slot)) return;
    actorType[slot].isUsed = 0;
    releaseEmblemBy(slot);
}

void Stage::releaseEmblemBy(int slot) {
    if (!isTypeSlot(slot)) return;
    ActorType& t = actorType[slot];
    std::memset(t.emblem, 0, sizeof t.emblem);
    t.hasEmblem = 0;
    t.isEmblemChanged = 0;
    t.emblemSendPosition = ActorType::kEmblemPixelCount;
}
