/*
 * Exercises the patcher's way in: the command-line token, the settings it starts from, its own
 * name, the choice of language, and the hand-over from dialog initialisation to the timed job. The
 * tests built on PatchFixture share its settings store, recording view and install folder, while
 * the name and locale tables need no fixture. Control runs from the token check through
 * OnInitDialog, which only starts a timer, to OnTimer, which does the patching; the last tests pin
 * that order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "patcher/CPatchApp.h"
#include "patcher/CPatchDlg.h"
#include "patcher/PatchLanguage.h"
#include "patcher/PatchSettings.h"
#include "platform/base/PatchToken.h"
#include "platform/dialog/ProgressDialog.h"
#include "platform/registry/RegistryStore.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/unit/patcher/PatchFixture.h"

namespace {

using PatchApp = PatchFixture;

// Acceptance needs exactly one argument, equal to the token byte for byte. A blank before or after
// it, a second copy of it or no argument at all refuses, so the arguments are neither trimmed nor
// searched.
TEST_F(PatchApp, TokenMustBeTheWholeCommandLine) {
    const std::string token = readPatchToken();
    EXPECT_EQ(token, platform::kPatchTokenDefault);
    const struct {
        std::vector<std::string> args;
        bool accepted;
    } cases[] = {
        {{token}, true},
        {{token + " "}, false},
        {{" " + token}, false},
        {{"QVPATCH"}, false},
        {{}, false},
        {{""}, false},
        {{token, token}, false},
    };
    // The message must not index args[0] for the row without arguments, hence "(none)".
    for (const auto& c : cases)
        EXPECT_EQ(patchTokenAccepted(c.args, token), c.accepted) << (c.args.empty() ? "(none)" : c.args[0]);
}

TEST_F(PatchApp, TokenAndServerComeFromTheStore) {
    EXPECT_EQ(readPatchServer(), kPatchServerDefault);
    setPatchSetting(platform::kPatchTokenValue, "otherwd");
    setPatchSetting(platform::kPatchServerValue, "http://127.0.0.1:1/");
    EXPECT_EQ(readPatchToken(), "otherwd");
    EXPECT_EQ(readPatchServer(), "http://127.0.0.1:1/");
    setPatchSetting(platform::kPatchTokenValue, "");
    EXPECT_EQ(readPatchToken(), platform::kPatchTokenDefault);
}

TEST_F(PatchApp, WrongCommandLineIsRefusedBeforeAnything) {
    std::vector<std::string> boxes;
    platform::setDialogMessageObserver(
        [&](const std::string& caption, const std::string& text) { boxes.push_back(caption + "|" + text); });
    ::setenv("LANG", "ko_KR.UTF-8", 1);
    CPatchApp app("qorvpatch");
    // One trailing blank is enough for a refusal with a nonzero exit code. LANG is Korean here,
    // yet the expected box is in English: this text does not follow the locale.
    EXPECT_NE(app.InitInstance({std::string(platform::kPatchTokenDefault) + " "}), 0);
    // The observer refers to the local boxes, so it has to go before the test returns.
    platform::setDialogMessageObserver(nullptr);
    EXPECT_EQ(boxes, (std::vector<std::string>{"qorvpatch| Please execute QorvPlay.exe"}));
}

// Only a dot after the last slash starts an extension: "./dir.d/qorvpatch" keeps its whole last
// part. A null path gives the default name.
TEST(PatchAppName, FileNameWithoutExtension) {
    EXPECT_EQ(patchAppName("/opt/qorv/qorvpatch"), "qorvpatch");
    EXPECT_EQ(patchAppName("QorvPatch.exe"), "QorvPatch");
    EXPECT_EQ(patchAppName("./dir.d/qorvpatch"), "qorvpatch");
    EXPECT_EQ(patchAppName(nullptr), "qorvpatch");
}

// LC_ALL outranks LC_MESSAGES, which outranks LANG: en_GB in LC_ALL hides ko_KR in LANG. The
// language part must be "ko" as a whole, so "kok_IN" is not Korean although it begins with the
// same letters.
TEST(PatchLanguage, KoreanLocales) {
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        bool korean;
    } cases[] = {
        {nullptr, nullptr, "ko_KR.UTF-8", true}, {nullptr, nullptr, "ko_KP", true},
        {nullptr, nullptr, "ko", true},           {nullptr, nullptr, "en_US.UTF-8", false},
        {nullptr, nullptr, "C", false},           {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "kok_IN", false},      {"en_GB", nullptr, "ko_KR", false},
        {"", "ko_KR.EUC-KR", "en_US", true},      {nullptr, "C", "ko_KR", false},
    };
    for (const auto& c : cases) {
        // Null has to unset the variable, or the value of an earlier row would leak into this one.
        auto set = [](const char* name, const char* value) {
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        };
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        EXPECT_EQ(IsKoreanSystem(), c.korean) << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-")
                                              << " " << (c.lang ? c.lang : "-");
    }
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
}

// Names under .invalid are reserved never to resolve, so this failure does not depend on the
// network.
TEST_F(PatchApp, ServerThatDoesNotResolveStartsNoTimer) {
    auto dialog = makeDialog();
    dialog->setServer("http://qorv-patch.invalid/");
    EXPECT_FALSE(dialog->OnInitDialog());
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Please check DNS setting on your system."}));
    EXPECT_EQ(view.ends, (std::vector<int>{CPatchDlg::kExitFailed}));
    EXPECT_TRUE(view.timersStarted.empty());
}

TEST_F(PatchApp, JobRunsOnceAtTheFirstTick) {
    LoopbackHttpServer server;
    server.route("/QorvPatch.txt", {200, "abcd"});
    server.route("/PatchInfo.txt", {200, patchList({{"4", "a.txt", "CREATE"}})});
    auto dialog = makeDialog();
    dialog->setServer(server.baseUrl());
    ASSERT_TRUE(dialog->OnInitDialog());
    EXPECT_EQ(view.timersStarted, (std::vector<std::pair<unsigned, unsigned>>{{1818u, 1000u}}));
    // Initialisation sends nothing; both requests come from the first tick, 1000 ms later.
    EXPECT_TRUE(server.requests().empty());
    dialog->OnTimer(CPatchDlg::PatchTimer);
    EXPECT_EQ(view.ends, (std::vector<int>{0}));
    EXPECT_EQ(readBytes(installPath("a.txt")), "abcd");
    dialog->OnTimer(CPatchDlg::PatchTimer);
    EXPECT_EQ(view.ends.size(), 1u);
    EXPECT_EQ(server.requests().size(), 2u);
    // Each tick stops the timer, but the second one finds the job done: still one end and two
    // requests.
    EXPECT_EQ(view.timersStopped, (std::vector<unsigned>{1818u, 1818u}));
}

}  // namespace
