/*
 * Connects the profile, hangar and options screens to the shell, which reaches them through
 * handler tables and function hooks. One call to installHangar fills them all, and nothing runs
 * until the shell calls back. The hooks read and write shared global state, chiefly the profile
 * store and the ladder account, at the time of the call. It has to run before the shell uses any
 * of these hooks.
 */
#include "hangar/HangarInstall.h"

#include <cstring>

#include "hangar/HangarScreen.h"
#include "hangar/OptionsScreen.h"
#include "hangar/ProfileScreen.h"
#include "hangar/UnlockTables.h"
#include "hangar/UserProfileStore.h"
#include "screens/LadderAccount.h"
#include "screens/OnlineLobby.h"
#include "shell/HangarSelection.h"
#include "shell/MenuTunnel.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"
#include "world/Console.h"

namespace {
// A skirmish stage names the player after the pilot in use.
void setGameNameFromPilot() {
    if (!console) return;
    char name[32] = {};
    // Copies at most 31 bytes into a zeroed buffer of 32, so the name is terminated even if the
    // stored one fills its field.
    std::memcpy(name, userProfileStore.block.name, strnlen(userProfileStore.block.name, sizeof name - 1));
    console->setLocalPlayerNameBy(name);
}
}  // namespace

void installHangar() {
    setScreenHandlers(SCREEN_PROFILE, {profileScreenEnter, profileScreenFrame, profileScreenKeys, profileScreenMouse});
    // The hangar's entry is its callers' (no entry handler): the states are set by the entry itself.
    setScreenHandlers(SCREEN_HANGAR, {nullptr, hangarScreenFrame, hangarScreenKeys, hangarScreenMouse});
    setScreenHandlers(SCREEN_OPTIONS, {optionsScreenEnter, optionsScreenFrame, optionsScreenKeys, optionsScreenMouse});
    shellHooks.scanProfiles = [] { userProfileStore.scanProfiles(); };
    shellHooks.saveProfile = [] { userProfileStore.saveProfile(); };
    shellHooks.skirmishProgress = [] { return static_cast<int>(userProfileStore.block.progress); };
    shellHooks.setSkirmishProgress = [](int progress) { userProfileStore.block.progress = progress; };
    shellHooks.resetHangarSelection = resetHangarSelection;
    shellHooks.setGameNameFromPilot = setGameNameFromPilot;
    // The shell's hook passes on the origin it is given, while the menu tunnel further down always
    // enters from the main menu and with false as the second argument.
    shellHooks.enterHangar = [](int origin) { enterHangarFrom(origin, true); };
    shellHooks.applyProfileSettings = [] { userProfileStore.applyProfileSettings(); };
    shellHooks.wrapPartIndexes = wrapPartIndexes;
    shellHooks.wrapHangarPartIndexes = wrapPartIndexes;
    tunnelEntersHangar = [] { enterHangarFrom(kHangarOriginMainMenu, false); };
    // The account is read when the hook is called, so a loadout that arrives after installation is
    // still picked up.
    hangarLobbyLinks.loadLadderLoadout = [] { loadLadderLoadout(ladderAccount.loadout, ladderAccount.paint); };
    hangarLobbyLinks.resumeOnlineLobby = onlineLobbyResume;
    ladderAccountLinks.loadLoadout = [](const uint8_t* loadout, const float* paint) { loadLadderLoadout(loadout, paint); };
}
