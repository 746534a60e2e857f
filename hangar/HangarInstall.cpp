#include "hangar/HangarInstall.h"

#include "hangar/ProfileScreen.h"
#include "hangar/UserProfileStore.h"
#include "shell/HangarSelection.h"
#include "shell/ScreenState.h"
#include "shell/ShellHooks.h"

void installHangar() {
    setScreenHandlers(SCREEN_PROFILE, {profileScreenEnter, profileScreenFrame, profileScreenKeys, profileScreenMouse});
    shellHooks.scanProfiles = [] { userProfileStore.scanProfiles(); };
    shellHooks.saveProfile = [] { userProfileStore.saveProfile(); };
    shellHooks.skirmishProgress = [] { return static_cast<int>(userProfileStore.block.progress); };
    shellHooks.setSkirmishProgress = [](int progress) { userProfileStore.block.progress = progress; };
    shellHooks.resetHangarSelection = resetHangarSelection;
}
