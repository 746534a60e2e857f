/*
 * Checks the error reports made through class tags and through the free functions: the header with
 * its time, the formatted message, the length limit, the log file and the exit code. The clock is
 * pinned wherever a header is compared. ErrorCapture collects the reports and turns a termination
 * into an exception; the death test does without it to see the real exit.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/ClassTag.h"
#include "engine/ClassTags.h"
#include "platform/base/LocalTime.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"

namespace {
platform::LocalTime july4() { return {2001, 7, 4, 13, 5, 9, 120}; }

void printToStderr(const char* header, const char* message) { std::fprintf(stderr, "%s|%s\n", header, message); }

// Pins the clock for one scope and removes the source again even when an ASSERT leaves the test
// early.
struct PinnedTime {
    PinnedTime() { platform::setLocalTimeSource(july4); }
    ~PinnedTime() { platform::setLocalTimeSource(nullptr); }
};
}  // namespace

TEST(ClassTagDeathTest, TerminationShowsHeaderAndExitsWithOne) {
    // The block runs in a child process, so its clock and display hook do not reach other tests.
    // The expected text is a regular expression, hence the escaped brackets and bar.
    EXPECT_EXIT(
        {
            platform::setLocalTimeSource(july4);
            setErrorDisplayHook(printToStderr);
            shapeTag.errorTermination("shape overflow(%d)", 8);
        },
        testing::ExitedWithCode(1), "Error in class Shape - Termination at 2001/7/4/13:5:9\\(120\\)\\|shape overflow\\(8\\)");
}

TEST(ClassTag, HeadersOfAllReporters) {
    PinnedTime pinned;
    ErrorCapture capture;
    soundTag.errorMessage("can't open file %s - initSoundTable()", "x.wav");
    errorMessage("plain %d", 1);
    EXPECT_THROW(errorTermination("fatal"), Terminated);
    EXPECT_THROW(stageTag.errorTermination("bad"), Terminated);
    // Terminations are captured as reports too, in the order of the calls.
    ASSERT_EQ(capture.reports().size(), 4u);
    EXPECT_EQ(capture.reports()[0].header, "Error in Sound - Message at 2001/7/4/13:5:9(120)");
    EXPECT_EQ(capture.reports()[0].message, "can't open file x.wav - initSoundTable()");
    EXPECT_EQ(capture.reports()[1].header, "Error Message at 2001/7/4/13:5:9(120)");
    EXPECT_EQ(capture.reports()[2].header, "Error Termination at 2001/7/4/13:5:9(120)");
    EXPECT_EQ(capture.reports()[3].header, "Error in class Stage - Termination at 2001/7/4/13:5:9(120)");
}

TEST(ClassTag, OverlongMessageIsCutInsideItsBuffer) {
    ErrorCapture capture;
    std::string huge(5000, 'x');
    shapeTag.errorMessage("%s", huge.c_str());
    ASSERT_EQ(capture.reports().size(), 1u);
    // 1023 characters and the closing zero make 1024 bytes.
    EXPECT_EQ(capture.reports()[0].message.size(), 1023u);
}

TEST(ClassTag, LogSwitchAppendsReportWithDashLine) {
    PinnedTime pinned;
    ErrorCapture capture;
    TempDir dir;
    // ERROR.TXT is opened by a relative name, so the working directory must be the temporary one
    // before logging starts.
    ScopedChdir cd(dir.path());
    setErrorLogEnabled(true);
    unitTag.errorMessage("first");
    unitTag.errorMessage("second");
    setErrorLogEnabled(false);
    unitTag.errorMessage("not logged");
    FILE* f = std::fopen("ERROR.TXT", "rb");
    ASSERT_NE(f, nullptr);
    char buf[1024] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    std::string dashes(80, '-');
    std::string entry = "Error in class Unit - Message at 2001/7/4/13:5:9(120)\n";
    // The whole file is compared, which also proves that the third message, sent after the switch
    // was off, added nothing.
    EXPECT_EQ(std::string(buf, n), entry + "first\n" + dashes + "\n" + entry + "second\n" + dashes + "\n");
}
