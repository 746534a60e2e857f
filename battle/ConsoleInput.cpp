// The battle's input: the keyboard and the mouse turned into the frame's commands. Nothing
// else in the battle reads the devices.
#include "battle/BattleKeys.h"
#include "net/PacketChannel.h"
#include "shell/DefaultKeys.h"
#include "shell/MenuMouse.h"
#include "world/Console.h"

namespace {
// Turns the devices' state into the commands of one frame. Each reading clears the old commands
// and then serves either the menu or the battle, so keys used for chat or menu do not reach the
// mech. Most results go into the command record, where the menu processing finds its up, down,
// select and back; the view mode and the spectator's preset and hold marks are set on the Console
// directly. This limit is the mouse motion that counts as one menu step.
constexpr float kMenuStepMotion = 50.0f;

void readMenuNavigation(ConsoleCommands& c) {
    int dx = 0;
    int dy = 0;
    takeCursorMotion(c, dx, dy);
    const float factor = mouseFactor();
    // Only the vertical motion is turned round by the mouse setting.
    const float vertical = static_cast<float>(mouseSettings.convertMouse ? -dy : dy) * factor;
    const float horizontal = static_cast<float>(dx) * factor;
    // With a factor of 2 a motion of 30 counts as 60 and passes the limit of 50. However large the
    // motion, it makes one step per call.
    if (vertical < -kMenuStepMotion || horizontal < -kMenuStepMotion) c.menuUp = 1;
    if (vertical > kMenuStepMotion || horizontal > kMenuStepMotion) c.menuDown = 1;
    if (actionPressed(ACTION_FIRE)) c.menuSelect = 1;
    // Motion spent on the menu must not turn the mech as well.
    c.pitchDelta = 0.0f;
    c.turnDelta = 0.0f;
    // The keys are read into variables first, so both of a pair are asked; an || on the calls
    // would skip the second.
    const bool left = keyPressed(keys.left);
    const bool up = keyPressed(keys.up);
    const bool right = keyPressed(keys.right);
    const bool down = keyPressed(keys.down);
    const bool enter = keyPressed(keys.enter);
    const bool space = keyPressed(keys.space);
    if (left || up) c.menuUp = 1;
    if (right || down) c.menuDown = 1;
    if (enter || space) c.menuSelect = 1;
    if (keyPressed(keys.escape)) c.menuBack = 1;
}
}  // namespace

void Console::readGameInput() {
    // Clearing comes before the early return, so no command of an earlier frame survives while no
    // stage is loaded.
    clearCommands();
    if (isStageLoaded == 0) return;
    ConsoleCommands& c = commands;

    if (chatMode != 0 || menuOpen) {
        // Chat alone gives no navigation; an open menu is still served.
        if (menuOpen == 1) readMenuNavigation(c);
    } else {
        const bool localEntered = localPlayerIndex >= 0 && localPlayerIndex < Stage::kActorCount &&
                                  stage.actorPool[localPlayerIndex].hasEntered != 0;
        // Three cases: a placed mech fires, a spectator chooses whom and how to watch, and before
        // joining fire opens the menu.
        if (isLocalActorPlaced) {
            if (actionHeld(ACTION_FIRE)) c.fireHeld = 1;
            if (actionPressed(ACTION_FIRE)) c.firePressed = 1;
        } else if (hasUsedMenu && (playKind != 0 || localEntered)) {
            // A spectator: the player to follow and the camera preset.
            if (leftClick) {
                c.nextPlayer = 1;
                followHold = 1;
            }
            // A negative preset does not answer to the right button.
            if (rightClick && spectatorPreset >= 0) {
                c.nextPreset = 1;
                presetHold = 1;
                c.cameraReset = 1;
            }
            static constexpr int kKeypadOrder[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
            for (int digit : kKeypadOrder) {
                // The loop runs on after a hit, so of several digits pressed together the last in
                // this order wins, 0 over 9.
                if (!keyPressed(keys.numpad[digit])) continue;
                spectatorPreset = digit;
                presetHold = 1;
                c.cameraReset = 1;
            }
            c.digitKey = pressedPlayerDigit(keyHeld(keys.leftShift));
        } else if (actionPressed(ACTION_FIRE)) {
            c.menuRequest = 1;  // fire calls the menu before the battle is joined
        }

        readMovementKeys(c);
        c.zoom = actionHeld(ACTION_ZOOM);
        c.booster = actionHeld(ACTION_BOOSTER);

        // A later weapon key wins.
        static constexpr struct {
            KeyAction action;
            int slot;
        } kWeaponKeys[] = {{ACTION_HAND_WEAPON_1, 0},         {ACTION_HAND_WEAPON_2, 1},
                           {ACTION_HAND_WEAPON_3, 2},         {ACTION_HAND_WEAPON_4, 3},
                           {ACTION_RIGHT_SHOULDER_WEAPON, 4}, {ACTION_LEFT_SHOULDER_WEAPON, 5}};
        // -1 stands for no direct choice of weapon in this frame.
        c.weaponSlot = -1;
        for (const auto& key : kWeaponKeys)
            if (actionHeld(key.action)) c.weaponSlot = key.slot;

        readCursorTurn(c, frameTime);

        // The chat guard swallows the menu and chat keys of a line just sent.
        const bool guarded = chatGuardTimer > 0.0f;
        if (actionPressed(ACTION_CALL_MENU) && !guarded) c.menuRequest = 1;
        if (actionPressed(ACTION_PREVIOUS_WEAPON)) c.previousWeapon = 1;
        if (actionPressed(ACTION_NEXT_WEAPON)) c.nextWeapon = 1;
        // The views go round 1, 2, 3 and back to 1; an unknown mode also leads to 1.
        if (actionPressed(ACTION_CHANGE_VIEWMODE)) requestedViewMode = viewMode == 1 ? 2 : (viewMode == 2 ? 3 : 1);
        if (actionPressed(ACTION_TALK) && !guarded) c.talk = 1;
        // Plain talk comes first, so one frame never asks for both kinds.
        if (!c.talk && actionPressed(ACTION_TEAM_TALK) && !guarded) c.teamTalk = 1;
        if (actionPressed(ACTION_HELP)) c.help = 1;

        readOverlayModeKey(*this);
    }

    // Placed after both branches, so a closed session is noticed with the chat or menu open too.
    if (pnIsSessionClosed()) c.menuRequest = 1;
}
