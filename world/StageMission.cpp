/*
 * Runs the mission script. processTriggers marks triggers as fired by time or by the local actor's
 * distance, then runs the commands at the first way point of each fired trigger's route.
 * processCommandBy is the interpreter: it finds the way point, walks its commands and changes
 * triggers, actors, objects, sounds and messages. Commands that act on the calling actor do
 * nothing when a trigger makes the call, because it passes -1 as the actor. Triggers are shared
 * state, so one command can enable, disable or fire another trigger within the same pass.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/FileHelpers.h"
#include "engine/SoundTable.h"
#include "world/Stage.h"

namespace {

// 100000 / 3600, the factor from kilometres an hour to centimetres a second: 36 becomes about
// 1000.
constexpr float kKmhToUnits = 27.777779f;

// A text operand as a C string: the operand area may hold it without its end.
std::string textOf(const MissionCommand& command, int operand) { return std::string(command.textOperand(operand)); }

}  // namespace

void Stage::processTriggers() {
    const float now = float(missionTime) + missionTimeFraction;
    // Without a local actor the proximity test is skipped, while time triggers still fire.
    const Actor* local = actorPool.isUsed(localActorIndex) ? &actorPool[localActorIndex] : nullptr;
    for (int i = 0; i < numOfTrigger; ++i) {
        Trigger& t = trigger[i];
        // enabled guards just the two conditions. The second loop looks at fired alone, so a
        // trigger fired by a command runs even while disabled.
        if (t.enabled != 1) continue;
        // The conditions are alternatives: a trigger with both flags fires on whichever is met
        // first.
        if ((t.conditionFlags & TRIGGER_ON_TIME) && now >= t.time) t.fired = 1;
        // A route without way points has no place to come near.
        if ((t.conditionFlags & TRIGGER_ON_PROXIMITY) && local && t.wayPointCount > 0 && t.firstWayPoint >= 0 &&
            t.firstWayPoint < numOfWayPoint) {
            const Vector3 d = local->current.position - wayPoint[t.firstWayPoint].position;
            // Compares squares and so needs no root: for a radius of 300, radiusSquared is 90000,
            // and a distance of exactly 300 does not fire.
            if (dotProduct(d, d) < t.radiusSquared) t.fired = 1;
        }
    }
    // A trigger that a command fires runs in this loop when it comes later in the list.
    for (int i = 0; i < numOfTrigger; ++i) {
        Trigger& t = trigger[i];
        if (t.fired == 1) {
            processCommandBy(-1, i, 0);
            // Both flags are cleared after the commands have run, so a trigger that enables or
            // fires itself still ends disabled and unfired. It needs another trigger's or an
            // actor's command to run again.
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
    // wayPointIndex counts within the route: with firstWayPoint 12, index 3 is way point 15 of the
    // stage. The sum is checked again because the route's own numbers may lead outside the list.
    const int pointIndex = route.firstWayPoint + wayPointIndex;
    if (pointIndex < 0 || pointIndex >= numOfWayPoint) return;
    const WayPoint& point = wayPoint[pointIndex];
    const auto isTrigger = [this](int t) { return t >= 0 && t < numOfTrigger; };
    const auto isObject = [this](int o) { return o >= 0 && o < objectCount; };
    // A route point: a trigger and one of its way points.
    const auto isRoutePoint = [this](int t, int p) {
        return t >= 0 && t < numOfTrigger && p >= 0 && p < trigger[t].wayPointCount;
    };
    // An actor slot, or -1 where a command stores "none".
    const auto isActorOrNone = [](int slot) { return slot >= -1 && slot < kActorCount; };
    // This relies on isUsed answering false for -1. self is then null, and the commands that need
    // an actor test it first.
    Actor* const self = actorPool.isUsed(actor) ? &actorPool[actor] : nullptr;

    for (int c = 0; c < point.commandCount; ++c) {
        const int commandIndex = point.firstCommand + c;
        // Ends the whole call, not just this command; what earlier commands did stays done.
        if (commandIndex < 0 || commandIndex >= numOfMissionCommand) return;
        const MissionCommand& command = missionCommand[commandIndex];
        // Read as an integer for every opcode; commands whose first operand is a number with a
        // fraction or a text read it again in that form.
        const int op1 = command.intOperand(1);
        switch (command.opcode) {
            case COMMAND_ENABLE_TRIGGER:
                // Enabling does not fire: the conditions are tested in the first loop of a later
                // processTriggers call.
                if (isTrigger(op1)) trigger[op1].enabled = 1;
                break;
            case COMMAND_DISABLE_TRIGGER:
                if (isTrigger(op1)) trigger[op1].enabled = 0;
                break;
            case COMMAND_FIRE_TRIGGER:
                if (isTrigger(op1)) trigger[op1].fired = 1;
                break;
            case COMMAND_WAIT: {
                const float seconds = command.floatOperand(1);
                // A NaN or infinity in the data is dropped and the clock keeps its earlier value.
                if (self && std::isfinite(seconds)) self->waitClock = seconds;
                break;
            }
            case COMMAND_WAIT_FOR_TRIGGER:
                // -1 is accepted besides real triggers; it is the value COMMAND_RESET_ACTOR stores
                // for no trigger.
                if (self && (op1 == -1 || isTrigger(op1))) self->waitFlag = op1;
                break;
            case COMMAND_FOLLOW_PATH:
                // Path and point change together or not at all, so the pair names an existing way
                // point when it is stored.
                if (self && isRoutePoint(op1, command.intOperand(2))) {
                    self->path = op1;
                    self->point = command.intOperand(2);
                }
                break;
            case COMMAND_FIRE_TRIGGER_WHEN_TARGETING:
                // Tests the target at the moment the command runs; with no target nothing fires,
                // and the command does not wait for one.
                if (self && self->target >= 0 && isTrigger(op1)) trigger[op1].fired = 1;
                break;
            case COMMAND_MISSION_FLAG_OFF:
                if (self) self->missionFlag = 0;
                break;
            case COMMAND_MISSION_FLAG_ON:
                if (self) self->missionFlag = 1;
                break;
            case COMMAND_RESET_ACTOR:
                if (!self) break;
                // Restores speed, waiting, vulnerability, looking and following. The route (path
                // and point) and missionFlag are left alone, so the actor keeps its place on the
                // path.
                self->topSpeed = self->baseSpeed;
                self->waitClock = 0.0f;
                self->waitFlag = -1;
                self->isInvulnerable = 0;
                self->lookAtActor = self->lookAtPath = self->lookAtPoint = -1;
                self->followActor = -1;
                break;
            case COMMAND_SPEED: {
                const float kmh = command.floatOperand(1);
                // An operand of 72 gives a top speed of about 2000.
                if (self && std::isfinite(kmh)) self->topSpeed = kmh * kKmhToUnits;
                break;
            }
            case COMMAND_INVULNERABLE:
                if (self) self->isInvulnerable = 1;
                break;
            case COMMAND_SPAWN:
                // A network game reads no spawn records: its count is 0.
                if (op1 >= 0 && op1 < numOfActorSpawnInfo) spawnActorBy(op1, actorSpawnInfo[op1]);
                break;
            case COMMAND_REMOVE_ACTOR:
                removeActorBy(op1);
                break;
            case COMMAND_LOOK_AT_ACTOR:
                if (self && isActorOrNone(op1)) self->lookAtActor = op1;
                break;
            case COMMAND_LOOK_AT_POINT:
                if (self && isRoutePoint(op1, command.intOperand(2))) {
                    self->lookAtPath = op1;
                    self->lookAtPoint = command.intOperand(2);
                }
                break;
            case COMMAND_SWITCH_WEAPON: {
                if (!self || !actorItemInfo.find(op1) || self->actorType < 0 || self->actorType >= kActorTypeCount)
                    break;
                const ActorType& type = actorType[self->actorType];
                // The script names an item, not a slot, so the actor type's six slots are searched
                // for the ones that carry it.
                for (int itemSlot = 0; itemSlot < 6; ++itemSlot)
                    if (type.itemIndex[itemSlot] == op1) switchWeaponBy(actor, itemSlot);
                self->control.fire = 1;
                break;
            }
            case COMMAND_FOLLOW_ACTOR:
                if (self && isActorOrNone(op1)) self->followActor = op1;
                break;
            case COMMAND_PATH_OFF:
                // This command and COMMAND_PATH act on the actor in operand 1 and not on self, so
                // a trigger can use them too.
                if (actorPool.isUsed(op1)) actorPool[op1].path = actorPool[op1].point = -1;
                break;
            case COMMAND_PATH:
                // The route stands in operands 2 and 3 here, since operand 1 names the actor;
                // COMMAND_FOLLOW_PATH has it in 1 and 2.
                if (actorPool.isUsed(op1) && isRoutePoint(command.intOperand(2), command.intOperand(3))) {
                    actorPool[op1].path = command.intOperand(2);
                    actorPool[op1].point = command.intOperand(3);
                }
                break;
            case COMMAND_SUSPEND:
                if (isActorOrNone(op1)) suspendActorBy(op1, command.intOperand(2), command.intOperand(3));
                break;
            case COMMAND_RELEASE:
                // A release is a suspend call with -1 for the actor.
                suspendActorBy(-1, -1, 0);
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
                // The name comes from mission data and becomes part of a path, so it is checked
                // before the path is built; a refused name skips just this command.
                if (!isPlainFileName(name.c_str())) break;
                char path[2 * kNameSize];
                std::snprintf(path, sizeof path, "%s/%s.scp", sceneFolder, name.c_str());
                // The number after the text is eight operands on from it, as in
                // COMMAND_ANIMATE_OBJECT, where the text is operand 2 and the duration operand 10.
                startSceneBy(path, command.intOperand(9));
                break;
            }
            case COMMAND_ANIMATE_OBJECT: {
                const float duration = command.floatOperand(10);
                if (!isObject(op1) || !std::isfinite(duration)) break;
                char skeleton[kObjectNameSize];
                // The length is kept because a cut name could match a different animation.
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
                // An unknown opcode is passed over and the next command still runs.
                break;
        }
    }
}

void Stage::clearMissionMessages() { missionMessageRing.clear(); }

void Stage::addMissionMessageBy(int speaker, int text, int valueA, int valueB) {
    // The ids go into the ring unchecked; COMMAND_MESSAGE has tested them against both tables, and
    // another caller has to do the same.
    missionMessageRing.addBy(speaker, text, valueA, valueB);
}
