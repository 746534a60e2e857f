#pragma once
#include <cstddef>
#include <cstdint>

#include "net/LobbyRecords.h"
#include "shell/SettingsRecords.h"

// The ladder account of the online lobby: the logged-in account and the copy its pages edit,
// the login, new-account and account-change requests and what their replies leave behind,
// and the registry copy of the last ladder room.

// One account. The logged-in account's name is the shell's ladderAccountName (the registry
// copy), which setLadderAccountName keeps equal to ladderAccount.name.
struct LadderAccount {
    char name[kAccountNameSize];  // text fields are zero-padded; a full one has no terminator
    char password[kAccountPasswordSize];
    char passwordConfirm[kAccountPasswordSize];
    char email[kEmailSize];
    int32_t level;  // 1 to 20
    int32_t points;
    int32_t standing;  // the account query's value, 0 none
    float rating;
    int32_t games;
    int32_t kills;
    int32_t deaths;
    float ratio;  // kills per 100 kills and deaths
    uint8_t loadout[kLoadoutSize];  // head chest arms legs booster, item 1 2, weapon 1-4; 255 empty
    float paint[kPaintFloats];      // six groups of six
};
extern LadderAccount ladderAccount;  // the logged-in account
extern LadderAccount accountForm;    // what the pages edit

// The reply of the login and the new-account request, read field by field by the lobby client
// into accountReply (net/LobbyClient.h).
using LoginReply = AccountReply;

// The create-room page's settings; registryRoomSettings (shell/RegistrySettings.h) is the copy
// kept in the registry.
extern RoomSettings onlineRoomSettings;

// What the account pages wait for.
struct LadderAccountState {
    char oldPasswordEntry[kAccountPasswordSize];  // the account page's current password
    int loginRequested = 0;
    int loginInProgress = 0;
    int loginWaiting = 0;       // the login reply is awaited
    int newAccountWaiting = 0;  // the new-account reply is awaited
    int accountWaiting = 0;     // the account query's reply is awaited
    int accountReplyArrived = 0;
    int characterChoice = 0;  // character page: 0 none, 1 OK, 2 back
    int loggedIn = 0;
    int newVersionPrompt = 0;
};
extern LadderAccountState ladderAccountState;

inline constexpr int kLadderTopLevel = 20;
inline constexpr uint8_t kDefaultLoadout[kLoadoutSize] = {0, 0, 0, 0, 0, 0xFF, 17, 0, 2, 8, 0xFF};
inline constexpr float kDefaultPaintGroup[6] = {0.0f, 1.0f, 0.6f, 0.0f, 1.0f, 0.6f};
inline constexpr const char* kDefaultLadderRoomTitle = "Qorv Ladder Game";

// Notices of the account pages (text table lines).
inline constexpr int kNoticeAccountRefused = 5;
inline constexpr int kNoticeBadLogin31 = 31;
inline constexpr int kNoticeBadLogin32 = 32;
inline constexpr int kNoticePasswordsDiffer = 33;
inline constexpr int kNoticeAccountExists = 34;
inline constexpr int kNoticeLogin34 = 35;
inline constexpr int kNoticeIdMissing = 36;
inline constexpr int kNoticePasswordMissing = 37;
inline constexpr int kNoticeNoAnswer = 42;
inline constexpr int kNoticeEmailForbidden = 129;
inline constexpr int kNoticeIdForbidden = 346;
inline constexpr int kNoticePasswordForbidden = 347;

// 1 when the first size bytes of text (up to a zero) hold one of ` " ' , / \ | ~ ?
int hasForbiddenCharacter(const char* text, size_t size);
template <size_t N>
int hasForbiddenCharacter(const char (&field)[N]) {
    return hasForbiddenCharacter(field, N);
}

// What the login page does with the login status of the lobby client.
enum class LoginAction { Wait, Accepted, NewerVersion, Notice };
struct LoginStatusRow {
    LoginAction action;
    int notice;  // with Notice
};
LoginStatusRow loginStatusRow(int status);
// The same for the new-account status.
LoginStatusRow newAccountStatusRow(int status);

// The logged-in account's name: ladderAccountName and ladderAccount.name, cut to 30 bytes.
void setLadderAccountName(const char* text, size_t size);

// Login: the form's name and password checked (346, 347 as the notice and 0 when refused),
// then request 14 with a cleared body holding only the tag, the name and the password.
// Returns 1 sent, 0 refused.
int sendLogin();
// The login status, once per frame while waiting: what the reply's status asks; the wait
// ends except for Wait. Accepted runs saveCharacterSettings and applyLoginReply.
LoginAction pollLoginReply();
// Esc while a login is in progress or awaited: every login flag cleared.
void cancelLogin();
// The login reply into ladderAccount, accountForm and ladderCharacter; a level outside 1-20
// is clamped, a non-finite paint value and a negative second or third value of a group 0.
void applyLoginReply();
// ladderAccount's name, e-mail, loadout, paint, level, points, games, kills, deaths and ratio
// into accountForm; registryRoomSettings into onlineRoomSettings.
void backupLadderAccount();

// The new-account form's checks in order: 0 when all pass, else the notice; failedField gets
// the field to open again (0 ID, 1 password, 2 confirmation, 3 e-mail).
int checkNewAccountFields(int* failedField);
// Request 15 with the form's account, the default loadout and paint, level 1.
int sendNewAccount();
// The new-account status, once per frame while waiting. Accepted: resetCharacterSettings,
// saveCharacterSettings, logged in.
LoginAction pollNewAccountReply();

// Account page: request 29 for ladderAccountName; applyAccountReply when it came.
int sendAccountQuery();
void applyAccountReply();
// Request 28 (1) or refused (0): the current password must equal ladderAccount's, the new
// one its confirmation, and no entry may hold a forbidden character.
int sendAccountUpdate();

// The registry copy: ladderAccount's name and e-mail from the form, registryRoomSettings from
// onlineRoomSettings, and the Character key's values when the key exists.
void saveCharacterSettings();
// The default ladder room in both settings, then loadLadderLoadout.
void resetCharacterSettings();
// ladderAccount's loadout and paint become the hangar's saved selection, through the link the
// hangar fills as it is installed (nothing without it).
void loadLadderLoadout();
struct LadderAccountLinks {
    void (*loadLoadout)(const uint8_t loadout[kLoadoutSize], const float paint[kPaintFloats]) = nullptr;
};
extern LadderAccountLinks ladderAccountLinks;

// Clears both accounts, the state and ladderCharacter (entry of the lobby and tests).
void resetLadderAccounts();

// The account pages of the online lobby (login, new account, character, account): opening,
// per-frame logic, mouse and keys. The screen dispatches to them through lobbyPageHooks.
void showLoginPage();
void loginPageFrame();
void loginPageMouse();
void loginPageKeys();
void showNewAccountPage();
void newAccountPageFrame();
void newAccountPageMouse();
void newAccountPageKeys();
void showCharacterPage();
void characterPageFrame();
void characterPageMouse();
void characterPageKeys();
void showAccountPage();
void accountPageFrame();
void accountPageMouse();
void accountPageKeys();

// Fills the screen's page hooks, the shell's ladder hooks, the hangar's lobby links and the
// ladder record's links.
void installLadderPages();
