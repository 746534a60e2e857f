/*
 * Closes the circle between the tool that builds patches and the job that applies them. qorvdata
 * runs as a separate process and turns a release folder into the two published files, a loopback
 * server hands these out, and the job must leave the install folder equal to the release. The
 * second test checks that the tool refuses a name the list would change.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/process/Process.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/unit/patcher/PatchFixture.h"

namespace {

using PatchBuild = PatchFixture;

// The programs are built beside the test programs.
std::string binDir() {
    if (const char* bin = std::getenv("QORV_BIN_DIR")) return bin;
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

// Gives -1 when the program could not be started, which keeps that apart from the exit codes 0 and
// 1 the tests expect.
int runQorvdata(const std::vector<std::string>& args) {
    int pid = platform::spawnProgram(binDir() + "/qorvdata", args);
    return pid < 0 ? -1 : platform::waitProgram(pid);
}

TEST_F(PatchBuild, FolderBuiltIntoAPatchIsReproducedByTheJob) {
    const std::string source = root.file("release");
    ASSERT_EQ(::mkdir(source.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((source + "/Data").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((source + "/Data/Stage").c_str(), 0755), 0);
    // The length 6 is passed because the text begins with a zero byte and would otherwise be
    // empty. Line ends and 0x1A show that nothing is treated as text on the way.
    writeBytes(source + "/Data/Stage/arena.bfd", std::string("\0\x01\x02\r\n\x1A", 6) + std::string(70001, 'q'));
    writeBytes(source + "/qorv.cfg", "new settings\n");
    writeBytes(source + "/empty.dat", "");
    // The install folder already has the folders and an older file.
    ASSERT_EQ(::mkdir(installPath("Data").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(installPath("Data/Stage").c_str(), 0755), 0);
    // Longer than its replacement, so leftover bytes would show if the file were overwritten
    // without being cut.
    writeBytes(installPath("qorv.cfg"), "old settings that were longer\n");

    const std::string published = root.file("published");
    ASSERT_EQ(runQorvdata({"patch-build", source, published}), 0);
    LoopbackHttpServer server;
    server.route("/QorvPatch.txt", {200, readBytes(published + "/QorvPatch.txt")});
    server.route("/PatchInfo.txt", {200, readBytes(published + "/PatchInfo.txt")});
    auto dialog = makeDialog();
    dialog->setServer(server.baseUrl());
    EXPECT_EQ(dialog->RunPatchJob(), 0);
    EXPECT_EQ(view.messages, (std::vector<std::string>{kCompletedText}));
    EXPECT_EQ(snapshot(install), snapshot(source));
}

TEST_F(PatchBuild, NamesTheListCannotCarryAreRefused) {
    const std::string source = root.file("release");
    ASSERT_EQ(::mkdir(source.c_str(), 0755), 0);
    // The list reader drops blanks, so this file would arrive as myfile.txt. The tool has to fail,
    // and without leaving a list behind.
    writeBytes(source + "/my file.txt", "x");
    EXPECT_EQ(runQorvdata({"patch-build", source, root.file("published")}), 1);
    EXPECT_FALSE(pathExists(root.file("published/PatchInfo.txt")));
}

}  // namespace
