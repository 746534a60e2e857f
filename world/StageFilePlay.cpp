/*
 * Loads the play points of a stage and sorts them by kind into the start point, the network starts
 * and the item points. Item types pass through the rules of the current game type, so its flags
 * and the number of item types must be set before the call. Item links are checked in a second
 * pass, since a link may name an item point further on in the file.
 */
#include "engine/ClassTags.h"
#include "world/Stage.h"
#include "world/StageFileReader.h"

namespace {

bool isWarpZone(int type) { return type == 24 || type == 34; }

}  // namespace

void Stage::loadPlayInfoFrom(const char* name) {
    startPoint = {};
    numOfMultiPlayStartPoint = 0;
    numOfItemPoint = 0;
    lastTakenItemPoint = -1;

    StageFileReader file;
    file.openBy(mapFolder, name, "can not open file %s - loadPlayInfoFrom()", "loadPlayInfoFrom");
    reportProgressBy(0, 0, "check version");
    file.checkVersion();
    file.skipSections(1);
    file.readSectionLength();
    reportProgressBy(0, 0, "load play info");
    // The total needs no limit of its own: records pass through a fixed batch, and the arrays they
    // end up in are guarded one by one below.
    const int32_t count = file.readCount("play point", INT32_MAX);

    // Static because it takes 1820 x 36 = 65520 bytes, much for a stack; calls therefore share it.
    static unsigned char batch[kPlayPointReadBatch * kPlayPointRecordSize];
    for (int i = 0; i < count; ++i) {
        PlayPointRecord p;
        decodePlayPointRecord(file.batchedRecordBy(i, count, kPlayPointRecordSize, kPlayPointReadBatch, batch), p);
        if (!allFinite({p.position.x, p.position.y, p.position.z, p.pitch, p.yaw})) stageTag.errorTermination("invalid play point %d in file %s - loadPlayInfoFrom()", i, file.path());
        // A later start record replaces an earlier one, and a record of an unknown kind is dropped
        // without an error.
        if (p.kind == PLAY_POINT_START) {
            startPoint = {p.position, p.pitch * 10.0f, p.yaw * 10.0f};
        } else if (p.kind == PLAY_POINT_NETWORK_START) {
            if (numOfMultiPlayStartPoint >= kMultiPlayStartCapacity)
                stageTag.errorTermination("numOfMultiPlayStartPoint overflow(limit:%d) in file %s - loadPlayInfoFrom()",
                                          kMultiPlayStartCapacity, file.path());
            multiPlayStartPoint[numOfMultiPlayStartPoint++] = {p.position, p.pitch * 10.0f, p.yaw * 10.0f};
        } else if (p.kind == PLAY_POINT_ITEM) {
            if (numOfItemPoint >= kItemPointCapacity)
                stageTag.errorTermination("numOfItemPoint overflow(limit:%d) in file %s - loadPlayInfoFrom()",
                                          kItemPointCapacity, file.path());
            // An item that the rules turn into -1 still takes its slot, because links count item
            // points in file order and would shift if one were left out.
            ItemPoint& item = itemPoint[numOfItemPoint++];
            item.type = applyItemRulesBy(p.itemType, isSuddenDeath != 0, isShotgunArena != 0, isIonCannonArena != 0,
                                         isRocketArena != 0, isGladiator != 0);
            item.link = p.link;
            item.pitchTenth = p.pitchTenth;
            item.position = p.position;
            item.pitch = p.pitch * 10.0f;
            item.yaw = p.yaw * 10.0f;
            item.state = 0;
            item.timer = 0.0f;
        }
    }
    // The items' code indexes the item types and follows warp links without a check of its own.
    for (int i = 0; i < numOfItemPoint; ++i) {
        const ItemPoint& item = itemPoint[i];
        // Tested after the rules, so it is the final type that must fit the item table; -1 passes
        // as no item.
        if (item.type < -1 || item.type >= numOfItemType)
            stageTag.errorTermination("invalid item type(%d) of item point %d in file %s - loadPlayInfoFrom()",
                                      item.type, i, file.path());
        // Other items may carry any link. With three item points, a warp zone's link must be 0 to
        // 2.
        if (isWarpZone(item.type) && (item.link < 0 || item.link >= numOfItemPoint))
            stageTag.errorTermination("invalid warp link(%d) of item point %d in file %s - loadPlayInfoFrom()",
                                      item.link, i, file.path());
    }
}
