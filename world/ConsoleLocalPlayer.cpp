/*
 * Keeps the local player's choices in the console and passes each one on to the stage's actor type
 * once the player has an index. With a negative index the choice is only remembered here.
 * setLocalPlayerBy sets everything through the single setters and then has the stage use the
 * finished type. The names of all players can be saved and put back, and the last two methods turn
 * a mouse drag into the preview's yaw and pitch.
 */
#include <cstdio>
#include <cstring>

#include "shell/MenuMouse.h"
#include "world/Console.h"

void Console::setLocalPlayerNameBy(const char* name) {
    // A null name becomes empty and a long one is cut to the field; the stage gets this cut copy,
    // so both hold the same text.
    std::snprintf(localPlayerName, sizeof localPlayerName, "%s", name ? name : "");
    if (localPlayerIndex >= 0) stage.setActorTypeNameBy(localPlayerIndex, localPlayerName);
}

void Console::setLocalPlayerCharacterBy(int index) {
    localCharacterIndex = index;
    if (localPlayerIndex >= 0) stage.setActorTypeCharacterBy(localPlayerIndex, index);
}

void Console::setLocalPlayerTeamBy(int team) {
    localTeam = team;
    if (localPlayerIndex >= 0) stage.setActorTypeTeamBy(localPlayerIndex, team);
}

// Names are taken from the actor pool only, while restorePlayerNames writes them to both the types
// and the pool.
void Console::savePlayerNames() {
    for (int i = 0; i < Stage::kPlayerCount; ++i)
        std::memcpy(playerNameList[i], stage.actorPool[i].name, sizeof playerNameList[i]);
}

void Console::restorePlayerNames() {
    for (int i = 0; i < Stage::kPlayerCount; ++i) {
        // The saved bytes were copied at full field width, so the end is forced here before they
        // go back as text.
        playerNameList[i][sizeof playerNameList[i] - 1] = '\0';
        std::memcpy(stage.actorType[i].name, playerNameList[i], sizeof playerNameList[i]);
        std::memcpy(stage.actorPool[i].name, playerNameList[i], sizeof playerNameList[i]);
    }
}

namespace {

// i brought into 0 .. n - 1, -1 giving n - 1 and n giving 0; false (nothing to choose) for n 0.
bool wrapIndexBy(int i, int n, int& out) {
    if (n <= 0) return false;
    // i % n keeps the sign of i, so n is added before the second remainder: with n 5, -1 gives (5
    // - 1) % 5 = 4 and 7 gives (5 + 2) % 5 = 2.
    out = (n + i % n) % n;
    return true;
}

}  // namespace

void Console::setLocalPlayerPartBy(int part, int index) {
    if (part < 0 || part > 4) return;
    // The order here is the part number used by the five setters below: head 0, chest 1, arm 2,
    // leg 3, booster 4.
    const int32_t counts[5] = {stage.actorHeadInfo.count, stage.actorChestInfo.count, stage.actorArmInfo.count,
                               stage.actorLegInfo.count, stage.actorBoosterInfo.count};
    int wrapped = 0;
    // With an empty part table the earlier choice stays, both here and in the stage.
    if (!wrapIndexBy(index, counts[part], wrapped)) return;
    localPartIndex[part] = wrapped;
    if (localPlayerIndex >= 0) stage.setActorTypePartBy(localPlayerIndex, part, wrapped);
}

void Console::setLocalPlayerHeadBy(int index) { setLocalPlayerPartBy(0, index); }
void Console::setLocalPlayerChestBy(int index) { setLocalPlayerPartBy(1, index); }
void Console::setLocalPlayerArmBy(int index) { setLocalPlayerPartBy(2, index); }
void Console::setLocalPlayerLegBy(int index) { setLocalPlayerPartBy(3, index); }
void Console::setLocalPlayerBoosterBy(int index) { setLocalPlayerPartBy(4, index); }

void Console::setLocalPlayerItemBy(int slot, int index) {
    if (slot < 0 || slot > 5) return;
    // Unlike a part, an item index is kept as given, without wrapping.
    localItemIndex[slot] = index;
    if (localPlayerIndex >= 0) stage.setActorTypeItemInfoBy(localPlayerIndex, slot, index);
}

void Console::setLocalPlayerBy(const char* name, int character, int team, int head, int chest, int arm, int leg,
                               int booster, int item0, int item1, int item2, int item3, int item4, int item5) {
    setLocalPlayerNameBy(name);
    setLocalPlayerCharacterBy(character);
    setLocalPlayerTeamBy(team);
    setLocalPlayerHeadBy(head);
    setLocalPlayerChestBy(chest);
    setLocalPlayerArmBy(arm);
    setLocalPlayerLegBy(leg);
    setLocalPlayerBoosterBy(booster);
    const int items[6] = {item0, item1, item2, item3, item4, item5};
    for (int i = 0; i < 6; ++i) setLocalPlayerItemBy(i, items[i]);
    // Done once after all the setters, none of which does it by itself.
    if (localPlayerIndex >= 0) stage.useActorTypeBy(localPlayerIndex);
}

void Console::dragPreviewBy(int angle, int width, int height) {
    if (!rightButtonDown) return;
    previewDragX = menuCursorX;
    previewDragY = menuCursorY;
    // The pointer's offset from the viewport's centre, kept in the cursor pair of the commands.
    commands.frameCursorY = menuCursorY - height / 2;
    commands.frameCursorX = menuCursorX - width / 2;
    int turned = 0;
    wrapIndexBy(angle, 3600, turned);
    // The viewport's width spans one turn of 3600: at width 800 and cursor 600 the offset is 200,
    // so 200 / 800 * 3600 = 900, less the wrapped angle. The cast comes before the division, which
    // would otherwise drop the fraction.
    if (width > 0) previewTurnAngle = static_cast<float>(commands.frameCursorX) / width * 3600.0f - turned;
}

// Uses the offset left by the last dragPreviewBy, so both need the same height: at 600, an offset
// of -150 gives -150 / 300 * 890 = -445.
float Console::previewPitchBy(int height) const {
    const int half = height / 2;
    return half > 0 ? static_cast<float>(commands.frameCursorY) / half * 890.0f : 0.0f;
}
