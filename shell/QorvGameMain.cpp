// QorvGame: the game client. The game folder is the working folder.
#include "platform/base/GamePath.h"
#include "platform/base/MessageBox.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    if (!platform::gameFileExists("initdata/msgeng.dat")) {
        platform::showMessageBox("ERROR", "Game data is missing: run the game from its game folder.");
        return 1;
    }
    return 0;
}
