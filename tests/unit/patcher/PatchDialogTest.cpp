// The real dialog on a private X server started by the test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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
    return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\n"
           "leak:libfontconfig.so\nleak:libpango\nleak:libcairo.so\nleak:libharfbuzz.so\nleak:libX11.so\n"
           "leak:libgdk_pixbuf\nleak:libatk\nleak:libdbus\n";
}

namespace {

// One X server for the whole test program, ended with it.
bool startXServer(std::string& why) {
    static XvfbServer server;
    static std::string reason;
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

class PatchDialog : public PatchFixture {
protected:
    void SetUp() override {
        PatchFixture::SetUp();
        std::string why;
        ASSERT_TRUE(startXServer(why)) << why;
        ASSERT_TRUE(platform::dialogInit());
        platform::setDialogMessageObserver([this](const std::string& caption, const std::string& text) {
            boxes.push_back(caption + "|" + text);
        });
        server.route("/QorvPatch.txt", {200, "abcd"});
        server.route("/PatchInfo.txt", {200, patchList({{"4", "a.txt", "CREATE"}})});
        platform::RegistryKey key;
        ASSERT_EQ(platform::createRegistryKey(platform::kPatchSettingsKey, key, nullptr), platform::RegistryStatus::ok);
        std::string url = server.baseUrl();
        ASSERT_EQ(platform::setRegistryString(key, platform::kPatchServerValue, url.c_str(),
                                              static_cast<uint32_t>(url.size() + 1)),
                  platform::RegistryStatus::ok);
    }
    void TearDown() override {
        platform::setDialogMessageObserver(nullptr);
        PatchFixture::TearDown();
    }

    LoopbackHttpServer server;
    std::vector<std::string> boxes;
};

TEST_F(PatchDialog, PatchesAndStartsTheLauncher) {
    // The mark appears whole (renamed into place), so the test never reads it half-written.
    writeBytes(installPath("qorvplay"), "#!/bin/sh\necho started > launched.tmp && mv launched.tmp launched.txt\n");
    ::chmod(installPath("qorvplay").c_str(), 0755);
    CPatchApp app("qorvpatch");
    std::string statusAtEnd;
    int progressAtEnd = -1;
    bool shownAtEnd = false;
    app.setDialogSetup([&](CPatchDlg&, DialogPatchView& view) {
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

}  // namespace
