/*
 * Turns text tables of parts, weapons and item types into two binary files with scrambled records.
 * A description of each table drives the parsing: every keyword line opens a draft record, the
 * lines after it set fields or append to model lists, and the record is checked as a whole once
 * the next one begins or the source ends. Part and pose names are looked up in archives already
 * written to the output folder, so those must exist first. The first error ends the build with a
 * message, and nothing is written until both files have been built in memory.
 */
#include "ComponentWriter.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "ByteAppend.h"
#include "Registry.h"
#include "WordSource.h"
#include "engine/ClassTag.h"
#include "engine/FileHelpers.h"
#include "engine/ItemArchive.h"
#include "engine/Scrambler.h"
#include "world/ComponentRecords.h"

namespace qorvdata {
namespace {

// Decides both how many values a source line must carry and whether they are stored as 32-bit
// integers or floats; applyFieldLine derives the two from it, so a new type has to be added there
// as well.
enum class FieldType { Int, Float, Vector, IntPair, Ints4, Floats4 };
struct FieldSpec {
    const char* name;
    // Counted in 4-byte words from the start of the record, so word 10 is byte 40. Types with
    // several values fill the words that follow.
    int word;
    FieldType type;
};

// One table of Component.dat as its source describes it.
struct KindSpec {
    // Opens a record in the source and names the kind in error messages.
    const char* keyword;
    const char* file;
    // Must agree with the size of the record type given to prepare, which copies that many bytes
    // in and out of the draft.
    int recordSize;
    std::vector<FieldSpec> fields;
    ModelListLayout model;
    // Allows words ending in 2, such as part2, and also decides whether muzzle and cockpit lines
    // are taken at all.
    bool hasSecondModel;
    int exhaustParts, exhaustFlags, exhaustCount;  // -1 without exhaust points
    std::vector<int> mountWords;                   // near/far part indexes of the model
    // Checks a finished record and may change its bytes in place; on false the reason is in fault,
    // which holds faultSize characters.
    bool (*prepare)(unsigned char* bytes, char* fault, int faultSize);
};

// Gives the differently typed record checks one signature, so that the table can hold them as
// plain function pointers. The bytes go through a typed copy and come back even when the check
// fails.
template <typename Record>
bool prepareAs(unsigned char* bytes, char* fault, int faultSize) {
    auto record = std::make_unique<Record>();
    std::memcpy(record->bytes, bytes, sizeof record->bytes);
    const bool ok = prepareComponentRecord(*record, fault, faultSize);
    std::memcpy(bytes, record->bytes, sizeof record->bytes);
    return ok;
}

const std::vector<KindSpec>& kindSpecs() {
    using F = FieldType;
    // The order of the entries is the order of the tables in the file. Nothing in the output names
    // a table, so moving an entry changes the format for whoever reads it.
    static const std::vector<KindSpec> specs = {
        {"head", "heads.txt", ActorHeadInfo::kSize,
         {{"weight", headWord::weight, F::Float},
          {"range", headWord::range, F::Float},
          {"lockAngle", headWord::lockAngle, F::Float},
          {"sensorLevel", headWord::sensorLevel, F::Int},
          {"lockTimeFactor", headWord::lockTimeFactor, F::Float},
          {"lockHoldTime", headWord::lockHoldTime, F::Float}},
         headWord::model, false, -1, -1, -1, {}, prepareAs<ActorHeadInfo>},
        {"chest", "chests.txt", ActorChestInfo::kSize,
         {{"armMount", chestWord::armMount, F::IntPair},
          {"legMount", chestWord::legMount, F::IntPair},
          {"headMount", chestWord::headMount, F::IntPair},
          {"boosterMount", chestWord::boosterMount, F::IntPair},
          {"loadCapacity", chestWord::loadCapacity, F::Float},
          {"armor", chestWord::armor, F::Int},
          {"shield", chestWord::shield, F::Int}},
         chestWord::model, false, -1, -1, -1,
         {chestWord::armMount, chestWord::legMount, chestWord::headMount, chestWord::boosterMount},
         prepareAs<ActorChestInfo>},
        {"arm", "arms.txt", ActorArmInfo::kSize,
         {{"gunMount", armWord::gunMount, F::IntPair},
          {"rightShoulderMount", armWord::rightShoulderMount, F::IntPair},
          {"leftShoulderMount", armWord::leftShoulderMount, F::IntPair},
          {"weight", armWord::weight, F::Float},
          {"accuracy", armWord::accuracy, F::Int},
          {"ammoMax", armWord::ammoMax, F::Ints4}},
         armWord::model, false, -1, -1, -1,
         {armWord::gunMount, armWord::rightShoulderMount, armWord::leftShoulderMount}, prepareAs<ActorArmInfo>},
        {"leg", "legs.txt", ActorLegInfo::kSize,
         {{"weight", legWord::weight, F::Float},
          {"controlRate", legWord::controlRate, F::Float},
          {"acceleration", legWord::acceleration, F::Float},
          {"speedBonus", legWord::topSpeedBonus, F::Floats4}},
         legWord::model, false, legWord::exhaustParts, legWord::exhaustFlags, legWord::exhaustCount, {},
         prepareAs<ActorLegInfo>},
        {"booster", "boosters.txt", ActorBoosterInfo::kSize,
         {{"weight", boosterWord::weight, F::Float},
          {"kind", boosterWord::kind, F::Int},
          {"tilt", boosterWord::tilt, F::Int},
          {"boostDuration", boosterWord::boostDuration, F::Float},
          {"rechargeTime", boosterWord::rechargeTime, F::Float},
          {"rechargeDelay", boosterWord::rechargeDelay, F::Float},
          {"speeds", boosterWord::topSpeed, F::Floats4}},
         boosterWord::model, false, boosterWord::exhaustParts, boosterWord::exhaustFlags, boosterWord::exhaustCount,
         {}, prepareAs<ActorBoosterInfo>},
        {"item", "weapons.txt", ActorItemInfo::kSize,
         {{"weight", itemWord::weight, F::Float},
          {"mount", itemWord::mount, F::Int},
          {"ammoKind", itemWord::ammoKind, F::Int},
          {"ammoPerShot", itemWord::ammoPerShot, F::Int},
          {"shotsPerCycle", itemWord::shotsPerCycle, F::Int},
          {"burstInterval", itemWord::burstInterval, F::Float},
          {"barrelStep", itemWord::barrelStep, F::Vector},
          {"damageMode", itemWord::damageMode, F::Int},
          {"damage", itemWord::damage, F::Int},
          {"range", itemWord::range, F::Float},
          {"bulletSpeed", itemWord::bulletSpeed, F::Float},
          {"spread", itemWord::spread, F::Float},
          {"effectSize", itemWord::effectSize, F::Float},
          {"splashRadius", itemWord::splashRadius, F::Float},
          {"displayValue", itemWord::displayValue, F::Int},
          {"weaponKind", itemWord::weaponKind, F::Int},
          {"fireSound", itemWord::fireSound, F::Int},
          {"hitSound", itemWord::hitSound, F::Int},
          {"fireInterval", itemWord::fireInterval, F::Float},
          {"homingRate", itemWord::homingRate, F::Float},
          {"lockTime", itemWord::lockTime, F::Float},
          {"knockback", itemWord::knockback, F::Float}},
         itemWord::model, true, -1, -1, -1, {}, prepareAs<ActorItemInfo>},
    };
    return specs;
}

// A record being built, with the lists this record has begun (they replace the copied ones).
struct Draft {
    std::vector<unsigned char> bytes;
    // Keys are the source word plus the variant number: "part0" is the first variant of the main
    // model, "part20" the first of the second model. Exhaust points have one list and use the bare
    // word.
    std::set<std::string> begun;
    // Where the record was opened in the source. Faults of the whole record show only after its
    // last line, and are reported here.
    int line = 0;

    int32_t getInt(int word) const { return loadI32(bytes.data() + 4 * word); }
    void setInt(int word, int32_t v) { storeI32(bytes.data() + 4 * word, v); }
    void setFloat(int word, float v) { storeF32(bytes.data() + 4 * word, v); }
    bool setText(int word, const std::string& text) {
        // At most 63 characters, so that a terminating zero always remains in the 64-byte field.
        if (text.size() >= 64) return false;
        // Clears the whole field first, or the tail of a longer name copied by 'like' would stay
        // behind the new one.
        std::memset(bytes.data() + 4 * word, 0, 64);
        std::memcpy(bytes.data() + 4 * word, text.data(), text.size());
        return true;
    }
    std::string textAt(int word) const {
        const char* p = reinterpret_cast<const char*>(bytes.data() + 4 * word);
        return std::string(p, strnlen(p, 64));
    }
};

// The variants a line names: near/far for parts, cockpit/near/far for weapons, or all.
bool variantsOf(const std::string& word, int variantCount, std::vector<int>& out, std::string& why) {
    out.clear();
    static const char* const partNames[2] = {"near", "far"};
    static const char* const viewNames[3] = {"cockpit", "near", "far"};
    // The position in the list is the variant's index, so "near" is 0 for a part but 1 for a
    // weapon. The layout must have two or three variants, as the loops below index these names by
    // its count.
    const char* const* names = variantCount == 3 ? viewNames : partNames;
    if (word == "all") {
        for (int v = 0; v < variantCount; ++v) out.push_back(v);
        return true;
    }
    for (int v = 0; v < variantCount; ++v)
        if (word == names[v]) {
            out.push_back(v);
            return true;
        }
    why = "unknown variant '" + word + "'";
    return false;
}

// Works on its own copy: the folded form serves only for the archive lookup, while the record gets
// the name as the source spells it.
std::string folded(std::string name) {
    toUpperPath(name.data());
    return name;
}

// Applies one line to each variant it names, so "all" repeats it with a separate count per
// variant. The caller must pass only part, pose, muzzle or cockpit words, with or without the 2,
// since the last branch takes whatever is left. A failure can leave earlier variants changed;
// readKind then gives up the whole build.
bool applyModelLine(Draft& draft, const KindSpec& kind, const WordLine& line, const NameCheck& hasShape,
                    const NameCheck& hasSkeleton, std::string& why) {
    const std::string& word = line.words[0];
    const bool second = word.back() == '2';
    if (second && !kind.hasSecondModel) {
        why = "a " + std::string(kind.keyword) + " has no second model";
        return false;
    }
    const std::string base = second ? word.substr(0, word.size() - 1) : word;
    const ModelListLayout& layout = second ? itemWord::secondModel : kind.model;
    std::vector<int> variants;
    if (line.words.size() < 2 || !variantsOf(line.words[1], layout.variantCount, variants, why)) {
        // A line without a second word never reaches variantsOf, so the reason is still empty
        // here.
        if (why.empty()) why = "'" + word + "' needs a variant";
        return false;
    }
    for (int v : variants) {
        const std::string key = word + std::to_string(v);
        // True for the first line of this list in this record, which then starts again at zero
        // instead of adding to the list copied by 'like'. If the copy had three near parts, the
        // first "part near" goes to entry 0 and sets the count to 1, the second goes to entry 1;
        // the far list keeps its copied parts until a line names it.
        const bool fresh = draft.begun.insert(key).second;
        if (base == "part") {
            float scale = 1;
            if (!hasWords(line, 4, why) || !wordFloat(line, 3, scale, why)) return false;
            // A dash gives a part without a shape: it still takes an entry, so the indexes of
            // later parts count it, but there is no name to look up.
            const std::string name = line.words[2] == "-" ? "" : line.words[2];
            if (!name.empty() && !hasShape(folded(name))) {
                why = "no shape " + name + " in the build";
                return false;
            }
            int count = fresh ? 0 : draft.getInt(layout.partCountWordOf(v));
            if (count >= layout.partCapacity) {
                why = "more than " + std::to_string(layout.partCapacity) + " parts";
                return false;
            }
            const int at = layout.partWordOf(v, count);
            if (!draft.setText(at, name)) {
                why = "a name of 64 characters or more";
                return false;
            }
            // The name takes 64 bytes, which is 16 words, and the scale follows it directly.
            draft.setFloat(at + 16, scale);
            // Raised only after the entry is filled, and read back by the next line of the list to
            // find its place.
            draft.setInt(layout.partCountWordOf(v), count + 1);
        } else if (base == "pose") {
            if (!hasWords(line, 3, why)) return false;
            const std::string& name = line.words[2];
            if (!hasSkeleton(folded(name))) {
                why = "no skeleton " + name + " in the build";
                return false;
            }
            int count = fresh ? 0 : draft.getInt(layout.poseCountWordOf(v));
            if (count >= layout.poseCapacity) {
                why = "more than " + std::to_string(layout.poseCapacity) + " poses";
                return false;
            }
            if (!draft.setText(layout.poseWordOf(v, count), name)) {
                why = "a name of 64 characters or more";
                return false;
            }
            draft.setInt(layout.poseCountWordOf(v), count + 1);
        } else if (base == "muzzle") {
            if (!hasWords(line, 3, why)) return false;
            // One 64-byte name per variant, hence steps of 16 words: variant 2 begins 32 words on.
            // This is a single value, not a list, so a later line replaces an earlier one.
            const int at = (second ? itemWord::secondMuzzleNode : itemWord::muzzleNode) + 16 * v;
            if (!draft.setText(at, line.words[2])) {
                why = "a name of 64 characters or more";
                return false;
            }
        } else {  // cockpit
            float c[3];
            if (!hasWords(line, 5, why) || !wordFloat(line, 2, c[0], why) || !wordFloat(line, 3, c[1], why) ||
                !wordFloat(line, 4, c[2], why))
                return false;
            // Three floats per variant, side by side: variant 1 begins 3 words after variant 0.
            const int at = (second ? itemWord::secondCockpitOffset : itemWord::cockpitOffset) + 3 * v;
            for (int i = 0; i < 3; ++i) draft.setFloat(at + i, c[i]);
        }
    }
    return true;
}

// Handles everything that is not a model line: exhaust points, which form a list, and the named
// fields of the kind, where a repeated line overwrites the values before it.
bool applyFieldLine(Draft& draft, const KindSpec& kind, const WordLine& line, std::string& why) {
    const std::string& word = line.words[0];
    if (word == "exhaust") {
        if (kind.exhaustCount < 0) {
            why = "a " + std::string(kind.keyword) + " has no exhaust points";
            return false;
        }
        int part = 0, flag = 0;
        if (!hasWords(line, 3, why) || !wordInt(line, 1, part, why) || !wordInt(line, 2, flag, why)) return false;
        // The same rule as for model lists: the first exhaust line of a record drops the points
        // copied by 'like', later ones append.
        const int count = draft.begun.insert("exhaust").second ? 0 : draft.getInt(kind.exhaustCount);
        if (count >= kExhaustCapacity) {
            why = "more than " + std::to_string(kExhaustCapacity) + " exhaust points";
            return false;
        }
        // Part and flag lie in two parallel arrays under the same index; the third line fills
        // entry 2 of both and makes the count 3.
        draft.setInt(kind.exhaustParts + count, part);
        draft.setInt(kind.exhaustFlags + count, flag);
        draft.setInt(kind.exhaustCount, count + 1);
        return true;
    }
    for (const FieldSpec& field : kind.fields) {
        if (word != field.name) continue;
        const int values = field.type == FieldType::Int || field.type == FieldType::Float     ? 1
                           : field.type == FieldType::IntPair                                 ? 2
                           : field.type == FieldType::Vector                                  ? 3
                                                                                              : 4;
        // The field's own name counts as a word: a pair such as armMount needs three, the four
        // speeds need five.
        if (!hasWords(line, size_t(1 + values), why)) return false;
        const bool ints = field.type == FieldType::Int || field.type == FieldType::IntPair ||
                          field.type == FieldType::Ints4;
        for (int i = 0; i < values; ++i) {
            if (ints) {
                int v = 0;
                if (!wordInt(line, size_t(1 + i), v, why)) return false;
                draft.setInt(field.word + i, v);
            } else {
                float v = 0;
                if (!wordFloat(line, size_t(1 + i), v, why)) return false;
                draft.setFloat(field.word + i, v);
            }
        }
        return true;
    }
    why = "unknown field '" + word + "' of a " + kind.keyword;
    return false;
}

// The mounts name parts each variant has.
bool checkMounts(const Draft& draft, const KindSpec& kind, std::string& why) {
    // Each mount is two integers, the part index for near and then for far, and each must lie
    // below its own variant's part count. With four far parts, 3 passes and 4 fails. A mount the
    // source leaves out is 0 unless copied, which passes as soon as the variant has a part; a
    // variant without parts fails for every kind that has mounts.
    for (int word : kind.mountWords)
        for (int v = 0; v < 2; ++v) {
            const int part = draft.getInt(word + v);
            if (part < 0 || part >= draft.getInt(kind.model.partCountWordOf(v))) {
                why = "mount part " + std::to_string(part) + " is no part of the model";
                return false;
            }
        }
    return true;
}

// Reads one source into records whose position is their index. An empty source gives an empty
// table and no error.
bool readKind(const std::string& folder, const KindSpec& kind, const NameCheck& hasShape,
              const NameCheck& hasSkeleton, std::vector<Draft>& records, std::string& error) {
    const std::string path = folder + "/" + kind.file;
    std::vector<WordLine> lines;
    if (!readWordLines(path, lines, error)) return false;
    records.clear();
    // Closes the last record, if there is one. It runs before the next record is opened, so 'like'
    // copies only records that have passed, with the changes prepare made; prepare therefore has
    // to accept bytes it has already worked on. The mounts are checked after it, against the part
    // counts it leaves.
    auto finish = [&](std::string& why) {
        if (records.empty()) return true;
        Draft& d = records.back();
        char fault[128] = {};
        if (!kind.prepare(d.bytes.data(), fault, sizeof fault)) {
            why = std::string("the game refuses this record: ") + fault;
            return false;
        }
        return checkMounts(d, kind, why);
    };
    for (const WordLine& line : lines) {
        std::string why;
        bool ok = true;
        if (line.words[0] == kind.keyword) {
            int index = -1;
            // Comes before the new line is looked at, so the message points to the record that
            // failed and not to the one that follows.
            if (!finish(why)) {
                error = path + ":" + std::to_string(records.back().line) + ": " + why;
                return false;
            }
            // Three words for a plain record, five with 'like N'.
            if (line.words.size() != 3 && line.words.size() != 5) {
                ok = false;
                why = std::string("'") + kind.keyword + "' takes an index, a name and an optional 'like N'";
            }
            ok = ok && wordInt(line, 1, index, why);
            // Indexes start at 0 and leave no gap. The file stores no index, only the order, so a
            // skipped one would shift every record after it.
            if (ok && index != static_cast<int>(records.size())) {
                ok = false;
                why = "record " + std::to_string(index) + " out of order (expected " +
                      std::to_string(records.size()) + ")";
            }
            // The conditional yields a copy, which the reference keeps alive. After an error the
            // name is empty, because the line may be too short to have a third word.
            const std::string& name = ok ? line.words[2] : std::string();
            // "ABCD X", six characters, is the shortest name that passes. Code and name arrive as
            // one word with the space inside it.
            if (ok && (name.size() < 6 || name.size() >= 64 || name[4] != ' ')) {
                ok = false;
                why = "a name is a four-character code, a space and the name, in under 64 characters";
            }
            Draft draft;
            draft.line = line.line;
            // Fields the source never mentions stay zero.
            draft.bytes.assign(static_cast<size_t>(kind.recordSize), 0);
            if (ok && line.words.size() == 5) {
                int like = -1;
                ok = line.words[3] == "like" && wordInt(line, 4, like, why);
                // Since index equals the number of records so far, this also keeps the lookup
                // below within the list and stops a record from copying itself.
                if (ok && (like < 0 || like >= index)) ok = false, why = "'like' names a record given before";
                if (!ok && why.empty()) why = "expected 'like N'";
                // Only the bytes are taken over. The set of begun lists stays empty, which is what
                // lets the first line of each list replace the copied one.
                if (ok) draft.bytes = records[size_t(like)].bytes;
            }
            if (ok) {
                // After the copy, or the record would carry the name of the one it is like. The
                // length was checked above, so this cannot fail.
                draft.setText(0, name);
                records.push_back(std::move(draft));
            }
        } else if (records.empty()) {
            ok = false;
            why = std::string("a field before the first '") + kind.keyword + "'";
        } else {
            const std::string& w = line.words[0];
            const std::string base = !w.empty() && w.back() == '2' ? w.substr(0, w.size() - 1) : w;
            // A part2 line for a kind without a second model still goes to applyModelLine, which
            // can say why it is refused. Muzzle and cockpit lines of such a kind fall through to
            // the fields and are reported as unknown.
            if (base == "part" || base == "pose" || (kind.hasSecondModel && (base == "muzzle" || base == "cockpit")))
                ok = applyModelLine(records.back(), kind, line, hasShape, hasSkeleton, why);
            else
                ok = applyFieldLine(records.back(), kind, line, why);
        }
        if (!ok) {
            error = placeOf(path, line) + why;
            return false;
        }
    }
    std::string why;
    // No keyword line follows the last record, so it is closed here.
    if (!finish(why)) {
        error = path + ":" + std::to_string(records.back().line) + ": " + why;
        return false;
    }
    if (records.size() > static_cast<size_t>(kComponentTableCapacity)) {
        error = path + ": more than " + std::to_string(kComponentTableCapacity) + " records";
        return false;
    }
    return true;
}

// Scrambles a copy, leaving the caller's record readable. Each byte is changed on its own,
// whatever its position, so data may be appended in pieces of any size.
void appendScrambled(std::string& out, const void* data, size_t size) {
    std::string plain(static_cast<const char*>(data), size);
    for (char& c : plain) c = static_cast<char>(scrambleByte(static_cast<uint8_t>(c)));
    out += plain;
}

void appendScrambledInt(std::string& out, int32_t value) {
    unsigned char word[4];
    storeI32(word, value);
    appendScrambled(out, word, 4);
}

}  // namespace

// The version is written plain; after it each table is a scrambled count followed by its
// fixed-size records. On failure bytes still holds the tables finished so far and must not be
// used.
bool buildComponentDatabase(const std::string& folder, const NameCheck& hasShape, const NameCheck& hasSkeleton,
                            std::string& bytes, std::string& error) {
    bytes.clear();
    putI32(bytes, kComponentFileVersion);
    for (const KindSpec& kind : kindSpecs()) {
        std::vector<Draft> records;
        if (!readKind(folder, kind, hasShape, hasSkeleton, records, error)) return false;
        appendScrambledInt(bytes, static_cast<int32_t>(records.size()));
        for (const Draft& d : records) appendScrambled(bytes, d.bytes.data(), d.bytes.size());
    }
    return true;
}

// One line makes one type, and its index becomes its place in the file. Unlike the component
// tables, gaps are allowed here and filled with empty types.
bool buildItemTypes(const std::string& path, const NameCheck& hasShape, std::string& bytes, std::string& error) {
    std::vector<WordLine> lines;
    if (!readWordLines(path, lines, error)) return false;
    std::vector<RecordImage<kItemTypeFileSize>> records;
    for (const WordLine& line : lines) {
        std::string why;
        int index = -1, respawnSound = 0, pickupSound = 0;
        float respawnTime = 0;
        bool ok = line.words[0] == "type" && line.words.size() == 7 && wordInt(line, 1, index, why) &&
                  wordInt(line, 4, respawnSound, why) && wordInt(line, 5, pickupSound, why) &&
                  wordFloat(line, 6, respawnTime, why);
        if (!ok && why.empty()) why = "expected: type INDEX NAME MODEL RESPAWN_SOUND PICKUP_SOUND RESPAWN_TIME";
        // Comparing with the size also catches duplicates: after type 3 there are four records, so
        // a second 3 is refused. Type 6 would be accepted then, and 4 and 5 are added empty.
        if (ok && (index < static_cast<int>(records.size()) || index >= kItemTypeCapacity)) {
            ok = false;
            why = "types come in rising order below " + std::to_string(kItemTypeCapacity);
        }
        const std::string name = ok && line.words[2] != "-" ? line.words[2] : "";
        const std::string model = ok && line.words[3] != "-" ? line.words[3] : "";
        // The model is looked up only for a type that has a name; without one it is stored
        // unchecked.
        if (ok && !name.empty() && !model.empty() && !hasShape(folded(model))) {
            ok = false;
            why = "no shape " + model + " in the build";
        }
        if (ok && (name.size() >= 64 || model.size() >= 64)) ok = false, why = "a name of 64 characters or more";
        if (ok && respawnTime < 0) ok = false, why = "a negative respawn time";
        if (!ok) {
            error = placeOf(path, line) + why;
            return false;
        }
        // The types between the ones given are empty: no name, no model.
        RecordImage<kItemTypeFileSize> empty{};
        while (static_cast<int>(records.size()) < index) records.push_back(empty);
        RecordImage<kItemTypeFileSize> record{};
        record.setTextAt(itemTypeWord::name, 64, name.c_str());
        record.setIntAt(itemTypeWord::respawnSound, respawnSound);
        record.setIntAt(itemTypeWord::pickupSound, pickupSound);
        record.setFloatAt(itemTypeWord::respawnTime, respawnTime);
        record.setTextAt(itemTypeWord::modelName, 64, model.c_str());
        records.push_back(record);
    }
    // Cleared only once every line has passed, so an error leaves the caller's bytes as they were.
    bytes.clear();
    putI32(bytes, kItemFileVersion);
    appendScrambledInt(bytes, static_cast<int32_t>(records.size()));
    for (const auto& r : records) appendScrambled(bytes, r.bytes, sizeof r.bytes);
    return true;
}

// Collects the entry names of an archive and returns a lookup over them. If the archive cannot be
// read the set stays empty and every name is reported as not in the build. Names are compared
// exactly as stored, which is why callers fold theirs first.
NameCheck archiveNameCheck(const std::string& archivePath) {
    auto names = std::make_shared<std::set<std::string>>();
    std::string data;
    if (readFile(archivePath, data) && data.size() >= 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data());
        const int32_t count = loadI32(p);
        // An entry counts only if it lies wholly within the data, so a truncated archive yields
        // the names before the cut and a negative count yields none.
        for (int32_t i = 0; i >= 0 && i < count && 4 + size_t(i + 1) * kItemEntrySize <= data.size(); ++i) {
            const char* name = reinterpret_cast<const char*>(p + 4 + size_t(i) * kItemEntrySize);
            // A name that fills its field has no terminating zero, so the length is bounded by the
            // field.
            names->insert(std::string(name, strnlen(name, kItemNameSize)));
        }
    }
    // Copies of the returned function share one set, which lives as long as the last of them.
    return [names](const std::string& name) { return names->count(name) > 0; };
}

}  // namespace qorvdata

namespace qorvdata {
namespace {

// After the shape and skeleton archives, whose names the records are checked against.
bool writeComponentData(const GameContext& context) {
    const NameCheck shapes = archiveNameCheck(context.outDir + "/Data/Shape.dat");
    const NameCheck skeletons = archiveNameCheck(context.outDir + "/Data/Skeleton.dat");
    std::string components, items, error;
    // Both files are built before either is written, so an error in items.txt also leaves the old
    // Component.dat in place.
    if (!buildComponentDatabase(context.contentDir + "/components", shapes, skeletons, components, error) ||
        !buildItemTypes(context.contentDir + "/items.txt", shapes, items, error)) {
        std::fprintf(stderr, "qorvdata: %s\n", error.c_str());
        return false;
    }
    return writeFile(context.outDir + "/Data/Component.dat", components) &&
           writeFile(context.outDir + "/Data/Item.dat", items);
}

// If this ran before the archives were written, the name sets would be empty and the first named
// part or pose would end the build.
QORVDATA_REGISTER(GameStep{35, "component database", writeComponentData});

}  // namespace
}  // namespace qorvdata
