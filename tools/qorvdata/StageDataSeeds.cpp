// Seeds for the fuzz targets of the stage file's sections 1 to 4, the component database and the
// item types: small sound files of each, and each with a count or an index the readers refuse.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ByteAppend.h"
#include "Registry.h"
#include "engine/Scrambler.h"
#include "world/ComponentRecords.h"
#include "world/StageFileFormat.h"

namespace {

// Works on its own copy, so callers can go on using the plain bytes, as stageInput's sections are
// reused for several files.
std::string scrambled(std::string plain) {
    for (char& c : plain) c = static_cast<char>(scrambleByte(static_cast<uint8_t>(c)));
    return plain;
}

// Writes a count word and then the records, each in a block of the given size. The block is zeroed
// first, so bytes the encoder leaves alone are the same on each run. The encoder must stay within
// that size.
template <typename Record, typename Encode>
std::string counted(const std::vector<Record>& records, int size, Encode encode) {
    std::string out;
    qorvdata::putI32(out, static_cast<int32_t>(records.size()));
    for (const Record& r : records) {
        std::string bytes(static_cast<size_t>(size), '\0');
        encode(r, reinterpret_cast<unsigned char*>(bytes.data()));
        out += bytes;
    }
    return out;
}

bool writeSeed(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so the file is closed even after a short write. Its result counts
    // because buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// The stage file target's readers, as its reader byte names them.
enum StageReader : uint8_t { kPlayReader, kMissionReader, kActorReader, kObjectReader, kStageReaders };

// The target's input: a game type byte, a reader byte, then the stage file after its version word.
std::string stageInput(uint8_t gameType, uint8_t reader, const std::vector<std::string>& sections) {
    // These two bytes stay plain, as they steer the target and are no part of the stage file.
    std::string out{static_cast<char>(gameType), static_cast<char>(reader)};
    for (const std::string& section : sections) {
        std::string length;
        // The length counts the section without its own four bytes, and is scrambled together with
        // it.
        qorvdata::putI32(length, static_cast<int32_t>(section.size()));
        out += scrambled(length + section);
    }
    return out;
}

// Builds one consistent set of four sections, writes it for each reader, then writes variants in
// which one section is changed. The sections must keep the order objects, points, mission, actors,
// since nothing in the bytes names them.
bool stageFileSeeds(const std::string& dir) {
    PlayPointRecord start{}, net{}, item{}, warpA{}, warpB{};
    start.kind = PLAY_POINT_START;
    start.yaw = 90;
    net.kind = PLAY_POINT_NETWORK_START;
    item.kind = PLAY_POINT_ITEM;
    item.itemType = 17;
    // Both start as copies of the item point and so keep its kind. Links count item points alone:
    // start and net are left out, item is 0, warpA 1 and warpB 2.
    warpA = warpB = item;
    warpA.itemType = warpB.itemType = 24;
    warpA.link = 2;  // item points 1 and 2 lead to each other
    warpB.link = 1;
    const std::string points = counted(std::vector<PlayPointRecord>{start, net, item, warpA, warpB},
                                       kPlayPointRecordSize, encodePlayPointRecord);

    MissionCommand spawn{}, sound{};
    spawn.opcode = COMMAND_SPAWN;
    spawn.setIntOperand(1, 1);
    sound.opcode = COMMAND_SOUND;
    sound.setTextOperand(1, "alarm");
    // The 2 is the number of commands the first way point owns and the second owns none, which
    // together matches the two commands above.
    WayPoint point{{0, 0, 0}, 2, 0}, empty{{100, 0, 0}, 0, 0};
    Trigger trigger{2, 0, 1, 1, 0.5f, 30.0f, 0};
    const std::string mission =
        counted(std::vector<MissionCommand>{spawn, sound}, kMissionCommandSize, encodeMissionCommand) +
        counted(std::vector<WayPoint>{point, empty}, kWayPointRecordSize, encodeWayPoint) +
        counted(std::vector<Trigger>{trigger}, kTriggerRecordSize, encodeTrigger);

    ActorTypeInfo local{}, red{};
    std::snprintf(red.name, sizeof red.name, "Red");
    red.character = 5;
    red.team = 1;
    for (int& i : red.items) i = -1;
    red.items[0] = 1;
    // The placeholder fills index 0, so the computer is spawn 1. Its actor type 1 is red, the
    // second entry of the type list.
    ActorSpawnInfo placeholder{}, computer{};
    computer.actorType = 1;
    computer.armor = 100;
    computer.topSpeed = 80;
    const std::string actors =
        counted(std::vector<ActorTypeInfo>{local, red}, kActorTypeInfoSize, encodeActorTypeInfo) +
        counted(std::vector<ActorSpawnInfo>{placeholder, computer}, kActorSpawnInfoSize, encodeActorSpawnInfo);

    // Objects whose names load no mesh (a leading '.'), so the target needs none.
    ObjectInfo decor{};
    std::snprintf(decor.modelName, sizeof decor.modelName, ".decor");
    decor.orientation = {0, 0, 0, 1};
    decor.flags = OBJECT_FLARE;
    const std::string objects = counted(std::vector<ObjectInfo>{decor, decor}, kObjectRecordSize, encodeObjectRecord);
    bool ok = true;
    // Four readers with two game types give eight files, stage0 to stage3 and ioncannon0 to
    // ioncannon3. Writing comes before "&& ok" so that one failure does not stop the remaining
    // files.
    for (uint8_t reader = 0; reader < kStageReaders; ++reader) {
        const std::string n = std::to_string(reader);
        ok = writeSeed(dir + "/stage" + n, stageInput(0, reader, {objects, points, mission, actors})) && ok;
        ok = writeSeed(dir + "/ioncannon" + n, stageInput(6, reader, {objects, points, mission, actors})) && ok;
    }
    // A way point list whose command counts add up to one more than the commands.
    std::string skewed = mission;
    // The offset passes the command count (4), both commands, the way point count (4) and the
    // first position (12), and lands on that point's command count. It turns 2 into 3 against two
    // commands.
    storeI32(reinterpret_cast<unsigned char*>(skewed.data()) + 4 + 2 * kMissionCommandSize + 4 + 12, 3);
    ok = writeSeed(dir + "/skewed", stageInput(0, kMissionReader, {objects, points, skewed, actors})) && ok;
    // An actor type whose stored character is the lowest 32-bit value.
    ActorTypeInfo lowest = red;
    // This value has no positive counterpart in 32 bits, so code that negates it overflows. The
    // rest of the record stays as in red.
    lowest.character = INT32_MIN;
    const std::string lowActors =
        counted(std::vector<ActorTypeInfo>{local, lowest}, kActorTypeInfoSize, encodeActorTypeInfo) +
        counted(std::vector<ActorSpawnInfo>{placeholder, computer}, kActorSpawnInfoSize, encodeActorSpawnInfo);
    ok = writeSeed(dir + "/lowcharacter", stageInput(0, kActorReader, {objects, points, mission, lowActors})) && ok;
    // 33 network starts.
    ok = writeSeed(dir + "/starts", stageInput(0, kPlayReader,
                                               {objects, counted(std::vector<PlayPointRecord>(33, net),
                                                                 kPlayPointRecordSize, encodePlayPointRecord)})) &&
         ok;
    return ok;
}

// Needs a record whose bytes member is a true array, because sizeof gives the length. The length
// is passed on so that zeros inside the record are kept.
template <typename Record>
std::string recordBytes(const Record& r) {
    return std::string(reinterpret_cast<const char*>(r.bytes), sizeof r.bytes);
}

bool componentSeeds(const std::string& dir) {
    auto head = std::make_unique<ActorHeadInfo>();
    auto chest = std::make_unique<ActorChestInfo>();
    auto item = std::make_unique<ActorItemInfo>();
    // Zeroed before the setters run, so that the fields not set below hold zero in the seed.
    std::memset(head->bytes, 0, sizeof head->bytes);
    std::memset(chest->bytes, 0, sizeof chest->bytes);
    std::memset(item->bytes, 0, sizeof item->bytes);
    head->setTextAt(0, 64, "HD00 Sentry");
    head->setIntAt(headWord::model.partCountWordOf(0), 1);
    head->setTextAt(headWord::model.partWordOf(0, 0), 64, "MECH\\HEAD");
    head->setIntAt(headWord::model.poseCountWordOf(0), 1);
    head->setTextAt(headWord::model.poseWordOf(0, 0), 64, "MECH\\HEADPOSE");
    chest->setTextAt(0, 64, "CH00 Frame");
    // Five parts are counted but none is named, so their names stay empty, unlike the head's
    // single named part.
    chest->setIntAt(chestWord::model.partCountWordOf(0), 5);
    chest->setIntAt(chestWord::armMount, 2);
    item->setTextAt(0, 64, "RF00 Rifle");
    item->setIntAt(itemWord::shotsPerCycle, 1);
    item->setTextAt(itemWord::muzzleNode, 64, "Muzzle");
    std::string demo;
    // The version word stays plain; what follows it is scrambled.
    qorvdata::putI32(demo, kComponentFileVersion);
    // The place in this array decides which table a record belongs to. An empty string still
    // writes a count of 0, which keeps the later tables in their places.
    const std::string tables[6] = {recordBytes(*head), recordBytes(*chest), "", "", "", recordBytes(*item)};
    std::string plain;
    for (const std::string& t : tables) {
        qorvdata::putI32(plain, t.empty() ? 0 : 1);
        plain += t;
    }
    bool ok = writeSeed(dir + "/database", demo + scrambled(plain));
    // 51 heads: more than the table holds.
    std::string over;
    // No record follows the count, so the file is about the count alone.
    qorvdata::putI32(over, 51);
    ok = writeSeed(dir + "/toomany", demo + scrambled(over)) && ok;
    return ok;
}

bool itemTypeSeeds(const std::string& dir) {
    std::string file;
    qorvdata::putI32(file, kItemFileVersion);
    std::string plain;
    // Must agree with the three copies appended below.
    qorvdata::putI32(plain, 3);
    RecordImage<kItemTypeFileSize> type{};
    type.setIntAt(itemTypeWord::respawnSound, 11);
    type.setFloatAt(itemTypeWord::respawnTime, 20.0f);
    type.setTextAt(itemTypeWord::modelName, 64, "ITEM\\AMMO");  // unnamed: no model looked up
    for (int i = 0; i < 3; ++i) plain.append(reinterpret_cast<const char*>(type.bytes), sizeof type.bytes);
    bool ok = writeSeed(dir + "/types", file + scrambled(plain));
    std::string over;
    // As with the heads, a count with nothing behind it.
    qorvdata::putI32(over, 201);
    ok = writeSeed(dir + "/toomany", file + scrambled(over)) && ok;
    return ok;
}

QORVDATA_REGISTER(qorvdata::SeedMaker{"stagefile", stageFileSeeds});
QORVDATA_REGISTER(qorvdata::SeedMaker{"components", componentSeeds});
QORVDATA_REGISTER(qorvdata::SeedMaker{"itemtypes", itemTypeSeeds});

}  // namespace
