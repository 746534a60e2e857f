#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/window/InstanceLock.h"
#include "tests/support/TempDir.h"

TEST(InstanceLock, SecondProcessSeesTheFirstAndTheLockEndsWithIt) {
    TempDir dir;
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    EXPECT_EQ(platform::instanceLockPath("QORV"), dir.file("qorv-QORV.lock"));

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        bool other = platform::otherInstanceRunning("QORV");
        char c = other ? 'x' : 'k';
        (void)!write(ready[1], &c, 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'k');  // the first instance runs
    EXPECT_TRUE(platform::otherInstanceRunning("QORV"));
    EXPECT_FALSE(platform::otherInstanceRunning("OTHER"));  // another name is another lock

    kill(holder, SIGKILL);  // even a crash gives the lock back
    waitpid(holder, nullptr, 0);
    EXPECT_FALSE(platform::otherInstanceRunning("QORV"));
    EXPECT_FALSE(platform::otherInstanceRunning("QORV"));  // we hold it now; asking again is fine
    unsetenv("XDG_RUNTIME_DIR");
}
