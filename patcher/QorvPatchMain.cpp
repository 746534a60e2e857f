// QorvPatch: the patch downloader. The game starts it with the patcher token as its only argument.
#include <string>
#include <vector>

#include "patcher/CPatchApp.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CPatchApp app(patchAppName(argc > 0 ? argv[0] : nullptr));
    return app.InitInstance(args);
}
