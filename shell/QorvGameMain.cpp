// QorvGame: the game client. The game folder is the working folder.
#include <string>

#include "battle/BattleInstall.h"
#include "hangar/HangarInstall.h"
#include "net/NetInstall.h"
#include "screens/ScreensInstall.h"
#include "shell/MainWindow.h"
#include "world/WorldInstall.h"

int main(int argc, char** argv) {
    // The floors above the shell fill its hooks, lowest first.
    installNet();
    installWorld();
    installBattle();
    installScreens();
    installHangar();

    // The game sees its arguments as one line of words, as it always has.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    if (WinMain(commandLine.c_str()) != 1) return 1;
    return mainLoopExitCode;
}
