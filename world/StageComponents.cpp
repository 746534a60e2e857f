/*
 * Loads the component and item-type databases into the stage's tables. For both, the overload
 * taking a path opens the file and hands it to the one taking a FILE, which checks a plain version
 * word and then reads the rest through scrambledRead. A missing, short or wrongly versioned file,
 * or a count beyond its table, goes to errorTermination with the file's name. Table counts are
 * raised only after their records are in, and the component path is remembered for later messages.
 */
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/ByteOrder.h"
#include "engine/ClassTags.h"
#include "engine/ItemNameSource.h"
#include "engine/Scrambler.h"
#include "platform/base/GamePath.h"
#include "world/Stage.h"
#include "world/StageFileFormat.h"

namespace {

// The component database last read, which names every part's meshes and animations.
char componentDatabase[256] = "Data/Component.dat";

using FileCloser = std::unique_ptr<FILE, int (*)(FILE*)>;

// A database file opened, or the reader's open failure naming it.
FileCloser openDatabaseBy(const char* path, const char* openFailure) {
    FILE* file = platform::openGameFile(path, "rb");
    // Callers use the file without testing it, so they rely on errorTermination not returning.
    if (!file) stageTag.errorTermination(openFailure, path);
    return FileCloser(file, std::fclose);
}

// The plain version word at the file's start; the text names the reader.
void checkVersionBy(FILE* file, const char* path, int32_t version, const char* versionFailure) {
    unsigned char word[4];
    // Read with plain fread, unlike the words after it. A file shorter than four bytes is reported
    // as a wrong version.
    if (std::fread(word, 4, 1, file) != 1 || loadI32(word) != version) stageTag.errorTermination(versionFailure, path);
}

// One section of Component.dat: its count, bounded by the table, then the records, each ended
// and checked before the game reads a word of it.
template <typename Record>
void readComponentSection(FILE* file, const char* path, const char* recordName, ComponentTable<Record>& table) {
    unsigned char word[4];
    if (scrambledRead(word, 4, 1, file) != 1)
        stageTag.errorTermination("unexpected end of file %s - loadActorComponentInfoFrom()", path);
    const int32_t count = loadI32(word);
    // The bound must hold before the loop, which writes straight into the table's fixed records.
    if (count < 0 || count > kComponentTableCapacity)
        stageTag.errorTermination("invalid %s count(%d, limit:%d) in file %s - loadActorComponentInfoFrom()",
                                  recordName, count, kComponentTableCapacity, path);
    // Zero while the records arrive, so the table reads as empty until the last one has passed its
    // check.
    table.count = 0;
    for (int i = 0; i < count; ++i) {
        Record& record = table.records[i];
        if (scrambledRead(record.bytes, sizeof record.bytes, 1, file) != 1)
            stageTag.errorTermination("unexpected end of file %s - loadActorComponentInfoFrom()", path);
        char fault[128];
        if (!prepareComponentRecord(record, fault, sizeof fault))
            stageTag.errorTermination("invalid %s %d (%s) in file %s - loadActorComponentInfoFrom()", recordName, i,
                                      fault, path);
    }
    table.count = count;
}

}  // namespace

// Points at the static buffer itself, so the text changes with the next component load.
const char* componentDatabasePath() { return componentDatabase; }

int Stage::loadActorComponentInfoFrom(const char* path) {
    const FileCloser closer = openDatabaseBy(path, "can't open file %s - loadActorComponentInfoFrom()");
    return loadActorComponentInfoFrom(closer.get(), path);
}

int Stage::loadActorComponentInfoFrom(FILE* file, const char* path) {
    // Set before the version check, so it names the file last tried, cut to 255 characters if
    // longer.
    std::snprintf(componentDatabase, sizeof componentDatabase, "%s", path);
    checkVersionBy(file, path, kComponentFileVersion,
                   "incorrect file version, remove the file %s - loadActorComponentInfoFrom()");
    reportProgressBy(0, 0, "read ActorHeadInfo");
    // The sections carry no tag of their own: this order is the file's layout, and swapping two
    // calls would read one kind of record as another.
    readComponentSection(file, path, "ActorHeadInfo", actorHeadInfo);
    reportProgressBy(0, 0, "read ActorChestInfo");
    readComponentSection(file, path, "ActorChestInfo", actorChestInfo);
    reportProgressBy(0, 0, "read ActorArmInfo");
    readComponentSection(file, path, "ActorArmInfo", actorArmInfo);
    reportProgressBy(0, 0, "read ActorLegInfo");
    readComponentSection(file, path, "ActorLegInfo", actorLegInfo);
    reportProgressBy(0, 0, "read ActorBoosterInfo");
    readComponentSection(file, path, "ActorBoosterInfo", actorBoosterInfo);
    reportProgressBy(0, 0, "read ActorItemInfo");
    readComponentSection(file, path, "ActorItemInfo", actorItemInfo);
    // Read again during a play, the table must still hold what the game type gives.
    checkForcedLoadoutBy("loadActorComponentInfoFrom");
    return 1;
}

void Stage::checkForcedLoadoutBy(const char* method) const {
    // The -1 defaults stay below any count, so a slot the game type leaves unset passes the test.
    // With 40 items loaded, index 39 passes and 40 fails.
    int forced[2] = {-1, -1};
    if (!forcedLoadoutOf(gameType, forced[0], forced[1])) return;
    for (int item : forced)
        if (item >= actorItemInfo.count)
            stageTag.errorTermination("invalid itemIndex(%d) of game type %d, beyond the %d of file %s - %s()", item,
                                      gameType, actorItemInfo.count, componentDatabase, method);
}

int Stage::loadItemInfoFrom(const char* path) {
    const FileCloser closer = openDatabaseBy(path, "can not read file %s - loadItemInfoFrom()");
    return loadItemInfoFrom(closer.get(), path);
}

int Stage::loadItemInfoFrom(FILE* file, const char* path) {
    checkVersionBy(file, path, kItemFileVersion, "incorrect file version, remove the file %s - loadItemInfoFrom()");
    unsigned char word[4];
    if (scrambledRead(word, 4, 1, file) != 1)
        stageTag.errorTermination("unexpected end of file %s - loadItemInfoFrom()", path);
    const int32_t count = loadI32(word);
    if (count < 0 || count > kItemTypeCapacity)
        stageTag.errorTermination("invalid item type count(%d, limit:%d) in file %s - loadItemInfoFrom()", count,
                                  kItemTypeCapacity, path);
    // The old item types vanish from the count before their records are overwritten.
    numOfItemType = 0;
    for (int i = 0; i < count; ++i) {
        // The file's last word held a 32-bit model pointer; the model found sits beside the image.
        unsigned char record[kItemTypeFileSize];
        if (scrambledRead(record, sizeof record, 1, file) != 1)
            stageTag.errorTermination("unexpected end of file %s - loadItemInfoFrom()", path);
        ItemTypeInfo& type = itemTypeInfo[i];
        // Copies just the image's size, leaving the record's trailing pointer word behind in the
        // buffer.
        std::memcpy(type.image.bytes, record, sizeof type.image.bytes);
        prepareItemTypeImage(type.image);
        type.model = nullptr;
    }
    numOfItemType = count;
    // Lives until the function returns, so the model lookups below run while it exists.
    const ItemNameSource source(path);
    // A second pass, so the models are looked up after the whole file has been read. A type with
    // an empty name keeps the null model set above.
    for (int i = 0; i < count; ++i) {
        ItemTypeInfo& type = itemTypeInfo[i];
        if (type.image.name()[0] != '\0')
            type.model = itemShapeManager.getShapePtrBy(type.image.textAt(itemTypeWord::modelName), 1);
    }
    return 1;
}

bool Stage::isComponentIndexValidBy(int table, int index) const {
    // The order matches the sections in the file: 0 is heads, 5 is items. The table number is
    // tested before it indexes this array. With 12 arms loaded, table 2 accepts 11 and refuses 12.
    const int32_t counts[6] = {actorHeadInfo.count, actorChestInfo.count,   actorArmInfo.count,
                               actorLegInfo.count,  actorBoosterInfo.count, actorItemInfo.count};
    // A negative index is none: the part setters ignore it and the item setter empties the slot.
    return table >= 0 && table <= 5 && index < counts[table];
}
