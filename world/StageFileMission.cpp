/*
 * Loads the mission of a stage: a table of commands, a table of way points that each own a run of
 * commands, and a table of triggers that each own a run of way points. The file stores only how
 * long each run is; the start indexes are running totals worked out here. The tables must load in
 * this order, because each later one is checked against the size of the one before it.
 */
#include <climits>

#include "engine/ClassTags.h"
#include "world/Stage.h"
#include "world/StageFileReader.h"

namespace {

// A running total for the mismatch texts, which print it as an int.
int printable(int64_t total) { return total > INT_MAX ? INT_MAX : static_cast<int>(total); }

}  // namespace

void Stage::loadMissionInfoFrom(const char* name) {
    StageFileReader file;
    file.openBy(mapFolder, name, "can not open file %s - loadMissionInfoFrom()", "loadMissionInfoFrom");
    reportProgressBy(0, 0, "check version");
    file.checkVersion();
    // The objects and the play points lie before the mission and are passed over unread.
    file.skipSections(2);
    file.readSectionLength();
    reportProgressBy(0, 0, "load command");
    loadCommandInfoFrom(file);
    reportProgressBy(0, 0, "load way point");
    loadWayPointInfoFrom(file);
    reportProgressBy(0, 0, "load trigger");
    loadTriggerInfoFrom(file);
}

void Stage::loadCommandInfoFrom(StageFileReader& file) {
    // The count stays 0 while records come in and is set only once all of them are decoded.
    numOfMissionCommand = 0;
    const int32_t count = file.readCount("command", kMissionCommandCapacity);
    for (int i = 0; i < count; ++i) {
        unsigned char record[kMissionCommandSize];
        file.readRecords(record, kMissionCommandSize, 1);
        decodeMissionCommand(record, missionCommand[i]);
    }
    numOfMissionCommand = count;
}

void Stage::loadWayPointInfoFrom(StageFileReader& file) {
    numOfWayPoint = 0;
    const int32_t count = file.readCount("way point", kWayPointCapacity);
    int64_t total = 0;
    for (int i = 0; i < count; ++i) {
        unsigned char record[kWayPointRecordSize];
        file.readRecords(record, kWayPointRecordSize, 1);
        WayPoint& point = wayPoint[i];
        decodeWayPoint(record, point);
        // A negative count could even out a larger one and leave a list starting before the
        // commands or running past them.
        if (point.commandCount < 0 || !allFinite({point.position.x, point.position.y, point.position.z}))
            stageTag.errorTermination("invalid way point %d in file %s - loadWayPointInfoFrom()", i, file.path());
        // Runs lie end to end in file order: command counts of 3, 0 and 2 give first commands 0, 3
        // and 3 and a total of 5.
        point.firstCommand = printable(total);
        total += point.commandCount;
    }
    // As no count is negative, an equal total proves that every run ends inside the loaded
    // commands.
    if (total != numOfMissionCommand)
        stageTag.errorTermination("mismatch between total num of actor command(%d vs %d) in file %s-loadWayPointInfoFrom()",
                                  printable(total), numOfMissionCommand, file.path());
    numOfWayPoint = count;
}

void Stage::loadTriggerInfoFrom(StageFileReader& file) {
    numOfTrigger = 0;
    const int32_t count = file.readCount("trigger", kTriggerCapacity);
    int64_t total = 0;
    for (int i = 0; i < count; ++i) {
        unsigned char record[kTriggerRecordSize];
        file.readRecords(record, kTriggerRecordSize, 1);
        Trigger& t = trigger[i];
        decodeTrigger(record, t);
        if (t.wayPointCount < 0 || !allFinite({t.time, t.radiusSquared}))
            stageTag.errorTermination("invalid trigger %d in file %s - loadTriggerInfoFrom()", i, file.path());
        t.firstWayPoint = printable(total);
        total += t.wayPointCount;
        // The field is reused: a stored radius of 5 becomes 500 and then 250000, to be compared
        // with squared distances.
        const float radius = t.radiusSquared * 100.0f;  // the file holds the radius
        t.radiusSquared = radius * radius;
    }
    // Way points loaded before must be shared out among the triggers exactly, with none left over.
    if (total != numOfWayPoint)
        stageTag.errorTermination("mismatch between total num of way point(%d vs %d) in file %s-loadTriggerInfoFrom()",
                                  printable(total), numOfWayPoint, file.path());
    numOfTrigger = count;
}
