// The mission and actor sections of a stage source.
//
// mission.txt:  trigger @label [enabled] [time S] [near METRES]   then its way points:
//               point X Y Z                                       each with its commands:
//   enable @t | disable @t | fire @t | fireWhenTargeting @t | waitFor @t
//   wait S | speed KMH | flagOff | flagOn | reset | invulnerable | release
//   follow @t POINT | lookAtPoint @t POINT | spawn @s | switchWeapon ITEM
//   wreck A | remove A | lookAtActor A | followActor A | pathOff A | path A @t POINT
//   suspend A VALUE FLAG | message SPEAKER TEXT A B | scene NAME PLAY_TYPE
//   animate @object SKELETON SECONDS PLAY_KIND | sound NAME | show @object | hide @object
// A (an actor slot) is a number or the label of the spawn record that makes it.
// actors.txt:   actor N NAME [character C] [team T] [parts H C A L B] [items I0 .. I5]
//               spawn [@label] ACTOR_TYPE X Y Z PITCH YAW [armor A] [shield S] [speed KMH]
//                     [turn DEG_PER_S] [range M] [aim DEG] [flag F] [strafe M] [climb M]
//                     [strafePeriod S] [climbPeriod S] [keep UNITS] [burstPause S]
//                     [burstLength S] [kind K] [spare N] [spareFactor F]
// Actor type 0 and spawn record 0 stand for the local player; the sources give 1 and on.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "ByteAppend.h"
#include "StageSourceParts.h"
#include "world/StageFileFormat.h"

namespace qorvdata {
namespace stagesource {
namespace {

// Operand kinds: T trigger label, P way point of the trigger before it, O object, S spawn
// record, A actor slot, I int, F float, X text; a number gives the operand word it fills.
struct CommandSpec {
    const char* name;
    int opcode;
    // Letter i describes source word i + 1 and fills operand words[i], so the string and the array
    // must be kept in step. The array leaves room for four operands.
    const char* operands;  // one letter per source word
    int words[4];          // the operand each word fills
    // Counted in bytes, not operands. At four bytes an operand, 32 bytes from operand 1 on fill
    // operands 1 to 8, so the next free one is 9, and the longest text that fits has 31
    // characters.
    int textBytes;         // room of a text operand, its end included
};

// readMission finds commands by name here, so a new command built from the existing letters needs
// only a row. A P has to follow a T in its row, because the way point number is checked against
// the trigger named just before it.
const CommandSpec kCommands[] = {
    {"enable", COMMAND_ENABLE_TRIGGER, "T", {1}, 0},
    {"disable", COMMAND_DISABLE_TRIGGER, "T", {1}, 0},
    {"fire", COMMAND_FIRE_TRIGGER, "T", {1}, 0},
    {"wait", COMMAND_WAIT, "F", {1}, 0},
    {"waitFor", COMMAND_WAIT_FOR_TRIGGER, "T", {1}, 0},
    {"follow", COMMAND_FOLLOW_PATH, "TP", {1, 2}, 0},
    {"fireWhenTargeting", COMMAND_FIRE_TRIGGER_WHEN_TARGETING, "T", {1}, 0},
    {"flagOff", COMMAND_MISSION_FLAG_OFF, "", {}, 0},
    {"flagOn", COMMAND_MISSION_FLAG_ON, "", {}, 0},
    {"reset", COMMAND_RESET_ACTOR, "", {}, 0},
    {"speed", COMMAND_SPEED, "F", {1}, 0},
    {"invulnerable", COMMAND_INVULNERABLE, "", {}, 0},
    {"spawn", COMMAND_SPAWN, "S", {1}, 0},
    {"wreck", COMMAND_WRECK_ACTOR, "A", {1}, 0},
    {"remove", COMMAND_REMOVE_ACTOR, "A", {1}, 0},
    {"lookAtActor", COMMAND_LOOK_AT_ACTOR, "A", {1}, 0},
    {"lookAtPoint", COMMAND_LOOK_AT_POINT, "TP", {1, 2}, 0},
    {"switchWeapon", COMMAND_SWITCH_WEAPON, "I", {1}, 0},
    {"followActor", COMMAND_FOLLOW_ACTOR, "A", {1}, 0},
    {"pathOff", COMMAND_PATH_OFF, "A", {1}, 0},
    {"path", COMMAND_PATH, "ATP", {1, 2, 3}, 0},
    {"suspend", COMMAND_SUSPEND, "AII", {1, 2, 3}, 0},
    {"release", COMMAND_RELEASE, "", {}, 0},
    {"message", COMMAND_MESSAGE, "IIII", {1, 2, 3, 4}, 0},
    {"scene", COMMAND_SCENE, "XI", {1, 9}, 32},       // the text ends before operand 9
    {"animate", COMMAND_ANIMATE_OBJECT, "OXFI", {1, 2, 10, 11}, 32},  // before operand 10
    {"sound", COMMAND_SOUND, "X", {1}, 44},
    {"show", COMMAND_SHOW_OBJECT, "O", {1}, 0},
    {"hide", COMMAND_HIDE_OBJECT, "O", {1}, 0},
};

// A trigger while its lines are being gathered. points and commands grow together, so commands[i]
// belongs to points[i]. The counts and start indices that the file format wants are worked out
// only when the section is written.
struct DraftTrigger {
    Trigger trigger{};
    std::vector<WayPoint> points;
    std::vector<std::vector<MissionCommand>> commands;  // per way point
    // Each entry pairs the source line, kept for its error message, with trigger index * 100000 +
    // way point number. The pointer leads into the caller's lines, which must stay in place while
    // the drafts are in use.
    std::vector<std::pair<const WordLine*, int>> pending;  // commands whose labels wait for all triggers
};

// A file in the game folder whose path the game builds, matched case-blind as the game does.
bool gameFileExists(const std::string& gameDir, const std::string& relative) {
    namespace fs = std::filesystem;
    // Holds the real path found so far. For Dust/Sound/Wind.wav the loop searches the game folder
    // for the first part, the folder found for the second, and so on, comparing folded names on
    // both sides. It follows the first match and does not go back to try another.
    fs::path at(gameDir);
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string part = folded(relative.substr(start, end - start));
        bool found = false;
        // With an error code the iterator ends instead of throwing when `at` cannot be opened as a
        // folder, so that case comes out as not found.
        std::error_code ec;
        for (fs::directory_iterator it(at, ec), last; !ec && it != last; it.increment(ec))
            if (folded(it->path().filename().string()) == part) {
                at = it->path();
                found = true;
                break;
            }
        if (!found) return false;
        // Steps over the slash. After the last part, end is the length of the string, so start
        // passes it and the loop stops.
        start = end + 1;
    }
    // A folder that carries the wanted name does not count as the file.
    return fs::is_regular_file(at);
}

}  // namespace

// Works in two passes over the lines, then checks routes, then writes. The stage's object count,
// spawn count and labels must be in place beforehand, as operands are checked against them;
// readActors supplies the spawn part. The first faulty line found ends the read with its place in
// error, and nothing is added to the stage's section before every check has passed.
bool readMission(const std::string& path, const std::vector<WordLine>& lines, const std::string& stageName, const std::string& gameDir,
                 const StageCatalogue& catalogue, const StageLabels& labels, StageBuild& stage, std::string& error) {
    std::vector<DraftTrigger> triggers;
    std::map<std::string, int> triggerLabels;
    // The number of words each option takes after its own name.
    static const std::map<std::string, int> arity = {{"enabled", 0}, {"time", 1}, {"near", 1}};
    // Triggers first, so commands may name any of them.
    for (const WordLine& line : lines) {
        // Other words are judged in the second pass, so a misspelt one is reported there as an
        // unknown command, after the faults of all trigger lines.
        if (line.words[0] != "trigger") continue;
        std::string why;
        DraftTrigger draft;
        Trigger& t = draft.trigger;
        bool ok = line.words.size() >= 2 && isLabel(line.words[1]);
        if (!ok) why = "expected: trigger @label [enabled] [time S] [near METRES]";
        // The label maps to the index the draft is about to get, which is also its place in the
        // written section. It holds only because the draft is pushed in this same round or the
        // read fails.
        if (ok && !triggerLabels.emplace(line.words[1], int(triggers.size())).second)
            ok = false, why = "trigger " + line.words[1] + " given twice";
        Options options;
        ok = ok && options.read(line, 2, arity, why) && options.getFloat(line, "time", t.time, why) &&
             options.getFloat(line, "near", t.radiusSquared, why);  // the file keeps the radius in metres
        t.enabled = options.has("enabled") ? 1 : 0;
        // The conditions follow from the options being present, not from their values: "time 0"
        // still sets TRIGGER_ON_TIME.
        t.conditionFlags = (options.has("time") ? TRIGGER_ON_TIME : 0) | (options.has("near") ? TRIGGER_ON_PROXIMITY : 0);
        if (ok && (t.time < 0 || t.radiusSquared < 0)) ok = false, why = "times and radii are not negative";
        if (ok && triggers.size() >= size_t(kTriggerCapacity)) ok = false, why = "more triggers than the stage holds";
        if (!ok) {
            error = placeOf(path, line) + why;
            return false;
        }
        triggers.push_back(std::move(draft));
    }
    // Index of the trigger that owns the lines being read. The second pass meets the trigger lines
    // in the same order as the first, so counting them up gives the same indices as the labels.
    int current = -1;
    int commandTotal = 0, pointTotal = 0;
    for (const WordLine& line : lines) {
        const std::string& word = line.words[0];
        std::string why;
        bool ok = true;
        if (word == "trigger") {
            ++current;
        } else if (word == "point") {
            WayPoint p{};
            ok = current >= 0;
            if (!ok) why = "a way point before the first trigger";
            ok = ok && hasWords(line, 4, why) && wordFloat(line, 1, p.position.x, why) &&
                 wordFloat(line, 2, p.position.y, why) && wordFloat(line, 3, p.position.z, why);
            // Counted over all triggers, since their way points share one array in the file.
            if (ok && ++pointTotal > kWayPointCapacity) ok = false, why = "more way points than the stage holds";
            if (ok) {
                // The empty command list has to be added along with the point; later commands go
                // into the last list, and the writer pairs both by index.
                triggers[size_t(current)].points.push_back(p);
                triggers[size_t(current)].commands.emplace_back();
            }
        } else {
            const CommandSpec* spec = nullptr;
            for (const CommandSpec& c : kCommands)
                if (word == c.name) spec = &c;
            // Tested before the position check, so a misspelt word is called unknown even where no
            // command could stand.
            if (!spec) {
                ok = false, why = "unknown command '" + word + "'";
            } else if (current < 0 || triggers[size_t(current)].points.empty()) {
                ok = false, why = "a command before the first way point";
            } else {
                MissionCommand command{};
                command.opcode = spec->opcode;
                const size_t count = std::strlen(spec->operands);
                // One word for the command itself and one for each operand letter.
                ok = hasWords(line, count + 1, why);
                // Set by a T operand and read by the P that follows it in the same command.
                int lastTrigger = -1;
                for (size_t i = 0; ok && i < count; ++i) {
                    const std::string& value = line.words[i + 1];
                    const int operand = spec->words[i];
                    int n = 0;
                    float f = 0;
                    switch (spec->operands[i]) {
                        case 'T': {
                            auto found = triggerLabels.find(value);
                            ok = found != triggerLabels.end();
                            if (!ok) why = "no trigger " + value;
                            // Trigger operands are stored as indices counted from 0, not as
                            // labels.
                            n = ok ? found->second : 0;
                            lastTrigger = n;
                            break;
                        }
                        case 'P':
                            ok = wordInt(line, i + 1, n, why);
                            // A route's points are the trigger's; they are all known by its end.
                            if (ok && n < 0) ok = false, why = "a way point number is not negative";
                            // Trigger 3 and point 12 are packed as 300012. The named trigger may
                            // stand further down with its points still unread, so the upper bound
                            // waits until the second pass is over; the number itself goes into the
                            // command now.
                            if (ok) triggers[size_t(current)].pending.emplace_back(&line, lastTrigger * 100000 + n);
                            break;
                        case 'O': {
                            auto found = labels.objects.find(value);
                            // A label is looked up first, then a plain number is accepted. The
                            // isLabel branch is there so that an unknown label gets its own
                            // message instead of failing as a malformed number.
                            if (found != labels.objects.end()) {
                                n = found->second;
                            } else if (isLabel(value)) {
                                ok = false, why = "no object " + value;
                            } else {
                                ok = wordInt(line, i + 1, n, why);
                            }
                            if (ok && (n < 0 || n >= stage.objectCount)) ok = false, why = "no object " + value;
                            break;
                        }
                        case 'S':
                        case 'A': {
                            auto found = labels.spawns.find(value);
                            if (found != labels.spawns.end()) {
                                n = found->second;
                            } else if (isLabel(value)) {
                                ok = false, why = "no spawn record " + value;
                            } else {
                                ok = wordInt(line, i + 1, n, why);
                            }
                            // S needs a record that exists, while A takes a slot number up to the
                            // fixed capacity. With spawnCount 4, S accepts 1 to 3. Number 0 is
                            // refused for both, as it stands for the local player. A spawn label
                            // gives the same number in either role.
                            const int limit = spec->operands[i] == 'S' ? stage.spawnCount : kActorSpawnCapacity;
                            if (ok && (n < 1 || n >= limit)) ok = false, why = "no spawn record or actor " + value;
                            break;
                        }
                        case 'I':
                            ok = wordInt(line, i + 1, n, why);
                            // Other whole numbers pass through without a range check. Component
                            // count 5 is the item count, the same one readActors holds an actor's
                            // items against, though -1 is refused here.
                            if (ok && spec->opcode == COMMAND_SWITCH_WEAPON &&
                                (n < 0 || n >= catalogue.componentCounts[5]))
                                ok = false, why = "no item " + value;
                            break;
                        case 'F':
                            ok = wordFloat(line, i + 1, f, why);
                            command.setFloatOperand(operand, f);
                            continue;
                        case 'X':
                            // The extra byte is the text's end. The test comes before the store,
                            // so an overlong text is never written over the operands behind it.
                            if (value.size() + 1 > size_t(spec->textBytes)) {
                                ok = false, why = "'" + value + "' does not fit its operand words";
                            } else {
                                command.setTextOperand(operand, value);
                            }
                            // The name is looked up in the catalogue under the stage's own folder.
                            // The source gives only the last part, and only that part is stored in
                            // the command.
                            if (ok && spec->opcode == COMMAND_ANIMATE_OBJECT &&
                                !catalogue.hasSkeleton(folded("Stage/" + stageName + "/" + value)))
                                ok = false, why = "no skeleton Stage/" + stageName + "/" + value;
                            if (ok && spec->opcode == COMMAND_SOUND &&
                                !gameFileExists(gameDir, stageName + "/Sound/" + value + ".wav"))
                                ok = false, why = "no sound " + stageName + "/Sound/" + value + ".wav in the game folder";
                            continue;
                    }
                    if (ok) command.setIntOperand(operand, n);
                }
                // Counted over the whole mission, because the commands of all way points share one
                // array.
                if (ok && ++commandTotal > kMissionCommandCapacity) ok = false, why = "more commands than the stage holds";
                // back() is the latest way point's list; the check for empty points above makes
                // sure there is one.
                if (ok) triggers[size_t(current)].commands.back().push_back(command);
            }
        }
        if (!ok) {
            error = placeOf(path, line) + why;
            return false;
        }
    }
    // Way point numbers of routes, now that every route is complete.
    for (const DraftTrigger& t : triggers)
        for (const auto& [line, code] : t.pending) {
            // Undoes the packing: 300012 gives trigger 3 and point 12. Points count from 0, so a
            // route of three points accepts 0 to 2, and a trigger without points cannot serve as a
            // route.
            const int trigger = code / 100000, point = code % 100000;
            if (point >= int(triggers[size_t(trigger)].points.size())) {
                error = placeOf(path, *line) + "the route has no way point " + std::to_string(point);
                return false;
            }
        }
    // The section holds three arrays, each after its count: commands, way points, triggers. Way
    // points refer to commands and triggers to way points by start index and count, so all three
    // loops must visit the drafts in the same order.
    std::string& out = stage.sections[2];
    putI32(out, commandTotal);
    for (const DraftTrigger& t : triggers)
        for (const auto& list : t.commands)
            for (const MissionCommand& c : list) {
                unsigned char bytes[kMissionCommandSize];
                encodeMissionCommand(c, bytes);
                appendRecord(out, bytes, sizeof bytes);
            }
    putI32(out, pointTotal);
    int firstCommand = 0;
    for (const DraftTrigger& t : triggers)
        for (size_t i = 0; i < t.points.size(); ++i) {
            WayPoint p = t.points[i];
            p.commandCount = static_cast<int32_t>(t.commands[i].size());
            // Running total of the commands before this point. Points with 2, 0 and 3 commands
            // start at 0, 2 and 2; an empty point shares its start with the next one and is told
            // apart by its count.
            p.firstCommand = firstCommand;
            firstCommand += p.commandCount;
            unsigned char bytes[kWayPointRecordSize];
            encodeWayPoint(p, bytes);
            appendRecord(out, bytes, sizeof bytes);
        }
    putI32(out, static_cast<int32_t>(triggers.size()));
    int firstPoint = 0;
    for (const DraftTrigger& d : triggers) {
        Trigger t = d.trigger;
        t.wayPointCount = static_cast<int32_t>(d.points.size());
        // The same scheme one level up: triggers with 2 and 3 points start at 0 and 2.
        t.firstWayPoint = firstPoint;
        firstPoint += t.wayPointCount;
        unsigned char bytes[kTriggerRecordSize];
        encodeTrigger(t, bytes);
        appendRecord(out, bytes, sizeof bytes);
    }
    return true;
}

// Fills the actor section and the spawn labels in a single pass, with entry 0 of both arrays made
// here for the local player. It has to run before readMission, which resolves spawn and actor
// operands through these labels and spawnCount. Labels are entered as lines are read, so they
// remain in the caller's map even if a later line fails; the section and the counts are set only
// on success.
bool readActors(const std::string& path, const std::vector<WordLine>& lines, const StageCatalogue& catalogue, StageBuild& stage, StageLabels& labels,
                std::string& error) {
    std::vector<ActorTypeInfo> types(1);
    std::snprintf(types[0].name, sizeof types[0].name, "%s", "Player");
    types[0].team = -1;
    for (int& p : types[0].parts) p = 0;
    for (int& i : types[0].items) i = -1;
    // Spawn record 0 stands for the local player and is never spawned by the mission.
    std::vector<ActorSpawnInfo> spawns(1);
    static const std::map<std::string, int> actorArity = {{"character", 1}, {"team", 1}, {"parts", 5}, {"items", 6}};
    static const std::map<std::string, int> spawnArity = {
        {"armor", 1},        {"shield", 1},      {"speed", 1},       {"turn", 1},        {"range", 1},
        {"aim", 1},          {"flag", 1},        {"strafe", 1},      {"climb", 1},       {"strafePeriod", 1},
        {"climbPeriod", 1},  {"keep", 1},        {"burstPause", 1},  {"burstLength", 1}, {"kind", 1},
        {"spare", 1},        {"spareFactor", 1}};
    for (const WordLine& line : lines) {
        const std::string& word = line.words[0];
        std::string why;
        bool ok = true;
        Options options;
        if (word == "actor") {
            ActorTypeInfo t{};
            // An index of -1 can never match the expected number, and a character of -1 is the
            // lowest value the range check lets through.
            int index = -1, character = -1;
            t.team = -1;
            for (int& p : t.parts) p = 0;
            for (int& i : t.items) i = -1;
            ok = line.words.size() >= 3 && wordInt(line, 1, index, why);
            // An empty why means the line was too short; otherwise the number reader has already
            // given a more exact reason.
            if (!ok && why.empty()) why = "expected: actor N NAME [options]";
            // Spawn records refer to a type by its position, so the written number must equal the
            // index the type is about to get. The first actor line is 1 because the player holds
            // 0; gaps and repeats fail here.
            if (ok && index != int(types.size())) ok = false, why = "actor types are numbered 1, 2, ... in order";
            // Refused here so that the snprintf below never has to cut a name short.
            if (ok && line.words[2].size() >= sizeof t.name) ok = false, why = "a name of 32 characters or more";
            ok = ok && options.read(line, 3, actorArity, why) && options.getInt(line, "character", character, why) &&
                 options.getInt(line, "team", t.team, why);
            // options.at gives the position of the option's first value, and the other four follow
            // it. The loop's 5 and the 5 in actorArity must agree, as must the two 6s for items.
            for (int i = 0; ok && options.has("parts") && i < 5; ++i)
                ok = wordInt(line, options.at.at("parts") + size_t(i), t.parts[i], why);
            for (int i = 0; ok && options.has("items") && i < 6; ++i)
                ok = wordInt(line, options.at.at("items") + size_t(i), t.items[i], why);
            if (ok && (character < -1 || character >= kCharacterPresetCount)) ok = false, why = "characters are -1 to 9";
            if (ok && (t.team < -1 || t.team >= kTeamCapacity)) ok = false, why = "teams are -1 to 99";
            // Each of the five part slots has its own component count; all six item slots share
            // count 5.
            for (int i = 0; ok && i < 5; ++i)
                if (t.parts[i] >= catalogue.componentCounts[i]) ok = false, why = "a part the database does not hold";
            for (int i = 0; ok && i < 6; ++i)
                if (t.items[i] < -1 || t.items[i] >= catalogue.componentCounts[5])
                    ok = false, why = "an item the database does not hold";
            // The player's entry takes up one place of the capacity.
            if (ok && types.size() >= size_t(kActorTypeInfoCapacity)) ok = false, why = "more than 16 actor types";
            if (ok) {
                std::snprintf(t.name, sizeof t.name, "%s", line.words[2].c_str());
                // Shifted by one, so -1 becomes 0 and 9 becomes 10.
                t.character = character + 1;  // as the file stores it
                types.push_back(t);
            }
        } else if (word == "spawn") {
            ActorSpawnInfo s{};
            // Starting values, set before the options are read into the same fields.
            s.computerKind = 1;
            s.spareValue = 100;
            s.armor = 100;
            s.shield = 50;
            s.topSpeed = 80;
            s.turnRate = 90;
            s.range = 300;
            s.spareFactor = 3;
            s.aimSpread = 1;
            s.strafeWidth = 10;
            s.climbWidth = 5;
            s.strafePeriod = 2;
            s.climbPeriod = 1;
            s.keepDistance = 4000;
            s.burstPause = 5;
            s.burstLength = 1;
            // Index of the first word after the optional label: 1 without one, 2 with one. The six
            // required words are counted from here and the options start at w + 6. "spawn @a 1 10
            // 0 20 0 90" has 8 words, just enough for w = 2.
            size_t w = 1;
            if (line.words.size() > 1 && isLabel(line.words[1])) {
                // The label stands for the index the record is about to get, so it has to be taken
                // before the push below.
                if (!labels.spawns.emplace(line.words[1], int(spawns.size())).second) ok = false, why = "label given twice";
                ++w;
            }
            float pitch = 0, yaw = 0;
            ok = ok && line.words.size() >= w + 6 && wordInt(line, w, s.actorType, why) &&
                 wordFloat(line, w + 1, s.position.x, why) && wordFloat(line, w + 2, s.position.y, why) &&
                 wordFloat(line, w + 3, s.position.z, why) && wordFloat(line, w + 4, pitch, why) &&
                 wordFloat(line, w + 5, yaw, why);
            // Keeps an earlier reason, such as the repeated label, and speaks up only when none
            // was given.
            if (!ok && why.empty()) why = "expected: spawn [@label] ACTOR_TYPE X Y Z PITCH YAW [options]";
            // The file takes both angles in tenths of the source's unit: a yaw of 90 is stored as
            // 900.
            s.pitch = pitch * 10;
            s.yaw = yaw * 10;
            ok = ok && options.read(line, w + 6, spawnArity, why) && options.getInt(line, "armor", s.armor, why) &&
                 options.getInt(line, "shield", s.shield, why) && options.getFloat(line, "speed", s.topSpeed, why) &&
                 options.getFloat(line, "turn", s.turnRate, why) && options.getFloat(line, "range", s.range, why) &&
                 options.getFloat(line, "aim", s.aimSpread, why) && options.getInt(line, "flag", s.missionFlag, why) &&
                 options.getFloat(line, "strafe", s.strafeWidth, why) &&
                 options.getFloat(line, "climb", s.climbWidth, why) &&
                 options.getFloat(line, "strafePeriod", s.strafePeriod, why) &&
                 options.getFloat(line, "climbPeriod", s.climbPeriod, why) &&
                 options.getFloat(line, "keep", s.keepDistance, why) &&
                 options.getFloat(line, "burstPause", s.burstPause, why) &&
                 options.getFloat(line, "burstLength", s.burstLength, why) &&
                 options.getInt(line, "kind", s.computerKind, why) && options.getInt(line, "spare", s.spareValue, why) &&
                 options.getFloat(line, "spareFactor", s.spareFactor, why);
            // A shield may be 0, but armor must be at least 1.
            if (ok && (s.armor < 1 || s.shield < 0)) ok = false, why = "a spawned actor needs armour";
            // Record 0 counts towards the capacity here too.
            if (ok && spawns.size() >= size_t(kActorSpawnCapacity)) ok = false, why = "more than 100 spawn records";
            if (ok) spawns.push_back(s);
        } else {
            ok = false, why = "unknown word '" + word + "'";
        }
        if (!ok) {
            error = placeOf(path, line) + why;
            return false;
        }
    }
    // Spawn records name actor types below the section's count.
    for (size_t i = 1; i < spawns.size(); ++i)
        if (spawns[i].actorType < 1 || spawns[i].actorType >= int(types.size())) {
            error = path + ": spawn record " + std::to_string(i) + " names no actor type given here";
            return false;
        }
    std::string& out = stage.sections[3];
    // Types come first, then spawn records, each array after its count. Both counts include entry
    // 0, so the indices used in the sources hold unchanged in the file.
    putI32(out, static_cast<int32_t>(types.size()));
    for (const ActorTypeInfo& t : types) {
        unsigned char bytes[kActorTypeInfoSize];
        encodeActorTypeInfo(t, bytes);
        appendRecord(out, bytes, sizeof bytes);
    }
    putI32(out, static_cast<int32_t>(spawns.size()));
    for (const ActorSpawnInfo& s : spawns) {
        unsigned char bytes[kActorSpawnInfoSize];
        encodeActorSpawnInfo(s, bytes);
        appendRecord(out, bytes, sizeof bytes);
    }
    // Also includes record 0, which makes it the exclusive upper limit readMission needs for spawn
    // numbers.
    stage.spawnCount = static_cast<int>(spawns.size());
    stage.actorTypeCount = static_cast<int>(types.size());
    return true;
}

}  // namespace stagesource
}  // namespace qorvdata
