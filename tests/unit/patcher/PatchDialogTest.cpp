// The real dialog on a private X server started by the test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "patcher/CPatchApp.h"
#include "patcher/CPatchDlg.h"
#include "patcher/DialogPatchView.h"
#include "platform/base/PatchToken.h"
#include "platform/dialog/ProgressDialog.h"
#include "platform/registry/RegistryStore.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/XDisplay.h"
#include "tests/unit/patcher/PatchFixture.h"

// The toolkit keeps caches for the whole run; they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this hook by its name. Each line is "leak:" and a pattern, and a leak is
    // ignored when a frame of its allocation stack matches, so a wider pattern could hide leaks of
    // the program itself.
    return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\n"
           "leak:libfontconfig.so\nleak:libpango\nleak:libcairo.so\nleak:libharfbuzz.so\nleak:libX11.so\n"
           "leak:libgdk_pixbuf\nleak:libatk\nleak:libdbus\n";
}

namespace {

using Files = std::map<std::string, std::string>;

// One X server for the whole test program, ended with it.
bool startXServer(std::string& why) {
    static XvfbServer server;
    static std::string reason;
    // Initialised on the first call only. A failed start is remembered like a good one, and its
    // reason is kept for every later test instead of trying again. DISPLAY is set only after the
    // server runs.
    static const bool started = [] {
        if (!server.start(800, 600, reason)) return false;
        ::setenv("DISPLAY", server.display().c_str(), 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        return true;
    }();
    why = reason;
    return started;
}

// Runs the whole application against a real window. SetUp provides the X server, the toolkit,
// observers in place of blocking boxes and a one-record patch on the loopback server; a test then
// calls InitInstance, which returns once the dialog has ended. Actions during the run must
// therefore come from timers that setDialogSetup places on the window beforehand.
class PatchDialog : public PatchFixture {
protected:
    void SetUp() override {
        PatchFixture::SetUp();
        std::string why;
        ASSERT_TRUE(startXServer(why)) << why;
        // Has to follow startXServer, because the toolkit opens the display that DISPLAY names at
        // this moment.
        ASSERT_TRUE(platform::dialogInit());
        platform::setDialogMessageObserver([this](const std::string& caption, const std::string& text) {
            boxes.push_back(caption + "|" + text);
        });
        server.route("/QorvPatch.txt", {200, "abcd"});
        server.route("/PatchInfo.txt", {200, patchList({{"4", "a.txt", "CREATE"}})});
        platform::RegistryKey key;
        ASSERT_EQ(platform::createRegistryKey(platform::kPatchSettingsKey, key, nullptr), platform::RegistryStatus::ok);
        // InitInstance is given only the token, so the server's address travels through the
        // settings store. The size passed counts the terminating zero.
        std::string url = server.baseUrl();
        ASSERT_EQ(platform::setRegistryString(key, platform::kPatchServerValue, url.c_str(),
                                              static_cast<uint32_t>(url.size() + 1)),
                  platform::RegistryStatus::ok);
    }
    void TearDown() override {
        // Both observers hold this and write to its members, so they are removed before the
        // fixture is torn down.
        platform::setDialogMessageObserver(nullptr);
        platform::setDialogQuestionObserver(nullptr);
        PatchFixture::TearDown();
    }
    // Questions are answered with answer, and kept as "caption|text".
    void answerQuestions(bool answer) {
        // answer is copied into the observer, which lives on after this call returns.
        platform::setDialogQuestionObserver([this, answer](const std::string& caption, const std::string& text) {
            questions.push_back(caption + "|" + text);
            return answer;
        });
    }

    LoopbackHttpServer server;
    std::vector<std::string> boxes;
    std::vector<std::string> questions;
};

const std::string kStopQuestion = "qorvpatch|Stop the patch?\nQorv stays as it was before the patch.";

// A stopped patch keeps its downloads, so they are taken out of a snapshot before it is compared
// with one made before the run. The map is a copy, and a name that is absent does no harm.
Files withoutDownloads(Files files) {
    files.erase(kPatchArchiveName);
    files.erase(kPatchListName);
    return files;
}

TEST_F(PatchDialog, PatchesAndStartsTheLauncher) {
    // The mark appears whole (renamed into place), so the test never reads it half-written.
    writeBytes(installPath("qorvplay"), "#!/bin/sh\necho started > launched.tmp && mv launched.tmp launched.txt\n");
    ::chmod(installPath("qorvplay").c_str(), 0755);
    CPatchApp app("qorvpatch");
    std::string statusAtEnd;
    // A value no finished patch shows, so an observer that never ran cannot pass for progress 100.
    int progressAtEnd = -1;
    bool shownAtEnd = false;
    app.setDialogSetup([&](CPatchDlg&, DialogPatchView& view) {
        // Replaces the observer from SetUp in order to read the window while the completion box is
        // up. After InitInstance it would be too late, as the dialog has ended by then.
        platform::setDialogMessageObserver([&, window = &view.window()](const std::string& caption, const std::string& text) {
            boxes.push_back(caption + "|" + text);
            statusAtEnd = window->statusText();
            progressAtEnd = window->progress();
            shownAtEnd = window->isShown();
        });
    });
    EXPECT_EQ(app.InitInstance({platform::kPatchTokenDefault}), 0);
    EXPECT_EQ(boxes, (std::vector<std::string>{"qorvpatch|" + kCompletedText}));
    EXPECT_EQ(statusAtEnd, "a.txt patching. Please waiting ...");
    EXPECT_EQ(progressAtEnd, 100);
    EXPECT_TRUE(shownAtEnd);
    EXPECT_EQ(readBytes(installPath("a.txt")), "abcd");
    EXPECT_FALSE(pathExists(installPath(kPatchArchiveName)));
    // The launcher runs on its own; wait a bounded time for its mark.
    for (int i = 0; i < 400 && !pathExists(installPath("launched.txt")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(readBytes(installPath("launched.txt")), "started\n");
}

TEST_F(PatchDialog, EscapeBeforeTheFirstTickPatchesNothing) {
    CPatchApp app("qorvpatch");
    app.setDialogSetup([](CPatchDlg&, DialogPatchView& view) {
        platform::ProgressDialog* window = &view.window();
        // The test's timer fires after 100 ms, the patch timer only after 1000 ms, so Escape
        // arrives before the job has begun. There is nothing to stop yet, and no question is
        // expected.
        window->startTimer(7, 100, [window](unsigned) {
            window->stopTimer(7);
            window->pressKey("Escape");
        });
    });
    auto before = snapshot(install);
    EXPECT_NE(app.InitInstance({platform::kPatchTokenDefault}), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(snapshot(install), before);
}

// The window's close while the server holds the archive back: the question comes while the
// download waits, and a yes ends it there, the connection let go and nothing changed.
TEST_F(PatchDialog, ClosingTheWindowDuringADownloadAsksAndStops) {
    // The body is 5000 bytes, which is the 1388 of the list in hexadecimal. The server holds after
    // 100 of them, so the download can neither finish nor fail by itself.
    LoopbackHttpServer::Route held{200, std::string(5000, 'h')};
    held.holdAfter = 100;
    server.route("/QorvPatch.txt", held);
    server.route("/PatchInfo.txt", {200, patchList({{"1388", "a.txt", "CREATE"}})});
    answerQuestions(true);
    // A second connection to the X server, so that the close request reaches the window from
    // outside, as one from a window manager does.
    XClient x;
    ASSERT_TRUE(x.open(std::getenv("DISPLAY")));
    CPatchApp app("qorvpatch");
    bool closeSent = false;
    app.setDialogSetup([&](CPatchDlg&, DialogPatchView& view) {
        platform::ProgressDialog* window = &view.window();
        window->startTimer(7, 10, [&, window](unsigned) {
            // Ticks do nothing until the server reports that it is holding, which makes sure the
            // close falls into the download. That the tick runs at all shows that window events
            // are still handled while the job waits for bytes.
            if (closeSent || !server.holding()) return;
            closeSent = x.requestClose(x.findWindow("qorvpatch"));
            window->stopTimer(7);
        });
    });
    const auto before = snapshot(install);
    EXPECT_NE(app.InitInstance({platform::kPatchTokenDefault}), 0);
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(questions, (std::vector<std::string>{kStopQuestion}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(snapshot(install), before);
    // Waits for at most 400 rounds of 50 ms, or 20 seconds, since the server notices the closed
    // connection a little later than the client drops it.
    for (int i = 0; i < 400 && !server.heldClientLeft(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(server.heldClientLeft()) << "the download went on";
}

// Esc while the records are written asks too; a yes puts back every record already written, a
// no lets the patch run to its end.
TEST_F(PatchDialog, EscapeDuringTheApplyAsks) {
    // So many one-byte records keep the apply busy long enough for a 1 ms timer to get a turn in
    // the middle of it.
    constexpr int kRecords = 4000;
    std::string list, archive;
    for (int i = 0; i < kRecords; ++i) {
        list += patchList({{"1", "many\\f" + std::to_string(i), "CREATE"}});
        // Record i carries the letter i % 26. The last, 3999, leaves 21 and so holds 'v', which
        // the second round checks.
        archive += static_cast<char>('a' + i % 26);
    }
    server.route("/QorvPatch.txt", {200, archive});
    server.route("/PatchInfo.txt", {200, list});
    // The round answering yes runs first: its downloads stay on disk, so a snapshot taken in the
    // second round contains them, and only the first round compares with before.
    for (const bool yes : {true, false}) {
        std::filesystem::remove_all(installPath("many"));
        ASSERT_EQ(::mkdir(installPath("many").c_str(), 0755), 0);
        writeBytes(installPath("keep.txt"), "untouched");
        const auto before = snapshot(install);
        boxes.clear();
        questions.clear();
        answerQuestions(yes);
        CPatchApp app("qorvpatch");
        bool escaped = false;
        app.setDialogSetup([&](CPatchDlg&, DialogPatchView& view) {
            platform::ProgressDialog* window = &view.window();
            window->startTimer(7, 1, [&, window](unsigned) {
                // "patching" occurs in the status of a record but not in those of the downloads,
                // so the key is pressed only once records are being applied.
                if (escaped || window->statusText().find("patching") == std::string::npos) return;
                // Set before the key is sent, because the timer may fire again while the question
                // is being handled and must not send a second Escape.
                escaped = true;
                window->pressKey("Escape");
                window->stopTimer(7);
            });
        });
        const int exitCode = app.InitInstance({platform::kPatchTokenDefault});
        EXPECT_TRUE(escaped) << yes;
        EXPECT_EQ(questions, (std::vector<std::string>{kStopQuestion})) << yes;
        if (yes) {
            EXPECT_NE(exitCode, 0);
            EXPECT_TRUE(boxes.empty());
            // Stopping differs from a bad record: there the records already written stay, here
            // they are undone.
            EXPECT_EQ(withoutDownloads(snapshot(install)), before) << "every record written was put back";
            EXPECT_TRUE(pathExists(installPath(kPatchArchiveName))) << "the downloads stay";
        } else {
            EXPECT_EQ(exitCode, 0);
            EXPECT_EQ(boxes, (std::vector<std::string>{"qorvpatch|" + kCompletedText}));
            EXPECT_EQ(readBytes(installPath("many/f" + std::to_string(kRecords - 1))),
                      std::string(1, static_cast<char>('a' + (kRecords - 1) % 26)));
        }
    }
}

}  // namespace
