// Seeds for the mission fuzz target: mission sections (the plain bytes after the section's
// length word) with every command, with operands outside their tables, and with texts that
// fill their operand area or lead out of their folder.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "ByteAppend.h"
#include "Registry.h"
#include "world/StageFileFormat.h"

namespace {

// Operands are numbered from 1, so the first value of the list goes to operand 1; those not given
// stay zero.
MissionCommand op(int opcode, std::initializer_list<int32_t> operands = {}) {
    MissionCommand c{};
    c.opcode = opcode;
    int n = 1;
    for (int32_t v : operands) c.setIntOperand(n++, v);
    return c;
}

MissionCommand real(int opcode, float value) {
    MissionCommand c{};
    c.opcode = opcode;
    c.setFloatOperand(1, value);
    return c;
}

// The text starts at the given operand, which leaves room for numbers before it: the animate
// command below has its name from operand 2 and a number in operand 1.
MissionCommand text(int opcode, const char* name, int operand = 1) {
    MissionCommand c{};
    c.opcode = opcode;
    c.setTextOperand(operand, name);
    return c;
}

// Triggers of one way point each, the n-th holding the n-th list of commands.
std::string section(const std::vector<std::vector<MissionCommand>>& lists, float time) {
    // The commands of all lists go out as one flat run, then the way points, then the triggers,
    // each run after its own count. A way point is given the length of its list and no start, so
    // both loops must walk the lists in the same order. For the "every" seed that is 28 commands,
    // then way points of 6, 9 and 13 commands.
    std::string out;
    size_t total = 0;
    for (const auto& list : lists) total += list.size();
    qorvdata::putI32(out, static_cast<int32_t>(total));
    for (const auto& list : lists)
        for (const MissionCommand& c : list) {
            unsigned char bytes[kMissionCommandSize];
            encodeMissionCommand(c, bytes);
            out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
        }
    qorvdata::putI32(out, static_cast<int32_t>(lists.size()));
    for (const auto& list : lists) {
        unsigned char bytes[kWayPointRecordSize];
        encodeWayPoint(WayPoint{{0, 0, 0}, static_cast<int32_t>(list.size()), 0}, bytes);
        out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    qorvdata::putI32(out, static_cast<int32_t>(lists.size()));
    for (size_t i = 0; i < lists.size(); ++i) {
        unsigned char bytes[kTriggerRecordSize];
        // The triggers differ in the third value alone, which is 1 for the first and 0 for the
        // rest.
        encodeTrigger(Trigger{1, 0, i == 0 ? 1 : 0, TRIGGER_ON_TIME | TRIGGER_ON_PROXIMITY, time, 30.0f, 0}, bytes);
        out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    return out;
}

bool write(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed after a short write too; its own result
    // counts because buffered bytes may fail to reach the disk until then.
    return std::fclose(f) == 0 && ok;
}

bool missionSeeds(const std::string& dir) {
    // The helper builds the command from zero and sets the name; the numbers around the name are
    // added afterwards.
    MissionCommand animate = text(COMMAND_ANIMATE_OBJECT, "Hatch", 2);
    animate.setIntOperand(1, 0);
    animate.setFloatOperand(10, 2.0f);
    animate.setIntOperand(11, 1);
    MissionCommand scene = text(COMMAND_SCENE, "intro");
    scene.setIntOperand(9, 1);
    // Every command, each trigger firing the next.
    const std::vector<std::vector<MissionCommand>> every = {
        {op(COMMAND_ENABLE_TRIGGER, {1}), op(COMMAND_FIRE_TRIGGER, {1}), op(COMMAND_SPAWN, {1}),
         op(COMMAND_MESSAGE, {1, 1, 2, 3}), text(COMMAND_SOUND, "alarm"), scene},
        {real(COMMAND_WAIT, 2.0f), op(COMMAND_WAIT_FOR_TRIGGER, {2}), op(COMMAND_FOLLOW_PATH, {1, 0}),
         op(COMMAND_FIRE_TRIGGER_WHEN_TARGETING, {2}), op(COMMAND_MISSION_FLAG_OFF), op(COMMAND_MISSION_FLAG_ON),
         op(COMMAND_RESET_ACTOR), real(COMMAND_SPEED, 100.0f), op(COMMAND_INVULNERABLE)},
        {op(COMMAND_WRECK_ACTOR, {1}), op(COMMAND_LOOK_AT_ACTOR, {1}), op(COMMAND_LOOK_AT_POINT, {0, 0}),
         op(COMMAND_SWITCH_WEAPON, {1}), op(COMMAND_FOLLOW_ACTOR, {1}), op(COMMAND_PATH_OFF, {1}),
         op(COMMAND_PATH, {1, 1, 0}), op(COMMAND_SUSPEND, {1, 5, 1}), op(COMMAND_RELEASE),
         op(COMMAND_REMOVE_ACTOR, {1}), animate, op(COMMAND_SHOW_OBJECT, {1}), op(COMMAND_HIDE_OBJECT, {0})},
    };
    bool ok = write(dir + "/every", section(every, 0.5f));
    // Operands outside every table.
    std::vector<MissionCommand> outside;
    // 35 opcodes, from -1 to 33, with six values each give 210 commands, all in the list of a
    // single trigger. Each value fills the first four operands.
    for (int opcode = -1; opcode <= 33; ++opcode)
        for (int32_t v : {-1, 3, 100, 1000, INT_MAX, INT_MIN}) outside.push_back(op(opcode, {v, v, v, v}));
    // The write stands before ok, so this file is still written when an earlier one failed, and
    // the failure is kept.
    ok = write(dir + "/outside", section({outside}, 0.0f)) && ok;
    // Texts without their end, and names that lead out of their folder.
    MissionCommand full{};
    full.opcode = COMMAND_SOUND;
    // Filling every operand byte leaves no zero to end the name.
    for (unsigned char& b : full.operandBytes) b = 'n';
    ok = write(dir + "/texts", section({{full, text(COMMAND_SOUND, "../alarm"), text(COMMAND_SCENE, "..\\x"),
                                         text(COMMAND_SOUND, "c:x")}},
                                       0.0f)) &&
         ok;
    return ok;
}

QORVDATA_REGISTER(qorvdata::SeedMaker{"mission", missionSeeds});

}  // namespace
