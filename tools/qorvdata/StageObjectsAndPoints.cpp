// The object and play point sections of a stage source. Labels ("@gate") name objects and
// item points where other lines refer to them.
//
// objects.txt:  object [@label] MODEL X Y Z [yaw DEG] [flags N] [trigger N] [duration MS]
//                      [animation NAME] [flare SIZE R G B A]
// points.txt:   start X Y Z PITCH YAW | netstart X Y Z PITCH YAW
//               item [@label] TYPE X Y Z [SPIN]
//               warp [@label] TYPE X Y Z PITCH YAW @destination      (angles in degrees)
#include "StageSourceParts.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "ByteAppend.h"
#include "MapInfoWriter.h"
#include "Registry.h"
#include "WordSource.h"
#include "engine/FileHelpers.h"
#include "engine/ItemArchive.h"
#include "engine/Rotation.h"
#include "engine/Scrambler.h"
#include "world/ComponentRecords.h"
#include "world/StageFileFormat.h"

namespace qorvdata {
namespace stagesource {

namespace {
// Turns the word lines of a stage's objects and points into sections 0 and 1 of the stage build.
// Both readers parse and check every line into a vector of records first and write their section
// only once nothing can fail, so a refused source adds nothing to it. A section is a 32-bit count
// followed by that many records of fixed size. The first bad line ends the read with its place and
// reason in error. Object labels leave through StageLabels, while item labels stay inside
// readPoints, which resolves warps in a second pass.
constexpr float kDegrees = 3.14159265358979f / 180.0f;
}  // namespace

// ---- objects ----

bool readObjects(const std::string& path, const std::vector<WordLine>& lines, const std::string& stageName, const StageCatalogue& catalogue,
                 StageBuild& stage, StageLabels& labels, std::string& error) {
    std::vector<ObjectInfo> objects;
    std::map<std::string, int> typeNames;
    // The number of value words each option takes; flare has five, its size and four colour
    // values.
    static const std::map<std::string, int> arity = {{"yaw", 1},      {"flags", 1},     {"trigger", 1},
                                                     {"duration", 1}, {"animation", 1}, {"flare", 5}};
    for (const WordLine& line : lines) {
        std::string why;
        // Once ok is false the steps below are short-circuited, so why keeps the first reason
        // found.
        bool ok = line.words[0] == "object";
        if (!ok) why = "unknown word '" + line.words[0] + "'";
        size_t w = 1;
        if (ok && line.words.size() > 1 && isLabel(line.words[1])) {
            // The label stands for the index this object gets when it is pushed below, so a label
            // on the third object line maps to 2. A line that fails ends the whole read, so no
            // label can point past a skipped object.
            if (!labels.objects.emplace(line.words[1], int(objects.size())).second) ok = false, why = "label given twice";
            ++w;
        }
        ObjectInfo o{};
        o.orientation = {0, 0, 0, 1};
        // Z is the last word that must be there: with a label w is 2, so the line needs at least
        // six words. A line that is too short leaves why empty and gets the general message below.
        ok = ok && w + 3 < line.words.size() && wordFloat(line, w + 1, o.position.x, why) &&
             wordFloat(line, w + 2, o.position.y, why) && wordFloat(line, w + 3, o.position.z, why);
        if (!ok && why.empty()) why = "expected: object [@label] MODEL X Y Z [options]";
        Options options;
        ok = ok && options.read(line, w + 4, arity, why);
        float yaw = 0;
        int flareColor[4] = {255, 255, 255, 255};
        ok = ok && options.getFloat(line, "yaw", yaw, why) && options.getInt(line, "flags", o.flags, why) &&
             options.getInt(line, "trigger", o.triggerValue, why) &&
             options.getInt(line, "duration", o.duration, why);
        if (ok && options.has("flare")) {
            // The option's position is that of its first value word: the size stands at f and the
            // four colour values at f + 1 to f + 4.
            const size_t f = options.at.at("flare");
            ok = wordInt(line, f, o.flareSize, why);
            for (int i = 0; ok && i < 4; ++i) {
                ok = wordInt(line, f + 1 + size_t(i), flareColor[i], why);
                if (ok && (flareColor[i] < 0 || flareColor[i] > 255)) ok = false, why = "colour values are 0-255";
            }
        }
        // The range check above makes these narrowing casts exact for a good line; a bad line's
        // record is never stored.
        o.flareColor = {uint8_t(flareColor[0]), uint8_t(flareColor[1]), uint8_t(flareColor[2]), uint8_t(flareColor[3])};
        const std::string model = ok ? line.words[w] : "";
        // A name of kObjectNameSize characters is refused too, since its ending zero needs a
        // place. The lookup uses the folded name, but the record keeps the spelling of the source.
        if (ok && (model.size() >= size_t(kObjectNameSize) || !catalogue.hasShape(folded(model))))
            ok = false, why = "no shape " + model + " in the build";
        // Bits 0 to 4 may be combined, so 5 (1 and 4) passes while 32 fails; a negative number has
        // high bits set and fails as well.
        if (ok && (o.flags & ~31)) ok = false, why = "object flags are 1, 2, 4, 8 and 16";
        if (ok && (o.flags & (OBJECT_NEAR_TRIGGERED | OBJECT_TIMER_TRIGGERED)) && !options.has("animation"))
            ok = false, why = "an object started by actors or a timer needs its animation";
        if (ok && options.has("animation")) {
            const std::string& animation = line.words[options.at.at("animation")];
            // The game finds it as "%s/%s/%s" of the stage folder, the stage name and this.
            const std::string skeleton = "Stage/" + folded(stageName) + "/" + animation;
            // The limit applies to the whole path, not just to the name stored in the record. With
            // a stage name of five letters the folder part already takes 12 characters.
            if (skeleton.size() >= size_t(kObjectNameSize)) ok = false, why = "the animation's name is too long";
            if (ok && !catalogue.hasSkeleton(folded(skeleton))) ok = false, why = "no skeleton " + skeleton;
            if (ok) std::snprintf(o.animationName, sizeof o.animationName, "%s", animation.c_str());
        }
        // Tested before the push, so exactly kObjectCapacity objects still pass.
        if (ok && objects.size() >= size_t(kObjectCapacity)) ok = false, why = "more objects than the pool holds";
        if (ok) {
            std::snprintf(o.modelName, sizeof o.modelName, "%s", model.c_str());
            Quaternion q{};
            // The source gives degrees and the turn is about the vertical axis, so yaw 90 becomes
            // about 1.571 radians around (0, 1, 0).
            q.setRotationBy(Rotation{yaw * kDegrees, 0, 1, 0});
            o.orientation = q;
            typeNames.emplace(model, 0);
            objects.push_back(o);
        }
        if (!ok) {
            error = placeOf(path, line) + why;
            return false;
        }
    }
    std::string& out = stage.sections[0];
    putI32(out, static_cast<int32_t>(objects.size()));
    for (const ObjectInfo& o : objects) {
        unsigned char bytes[kObjectRecordSize];
        encodeObjectRecord(o, bytes);
        appendRecord(out, bytes, sizeof bytes);
    }
    stage.objectCount = static_cast<int>(objects.size());
    return true;
}

// ---- play points ----

bool readPoints(const std::string& path, const std::vector<WordLine>& lines, const StageCatalogue& catalogue, StageBuild& stage, std::string& error) {
    std::vector<PlayPointRecord> points;
    std::map<std::string, int> itemLabels;
    // The pointers stay good because lines is not changed during the call. Links wait for the
    // second pass so that a warp may name an item point further down the source.
    std::vector<std::pair<size_t, const WordLine*>> links;  // point record, line naming its destination
    int starts = 0, netStarts = 0, items = 0;
    for (const WordLine& line : lines) {
        const std::string& word = line.words[0];
        std::string why;
        bool ok = true;
        PlayPointRecord p{};
        // Stays -1 for every point but a warp, whose link is filled in after all lines are read.
        p.link = -1;
        if (word == "start" || word == "netstart") {
            p.kind = word == "start" ? PLAY_POINT_START : PLAY_POINT_NETWORK_START;
            ok = hasWords(line, 6, why) && wordFloat(line, 1, p.position.x, why) &&
                 wordFloat(line, 2, p.position.y, why) && wordFloat(line, 3, p.position.z, why) &&
                 wordFloat(line, 4, p.pitch, why) && wordFloat(line, 5, p.yaw, why);
            // Counts only lines that parsed. A second start is refused here, where its line is
            // known; a missing one can only be seen after the loop.
            if (ok && word == "start" && ++starts > 1) ok = false, why = "a second single-player start";
            if (ok && word == "netstart" && ++netStarts > kMultiPlayStartCapacity)
                ok = false, why = "more than " + std::to_string(kMultiPlayStartCapacity) + " network starts";
        } else if (word == "item" || word == "warp") {
            p.kind = PLAY_POINT_ITEM;
            size_t w = 1;
            if (line.words.size() > 1 && isLabel(line.words[1])) {
                // items is the number of item points before this one, so the label holds an index
                // among item points, not among all points. After one start and one item, a
                // labelled item gets 1 although its record is number 2.
                if (!itemLabels.emplace(line.words[1], items).second) ok = false, why = "label given twice";
                ++w;
            }
            const bool warp = word == "warp";
            // The full word count of the line: an unlabelled warp has 8 words and an unlabelled
            // item 5, or 6 with its spin.
            const size_t words = w + (warp ? 7 : 4);
            ok = ok && (line.words.size() == words || (!warp && line.words.size() == words + 1));
            if (!ok && why.empty())
                why = warp ? "expected: warp [@label] TYPE X Y Z PITCH YAW @destination"
                           : "expected: item [@label] TYPE X Y Z [SPIN]";
            ok = ok && wordInt(line, w, p.itemType, why) && wordFloat(line, w + 1, p.position.x, why) &&
                 wordFloat(line, w + 2, p.position.y, why) && wordFloat(line, w + 3, p.position.z, why);
            if (ok && warp) {
                ok = wordFloat(line, w + 4, p.pitch, why) && wordFloat(line, w + 5, p.yaw, why);
                p.pitchTenth = static_cast<int32_t>(std::lround(p.pitch));
                if (ok && !isLabel(line.words[w + 6])) ok = false, why = "a warp names its destination by label";
                if (ok && p.itemType != 24 && p.itemType != 34) ok = false, why = "warp zones are types 24 and 34";
                // points.size() is the index this record gets when it is pushed at the end of the
                // loop.
                links.emplace_back(points.size(), &line);
            } else if (ok && line.words.size() == words + 1) {
                // An item's optional spin is carried in the record's yaw field.
                ok = wordFloat(line, words, p.yaw, why);
            }
            // The sign is tested first, because the cast would turn a negative type into a huge
            // index. A type inside the table must also be marked as named.
            if (ok && (p.itemType < 0 || size_t(p.itemType) >= catalogue.itemTypeNamed.size() ||
                       !catalogue.itemTypeNamed[size_t(p.itemType)]))
                ok = false, why = "item type " + std::to_string(p.itemType) + " is no type of Data/Item.dat";
            // Raised only after the label was stored, which therefore holds the count before this
            // point.
            if (ok && ++items > kStageItemPointLimit)
                ok = false, why = "more than " + std::to_string(kStageItemPointLimit) + " item points";
        } else {
            ok = false;
            why = "unknown word '" + word + "'";
        }
        if (!ok) {
            error = placeOf(path, line) + why;
            return false;
        }
        points.push_back(p);
    }
    for (const auto& [index, line] : links) {
        const std::string& label = line->words.back();
        auto found = itemLabels.find(label);
        // The link counts item points, as the game stores them.
        int itemIndex = 0;
        // Turns the warp's record index into its index among item points, to compare with the
        // label's. For start, netstart, item @a, warp @a the warp is record 3 but item point 1,
        // and its link becomes 0. A warp that names its own label is refused.
        for (size_t i = 0; i < index; ++i) itemIndex += points[i].kind == PLAY_POINT_ITEM;
        if (found == itemLabels.end() || found->second == itemIndex) {
            error = placeOf(path, *line) + "no other item point " + label;
            return false;
        }
        points[index].link = found->second;
    }
    // A second start has already been refused, so this catches a stage with none; there is no line
    // to blame, only the file.
    if (starts != 1) {
        error = path + ": a stage has one single-player start";
        return false;
    }
    std::string& out = stage.sections[1];
    putI32(out, static_cast<int32_t>(points.size()));
    for (const PlayPointRecord& p : points) {
        unsigned char bytes[kPlayPointRecordSize];
        encodePlayPointRecord(p, bytes);
        appendRecord(out, bytes, sizeof bytes);
    }
    return true;
}

}  // namespace stagesource
}  // namespace qorvdata
