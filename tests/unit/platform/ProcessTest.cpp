/*
 * Starts real system programs and judges them by the files they leave in a temporary folder and by
 * their exit codes. A start must give a process id above zero before it is waited for, while a
 * failed start is expected as -1 with an error text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/process/Process.h"
#include "tests/support/TempDir.h"

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

TEST(Process, ArgumentsReachTheProgramUninterpreted) {
    TempDir dir;
    // Were this run through a shell, the second name would be a command of its own.
    const std::string odd = "a; touch b $(x) *";
    int pid = platform::spawnProgram("/usr/bin/touch", {odd}, dir.path());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(platform::waitProgram(pid), 0);
    EXPECT_TRUE(exists(dir.file(odd)));
    EXPECT_FALSE(exists(dir.file("b")));
}

TEST(Process, WorkingFolderAndExitCode) {
    TempDir dir;
    // The relative name ends up in dir only if the child runs with that folder as its working
    // directory.
    int pid = platform::spawnProgram("/usr/bin/touch", {"here"}, dir.path());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(platform::waitProgram(pid), 0);
    EXPECT_TRUE(exists(dir.file("here")));
    pid = platform::spawnProgram("/bin/sh", {"-c", "exit 3"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(platform::waitProgram(pid), 3);
}

TEST(Process, MissingProgramIsReported) {
    TempDir dir;
    std::string error;
    // The failure must show at the spawn itself, with no process to wait for.
    EXPECT_EQ(platform::spawnProgram(dir.file("nothing"), {}, {}, &error), -1);
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace
