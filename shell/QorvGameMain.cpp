// QorvGame: the game client. The game folder is the working folder (or the program's own
// folder when started from elsewhere).
#include <string>

#include "battle/BattleInstall.h"
#include "hangar/HangarInstall.h"
#include "net/NetInstall.h"
#include "screens/ScreensInstall.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "world/WorldInstall.h"

int main(int argc, char** argv) {
    // The floors above the shell fill its hooks, lowest first.
    installNet();
    installWorld();
    installBattle();
    installScreens();
    installHangar();

    if (!enterGameFolder()) return EXITCODE_STARTUP_FAILED;

    // The game sees its arguments as one line of words, as it always has.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    WinMain(commandLine.c_str());
    return processExitCode;
}
