// The account requests of the online lobby against the loopback lobby server, through the
// real lobby client and the window's notices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "net/LadderCharacter.h"
#include "net/LobbyClient.h"
#include "net/LobbyReplyReader.h"
#include "platform/base/Counter.h"
#include "platform/base/GamePath.h"
#include "platform/registry/RegistryStore.h"
#include "screens/LadderAccount.h"
#include "shell/MainWindow.h"
#include "shell/RegistrySettings.h"
#include "shell/ScreenState.h"
#include "shell/ServerSelection.h"
#include "shell/TextTable.h"
#include "tests/support/LoopbackLobbyServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestMainWindow.h"

using Script = lobbyserver::LobbyServer::Script;
using Account = lobbyserver::LobbyServerState::Account;

namespace {
// The milliseconds that the lobby's counter reads during these tests. A test moves it on by the
// reply timeout and so lets the time run out at once; it is not set back between tests and only
// goes forward.
uint64_t fakeMs = 1000;

// Clears the field first, so a shorter text leaves no tail of a longer one from an earlier case,
// then copies what fits. A text as long as the field ends without a terminator.
template <size_t N>
void put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N));
}

// Runs the account requests over a real connection to a server on this machine. Lobby events are
// sent to the main window, so a test has to pump that window for a reply to come in; the poll
// functions then turn the status globals into an action.
class LadderAccountServer : public ::testing::Test {
protected:
    void SetUp() override {
        // The server is a member and is built before this runs, so a port that could not be opened
        // shows up here with its reason.
        ASSERT_TRUE(server.listening()) << server.error();
        // Line n of the text table reads "Tn", so a notice names the line it came from.
        for (int n = 0; n < kTextTableLines; ++n) std::snprintf(textTable[n], sizeof textTable[n], "T%d", n);
        ::setenv("QORV_REGISTRY", dir.file("registry.ini").c_str(), 1);
        platform::RegistryKey key;
        // The character settings are saved only into a key that already exists. Without this one
        // the login would store no name and the registry checks after it would fail.
        ASSERT_EQ(platform::createRegistryKey(kCharacterKey, key, nullptr), platform::RegistryStatus::ok);
        // The first function gives 1000 counts a second and the second the count itself, so one
        // count is one millisecond.
        platform::setCounterSource({[] { return uint64_t{1000}; }, [](uint64_t& v) {
                                        v = fakeMs;
                                        return true;
                                    }});
        window = std::make_unique<TestMainWindow>();
        ASSERT_TRUE(window->ok());
        screenState = SCREEN_ONLINE_LOBBY;
        clearServerSelection();
        std::strcpy(serverSelection.ladderHost, "127.0.0.1");
        serverSelection.ladderPort = server.ladderPort();
        // These are globals that a reply sets. A status left from an earlier test would end the
        // next wait before its own reply came.
        loginStatus = newAccountStatus = accountQueryComplete = accountReplyDone = 0;
        noticeOpen = 0;
        resetLadderAccounts();
        Account ace;
        ace.name = "ace";
        ace.password = "acepw";
        ace.email = "ace@x";
        // Above the highest level the game accepts, so that the login test can see it brought down
        // to 20.
        ace.level = 99;
        ace.points = 1500;
        ace.kills = 4;
        ace.loadout[0] = 3;
        server->withState([&](lobbyserver::LobbyServerState& s) { s.addAccount(ace); });
        ASSERT_EQ(connectLobby(kLadderChannel), 1);
        // Comes after the connection, since it ties that channel's events to the window made
        // above.
        ASSERT_EQ(selectLobbyEvents(mainWindow, kLadderChannel), 1);
    }
    void TearDown() override {
        // The connection goes first because its events are addressed to the window, which is
        // destroyed next. The counter source is put back last, so other tests do not run on the
        // standing clock.
        disconnectLobby();
        window.reset();
        platform::setCounterSource({});
        ::unsetenv("QORV_REGISTRY");
    }
    // The login page's wait: the status read each pass until it is not Wait, or the bound.
    LoginAction waitForLogin(int realMs = 5000) {
        LoginAction action = LoginAction::Wait;
        // The poll's result is kept inside the condition, because the poll that ends the wait also
        // clears the waiting flag and another call would not give the same answer. The bound is
        // real time and has nothing to do with the counter; if it passes first, Wait is returned.
        window->pumpUntil([&] { return (action = pollLoginReply()) != LoginAction::Wait; }, realMs / 1000.0);
        return action;
    }
    static std::string notice() { return noticeOpen ? std::string(noticeText) : std::string("none"); }

    TempDir dir;
    LoopbackLobbyServer server;
    std::unique_ptr<TestMainWindow> window;
};

// One connection serves the whole table, with one scripted reply for each login. The accepted case
// has to be last: the logged-in flag is not cleared between cases, and the checks after the loop
// read what that login left behind.
TEST_F(LadderAccountServer, LoginAnswersEndTheWaitByTheirStatus) {
    struct Case {
        const char* what;
        const char* id;
        const char* password;
        int code;         // scripted reply code, or own rules
        long stallAfter;  // bytes before the reply stalls, -1 none
        LoginAction action;
        std::string notice;
    };
    // With this code the server judges the login by its own accounts; any other code is sent as
    // the answer whatever the name and password are.
    const int own = lobbyserver::LobbyServerState::kOwnCode;
    const Case cases[] = {
        {"unknown ID", "nobody", "acepw", own, -1, LoginAction::Notice, "T31"},
        {"wrong password", "ace", "nope", own, -1, LoginAction::Notice, "T32"},
        {"code 34", "ace", "acepw", 34, -1, LoginAction::Notice, "T35"},
        {"newer version", "ace", "acepw", 42, -1, LoginAction::NewerVersion, "none"},
        {"a reply cut short", "ace", "acepw", own, 20, LoginAction::Notice, "T42"},
        {"accepted", "ace", "acepw", own, -1, LoginAction::Accepted, "none"},
    };
    for (const Case& c : cases) {
        noticeOpen = 0;
        // The newer-version case leaves this at 1, and the cases after it expect 0.
        ladderAccountState.newVersionPrompt = 0;
        Script s;
        s.type = LOBBY_LOGIN;
        s.code = c.code;
        s.stallAfter = c.stallAfter;
        server->script(s);
        put(accountForm.name, c.id);
        put(accountForm.password, c.password);
        ladderAccountState.loginInProgress = 1;
        ASSERT_EQ(sendLogin(), 1) << c.what;
        if (c.stallAfter >= 0) {
            // The clock may move on only after the reply has begun to arrive. Moved earlier, it
            // would test a reply that never started and not one that stops after 20 bytes.
            ASSERT_TRUE(window->pumpUntil([] { return lobbyReplyReader.inProgress(); }, 5)) << c.what;
            EXPECT_EQ(pollLoginReply(), LoginAction::Wait);
            fakeMs += kLobbyReplyTimeoutMs;
        }
        EXPECT_EQ(waitForLogin(), c.action) << c.what;
        EXPECT_EQ(notice(), c.notice) << c.what;
        EXPECT_EQ(ladderAccountState.loginWaiting, 0) << c.what;
        EXPECT_EQ(ladderAccountState.loginInProgress, 0) << c.what;
        EXPECT_EQ(ladderAccountState.newVersionPrompt, c.action == LoginAction::NewerVersion ? 1 : 0) << c.what;
        EXPECT_EQ(ladderAccountState.loggedIn, c.action == LoginAction::Accepted ? 1 : 0) << c.what;
        if (c.stallAfter >= 0) {
            // The rest of the held reply is let go and the window pumped for a tenth of a second,
            // so that the late bytes arrive now and not in the middle of the next login.
            server->releaseStalled();
            window->pumpUntil([] { return false; }, 0.1);
        }
    }
    // The accepted login: the server's level 99 is held to 20; the registry names the account.
    EXPECT_EQ(ladderAccount.level, 20);
    EXPECT_EQ(ladderCharacter.level, 20);
    EXPECT_EQ(ladderCharacter.points, 1500);
    EXPECT_EQ(std::string(ladderAccount.email), "ace@x");
    EXPECT_EQ(ladderAccount.loadout[0], 3);
    platform::RegistryKey key;
    ASSERT_EQ(platform::openRegistryKey(kCharacterKey, key), platform::RegistryStatus::ok);
    char name[64] = {};
    // Holds the buffer's size going in and the stored length coming out, which is why it is set
    // again before the password is asked for.
    uint32_t size = sizeof name;
    ASSERT_EQ(platform::queryRegistryValue(key, "Name", nullptr, name, &size), platform::RegistryStatus::ok);
    // The name is stored as its whole 30-byte field: three letters and 27 zero bytes.
    EXPECT_EQ(std::string(name, size), std::string("ace") + std::string(27, '\0'));
    EXPECT_EQ(std::string(ladderAccountName), "ace");
    char password[64] = {};
    size = sizeof password;
    EXPECT_NE(platform::queryRegistryValue(key, "Password", nullptr, password, &size), platform::RegistryStatus::ok);
    std::string file;
    // The file is searched as raw text, so the password would be found under any value name.
    ASSERT_TRUE(platform::readWholeFile(dir.file("registry.ini"), file));
    EXPECT_EQ(file.find("acepw"), std::string::npos) << "the password is never stored";
}

// A reply whose code is none of the login's ends no wait: the page waits until it is cancelled,
// or until the reply's time from the request is out, which ends it with the no-answer notice.
TEST_F(LadderAccountServer, AnUnknownReplyCodeWaitsUntilCancelledOrItsTimeIsOut) {
    for (bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "out of time");
        Script s;
        s.type = LOBBY_LOGIN;
        s.code = 35;
        // Counted before the login is sent, so that a larger count later means this request has
        // reached the server and not an earlier one.
        const size_t before = server->received().size();
        server->script(s);
        put(accountForm.name, "ace");
        put(accountForm.password, "acepw");
        ladderAccountState.loginInProgress = 1;
        ASSERT_EQ(sendLogin(), 1);
        ASSERT_TRUE(
            window->pumpUntil([&] { return awaitedRequest == LOBBY_LOGIN && server->received().size() > before; }, 5));
        // Nothing tells the test that a reply without effect has come in, so the window is pumped
        // for a fixed 0.3 seconds to let it arrive.
        window->pumpUntil([] { return false; }, 0.3);
        // One millisecond short of the limit the page must still wait; the single millisecond
        // added below brings the time to exactly the limit and ends it.
        fakeMs += kLobbyReplyTimeoutMs - 1;
        // Wait is the expected result, so the whole bound is spent; 300 milliseconds keep that
        // short.
        EXPECT_EQ(waitForLogin(300), LoginAction::Wait);
        EXPECT_EQ(ladderAccountState.loginWaiting, 1);
        if (cancelled) {
            cancelLogin();
            EXPECT_EQ(ladderAccountState.loginWaiting, 0);
            EXPECT_EQ(ladderAccountState.loginInProgress, 0);
        } else {
            fakeMs += 1;
            EXPECT_EQ(waitForLogin(), LoginAction::Notice);
            EXPECT_EQ(notice(), "T42");
            EXPECT_EQ(ladderAccountState.loginWaiting, 0);
        }
        EXPECT_EQ(ladderAccountState.loggedIn, 0);
        noticeOpen = 0;
    }
}

// Follows one account through its life on the server: created, refused when created again,
// queried, and changed. The steps build on each other, since the change needs the password that
// the creation left in the account.
TEST_F(LadderAccountServer, ANewAccountIsCreatedWithTheDefaultLoadoutThenChanged) {
    put(accountForm.name, "bee");
    put(accountForm.password, "beepw");
    put(accountForm.passwordConfirm, "beepw");
    put(accountForm.email, "bee@x");
    // A caller that does not need to know which field failed may pass null; 0 means there is
    // nothing to complain about.
    ASSERT_EQ(checkNewAccountFields(nullptr), 0);
    ASSERT_EQ(sendNewAccount(), 1);
    LoginAction action = LoginAction::Wait;
    ASSERT_TRUE(window->pumpUntil([&] { return (action = pollNewAccountReply()) != LoginAction::Wait; }, 5));
    EXPECT_EQ(action, LoginAction::Accepted);
    EXPECT_EQ(ladderAccountState.loggedIn, 1);
    EXPECT_STREQ(registryRoomSettings.roomTitle, "Qorv Ladder Game");
    Account bee;
    // The account is copied out while the server's state is held, so the checks below work on a
    // copy of their own.
    server->withState([&](lobbyserver::LobbyServerState& s) { bee = s.accounts().at("bee"); });
    // The length is given on both sides because the loadout has zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bee.loadout), kLoadoutSize),
              std::string("\x00\x00\x00\x00\x00\xff\x11\x00\x02\x08\xff", kLoadoutSize));
    EXPECT_FLOAT_EQ(bee.paint[2], 0.6f);

    // The same name again is taken.
    ASSERT_EQ(sendNewAccount(), 1);
    // The form is unchanged, so the same name goes out again. The action still holds Accepted from
    // before, but the first poll overwrites it.
    ASSERT_TRUE(window->pumpUntil([&] { return (action = pollNewAccountReply()) != LoginAction::Wait; }, 5));
    EXPECT_EQ(action, LoginAction::Notice);
    EXPECT_EQ(notice(), "T34");

    // The account page: the query, then the change with the password just created.
    ASSERT_EQ(sendAccountQuery(), 1);
    // Either flag ends the wait; the reply is then applied by hand, as the page does it, and that
    // call ends the account wait.
    ASSERT_TRUE(window->pumpUntil([] { return accountReplyDone != 0 || accountQueryComplete != 0; }, 5));
    applyAccountReply();
    EXPECT_EQ(ladderAccountState.accountWaiting, 0);
    put(ladderAccountState.oldPasswordEntry, "beepw");
    put(accountForm.password, "newpw");
    put(accountForm.passwordConfirm, "newpw");
    put(accountForm.email, "bee@y");
    ASSERT_EQ(sendAccountUpdate(), 1);
    // The change is watched on the server's side, since no reply is polled for here. Password and
    // e-mail travel in one change, so the e-mail is looked at once the new password is there.
    ASSERT_TRUE(window->pumpUntil([&] {
        bool changed = false;
        server->withState([&](lobbyserver::LobbyServerState& s) { changed = s.accounts().at("bee").password == "newpw"; });
        return changed;
    }, 5));
    server->withState([&](lobbyserver::LobbyServerState& s) { EXPECT_EQ(s.accounts().at("bee").email, "bee@y"); });
}

}  // namespace
