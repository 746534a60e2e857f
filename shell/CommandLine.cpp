/*
 * Splits the command line at blanks and turns two exact forms into the quick-launch globals; other
 * input leaves both flags 0.
 */
#include "shell/CommandLine.h"

#include <cstdio>
#include <cstring>

#include "platform/base/GamePath.h"

int quickLaunchMode = 0;
int launchHostsGame = 0;
char launchAddress[1024] = {};

namespace {
constexpr size_t kMaxCommandLine = 1024;
// Only one and three words mean anything; the rest are counted, not kept.
constexpr int kKeptTokens = 4;
}  // namespace

void parseCommandLine(const char* commandLine) {
    size_t length = commandLine ? std::strlen(commandLine) : 0;
    // Cleared before the length check, so a null, empty or overlong line also resets them.
    quickLaunchMode = 0;
    launchHostsGame = 0;
    if (length <= 1 || length > kMaxCommandLine) return;

    char text[kMaxCommandLine + 1];
    // strtok_r writes into its input, so it gets a copy; 1024 characters plus the terminator just
    // fit.
    std::memcpy(text, commandLine, length + 1);
    const char* tokens[kKeptTokens] = {};
    int count = 0;
    char* save = nullptr;
    for (char* t = strtok_r(text, " ", &save); t; t = strtok_r(nullptr, " ", &save)) {
        if (count < kKeptTokens) tokens[count] = t;
        ++count;
    }

    if (count == 1 && std::strcmp(tokens[0], "-net") == 0) {
        // Opened only to see that it exists; without it the flags stay 0.
        if (FILE* f = platform::openGameFile("qorvwl.dat", "rb")) {
            std::fclose(f);
            quickLaunchMode = 1;
            launchHostsGame = 1;
        }
    } else if (count == 3 && std::strcmp(tokens[1], "-ip") == 0) {
        quickLaunchMode = 1;
        launchHostsGame = 0;
        std::memset(launchAddress, 0, sizeof launchAddress);
        std::strncpy(launchAddress, tokens[2], sizeof launchAddress - 1);
    }
}
