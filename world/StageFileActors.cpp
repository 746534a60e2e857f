#include <cstdio>

#include "engine/ClassTags.h"
#include "engine/TextureManager.h"
#include "world/Stage.h"
#include "world/StageFileReader.h"

// The components a computer player's record names must be in the component database: the
// stage file is named as the likelier fault, with the database and what it holds. Items a game
// type forces are the game type's, checked where it is set.
void Stage::checkActorTypeComponentsBy(int slot, const ActorTypeInfo& t, const char* path, bool items) const {
    static constexpr const char* kNames[6] = {"head", "chest", "arm", "leg", "booster", "item"};
    const int32_t counts[6] = {actorHeadInfo.count, actorChestInfo.count,   actorArmInfo.count,
                               actorLegInfo.count,  actorBoosterInfo.count, actorItemInfo.count};
    auto check = [&](int table, int32_t index) {
        if (!isComponentIndexValidBy(table, index))
            stageTag.errorTermination("invalid %sIndex(%d) of actor type %d in file %s, beyond the %d of file %s - "
                                      "loadActorInfoFrom()",
                                      kNames[table], index, slot, path, counts[table], componentDatabasePath());
    };
    for (int part = 0; part < 5; ++part) check(part, t.parts[part]);
    if (items)
        for (int item : t.items) check(5, item);
}

void Stage::loadActorInfoFrom(const char* name) {
    StageFileReader file;
    file.openBy(mapFolder, name, "can not open file %s - loadActorInfoFrom()", "loadActorInfoFrom");
    reportProgressBy(0, 0, "check version");
    file.checkVersion();
    file.skipSections(3);
    file.readSectionLength();

    reportProgressBy(0, 0, "load actor type info info");
    const int32_t typeCount = file.readCount("actor type", kActorTypeInfoCapacity);
    ActorTypeInfo types[kActorTypeInfoCapacity];
    for (int i = 0; i < typeCount; ++i) {
        unsigned char record[kActorTypeInfoSize];
        file.readRecords(record, kActorTypeInfoSize, 1);
        decodeActorTypeInfo(record, types[i]);
        ActorTypeInfo& t = types[i];
        // The file stores the character + 1, 0 for none; it is bounded before the step down.
        // The character picks one of the ten paint presets; the team indexes the team frags.
        if (t.character < 0 || t.character > kCharacterPresetCount || t.team < -1 || t.team >= kTeamCapacity)
            stageTag.errorTermination("invalid actor type %d in file %s - loadActorInfoFrom()", i, file.path());
        t.character -= 1;
    }
    reportProgressBy(0, 0, "load actor spawn info");
    const int32_t spawnCount = file.readCount("actor spawn", kActorSpawnCapacity);
    numOfActorSpawnInfo = 0;
    for (int i = 0; i < spawnCount; ++i) {
        unsigned char record[kActorSpawnInfoSize];
        file.readRecords(record, kActorSpawnInfoSize, 1);
        ActorSpawnInfo& s = actorSpawnInfo[i];
        decodeActorSpawnInfo(record, s);
        if (s.actorType < 0 || s.actorType >= typeCount ||
            !allFinite({s.position.x, s.position.y, s.position.z, s.pitch, s.yaw, s.topSpeed, s.turnRate, s.range,
                        s.spareFactor, s.aimSpread, s.strafeWidth, s.climbWidth, s.strafePeriod, s.climbPeriod,
                        s.keepDistance, s.burstPause, s.burstLength}))
            stageTag.errorTermination("invalid actor spawn %d in file %s - loadActorInfoFrom()", i, file.path());
    }
    numOfActorSpawnInfo = spawnCount;
    file.close();

    // The computer players carry the game type's items too.
    checkForcedLoadoutBy("loadActorInfoFrom");
    // Record 0 is the local player's slot and is not applied.
    for (int i = 1; i < typeCount; ++i) {
        ActorTypeInfo& t = types[i];
        if (t.character >= 0) {
            const PaintPreset& p = characterPaintPresets[t.character];
            for (int part = 0; part < 5; ++part)
                setActorTypeColorBy(i, part, p.hue1, p.saturation1, p.value1, p.hue2, p.saturation2, p.value2);
        }
        int forced0 = -1, forced1 = -1;
        const bool forced = forcedLoadoutOf(gameType, forced0, forced1);
        if (forced) {
            t.items[0] = forced0;
            t.items[1] = forced1;
            for (int slot = 2; slot < 6; ++slot) t.items[slot] = -1;
        }
        // A computer player keeps item slots 0 and 4 only.
        t.items[1] = t.items[2] = t.items[3] = t.items[5] = -1;
        checkActorTypeComponentsBy(i, t, file.path(), !forced);
        setActorTypeInfoBy(i, t);
    }
    numOfActorType = typeCount;
    for (int i = 1; i < spawnCount; ++i) actorSpawnInfo[i].computerKind = 1;

    char clan[2 * kNameSize];
    std::snprintf(clan, sizeof clan, "Stage\\%s\\Clan", stageName);
    clanTextureId = textureManager ? textureManager->getIdBy(clan, 0, 0, 0, 0, 0, 0, 0) : -1;
    for (int i = 0; i < typeCount; ++i) {
        actorType[i].hasEmblem = 1;
        actorType[i].emblemSendPosition = ActorType::kEmblemPixelCount;
    }
}
