/*
 * Makes a raw component record usable in place before its words serve as list lengths and indexes.
 * Each overload first ends the name and the model's texts and bounds the list counts, then tests
 * the mounts, exhaust points or kinds its record has. The first value out of range stops the work,
 * and its word position and value go into the caller's fault buffer. Texts ended before that point
 * stay ended, so a refused record may already be changed.
 */
#include "world/ComponentRecords.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Returns false so that a check can report and leave in one statement. A long message is cut to
// faultSize, its end included; faultSize must not be negative, as the cast would turn it into a
// huge size. The attribute lets the compiler check the arguments against the format.
__attribute__((format(printf, 3, 4))) bool fail(char* fault, int faultSize, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(fault, static_cast<size_t>(faultSize), format, args);
    va_end(args);
    return false;
}

// The counts of every variant within the lists, every name ended inside its entry.
template <int Size>
bool prepareModel(RecordImage<Size>& record, const ModelListLayout& layout, char* fault, int faultSize) {
    for (int v = 0; v < layout.variantCount; ++v) {
        const int parts = record.intAt(layout.partCountWordOf(v));
        // A count may equal the capacity, since it is a length and not an index: a head takes 0 to
        // 8 parts.
        if (parts < 0 || parts > layout.partCapacity)
            return fail(fault, faultSize, "part count at word %d (%d)", layout.partCountWordOf(v), parts);
        const int poses = record.intAt(layout.poseCountWordOf(v));
        if (poses < 0 || poses > layout.poseCapacity)
            return fail(fault, faultSize, "pose count at word %d (%d)", layout.poseCountWordOf(v), poses);
        // All entries up to the capacity are ended, not just the counted ones. The 64 bytes stop
        // short of the position scale: head part 0 starts at word 274, so byte 1159 is cleared and
        // the scale begins at byte 1160.
        for (int i = 0; i < layout.partCapacity; ++i) record.endTextAt(layout.partWordOf(v, i), 64);
        for (int i = 0; i < layout.poseCapacity; ++i) record.endTextAt(layout.poseWordOf(v, i), 64);
    }
    return true;
}

// A mount names a part of the model, near and far.
template <int Size>
bool checkMount(const RecordImage<Size>& record, int word, const ModelListLayout& layout, char* fault, int faultSize) {
    // The near and far indexes lie in neighbouring words. Both must be real indexes, so -1 is
    // refused; a chest takes 0 to 7.
    for (int v = 0; v < 2; ++v) {
        const int part = record.intAt(word + v);
        if (part < 0 || part >= layout.partCapacity)
            return fail(fault, faultSize, "mount part at word %d (%d)", word + v, part);
    }
    return true;
}

// The count is tested first because it bounds the walk over the indexes. Entries past the count
// are not looked at and may hold anything.
template <int Size>
bool checkExhaust(const RecordImage<Size>& record, int partsWord, int countWord, const ModelListLayout& layout,
                  char* fault, int faultSize) {
    const int count = record.intAt(countWord);
    if (count < 0 || count > kExhaustCapacity)
        return fail(fault, faultSize, "exhaust count at word %d (%d)", countWord, count);
    for (int i = 0; i < count; ++i) {
        const int part = record.intAt(partsWord + i);
        if (part < 0 || part >= layout.partCapacity)
            return fail(fault, faultSize, "exhaust part at word %d (%d)", partsWord + i, part);
    }
    return true;
}

template <int Size>
bool prepareCommon(RecordImage<Size>& record, const ModelListLayout& layout, char* fault, int faultSize) {
    // The name fills words 0 to 15, so its last byte is 63, just before the part counts at word
    // 16.
    record.endTextAt(0, kComponentNameSize);
    return prepareModel(record, layout, fault, faultSize);
}

}  // namespace

bool prepareComponentRecord(ActorHeadInfo& record, char* fault, int faultSize) {
    return prepareCommon(record, headWord::model, fault, faultSize);
}

bool prepareComponentRecord(ActorChestInfo& record, char* fault, int faultSize) {
    const ModelListLayout& model = chestWord::model;
    // The chain stops at the first failure, so the fault text describes that one and no later
    // check overwrites it.
    return prepareCommon(record, model, fault, faultSize) &&
           checkMount(record, chestWord::armMount, model, fault, faultSize) &&
           checkMount(record, chestWord::legMount, model, fault, faultSize) &&
           checkMount(record, chestWord::headMount, model, fault, faultSize) &&
           checkMount(record, chestWord::boosterMount, model, fault, faultSize);
}

bool prepareComponentRecord(ActorArmInfo& record, char* fault, int faultSize) {
    const ModelListLayout& model = armWord::model;
    return prepareCommon(record, model, fault, faultSize) &&
           checkMount(record, armWord::gunMount, model, fault, faultSize) &&
           checkMount(record, armWord::rightShoulderMount, model, fault, faultSize) &&
           checkMount(record, armWord::leftShoulderMount, model, fault, faultSize);
}

bool prepareComponentRecord(ActorLegInfo& record, char* fault, int faultSize) {
    const ModelListLayout& model = legWord::model;
    return prepareCommon(record, model, fault, faultSize) &&
           checkExhaust(record, legWord::exhaustParts, legWord::exhaustCount, model, fault, faultSize);
}

bool prepareComponentRecord(ActorBoosterInfo& record, char* fault, int faultSize) {
    const ModelListLayout& model = boosterWord::model;
    if (!prepareCommon(record, model, fault, faultSize) ||
        !checkExhaust(record, boosterWord::exhaustParts, boosterWord::exhaustCount, model, fault, faultSize))
        return false;
    // Read only after the lists have passed; 0, 1 and 2 are accepted.
    const int kind = record.intAt(boosterWord::kind);
    if (kind < 0 || kind >= kBoosterKindCount)
        return fail(fault, faultSize, "booster kind at word %d (%d)", boosterWord::kind, kind);
    return true;
}

bool prepareComponentRecord(ActorItemInfo& record, char* fault, int faultSize) {
    // Both models are prepared even for equipment, because the kind of item is looked at only
    // further down.
    if (!prepareCommon(record, itemWord::model, fault, faultSize) ||
        !prepareModel(record, itemWord::secondModel, fault, faultSize))
        return false;
    for (int view = 0; view < 3; ++view) {
        // A node name takes 16 words, so the three views start at words 1402, 1418 and 1434.
        record.endTextAt(itemWord::muzzleNode + 16 * view, 64);
        record.endTextAt(itemWord::secondMuzzleNode + 16 * view, 64);
    }
    const int ammoKind = record.intAt(itemWord::ammoKind);
    // Only the upper bound is tested here: a negative kind marks an item that is not a weapon and
    // skips the weapon checks below.
    if (ammoKind >= kAmmoKindCount)
        return fail(fault, faultSize, "ammunition kind at word %d (%d)", itemWord::ammoKind, ammoKind);
    if (ammoKind >= 0) {
        // A weapon: its kind picks effect types and its timing is divided by.
        const int kind = record.intAt(itemWord::weaponKind);
        if (kind < 0 || kind >= kWeaponKindCount)
            return fail(fault, faultSize, "weapon kind at word %d (%d)", itemWord::weaponKind, kind);
        const int shots = record.intAt(itemWord::shotsPerCycle);
        if (shots < 1) return fail(fault, faultSize, "shots per cycle at word %d (%d)", itemWord::shotsPerCycle, shots);
    }
    return true;
}

// Nothing here can fail, hence no result. The model name starts at byte 76, so its end lands on
// byte 139, the last of the image.
void prepareItemTypeImage(RecordImage<kItemTypeImageSize>& image) {
    image.endTextAt(itemTypeWord::name, 64);
    image.endTextAt(itemTypeWord::modelName, 64);
}
