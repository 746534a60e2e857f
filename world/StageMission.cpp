#include <cmath>
#include <cstdio>
#include <string>

#include "engine/FileHelpers.h"
#include "engine/SoundTable.h"
#include "world/Stage.h"

namespace {

// A text operand as a C string: the operand area may hold it without its end.
std::string textOf(const MissionCommand& command, int operand) { return std::string(command.textOperand(operand)); }

}  // namespace

void Stage::processTriggers() {
    const float now = float(missionTime) + missionTimeFraction;
    for (int i = 0; i < numOfTrigger; ++i) {
        Trigger& t = trigger[i];
        if (t.enabled != 1) continue;
        if ((t.conditionFlags & TRIGGER_ON_TIME) && now >= t.time) t.fired = 1;
    }
    // A trigger that a command fires runs in this loop when it comes later in the list.
    for (int i = 0; i < numOfTrigger; ++i) {
        Trigger& t = trigger[i];
        if (t.fired == 1) {
            processCommandBy(-1, i, 0);
            t.fired = 0;
            t.enabled = 0;
            firedThisPass[i] = 1;
        } else {
            firedThisPass[i] = 0;
        }
    }
}

void Stage::processCommandBy(int actor, int triggerIndex, int wayPointIndex) {
    if (triggerIndex < 0 || triggerIndex >= numOfTrigger) return;
    const Trigger& route = trigger[triggerIndex];
    if (wayPointIndex < 0 || wayPointIndex >= route.wayPointCount) return;
    const int pointIndex = route.firstWayPoint + wayPointIndex;
    if (pointIndex < 0 || pointIndex >= numOfWayPoint) return;
    const WayPoint& point = wayPoint[pointIndex];
    const auto isTrigger = [this](int t) { return t >= 0 && t < numOfTrigger; };
    const auto isObject = [this](int o) { return o >= 0 && o < objectCount; };

    for (int c = 0; c < point.commandCount; ++c) {
        const int commandIndex = point.firstCommand + c;
        if (commandIndex < 0 || commandIndex >= numOfMissionCommand) return;
        const MissionCommand& command = missionCommand[commandIndex];
        const int op1 = command.intOperand(1);
        switch (command.opcode) {
            case COMMAND_ENABLE_TRIGGER:
                if (isTrigger(op1)) trigger[op1].enabled = 1;
                break;
            case COMMAND_DISABLE_TRIGGER:
                if (isTrigger(op1)) trigger[op1].enabled = 0;
                break;
            case COMMAND_FIRE_TRIGGER:
                if (isTrigger(op1)) trigger[op1].fired = 1;
                break;
            case COMMAND_WRECK_ACTOR:
                if (actorPool.isUsed(op1)) actorPool[op1].armor = 0;
                break;
            case COMMAND_MESSAGE: {
                // Nothing fills the speaker and text tables, so a message naming an empty entry
                // is passed over rather than ending the game.
                const int text = command.intOperand(2);
                if (op1 < 0 || op1 >= kMissionSpeakerCapacity || missionSpeaker[op1].isValid == 0) break;
                if (text < 0 || text >= kMissionTextCapacity || missionText[text].isValid == 0) break;
                addMissionMessageBy(op1, text, command.intOperand(3), command.intOperand(4));
                break;
            }
            case COMMAND_SCENE: {
                const std::string name = textOf(command, 1);
                if (!isPlainFileName(name.c_str())) break;
                char path[2 * kNameSize];
                std::snprintf(path, sizeof path, "%s/%s.scp", sceneFolder, name.c_str());
                startSceneBy(path, command.intOperand(9));
                break;
            }
            case COMMAND_ANIMATE_OBJECT: {
                const float duration = command.floatOperand(10);
                if (!isObject(op1) || !std::isfinite(duration)) break;
                char skeleton[kObjectNameSize];
                const int length = std::snprintf(skeleton, sizeof skeleton, "%s/%s/%s", stageFolder, stageName,
                                                 textOf(command, 2).c_str());
                if (length < 0 || length >= int(sizeof skeleton)) break;  // no object animation has such a name
                animateObjectBy(op1, skeleton, duration, command.intOperand(11));
                break;
            }
            case COMMAND_SOUND: {
                const std::string name = textOf(command, 1);
                if (!isPlainFileName(name.c_str())) break;
                char path[2 * kNameSize];
                std::snprintf(path, sizeof path, "%s/Sound/%s.wav", stageName, name.c_str());
                playSoundFileBy(path, 100);
                break;
            }
            case COMMAND_SHOW_OBJECT:
                if (isObject(op1)) showObjectBy(op1);
                break;
            case COMMAND_HIDE_OBJECT:
                if (isObject(op1)) hideObjectBy(op1);
                break;
            default:
                break;
        }
    }
}

void Stage::clearMissionMessages() { missionMessageRing.clear(); }

void Stage::addMissionMessageBy(int speaker, int text, int valueA, int valueB) {
    missionMessageRing.addBy(speaker, text, valueA, valueB);
}
