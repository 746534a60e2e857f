/*
 * Runs mission triggers, way points and commands against a real Stage in the combat world and
 * checks which state they change. The helpers build commands and routes by hand and install them
 * straight into the stage's tables, so no stage file is read. The tests then drive them through
 * processCommandBy, processTriggers, processActorAiBy or processActors. Effects are read back from
 * the trigger, object and actor fields, the recorded sounds and the message ring, where a message
 * carries the number of the trigger that posted it. The two big command tables share one pattern:
 * take a snapshot, apply the row's expected change to it, run the command, and compare whole
 * snapshots.
 */
#include <climits>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/SkeletonManager.h"
#include "tests/unit/world/CombatFixture.h"
#include "tools/qorvdata/ArchiveWriter.h"
#include "tools/qorvdata/SkeWriter.h"

namespace {

// Operands are numbered from 1, so the first value of the list lands in operand 1.
// command(COMMAND_PATH, {3, 1, 1}) fills operands 1 to 3, and the rest stay zero from the value
// initialisation.
MissionCommand command(int opcode, std::initializer_list<int32_t> operands = {}) {
    MissionCommand c{};
    c.opcode = opcode;
    int n = 1;
    for (int32_t v : operands) c.setIntOperand(n++, v);
    return c;
}

// The text starts at the given operand and runs on over the ones after it. Animate commands pass 2
// here because operand 1 holds their object index. Numeric operands behind the text are set by the
// caller afterwards.
MissionCommand textCommand(int opcode, const char* text, int operand = 1) {
    MissionCommand c{};
    c.opcode = opcode;
    c.setTextOperand(operand, text);
    return c;
}

// One trigger of a mission: its test and its route, each way point with its commands.
struct Route {
    int enabled = 0;
    int flags = 0;
    float time = 0.0f;
    float radius = 0.0f;  // metres, as the stage file holds it
    // Parallel to commands by index. commands may be the shorter list, and the points beyond its
    // end then get no commands.
    std::vector<Vector3> points;
    std::vector<std::vector<MissionCommand>> commands;
};

// The mission records as the stage file's reader leaves them.
void install(Stage& s, const std::vector<Route>& routes) {
    // Only the counts are reset, so entries of an earlier, longer install stay in the arrays
    // behind them. A test that installs again therefore relies on the stage honouring the counts.
    s.numOfMissionCommand = s.numOfWayPoint = s.numOfTrigger = 0;
    for (const Route& r : routes) {
        Trigger& t = s.trigger[s.numOfTrigger++];
        t = {};
        t.wayPointCount = int32_t(r.points.size());
        // Taken before the inner loop adds this route's points, so it is the index of the first of
        // them. For a route without points it equals the index the next route's first point will
        // get.
        t.firstWayPoint = s.numOfWayPoint;
        t.enabled = r.enabled;
        t.conditionFlags = r.flags;
        t.time = r.time;
        // World positions are in hundredths of a metre and the trigger holds the square of its
        // radius: 10 m becomes 1000 units and is stored as 1,000,000.
        t.radiusSquared = (r.radius * 100.0f) * (r.radius * 100.0f);
        for (size_t p = 0; p < r.points.size(); ++p) {
            WayPoint& w = s.wayPoint[s.numOfWayPoint++];
            w.position = r.points[p];
            // Commands of all points lie one after another in a single table, and each point owns
            // a run of it. With two commands on the first point and one on the second, the points
            // get start 0 with count 2 and start 2 with count 1.
            w.firstCommand = s.numOfMissionCommand;
            w.commandCount = 0;
            if (p < r.commands.size())
                for (const MissionCommand& c : r.commands[p]) {
                    s.missionCommand[s.numOfMissionCommand++] = c;
                    ++w.commandCount;
                }
        }
    }
}

// A route of one way point at the origin.
Route at(std::vector<MissionCommand> commands, int enabled = 0, int flags = 0, float time = 0.0f) {
    // By default the trigger is disabled and has no condition flags, so it runs only when a test
    // calls its way point directly or another command fires it.
    Route r;
    r.enabled = enabled;
    r.flags = flags;
    r.time = time;
    r.points = {{0, 0, 0}};
    r.commands = {std::move(commands)};
    return r;
}

// The Stage "S" of the combat world: the stage sound "S/Sound/alarm.wav", the object animation
// "Stage/S/HATCH", two objects without meshes (the second hidden), valid mission speaker 1 and
// text 1, the local player in slot 0 and computer players of type 1 in slots 1 and 3 with item
// 2 in slots 0 and 4, and three spawn records (the second and third of type 1).
class Mission : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        writeSound("S/Sound/alarm.wav");
        qorvdata::SkeSource slide;
        // The skeleton lasts 1000 of its own time units, yet the tests expect the phase speed to
        // follow from the seconds asked for alone: 0.5 s gives 2 phases a second.
        slide.duration = 1000;
        qorvdata::SkeNodeSource node;
        node.name = "hatch";
        node.positionKeys = {{0, {0, 0, 0}}, {1000, {0, 300, 0}}};
        node.rotationKeys = {{0, {0, 0, 1, 0}}, {1000, {0, 0, 1, 0}}};
        slide.nodes = {node};
        std::string ske, error;
        ASSERT_TRUE(qorvdata::encodeSke(slide, ske, error)) << error;
        // The archive item is upper case with backslashes, while an object asks for
        // "Stage/S/HATCH"; the lookup has to bring both to the same form.
        ASSERT_TRUE(qorvdata::writeArchive(dir.file("Data/Skeleton.dat"), {{"STAGE\\S\\HATCH", ske}}));
        // The archive was written just now, so the manager is closed and opened again to read this
        // one.
        SkeletonManager::closeItemFile();
        SkeletonManager::openItemFile();
        Stage& s = stage();
        s.setStageNameBy("S");
        ObjectInfo record{};
        std::snprintf(record.modelName, sizeof record.modelName, ".hatch");
        record.orientation = {0, 0, 0, 1};
        // The tests address the objects by index, so the two must land in 0 and 1. Index 2 is then
        // the first one past the table.
        ASSERT_EQ(s.addObjectBy(record), 0);
        ASSERT_EQ(s.addObjectBy(record), 1);
        s.hideObjectBy(1);
        s.missionSpeaker[1].isValid = 1;
        s.missionText[1].isValid = 1;
        weapon(2, 0);
        giveType(1, 1, {2, -1, -1, -1, 2, -1});
        placeActors();
        // Three records are counted but the loop fills only 1 and 2. Record 0 exists just so that
        // its index is inside the table, for the row that spawns onto the player's slot.
        s.numOfActorSpawnInfo = 3;
        for (int i = 1; i < 3; ++i) {
            s.actorSpawnInfo[i] = {};
            s.actorSpawnInfo[i].actorType = 1;
            s.actorSpawnInfo[i].position = {1000.0f * float(i), 500, 1000};
            s.actorSpawnInfo[i].computerKind = 1;
            s.actorSpawnInfo[i].armor = 150;
            s.actorSpawnInfo[i].topSpeed = 36;
        }
        // Drops whatever the set-up made the sink record, so that a test's first soundsStarted()
        // counts its own sounds.
        sink.clearEvents();
    }
    // The skeleton archive lies in the fixture's directory, so it is closed before the base class
    // takes its world down.
    void TearDown() override {
        SkeletonManager::closeItemFile();
        CombatWorld::TearDown();
    }

    // Clears the pool first, so a table test can call it for each row. Slot 2 stays free on
    // purpose: the spawn rows fill it and the "free slot" rows aim at it.
    void placeActors() {
        stage().removeAllActors();
        place(0, 0, {5000, 500, 5000});
        place(1, 1, {6000, 500, 5000}, 1);
        place(3, 1, {7000, 500, 5000}, 1);
    }

    Stage& stage() { return console->stage; }

    void writeSound(const std::string& name) {
        writeFile(name,
                  qorvdata::synth::wavBytes(
                      qorvdata::synth::sweep(qorvdata::synth::Wave::tone, 440, 880, 0.01, 22050, 1), 22050, false));
    }
    // Sounds started since the last call.
    int soundsStarted() {
        // Counts the play events and then empties the sink, so a call whose result is ignored
        // works as a reset before the step under test.
        const int n = int(sink.eventsOf(platform::audio::RecordingSoundSink::Kind::play).size());
        sink.clearEvents();
        return n;
    }
    // The values a of the mission messages posted since the ring was cleared, oldest first.
    std::vector<int> posted() const {
        // The read and write counts keep rising and are not slot numbers; at() maps a count to its
        // slot. Reading does not move the read count, so repeated calls return the growing list
        // until the ring is cleared.
        std::vector<int> values;
        const MissionMessageRing& ring = console->stage.missionMessageRing;
        for (int i = ring.readCount; i < ring.writeCount; ++i) values.push_back(ring.at(i).valueA);
        return values;
    }
    // The first way point of trigger 0 runs its commands, with no actor.
    void runTriggerZero() { stage().processCommandBy(-1, 0, 0); }
};

// A message that names the trigger which posted it.
MissionCommand mark(int trigger) { return command(COMMAND_MESSAGE, {1, 1, trigger, 0}); }

// What the mission commands may change.
struct Observed {
    // One entry for each installed trigger, in table order. The vectors below do the same for the
    // stage's objects.
    std::vector<int> enabled, fired, shown;
    std::vector<float> phaseSpeed;
    std::vector<int> playKind;
    int messages = 0;
    int sceneType = 0;
    int pausing = 0;
    std::string sceneName;
    int sounds = 0;
    // The comparison takes in all members, so a command that also touches a field its row does not
    // mention fails that row.
    bool operator==(const Observed&) const = default;
};

// The number of sounds comes in as an argument because it lives in the sink, not in the Stage.
Observed observe(const Stage& s, int sounds) {
    Observed o;
    for (int i = 0; i < s.numOfTrigger; ++i) {
        o.enabled.push_back(s.trigger[i].enabled);
        o.fired.push_back(s.trigger[i].fired);
    }
    for (int i = 0; i < s.objectCount; ++i) {
        o.shown.push_back(s.objectPool[i].isShown);
        o.phaseSpeed.push_back(s.objectPool[i].phaseSpeed);
        o.playKind.push_back(s.objectPool[i].playKind);
    }
    o.messages = s.missionMessageRing.writeCount;
    o.sceneType = s.sceneType;
    o.pausing = s.isScenePausing;
    o.sceneName = s.sceneName;
    o.sounds = sounds;
    return o;
}

}  // namespace

// Each row runs one command with no actor. Rows without a change function hold operands at and
// beyond the edges of the tables, or opcodes that do nothing, and must leave the snapshot as it
// was.
TEST_F(Mission, EachCommandChangesItsOwnFieldAndOperandsOutsideTheirTablesChangeNothing) {
    MissionCommand animate = textCommand(COMMAND_ANIMATE_OBJECT, "HATCH", 2);
    animate.setIntOperand(1, 0);
    // Operand 10 is the length of one play in seconds and operand 11 the play kind. Both lie
    // behind the text that starts at operand 2.
    animate.setFloatOperand(10, 0.5f);
    animate.setIntOperand(11, OBJECT_PLAY_AND_RETURN);
    MissionCommand animateBeyond = animate;
    // The stage has objects 0 and 1, so 2 is the first index that must be refused.
    animateBeyond.setIntOperand(1, 2);
    MissionCommand animateForever = animate;
    animateForever.setFloatOperand(10, std::numeric_limits<float>::infinity());
    MissionCommand scene = textCommand(COMMAND_SCENE, "intro");
    // Operand 9 is the scene type: 1 pauses the world, 2 runs the scene over it.
    scene.setIntOperand(9, 1);
    MissionCommand sceneOver = textCommand(COMMAND_SCENE, "intro");
    sceneOver.setIntOperand(9, 2);

    struct Row {
        const char* what;
        MissionCommand command;
        std::function<void(Observed&)> change;  // none: nothing changes
    } rows[] = {
        {"enable", command(COMMAND_ENABLE_TRIGGER, {1}), [](Observed& o) { o.enabled[1] = 1; }},
        {"enable past the triggers", command(COMMAND_ENABLE_TRIGGER, {3}), nullptr},
        {"enable -1", command(COMMAND_ENABLE_TRIGGER, {-1}), nullptr},
        {"disable", command(COMMAND_DISABLE_TRIGGER, {2}), [](Observed& o) { o.enabled[2] = 0; }},
        {"disable INT_MAX", command(COMMAND_DISABLE_TRIGGER, {INT_MAX}), nullptr},
        {"fire", command(COMMAND_FIRE_TRIGGER, {2}), [](Observed& o) { o.fired[2] = 1; }},
        {"fire INT_MIN", command(COMMAND_FIRE_TRIGGER, {INT_MIN}), nullptr},
        {"no effect 3", command(3, {1}), nullptr},
        {"no effect 6", command(6, {1}), nullptr},
        {"no effect 9", command(9, {1}), nullptr},
        {"unknown 32", command(32, {1}), nullptr},
        {"unknown -1", command(-1, {1}), nullptr},
        {"show the hidden object", command(COMMAND_SHOW_OBJECT, {1}), [](Observed& o) { o.shown[1] = 1; }},
        {"show past the objects", command(COMMAND_SHOW_OBJECT, {2}), nullptr},
        {"hide", command(COMMAND_HIDE_OBJECT, {0}), [](Observed& o) { o.shown[0] = 0; }},
        {"hide -5", command(COMMAND_HIDE_OBJECT, {-5}), nullptr},
        {"animate", animate,
         [](Observed& o) {
             // One play in 0.5 s means 1 / 0.5 = 2 phases a second.
             o.phaseSpeed[0] = 2.0f;
             o.playKind[0] = OBJECT_PLAY_AND_RETURN;
         }},
        {"animate past the objects", animateBeyond, nullptr},
        {"animate for an endless time", animateForever, nullptr},
        {"message", command(COMMAND_MESSAGE, {1, 1, 7, 8}), [](Observed& o) { o.messages = 1; }},
        {"message from an empty speaker", command(COMMAND_MESSAGE, {2, 1, 7, 8}), nullptr},
        {"message of an empty text", command(COMMAND_MESSAGE, {1, 0, 7, 8}), nullptr},
        {"message from speaker 100", command(COMMAND_MESSAGE, {100, 1}), nullptr},
        {"message of text 1000", command(COMMAND_MESSAGE, {1, 1000}), nullptr},
        {"message from speaker -1", command(COMMAND_MESSAGE, {-1, 1}), nullptr},
        {"pausing scene", scene,
         [](Observed& o) {
             // The command holds the bare name; the stage puts the "Scene/" folder before it and
             // ".scp" behind it.
             o.sceneType = 1;
             o.pausing = 1;
             o.sceneName = "Scene/intro.scp";
         }},
        {"scene over the world", sceneOver,
         [](Observed& o) {
             o.sceneType = 2;
             o.sceneName = "Scene/intro.scp";
         }},
        {"scene from another folder", textCommand(COMMAND_SCENE, "../intro"), nullptr},
        {"sound", textCommand(COMMAND_SOUND, "alarm"), [](Observed& o) { o.sounds = 1; }},
        {"sound that is missing", textCommand(COMMAND_SOUND, "siren"), nullptr},
    };
    for (const Row& row : rows) {
        // Trigger 0 carries the command, 1 is disabled and 2 is enabled. Enabling 1 and disabling
        // 2 are thus both visible changes, and 3 is the first trigger past the table.
        install(stage(), {at({row.command}), at({}, 0), at({}, 1)});
        Stage& s = stage();
        // The stage is shared by the rows, so what earlier ones changed is put back here: the
        // scene, the messages, which objects show and the animation of object 0.
        s.stopScene();
        s.clearMissionMessages();
        s.showObjectBy(0);
        s.hideObjectBy(1);
        s.animateObjectBy(0, nullptr, 0.0f, 0);
        // The play kind is written directly, so that the start state does not depend on what
        // stopping the animation does with it.
        s.objectPool[0].playKind = OBJECT_PLAY_NONE;
        soundsStarted();
        // The snapshot comes after the reset and the emptied sink, so it differs from the result
        // by this row's command alone.
        Observed expected = observe(s, 0);
        if (row.change) row.change(expected);
        runTriggerZero();
        EXPECT_EQ(observe(s, soundsStarted()), expected) << row.what;
        EXPECT_TRUE(errors.reports().empty()) << row.what;
    }
}

TEST_F(Mission, StageNamesInPathsStayInTheirFolder) {
    // A sound file where each name below would lead if it were used as given.
    writeSound("S/Sound/sub/alarm.wav");
    // Seen from S/Sound, "../alarm" would lead to this file and "../../alarm" to the next one.
    // Because the files exist, silence means that the name was refused and not that the sound was
    // missing.
    writeSound("S/alarm.wav");
    writeSound("alarm.wav");
    struct Row {
        const char* name;
        int sounds;
    } rows[] = {
        {"alarm", 1},      {"../alarm", 0},      {"../../alarm", 0}, {"sub/alarm", 0},
        {"sub\\alarm", 0}, {"..\\..\\alarm", 0}, {"C:alarm", 0},     {"", 0},
    };
    for (const Row& row : rows) {
        install(stage(), {at({textCommand(COMMAND_SOUND, row.name)})});
        // Only the count is wanted empty here; the result of the call is not used.
        soundsStarted();
        runTriggerZero();
        EXPECT_EQ(soundsStarted(), row.sounds) << row.name;
    }
    // A scene name with a way out of the scene folder starts nothing.
    for (const char* name : {"../x", "a/b", "a\\b", "d:x", ".."}) {
        MissionCommand scene = textCommand(COMMAND_SCENE, name);
        scene.setIntOperand(9, 2);
        install(stage(), {at({scene})});
        runTriggerZero();
        // No scene is stopped between the names, so one that did start would show up here as a
        // type other than 0.
        EXPECT_EQ(stage().sceneType, 0) << name;
    }
}

// Tries the lengths on both sides of the limit: 33 + 31 = 64 characters are one too many and leave
// the object still, while 33 + 30 = 63 just fit and give the speed for 0.5 s.
TEST_F(Mission, AnAnimationWhoseSkeletonNameDoesNotFitAnObjectIsPassedOver) {
    Stage& s = stage();
    s.setStageNameBy(std::string(26, 'S').c_str());
    // "Stage/", the stage name and "/" take 33 characters, the object holds 63, and the name
    // ends before the duration's word.
    for (auto [length, speed] : std::vector<std::pair<int, float>>{{31, 0.0f}, {30, 2.0f}}) {
        // The text has the 32 bytes from operand 2 up to operand 10. Even 31 letters and their
        // terminating zero fit there, so the longer name is refused for the object's sake and not
        // cut short by the duration.
        MissionCommand animate = textCommand(COMMAND_ANIMATE_OBJECT, std::string(size_t(length), 'H').c_str(), 2);
        animate.setFloatOperand(10, 0.5f);
        animate.setIntOperand(11, OBJECT_PLAY_ONCE);
        install(s, {at({animate})});
        // Stops any animation first, so a speed of 0 afterwards means that the command was passed
        // over.
        s.animateObjectBy(0, nullptr, 0.0f, 0);
        if (length == 30) {
            // The name that fits must be one the skeleton archive holds.
            const std::string item = "STAGE\\" + std::string(26, 'S') + "\\" + std::string(30, 'H');
            qorvdata::SkeSource still;
            still.duration = 1000;
            still.nodes.resize(1);
            still.nodes[0].name = "n";
            still.nodes[0].positionKeys = {{0, {0, 0, 0}}};
            still.nodes[0].rotationKeys = {{0, {0, 0, 1, 0}}};
            std::string ske, error;
            ASSERT_TRUE(qorvdata::encodeSke(still, ske, error)) << error;
            ASSERT_TRUE(qorvdata::writeArchive(dir.file("Data/Skeleton.dat"), {{item, ske}}));
            SkeletonManager::closeItemFile();
            SkeletonManager::openItemFile();
        }
        // An empty string means that the run ended normally. A name that is too long must be
        // skipped without ending the program.
        EXPECT_EQ(terminationOf([&] { runTriggerZero(); }), "") << length;
        EXPECT_EQ(s.objectPool[0].phaseSpeed, speed) << length;
    }
    EXPECT_TRUE(errors.reports().empty());
}

TEST_F(Mission, ATextWithoutItsEndIsCutAtTheOperandArea) {
    // 44 letters fill the whole operand area; the bytes after it belong to the next command.
    const std::string name(44, 'n');
    writeSound("S/Sound/" + name + ".wav");
    MissionCommand sound{};
    sound.opcode = COMMAND_SOUND;
    // Fills the operands to the last byte and leaves no terminating zero, so the reader has to
    // stop at the area's size.
    std::memset(sound.operandBytes, 'n', sizeof sound.operandBytes);
    // The second command directly follows the first in the table. If the text were read past its
    // area, the file name would pick up that command's bytes and the 44-letter sound would not be
    // found.
    install(stage(), {at({sound, command(COMMAND_ENABLE_TRIGGER, {0})})});
    runTriggerZero();
    EXPECT_EQ(soundsStarted(), 1);
    EXPECT_EQ(stage().trigger[0].enabled, 1) << "the next command ran as its own";
}

// With no valid speaker or text left, both the zero indices and the entries SetUp had marked valid
// must be refused. The show command at the end proves that a refused message does not stop the
// rest of the way point.
TEST_F(Mission, AMessageWithEmptyTablesLeavesTheRingAndTheGameAlone) {
    Stage& s = stage();
    s.missionSpeaker[1].isValid = 0;
    s.missionText[1].isValid = 0;
    install(s, {at({command(COMMAND_MESSAGE, {0, 0, 0, 0}), command(COMMAND_MESSAGE, {1, 1, 0, 0}),
                    command(COMMAND_SHOW_OBJECT, {1})},
                   1, TRIGGER_ON_TIME, 0.0f)});
    s.clearMissionMessages();
    s.processTriggers();
    EXPECT_EQ(s.missionMessageRing.writeCount, 0);
    EXPECT_EQ(s.objectPool[1].isShown, 1) << "the commands after the messages still ran";
    EXPECT_TRUE(errors.reports().empty());
}

// The ring has 32 slots but holds at most 31 unread messages, because the read count moves on as
// soon as the writer reaches the reader's slot. The first message is thus given up at the 32nd,
// and its slot is overwritten at the 33rd.
TEST_F(Mission, TheThirtyThirdMessageOverwritesTheFirstAndMovesTheReadCountOn) {
    Stage& s = stage();
    s.clearMissionMessages();
    // The four arguments differ for each message, so a field stored in the wrong place or taken
    // from another message shows.
    for (int i = 1; i <= 31; ++i) s.addMissionMessageBy(i, i + 100, i * 10, i * 20);
    EXPECT_EQ(s.missionMessageRing.readCount, 0);
    s.addMissionMessageBy(32, 132, 320, 640);  // the writer meets the reader: the oldest goes
    EXPECT_EQ(s.missionMessageRing.writeCount, 32);
    EXPECT_EQ(s.missionMessageRing.readCount, 1);
    s.addMissionMessageBy(33, 133, 330, 660);
    EXPECT_EQ(s.missionMessageRing.writeCount, 33);
    EXPECT_EQ(s.missionMessageRing.readCount, 2);
    // The 33rd message was written at count 32, and 32 modulo 32 is slot 0.
    const MissionMessage& first = s.missionMessageRing.messages[0];
    EXPECT_EQ(first.speaker, 33);
    EXPECT_EQ(first.text, 133);
    EXPECT_EQ(first.valueA, 330);
    EXPECT_EQ(first.valueB, 660);
    EXPECT_EQ(first.valueBAgain, 660);
    // Counts start at 0, so count 2 is the third message, the one from speaker 3.
    EXPECT_EQ(s.missionMessageRing.at(2).speaker, 3) << "the oldest shown";
    s.clearMissionMessages();
    EXPECT_EQ(s.missionMessageRing.writeCount, 0);
    EXPECT_EQ(s.missionMessageRing.readCount, 0);
}

TEST_F(Mission, TriggersFireOnceAtTheirTimeAndRunTheirFirstWayPoint) {
    Stage& s = stage();
    Route two = at({mark(0)}, 1, TRIGGER_ON_TIME, 2.5f);
    two.points.push_back({100, 0, 0});
    two.commands.push_back({mark(99)});  // a later way point runs only for a computer player
    install(s, {two, at({mark(1)}, 0, TRIGGER_ON_TIME, 0.0f)});
    s.clearMissionMessages();
    s.missionTime = 2;
    s.missionTimeFraction = 0.49f;
    s.processTriggers();
    EXPECT_TRUE(posted().empty()) << "not yet, and the disabled trigger never";
    EXPECT_EQ(s.firedThisPass[0], 0);
    s.missionTimeFraction = 0.5f;
    s.processTriggers();
    EXPECT_EQ(posted(), std::vector<int>{0});
    EXPECT_EQ(s.firedThisPass[0], 1);
    // Firing clears both the enabled and the fired flag. That keeps the trigger from firing again
    // on later passes, although its time stays reached.
    EXPECT_EQ(s.trigger[0].enabled, 0);
    EXPECT_EQ(s.trigger[0].fired, 0);
    s.missionTime = 100;
    s.processTriggers();
    EXPECT_EQ(posted(), std::vector<int>{0}) << "a trigger that fired disabled itself";
    // firedThisPass is worked out anew on each pass. Whoever waits for a trigger must look at it
    // between this pass and the next.
    EXPECT_EQ(s.firedThisPass[0], 0) << "the flag lasts one pass";
}

// Triggers are handled in index order. A fired flag set on a later index is met in the same pass,
// and one set on an earlier index waits for the next. The flag fires a trigger even if it is
// disabled and has no conditions, as 0 and 2 are here.
TEST_F(Mission, ACommandFiresALaterTriggerThisPassAndAnEarlierOneTheNext) {
    Stage& s = stage();
    // Trigger 1 fires 2 (later in the list) and 0 (earlier); 2 re-enables itself, which its own
    // firing undoes.
    install(s, {at({mark(0)}),
                at({mark(1), command(COMMAND_FIRE_TRIGGER, {2}), command(COMMAND_FIRE_TRIGGER, {0})}, 1,
                   TRIGGER_ON_TIME, 1.0f),
                at({mark(2), command(COMMAND_ENABLE_TRIGGER, {2})})});
    s.clearMissionMessages();
    s.missionTime = 1;
    s.processTriggers();
    EXPECT_EQ(posted(), (std::vector<int>{1, 2}));
    EXPECT_EQ(s.firedThisPass[0], 0);
    EXPECT_EQ(s.firedThisPass[1], 1);
    EXPECT_EQ(s.firedThisPass[2], 1);
    // The trigger is disabled after its commands have run, so the enable in its own route does not
    // last.
    EXPECT_EQ(s.trigger[2].enabled, 0);
    s.processTriggers();
    EXPECT_EQ(posted(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(s.firedThisPass[0], 1);
    EXPECT_EQ(s.firedThisPass[1], 0);
    EXPECT_EQ(s.firedThisPass[2], 0);
    s.processTriggers();
    // The third pass adds nothing: each fired flag was used up by the firing it caused.
    EXPECT_EQ(posted().size(), 3u);
}

// Asks for a point past the route, a negative point, a route without points, and triggers outside
// the table. Only trigger 0 would post a message, so an empty ring shows that no bad index ended
// up at its way point.
TEST_F(Mission, WayPointsAndTriggersOutsideTheRouteRunNothing) {
    Stage& s = stage();
    Route empty;
    empty.enabled = 1;
    empty.flags = TRIGGER_ON_TIME;
    install(s, {at({mark(0)}), empty});
    s.clearMissionMessages();
    for (auto [trigger, point] :
         std::vector<std::pair<int, int>>{{0, 1}, {0, -1}, {1, 0}, {2, 0}, {-1, 0}, {INT_MAX, 0}})
        s.processCommandBy(-1, trigger, point);
    EXPECT_TRUE(posted().empty());
    s.processTriggers();  // a trigger without way points fires and runs nothing
    EXPECT_EQ(s.firedThisPass[1], 1);
    // The same call with valid indices does post, which shows that the silence above came from the
    // indices.
    s.processCommandBy(-1, 0, 0);
    EXPECT_EQ(posted(), std::vector<int>{0});
}

// A battle pass moves the objects before the scene. With type 1 the objects stand still in the
// first pass, then the scene's first step ends it and they move from the second pass on: 0, 0.25,
// 0.5. Type 2 does not hold them: 0.25, 0.5, 0.75.
TEST_F(Mission, APausingSceneStillsTheObjectsForExactlyOnePass) {
    for (int playType : {1, 2}) {
        Stage& s = stage();
        s.stopScene();
        // One play takes 1 s, so a step of 0.25 s moves the phase by 0.25.
        s.animateObjectBy(0, "Stage/S/HATCH", 1.0f, OBJECT_PLAY_ONCE);
        // The second play type uses the same object, so the phase is set back to the start by
        // hand.
        s.objectPool[0].phase = 0.0f;
        MissionCommand scene = textCommand(COMMAND_SCENE, "intro");
        scene.setIntOperand(9, playType);
        install(s, {at({scene})});
        runTriggerZero();
        EXPECT_EQ(s.isScenePausing, playType == 1 ? 1 : 0);
        std::vector<float> phases;
        for (int pass = 0; pass < 3; ++pass) {  // the battle pass: objects, then the scene
            s.processObjects(0.25f);
            s.processSceneBy(0.25f);
            phases.push_back(s.objectPool[0].phase);
        }
        const std::vector<float> expected =
            playType == 1 ? std::vector<float>{0.0f, 0.25f, 0.5f} : std::vector<float>{0.25f, 0.5f, 0.75f};
        EXPECT_EQ(phases, expected) << playType;
        EXPECT_EQ(s.sceneType, 0) << "the first step ended the scene";
        EXPECT_EQ(s.isSceneOpen, 1);
    }
}

TEST_F(Mission, StoppingAndStartingAScene) {
    Stage& s = stage();
    s.startSceneBy("Scene/a.scp", 1);
    // These two fields are dirtied by hand, so that the next start can be seen to clear them. The
    // first scene also left the world pausing, which a start with type 3 must undo.
    s.isSceneOpen = 1;
    s.sceneSpare[2] = 5;
    s.startSceneBy("Scene/b.scp", 3);  // another type pauses nothing
    EXPECT_STREQ(s.sceneName, "Scene/b.scp");
    EXPECT_EQ(s.sceneType, 3);
    EXPECT_EQ(s.isScenePausing, 0);
    EXPECT_EQ(s.isSceneOpen, 0);
    EXPECT_EQ(s.sceneSpare[2], 0);
    s.startSceneBy("Scene/c.scp", 1);
    // The scene was started with type 1, so the reset has both a running scene and a pause to end.
    console->stage.resetPlayState();
    EXPECT_EQ(s.sceneType, 0);
    EXPECT_EQ(s.isScenePausing, 0);
}

namespace {

// What the actor commands may change: the runner's steering fields and the pool.
struct ActorObserved {
    float waitClock, topSpeed;
    // These fields belong to the one actor under observation; the vectors below cover the pool.
    int waitFlag, path, point, missionFlag, invulnerable, lookAtActor, lookAtPath, lookAtPoint, followActor;
    int fire, pendingSlot;
    // One entry for each of the slots 0 to 3, which are those the rows' valid operands name.
    std::vector<int> used, armor, paths, suspended;
    int suspendedActor;
    std::vector<int> fired;
    bool operator==(const ActorObserved&) const = default;
};

ActorObserved observeActors(const Stage& s, int runner) {
    const Actor& a = s.actorPool[runner];
    ActorObserved o{};
    o.waitClock = a.waitClock;
    o.topSpeed = a.topSpeed;
    o.waitFlag = a.waitFlag;
    o.path = a.path;
    o.point = a.point;
    o.missionFlag = a.missionFlag;
    o.invulnerable = a.isInvulnerable;
    o.lookAtActor = a.lookAtActor;
    o.lookAtPath = a.lookAtPath;
    o.lookAtPoint = a.lookAtPoint;
    o.followActor = a.followActor;
    o.fire = a.control.fire;
    o.pendingSlot = a.pendingSlot;
    o.suspendedActor = s.suspendedActorIndex;
    for (int i = 0; i < 4; ++i) {
        o.used.push_back(s.actorPool.isUsed(i) ? 1 : 0);
        o.armor.push_back(s.actorPool[i].armor);
        // Packs path and point into one number: path 1, point 1 is 101, and -1 with -1, no route
        // at all, is -101. A row that moves the runner must therefore change path, point and its
        // entry here.
        o.paths.push_back(s.actorPool[i].path * 100 + s.actorPool[i].point);
        o.suspended.push_back(s.actorPool[i].isSuspended);
    }
    for (int i = 0; i < s.numOfTrigger; ++i) o.fired.push_back(s.trigger[i].fired);
    return o;
}

// Stores the operand as a float; command() would write the bits of an integer into the same place.
MissionCommand real(int opcode, float value) {
    MissionCommand c{};
    c.opcode = opcode;
    c.setFloatOperand(1, value);
    return c;
}

}  // namespace

TEST_F(Mission, ActorCommandsSteerTheirActorAndDoNothingWithoutOne) {
    // One km/h in world units a second: 100,000 units in 3600 s are about 27.78. A speed operand
    // of 90 thus gives about 2500.
    const float kmh = 27.777779f;
    struct Row {
        const char* what;
        MissionCommand command;
        std::function<void(ActorObserved&)> change;  // with actor 1 running it; none: nothing changes
        bool needsActor = true;                      // else it does the same with no actor
        // Runs after the common start state is set and before the snapshot, so what it changes
        // counts as the starting point and not as an effect of the command.
        std::function<void(Stage&)> setUp = nullptr;
        // Number of error reports the command must cause. It is checked on each run, so a refused
        // operand with 0 here has to be passed over silently.
        size_t reports = 0;
    } rows[] = {
        {"wait", real(COMMAND_WAIT, 2.5f), [](ActorObserved& o) { o.waitClock = 2.5f; }},
        {"wait forever", real(COMMAND_WAIT, std::numeric_limits<float>::quiet_NaN()), nullptr},
        {"wait for a trigger", command(COMMAND_WAIT_FOR_TRIGGER, {2}), [](ActorObserved& o) { o.waitFlag = 2; }},
        {"wait for no trigger", command(COMMAND_WAIT_FOR_TRIGGER, {-1}), [](ActorObserved& o) { o.waitFlag = -1; }},
        {"wait for trigger 3", command(COMMAND_WAIT_FOR_TRIGGER, {3}), nullptr},
        {"follow a path", command(COMMAND_FOLLOW_PATH, {1, 1}),
         [](ActorObserved& o) {
             o.path = 1;
             o.point = 1;
             o.paths[1] = 101;
         }},
        {"follow a point past the route", command(COMMAND_FOLLOW_PATH, {1, 2}), nullptr},
        {"follow path -1", command(COMMAND_FOLLOW_PATH, {-1, 0}), nullptr},
        {"fire when targeting, no target", command(COMMAND_FIRE_TRIGGER_WHEN_TARGETING, {2}), nullptr},
        {"fire when targeting", command(COMMAND_FIRE_TRIGGER_WHEN_TARGETING, {2}),
         [](ActorObserved& o) { o.fired[2] = 1; }, true, [](Stage& s) { s.actorPool[1].target = 0; }},
        {"fire trigger 9 when targeting", command(COMMAND_FIRE_TRIGGER_WHEN_TARGETING, {9}), nullptr, true,
         [](Stage& s) { s.actorPool[1].target = 0; }},
        {"mission flag off", command(COMMAND_MISSION_FLAG_OFF), [](ActorObserved& o) { o.missionFlag = 0; }},
        {"mission flag on", command(COMMAND_MISSION_FLAG_ON), [](ActorObserved& o) { o.missionFlag = 1; }, true,
         [](Stage& s) { s.actorPool[1].missionFlag = 0; }},
        {"reset", command(COMMAND_RESET_ACTOR),
         [](ActorObserved& o) {
             // The reset brings the top speed back to the base speed, which the set-up below makes
             // 1000 while the top speed starts at 500.
             o.topSpeed = 1000.0f;
             o.waitClock = 0.0f;
             o.waitFlag = -1;
             o.invulnerable = 0;
             o.lookAtActor = o.lookAtPath = o.lookAtPoint = o.followActor = -1;
         }},
        {"speed", real(COMMAND_SPEED, 90.0f), [kmh](ActorObserved& o) { o.topSpeed = 90.0f * kmh; }},
        {"invulnerable", command(COMMAND_INVULNERABLE), [](ActorObserved& o) { o.invulnerable = 1; }, true,
         [](Stage& s) { s.actorPool[1].isInvulnerable = 0; }},
        {"look at actor 3", command(COMMAND_LOOK_AT_ACTOR, {3}), [](ActorObserved& o) { o.lookAtActor = 3; }},
        {"look at actor 100", command(COMMAND_LOOK_AT_ACTOR, {100}), nullptr},
        {"look at a point", command(COMMAND_LOOK_AT_POINT, {1, 0}),
         [](ActorObserved& o) {
             o.lookAtPath = 1;
             o.lookAtPoint = 0;
         }},
        {"look at point -1", command(COMMAND_LOOK_AT_POINT, {1, -1}), nullptr},
        {"switch weapon", command(COMMAND_SWITCH_WEAPON, {2}),
         [](ActorObserved& o) {
             o.pendingSlot = 4;  // slot 0 holds it too, and is in hand
             o.fire = 1;
         }},
        {"switch to an item the database lacks", command(COMMAND_SWITCH_WEAPON, {40}), nullptr},
        {"follow actor 0", command(COMMAND_FOLLOW_ACTOR, {0}), [](ActorObserved& o) { o.followActor = 0; }},
        {"follow actor -2", command(COMMAND_FOLLOW_ACTOR, {-2}), nullptr},
        // Commands that name their actor work with or without a runner.
        {"spawn", command(COMMAND_SPAWN, {2}),
         [](ActorObserved& o) {
             o.used[2] = 1;
             // The armor comes from spawn record 2, and the new actor follows no route.
             o.armor[2] = 150;
             o.paths[2] = -101;
         },
         false},
        {"spawn record 3 of 3", command(COMMAND_SPAWN, {3}), nullptr, false},
        {"spawn onto the player", command(COMMAND_SPAWN, {0}), nullptr, false, nullptr, 1},
        {"wreck", command(COMMAND_WRECK_ACTOR, {3}), [](ActorObserved& o) { o.armor[3] = 0; }, false},
        {"wreck a free slot", command(COMMAND_WRECK_ACTOR, {2}), nullptr, false},
        {"wreck 100", command(COMMAND_WRECK_ACTOR, {100}), nullptr, false},
        {"remove", command(COMMAND_REMOVE_ACTOR, {3}), [](ActorObserved& o) { o.used[3] = 0; }, false},
        {"remove -1", command(COMMAND_REMOVE_ACTOR, {-1}), nullptr, false},
        {"path off", command(COMMAND_PATH_OFF, {3}), [](ActorObserved& o) { o.paths[3] = -101; }, false},
        {"path", command(COMMAND_PATH, {3, 1, 1}), [](ActorObserved& o) { o.paths[3] = 101; }, false},
        {"path of a free slot", command(COMMAND_PATH, {2, 1, 1}), nullptr, false},
        {"path to a point past the route", command(COMMAND_PATH, {3, 1, 5}), nullptr, false},
        {"suspend", command(COMMAND_SUSPEND, {3, 7, 1}),
         [](ActorObserved& o) {
             o.suspended[3] = 1;
             o.suspendedActor = 3;
         },
         false},
        {"suspend actor 200", command(COMMAND_SUSPEND, {200, 7, 1}), nullptr, false},
        {"release", command(COMMAND_RELEASE),
         [](ActorObserved& o) {
             o.suspended[3] = 0;
             o.suspendedActor = -1;
         },
         false, [](Stage& s) { s.suspendActorBy(3, 7, 1); }},
    };
    // Each row runs twice, once by actor 1 and once with no actor. Actor commands must then do
    // nothing, while those that name their actor must have the same effect.
    for (const Row& row : rows)
        for (int runner : {1, -1}) {
            Stage& s = stage();
            Route route;
            // This is trigger 1, the route the path rows name. It has points 0 and 1, so point 2
            // is the first that must be refused.
            route.points = {{0, 0, 0}, {100, 0, 0}};
            install(s, {at({row.command}), route, at({})});
            // Lifts the suspension that a suspend row leaves in the stage, before the actors are
            // placed anew.
            s.suspendActorBy(-1, -1, 0);
            placeActors();
            // The start values differ from what the commands write, so each effect shows: the wait
            // clock is 5 against 2.5, the wait flag 0 against 2 or -1, and the look and follow
            // targets are 3 against -1. Slot 3 is prepared too, as the rows that name an actor use
            // it.
            for (int i : {1, 3}) {
                Actor& a = actor(i);
                a.baseSpeed = 1000.0f;
                a.topSpeed = 500.0f;
                a.waitClock = 5.0f;
                a.waitFlag = 0;
                a.isInvulnerable = 1;
                a.missionFlag = 1;
                a.lookAtActor = a.lookAtPath = a.lookAtPoint = a.followActor = 3;
                a.path = 1;
                a.point = 0;
                a.target = -1;
            }
            if (row.setUp) row.setUp(s);
            errors.clear();
            ActorObserved expected = observeActors(s, 1);
            // Without a runner, a row that needs one keeps the plain snapshot as its expectation.
            if (row.change && (runner >= 0 || !row.needsActor)) row.change(expected);
            s.processCommandBy(runner, 0, 0);
            // Actor 1 is observed even when there is no runner, which also catches a command that
            // falls back on some actor.
            EXPECT_EQ(observeActors(s, 1), expected) << row.what << (runner < 0 ? ", with no actor" : "");
            EXPECT_EQ(errors.reports().size(), row.reports) << row.what;
        }
}

// The distance must be smaller than the radius: 999 units fire the trigger at once, while exactly
// 1000 units leave it to its time of 10 s.
TEST_F(Mission, ProximityTriggersFireWhenTheLocalActorNearsTheirFirstWayPoint) {
    // The local player stands at (5000, 500, 5000); the triggers have flags 3, time 10 and a
    // radius of 10 m.
    struct Row {
        const char* what;
        float distance;  // from the first way point, along x
        bool local;
        int fired;  // the mission second it fires
    } rows[] = {
        {"far: at its time", 1000.0f, true, 10},
        {"near: at once", 999.0f, true, 0},
        {"no local actor: at its time", 0.0f, false, 10},
    };
    for (const Row& row : rows) {
        Stage& s = stage();
        Route route = at({mark(0)}, 1, TRIGGER_ON_TIME | TRIGGER_ON_PROXIMITY, 10.0f);
        route.radius = 10.0f;
        // The second point lies right on the player. If later points counted as well, the "far"
        // row would fire at second 0.
        route.points = {{5000.0f + row.distance, 500, 5000}, {5000, 500, 5000}};
        route.commands.push_back({});
        install(s, {route});
        // In the row without a local actor the point has distance 0 from the player's car, so
        // firing early would mean that the actor was used although it is not the local one.
        s.localActorIndex = row.local ? 0 : -1;
        s.clearMissionMessages();
        int firedAt = -1;
        // Goes through the mission second by second and stops at the first message, so firedAt is
        // the earliest second at which the trigger fired.
        for (int second = 0; second <= 10 && firedAt < 0; ++second) {
            s.missionTime = second;
            s.processTriggers();
            if (!posted().empty()) firedAt = second;
        }
        EXPECT_EQ(firedAt, row.fired) << row.what;
        s.localActorIndex = 0;
    }
    // A route without way points has nothing to come near.
    Route none;
    none.enabled = 1;
    none.flags = TRIGGER_ON_PROXIMITY;
    // The radius takes in the whole area the tests use, and there is no time condition, so only
    // the missing way point can keep this trigger from firing.
    none.radius = 1.0e6f;
    install(stage(), {none});
    stage().processTriggers();
    EXPECT_EQ(stage().firedThisPass[0], 0);
}

// Actor 1 already stands on the first point of its route, so the first think runs that point's
// commands and moves on to point 1. The second point is 14,000 units away and is not reached, so
// message 11 does not appear.
TEST_F(Mission, AComputerPlayerRunsEachPointOnceAndWaitsForItsTrigger) {
    Stage& s = stage();
    Route route;
    route.points = {{6000, 500, 5000}, {20000, 500, 5000}};
    route.commands = {{mark(10), command(COMMAND_WAIT_FOR_TRIGGER, {2})}, {mark(11)}};
    // The route is trigger 1 and stays disabled: its commands run through the actor that follows
    // it, not through the trigger pass. Trigger 2 is the one the actor waits for.
    install(s, {at({}), route, at({mark(2)}, 1, TRIGGER_ON_TIME, 5.0f)});
    s.clearMissionMessages();
    Actor& c = actor(1);
    c.path = 1;
    c.point = 0;
    auto think = [&] {
        // Starts each think with empty controls and no weapon request, so the steps read
        // afterwards come from that think alone.
        c.control = ActorControl{};
        c.control.weaponRequest = -1;
        s.processActorAiBy(1, 1.0f / 60.0f);
    };
    think();
    EXPECT_EQ(posted(), std::vector<int>{10});
    EXPECT_EQ(c.point, 1);
    EXPECT_EQ(c.waitFlag, 2);
    think();
    EXPECT_EQ(posted(), std::vector<int>{10}) << "a point's commands run once";
    EXPECT_EQ(c.control.stepLeft, 0) << "waiting";
    s.missionTime = 5;
    // The think must follow this pass directly, because the sign that trigger 2 fired lasts for
    // one pass. The pass after it finds the trigger disabled and posts nothing more.
    s.processTriggers();
    think();
    EXPECT_EQ(c.waitFlag, -1);
    EXPECT_EQ(c.control.stepLeft, 1) << "on toward the next point, on its left";
    s.processTriggers();
    EXPECT_EQ(posted(), (std::vector<int>{10, 2}));
}

TEST_F(Mission, ASpawnBeforeTheLocalActorIsPlacedHappensOnceOnTheFirstPassWithOne) {
    Stage& s = stage();
    s.removeAllActors();
    s.localActorIndex = -1;
    install(s, {at({command(COMMAND_SPAWN, {1})}, 1, TRIGGER_ON_TIME, 0.0f)});
    // processActors is the only call made here, so the trigger pass has to run inside it. Two
    // passes without a local actor show that the spawn is neither carried out early nor lost.
    s.processActors(1.0f / 60.0f);
    s.processActors(1.0f / 60.0f);
    EXPECT_FALSE(s.isActorUsedBy(1)) << "no local actor yet";
    place(0, 0, {5000, 500, 5000});
    s.processActors(1.0f / 60.0f);
    ASSERT_TRUE(s.isActorUsedBy(1));
    EXPECT_EQ(actor(1).armor, 150);
    // A second spawn into the slot would look the same by its armor, so the serial number is what
    // tells whether the actor is still the first one.
    const int serial = actor(1).serialId;
    for (int pass = 0; pass < 3; ++pass) s.processActors(1.0f / 60.0f);
    EXPECT_EQ(actor(1).serialId, serial) << "spawned once";
    EXPECT_TRUE(errors.reports().empty());

    // A spawn still waiting when the play ends is not carried into the next one.
    s.removeAllActors();
    s.localActorIndex = -1;
    // Asked for directly and without a local actor, so the spawn can only wait. The reset must
    // drop it, and placing the player afterwards gives a spawn that was kept its chance to appear.
    s.spawnActorBy(2, s.actorSpawnInfo[2]);
    s.resetPlayState();
    place(0, 0, {5000, 500, 5000});
    s.processActors(1.0f / 60.0f);
    EXPECT_FALSE(s.isActorUsedBy(2));
}
