/*
 * Runs exit modes inside a temporary game folder where a shell script takes the downloader's
 * place. The script writes its argument count and arguments to a file, which the tests read once
 * the process has ended. The token comes from the registry store when it is set there and from the
 * built-in default otherwise.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/PatchToken.h"
#include "platform/process/Process.h"
#include "platform/registry/RegistryStore.h"
#include "shell/MainWindow.h"
#include "tests/support/TempDir.h"

namespace {
// A file that can't be opened gives an empty string, so a script that never ran shows up as a
// mismatch in the comparison.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A stand-in for the patch downloader in a game folder: it writes down the words it was given.
struct GameFolderWithPatcher {
    TempDir dir;
    GameFolderWithPatcher() {
        std::string path = dir.file("qorvpatch");
        // The first line written is the argument count, then one argument per line. The temporary
        // stream closes at the end of this statement, so the script is complete before it is made
        // executable.
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/patcher-args.txt\"\n";
        chmod(path.c_str(), 0755);
        setenv("QORV_REGISTRY", dir.file("registry.ini").c_str(), 1);
    }
    ~GameFolderWithPatcher() { unsetenv("QORV_REGISTRY"); }
    std::string argsSeen() const { return readText(dir.file("patcher-args.txt")); }
};
}  // namespace

TEST(ExitMode, PatchStartsTheDownloaderWithTheTokenAsItsOneArgument) {
    GameFolderWithPatcher game;
    ScopedChdir cd(game.dir.path());
    int pid = runExitMode(EXIT_PATCH);
    // Stops here on failure, so that waitProgram is not handed -1. The wait must come before
    // argsSeen, or the file might not be written yet.
    ASSERT_GT(pid, 0);
    EXPECT_EQ(platform::waitProgram(pid), 0);
    EXPECT_EQ(game.argsSeen(), std::string("1\n") + platform::kPatchTokenDefault + "\n");
}

TEST(ExitMode, TheStoresTokenWinsAsTheDownloaderReadsIt) {
    GameFolderWithPatcher game;
    ScopedChdir cd(game.dir.path());
    platform::RegistryKey key;
    ASSERT_EQ(platform::createRegistryKey(platform::kPatchSettingsKey, key, nullptr), platform::RegistryStatus::ok);
    // The length 8 counts the seven letters and the terminating zero; the argument seen below has
    // the letters alone.
    ASSERT_EQ(platform::setRegistryString(key, platform::kPatchTokenValue, "otherwd\0", 8), platform::RegistryStatus::ok);
    int pid = runExitMode(EXIT_PATCH);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(platform::waitProgram(pid), 0);
    EXPECT_EQ(game.argsSeen(), "1\notherwd\n");
}

TEST(ExitMode, QuitAndUnknownModesStartNothing) {
    GameFolderWithPatcher game;
    ScopedChdir cd(game.dir.path());
    for (int mode : {int{EXIT_QUIT}, 3, -1, 98, 100}) EXPECT_EQ(runExitMode(mode), -1) << mode;
}
