/*
 * Checks the account rules on their own, with neither server nor window. The tests fill the
 * account form or a reply by hand, call the send or apply function and compare the globals it
 * leaves: the prepared request body, the notice, the account, the character and the registry
 * values. A send function returns 1 once its request is prepared, even without a connection, so
 * the body can be compared byte by byte with the layout that goes out. Since all this state is
 * global, the fixture resets it before each of its tests, and tables that reuse the form rewrite
 * the fields they need for each case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/LadderCharacter.h"
#include "net/LobbyClient.h"
#include "platform/registry/RegistryStore.h"
#include "screens/LadderAccount.h"
#include "shell/RegistrySettings.h"
#include "shell/ScreenState.h"
#include "shell/TextTable.h"
#include "tests/support/TempDir.h"

namespace {

// The zero fill matters because the tables write the same form fields again and again: what a case
// does not fill has to be zero. A 12-character password fills its field to the last byte and has
// no terminator.
template <size_t N>
void put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N));
}

// Every text line n reads "Tn", so the notice tells which line was shown.
void numberTextLines() {
    for (int n = 0; n < kTextTableLines; ++n) std::snprintf(textTable[n], sizeof textTable[n], "T%d", n);
}

// Gives "none" for a closed notice whatever its text still says, so cases that expect no notice
// can stand in the same table.
std::string shownNotice() { return noticeOpen ? std::string(noticeText) : std::string("none"); }

// Gives each test empty account state, numbered text lines and a registry file of its own, and
// records each loadout that the account code hands on.
class LadderAccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        numberTextLines();
        noticeOpen = 0;
        resetLadderAccounts();
        std::memset(ladderAccountName, 0, sizeof ladderAccountName);
        // Emptied so that a body which is still zero after a refused send shows that nothing was
        // prepared.
        lobbyBodies = LobbyBodies{};
        loaded.clear();
        // The function captures nothing and so can reach only static data, which is why the record
        // is a static member. It outlives the single test and is cleared just above.
        ladderAccountLinks.loadLoadout = [](const uint8_t* loadout, const float*) {
            // The size is given because a loadout can hold zero bytes, at which a plain string
            // would be cut off.
            loaded.push_back(std::string(reinterpret_cast<const char*>(loadout), kLoadoutSize));
        };
        ::setenv("QORV_REGISTRY", dir.file("registry.ini").c_str(), 1);
    }
    void TearDown() override {
        // Takes the recorder out again, so account code run by later tests does not call into this
        // fixture.
        ladderAccountLinks = LadderAccountLinks{};
        ::unsetenv("QORV_REGISTRY");
    }
    static std::vector<std::string> loaded;
    TempDir dir;
};
std::vector<std::string> LadderAccountTest::loaded;

// The nine are the backquote, both quotes, comma, slash, backslash, bar, tilde and question mark.
// Bytes above 0x7f pass, so double-byte names can be used.
TEST(LadderAccountText, ForbiddenCharactersAreTheNineAndStayInsideTheField) {
    struct Case {
        std::string text;
        int expected;
    };
    const Case cases[] = {
        {"plain-name_1", 0}, {"with space", 0}, {"\xb0\xa1\xb3\xaa", 0},  // two Korean characters
        {"a`b", 1},          {"a\"b", 1},       {"a'b", 1},
        {"a,b", 1},          {"a/b", 1},        {"a\\b", 1},
        {"a|b", 1},          {"a~b", 1},        {"a?b", 1},
    };
    for (const Case& c : cases) {
        char field[kAccountPasswordSize];
        put(field, c.text);
        EXPECT_EQ(hasForbiddenCharacter(field), c.expected) << c.text;
    }
    // A full field has no terminator: what lies behind it is not read.
    struct {
        // The two arrays lie one behind the other with no gap, so the comma is the very next byte
        // after the full field. A check that read on to a terminator would find it and give 1.
        char field[4];
        char after[4];
    } full = {{'a', 'b', 'c', 'd'}, {',', 0, 0, 0}};
    EXPECT_EQ(hasForbiddenCharacter(full.field), 0);
}

// The result is the text line to show, or 0, and the field number says which entry opens again.
// The first failure decides: a blank ID together with an empty password and a differing
// confirmation gives 36 for field 0, not 37 or 33. A confirmation that differs sends the player
// back to the password, field 1, and not to the confirmation.
TEST_F(LadderAccountTest, NewAccountChecksRunInOrderAndNameTheFieldToOpen) {
    struct Case {
        const char* what;
        std::string id, password, confirm, email;
        int notice, field;
    };
    // Thirty characters fill the ID field and twelve the password, so the last case passes only if
    // the checks stay within the field sizes.
    const std::string thirty(30, 'i');
    const Case cases[] = {
        {"empty ID", "", "pw", "pw", "", 36, 0},
        {"blank ID", "   ", "pw", "pw", "", 36, 0},
        {"comma in ID", "a,b", "pw", "pw", "", 346, 0},
        {"empty password", "ace", "", "", "", 37, 1},
        {"confirmation differs", "ace", "pw", "pW", "", 33, 1},
        {"comma in password", "ace", "p,w", "p,w", "", 347, 1},
        {"slash in e-mail", "ace", "pw", "pw", "a/b", 129, 3},
        {"blank ID before a bad password", " ", "", "x", "", 36, 0},
        {"all pass, 30-character ID, full password", thirty, "123456789012", "123456789012", "a@b", 0, -1},
    };
    for (const Case& c : cases) {
        put(accountForm.name, c.id);
        put(accountForm.password, c.password);
        put(accountForm.passwordConfirm, c.confirm);
        put(accountForm.email, c.email);
        // Starts at -1, the value a passing form must give, so a number from the case before
        // cannot slip through.
        int field = -1;
        EXPECT_EQ(checkNewAccountFields(&field), c.notice) << c.what;
        EXPECT_EQ(field, c.field) << c.what;
    }
}

TEST(LadderAccountStatus, LoginAndNewAccountStatusesMapToTheirActions) {
    struct Case {
        bool login;
        int status;
        LoginAction action;
        int notice;
    };
    const Case cases[] = {
        {true, 0, LoginAction::Wait, 0},         {true, 33, LoginAction::Accepted, 0},
        {true, 42, LoginAction::NewerVersion, 0}, {true, 31, LoginAction::Notice, 31},
        {true, 32, LoginAction::Notice, 32},      {true, 34, LoginAction::Notice, 35},
        {true, 40, LoginAction::Notice, 42},      {true, 7, LoginAction::Notice, 42},
        {false, 0, LoginAction::Wait, 0},        {false, 30, LoginAction::Notice, 34},
        {false, 33, LoginAction::Accepted, 0},    {false, 42, LoginAction::NewerVersion, 0},
        {false, 40, LoginAction::Notice, 42},     {false, 31, LoginAction::Notice, 42},
    };
    for (const Case& c : cases) {
        const LoginStatusRow row = c.login ? loginStatusRow(c.status) : newAccountStatusRow(c.status);
        EXPECT_EQ(row.action, c.action) << c.login << " " << c.status;
        EXPECT_EQ(row.notice, c.notice) << c.login << " " << c.status;
    }
}

// Gives the record in the form in which it is sent. All its bytes go into the string, zeros
// included, so a comparison covers the unused parts as well.
std::string bodyBytes(const AccountRecord& r) {
    unsigned char b[kAccountRecordSize];
    writeAccountRecord(r, b);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

// Builds the expected bodies by hand from fixed offsets, so a field that moves or changes its size
// is noticed even if writer and reader still agree with each other.
TEST_F(LadderAccountTest, TheNewAccountBodyCarriesTheDefaultsAndALoginOnlyItsNameAndPassword) {
    put(accountForm.name, "ace");
    put(accountForm.password, "secret");
    put(accountForm.email, "ace@x");
    // Set to a value that is no default, to show below that preparing a new account puts the level
    // to 1 but leaves the rating alone.
    ladderAccount.rating = 12.5f;
    ASSERT_EQ(sendNewAccount(), 1);
    std::string expected(kAccountRecordSize, '\0');
    // The tag takes the first four bytes, lowest first. The name follows at 4 with 30 bytes, the
    // password at 34 with 12 and the e-mail at 46.
    expected[0] = 24;
    expected.replace(4, 3, "ace");
    expected.replace(34, 6, "secret");
    expected.replace(46, 5, "ace@x");
    // The length is given because the literal starts with a zero byte. The loadout's 11 bytes run
    // from 112 to 122, and the paint starts right behind them at 123.
    expected.replace(112, 11, "\x00\x00\x00\x00\x00\xff\x11\x00\x02\x08\xff", 11);
    const std::string group("\x00\x00\x00\x00\x00\x00\x80\x3f\x9a\x99\x19\x3f", 12);  // 0, 1.0, 0.6
    // Twelve groups of three floats, 12 bytes each: the first at 123, the last at 255, ending at
    // 267.
    for (int g = 0; g < 12; ++g) expected.replace(123 + 12 * g, 12, group);
    EXPECT_EQ(bodyBytes(lobbyBodies.account), expected);
    EXPECT_EQ(ladderAccount.level, 1);
    EXPECT_EQ(ladderCharacter.level, 1);
    EXPECT_EQ(ladderCharacter.rating, 12.5f) << "the rating is not reset here";
    EXPECT_STREQ(ladderAccountName, "ace");

    // The login that follows leaves nothing of the account request in its body.
    put(accountForm.name, "bee");
    // Fills bytes 34 to 45 completely. Byte 46, where the account request had its e-mail, must be
    // zero again, which shows that the body was built afresh.
    put(accountForm.password, "123456789012");
    ladderAccountState.loginInProgress = 1;
    ASSERT_EQ(sendLogin(), 1);
    std::string login(kAccountRecordSize, '\0');
    login[0] = 24;
    login.replace(4, 3, "bee");
    login.replace(34, 12, "123456789012");
    EXPECT_EQ(bodyBytes(lobbyBodies.account), login);
    EXPECT_EQ(ladderAccountState.loginWaiting, 1);
}

TEST_F(LadderAccountTest, ALoginWithAForbiddenCharacterIsRefusedWithItsNotice) {
    struct Case {
        std::string id, password;
        std::string notice;
    };
    const Case cases[] = {{"a,ce", "pw", "T346"}, {"ace", "p,w", "T347"}, {"a?ce", "p,w", "T346"}};
    for (const Case& c : cases) {
        noticeOpen = 0;
        // A prepared login has tag 24, so a tag that is still 0 after the call proves the refusal
        // came before the body was filled.
        lobbyBodies.account = AccountRecord{};
        put(accountForm.name, c.id);
        put(accountForm.password, c.password);
        ladderAccountState.loginInProgress = 1;
        EXPECT_EQ(sendLogin(), 0) << c.id;
        EXPECT_EQ(shownNotice(), c.notice) << c.id;
        // The refusal has to drop the progress flag as well, or the page would go on as if a login
        // were under way.
        EXPECT_EQ(ladderAccountState.loginInProgress, 0);
        EXPECT_EQ(ladderAccountState.loginWaiting, 0);
        EXPECT_EQ(lobbyBodies.account.tag, 0) << "nothing was prepared";
    }
    // An ID of spaces is the server's to judge at login.
    put(accountForm.name, "   ");
    put(accountForm.password, "pw");
    EXPECT_EQ(sendLogin(), 1);
}

// The values from the server are put into range before anything uses them, and the same checked
// level must reach the account, the character and the form.
TEST_F(LadderAccountTest, TheLoginReplyIsCheckedAsItIsTaken) {
    struct Case {
        int32_t level;
        int32_t expected;
    };
    // Levels are held to 1 through 20: 99 becomes 20, and 0 and all negative numbers become 1,
    // down to the smallest the type can hold.
    const Case cases[] = {{7, 7}, {99, 20}, {20, 20}, {0, 1}, {-3, 1}, {INT32_MIN, 1}};
    for (const Case& c : cases) {
        loaded.clear();
        accountReply = AccountReply{};
        // Thirty characters leave no terminator in the reply, so the copy must go by the field's
        // size and add its own end for the name to read back whole.
        put(accountReply.name, std::string(30, 'n'));
        put(accountReply.email, "n@x");
        for (size_t i = 0; i < kLoadoutSize; ++i) accountReply.loadout[i] = static_cast<uint8_t>(i + 1);
        for (float& v : accountReply.paint) v = 0.5f;
        // Paint comes in threes of hue, saturation and value, so the index modulo 3 tells which
        // one it is: 1 is a saturation, 2 a value and 3 the next hue. Negative saturations and
        // values become 0, while a negative hue is kept.
        accountReply.paint[1] = -0.25f;  // a saturation
        accountReply.paint[2] = -1.0f;   // a value
        accountReply.paint[3] = -30.0f;  // a hue stays
        // Compares false with any number, so a test for negative values alone would let it
        // through. Here, as with the infinity after it, 0 must come out.
        accountReply.paint[7] = std::nanf("");
        accountReply.paint[8] = INFINITY;
        accountReply.level = c.level;
        accountReply.points = 1234;
        accountReply.kills = 3;
        accountReply.deaths = 1;
        accountReply.games = 2;
        accountReply.rating = 9.0f;
        accountReply.ratio = 75.0f;
        applyLoginReply();
        EXPECT_EQ(ladderAccount.level, c.expected) << c.level;
        EXPECT_EQ(ladderCharacter.level, c.expected) << c.level;
        EXPECT_EQ(accountForm.level, c.expected) << c.level;
        EXPECT_EQ(std::string(ladderAccountName), std::string(30, 'n')) << "the whole 30-character ID";
        EXPECT_EQ(std::memcmp(ladderCharacter.name, ladderAccountName, kAccountNameSize), 0);
        EXPECT_EQ(ladderAccount.paint[1], 0.0f);
        EXPECT_EQ(ladderAccount.paint[2], 0.0f);
        EXPECT_EQ(ladderAccount.paint[3], -30.0f);
        EXPECT_EQ(ladderAccount.paint[7], 0.0f);
        EXPECT_EQ(ladderAccount.paint[8], 0.0f);
        EXPECT_EQ(ladderCharacter.points, 1234);
        EXPECT_EQ(ladderCharacter.rating, 9.0f);
        EXPECT_EQ(accountForm.ratio, 75.0f);
        // Cleared at the start of each case, so exactly one hand-over is expected for each reply.
        ASSERT_EQ(loaded.size(), 1u) << "the hangar takes the loadout";
        EXPECT_EQ(loaded[0], std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b"));
        EXPECT_EQ(ladderAccountState.loggedIn, 1);
    }
}

// The order of the cases matters. An accepted change does not touch the password kept in the
// account, so after "new" has been accepted "old" is still the current one and "new" is refused.
// Empty new passwords are accepted too and go out as zeros.
TEST_F(LadderAccountTest, AnAccountChangeNeedsTheCurrentPasswordAndAMatchingConfirmation) {
    put(ladderAccount.password, "old");
    put(accountForm.name, "ace");
    put(accountForm.email, "ace@x");
    struct Case {
        const char* what;
        std::string current, password, confirm, email;
        int expected;
    };
    const Case cases[] = {
        {"wrong current password", "olD", "new", "new", "ace@x", 0},
        {"confirmation differs", "old", "new", "neW", "ace@x", 0},
        {"comma in the new password", "old", "n,w", "n,w", "ace@x", 0},
        {"comma in the current password", "o,d", "new", "new", "ace@x", 0},
        {"quote in the e-mail", "old", "new", "new", "a'x", 0},
        {"accepted", "old", "new", "new", "ace@y", 1},
        {"the old password still counts in the same visit", "old", "", "", "ace@z", 1},
        {"the new one does not yet", "new", "x", "x", "ace@z", 0},
    };
    for (const Case& c : cases) {
        // Emptied before each case, so a name that is still empty afterwards shows that a refused
        // change prepared nothing.
        lobbyBodies.accountChange = AccountChange{};
        put(ladderAccountState.oldPasswordEntry, c.current);
        put(accountForm.password, c.password);
        put(accountForm.passwordConfirm, c.confirm);
        put(accountForm.email, c.email);
        EXPECT_EQ(sendAccountUpdate(), c.expected) << c.what;
        if (c.expected) {
            unsigned char b[kAccountChangeSize];
            writeAccountChange(lobbyBodies.accountChange, b);
            std::string expected(kAccountChangeSize, '\0');
            // This body has no tag in front: the name starts at 0, the password at 30 and the
            // e-mail at 42.
            expected.replace(0, 3, "ace");
            expected.replace(30, c.password.size(), c.password);
            expected.replace(42, c.email.size(), c.email);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(b), sizeof b), expected) << c.what;
        } else {
            EXPECT_EQ(lobbyBodies.accountChange.name[0], '\0') << c.what;
        }
    }
    EXPECT_EQ(std::string(ladderAccount.password, 3), "old");
}

// Saves the same settings twice, first without the registry key and then with it. The first save
// must not create the key but still updates the copy in memory; the second writes the values.
TEST_F(LadderAccountTest, TheCharacterSettingsGoIntoAnExistingKeyOnly) {
    put(accountForm.name, std::string(30, 'z'));
    put(onlineRoomSettings.roomTitle, "Room");
    onlineRoomSettings.mapIndex = 5;
    // A negative number shows how the value is widened to 32 bits: -2 must become 0xFFFFFFFE.
    onlineRoomSettings.maxPlayers = -2;
    onlineRoomSettings.roomGameType = 3;
    onlineRoomSettings.roomCustomize = 1;
    // Has the top bit of a byte set, so widening it as a signed byte would give 0xFFFFFFC8 and not
    // 200.
    onlineRoomSettings.roomFragLimit = 200;
    onlineRoomSettings.roomTimeLimit = 45;
    put(onlineRoomSettings.roomPassword, "pw");
    saveCharacterSettings();
    platform::RegistryKey key;
    EXPECT_NE(platform::openRegistryKey(kCharacterKey, key), platform::RegistryStatus::ok) << "not created";
    EXPECT_EQ(registryRoomSettings.mapIndex, 5);
    EXPECT_EQ(registryRoomSettings.roomPassword[0], '\0') << "the password stays out";

    ASSERT_EQ(platform::createRegistryKey(kCharacterKey, key, nullptr), platform::RegistryStatus::ok);
    saveCharacterSettings();
    // Returns the bytes at their stored length, so padding and missing terminators show in the
    // comparison, and a marker if there is no such value.
    const auto text = [&](const char* name) {
        char buffer[64];
        uint32_t size = sizeof buffer;
        if (platform::queryRegistryValue(key, name, nullptr, buffer, &size) != platform::RegistryStatus::ok)
            return std::string("<none>");
        return std::string(buffer, size);
    };
    // A missing value would read as 0, so the settings above are chosen so that none of the
    // expected numbers is 0.
    const auto dword = [&](const char* name) {
        uint32_t v = 0, size = 4;
        platform::queryRegistryValue(key, name, nullptr, &v, &size);
        return v;
    };
    EXPECT_EQ(text("Name"), std::string(30, 'z'));
    // The title is stored as its whole 32-byte field, four letters and 28 zero bytes.
    EXPECT_EQ(text("GameName"), std::string("Room") + std::string(28, '\0'));
    EXPECT_EQ(dword("Map"), 5u);
    EXPECT_EQ(dword("PlayerNum"), 0xFFFFFFFEu) << "widened with its sign";
    EXPECT_EQ(dword("GameType"), 3u);
    EXPECT_EQ(dword("Customize"), 1u);
    EXPECT_EQ(dword("FlagLimit"), 200u) << "widened without sign";
    EXPECT_EQ(dword("TimeLimit"), 45u);
    EXPECT_EQ(text("Password"), "<none>");

    // Read back at the next start, the 30-character name comes whole.
    std::memset(ladderAccountName, 0, sizeof ladderAccountName);
    // The global was emptied just before, so the name can come only from the registry. It was
    // stored as 30 bytes without a terminator, and the reader has to supply one.
    readCharacterSettings();
    EXPECT_EQ(std::string(ladderAccountName), std::string(30, 'z'));
}

// Each copy of the room settings starts with a different value out of place, a title in one and a
// map in the other, and both must come out with the same defaults. The loadout is handed on once,
// not once for each copy.
TEST_F(LadderAccountTest, ResettingTheCharacterGivesTheDefaultRoomAndLoadsTheLoadout) {
    put(onlineRoomSettings.roomTitle, "Mine");
    registryRoomSettings.mapIndex = 7;
    resetCharacterSettings();
    for (const RoomSettings* r : {&onlineRoomSettings, &registryRoomSettings}) {
        EXPECT_STREQ(r->roomTitle, "Qorv Ladder Game");
        EXPECT_EQ(r->mapIndex, 0);
        EXPECT_EQ(r->maxPlayers, 8);
        EXPECT_EQ(r->roomFragLimit, 10);
        EXPECT_EQ(r->roomTimeLimit, 10);
    }
    EXPECT_EQ(loaded.size(), 1u);
}

}  // namespace
