/*
 * Lets the shell reach the world through function pointers in shellHooks; hooks that forward to
 * the global console do nothing or return 0 while it is null.
 */
#include "world/WorldInstall.h"

#include "shell/ShellHooks.h"
#include "world/Console.h"
#include "world/GameSettings.h"
#include "world/LoadingDisplay.h"

namespace {
int processMode() { return console ? console->processMode() : 0; }

void startPlayBy(int role, int kind) {
    if (console) console->startPlayBy(role, kind);
}

void setStageNameBy(const char* name) {
    if (console) console->setStageNameBy(name);
}

// Reading clears the flag, so one missing stage is reported once.
int takeMissingStageFlag() {
    const int missing = isAutoPlayStageMissing;
    isAutoPlayStageMissing = 0;
    return missing;
}

int currentMapIndex() { return gameSettings.map; }

int isStageLoading() { return console && console->mode == 1 ? 1 : 0; }

// Keeps an existing console, so a repeated call neither leaks nor resets it.
void createConsole() {
    if (!console) console = new Console();
}

// Nulling the pointer keeps the other hooks' null checks valid and lets createConsole build a new
// one.
void deleteConsole() {
    delete console;
    console = nullptr;
}
}  // namespace

void installWorld() {
    shellHooks.processMode = processMode;
    shellHooks.startPlayBy = startPlayBy;
    shellHooks.setStageNameBy = setStageNameBy;
    shellHooks.takeMissingStageFlag = takeMissingStageFlag;
    shellHooks.currentMapIndex = currentMapIndex;
    shellHooks.isStageLoading = isStageLoading;
    shellHooks.createConsole = createConsole;
    shellHooks.deleteConsole = deleteConsole;
}
