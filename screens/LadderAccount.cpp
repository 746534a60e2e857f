/*
 * Logs in to the ladder, creates accounts, queries and changes them, and keeps the local copies in
 * step. accountForm holds what the account page works on and ladderAccount what the session uses;
 * onlineRoomSettings and registryRoomSettings are a similar pair for the room values. A request is
 * built in lobbyBodies after its old status is cleared, and for login and new account a poll
 * function then has to be called until it returns something other than Wait. An accepted reply
 * saves the settings and sets loggedIn. The name lives in both ladderAccount and
 * ladderAccountName, so it is changed through setLadderAccountName.
 */
#include "screens/LadderAccount.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "net/LadderCharacter.h"
#include "net/LobbyClient.h"
#include "platform/registry/RegistryStore.h"
#include "shell/BlankText.h"
#include "shell/MainWindow.h"
#include "shell/RegistrySettings.h"
#include "shell/ScreenState.h"

LadderAccount ladderAccount = {};
LadderAccount accountForm = {};
RoomSettings onlineRoomSettings = {};
LadderAccountState ladderAccountState;
LadderAccountLinks ladderAccountLinks;

namespace {
LadderAccountState& st = ladderAccountState;

template <size_t N, size_t M>
void copyField(char (&to)[N], const char (&from)[M]) {
    copyTextField(to, N, from, M);
}

// Two text fields equal as the zero-padded texts they hold.
template <size_t N>
bool sameField(const char (&a)[N], const char (&b)[N]) {
    char x[N], y[N];
    // Compared through fresh copies, so bytes left behind a terminator cannot make equal texts
    // differ.
    copyTextField(x, N, a, N);
    copyTextField(y, N, b, N);
    return std::memcmp(x, y, N) == 0;
}

template <size_t N>
bool emptyField(const char (&field)[N]) {
    return field[0] == '\0';
}

// A text field as a terminated text.
template <size_t N>
void terminated(char (&out)[N + 1], const char (&field)[N]) {
    std::memset(out, 0, N + 1);
    std::memcpy(out, field, textFieldLength(field, N));
}

// The room password is left as it is. strcpy does not check the size, so kDefaultLadderRoomTitle
// has to fit roomTitle with its terminator.
void defaultRoom(RoomSettings& r) {
    std::memset(r.roomTitle, 0, sizeof r.roomTitle);
    std::strcpy(r.roomTitle, kDefaultLadderRoomTitle);
    r.mapIndex = 0;
    r.maxPlayers = 8;
    r.roomCustomize = 0;
    r.roomGameType = 0;
    r.roomFragLimit = 10;
    r.roomTimeLimit = 10;
}

// The room values the registry copy and the page's copy share (not the password).
void copyRoomValues(RoomSettings& to, const RoomSettings& from) {
    std::memcpy(to.roomTitle, from.roomTitle, sizeof to.roomTitle);
    to.mapIndex = from.mapIndex;
    to.maxPlayers = from.maxPlayers;
    to.roomCustomize = from.roomCustomize;
    to.roomGameType = from.roomGameType;
    to.roomFragLimit = from.roomFragLimit;
    to.roomTimeLimit = from.roomTimeLimit;
}

// Resets only the character: name, password and email stay. The paint is filled in groups of six
// floats, each a copy of kDefaultPaintGroup.
void defaultCharacter(LadderAccount& a) {
    std::memcpy(a.loadout, kDefaultLoadout, sizeof a.loadout);
    for (size_t g = 0; g < kPaintFloats / 6; ++g)
        for (size_t v = 0; v < 6; ++v) a.paint[g * 6 + v] = kDefaultPaintGroup[v];
    a.level = 1;
    a.points = a.kills = a.deaths = a.games = 0;
    a.ratio = 0;
}

// Keeps the sign when widening: -1 becomes 0xFFFFFFFF, not 255.
uint32_t widenSigned(int8_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)); }
}  // namespace

int hasForbiddenCharacter(const char* text, size_t size) {
    static const char kForbidden[] = {96, 34, 39, 44, 47, 92, 124, 126, 63};
    // Stops at the terminator or at size, so a full field without a terminator is not overrun, and
    // an empty text passes. kForbidden has no terminator itself, so its sizeof is exactly the
    // number of codes.
    for (size_t i = 0; i < size && text[i] != '\0'; ++i)
        if (std::memchr(kForbidden, text[i], sizeof kForbidden)) return 1;
    return 0;
}

LoginStatusRow loginStatusRow(int status) {
    switch (status) {
    // 0 is what the send functions store before a request, so it reads as no reply yet. A status
    // without a row of its own ends the wait with the no-answer notice.
    case 0: return {LoginAction::Wait, 0};
    case 33: return {LoginAction::Accepted, 0};
    case 42: return {LoginAction::NewerVersion, 0};
    case 31: return {LoginAction::Notice, kNoticeBadLogin31};
    case 32: return {LoginAction::Notice, kNoticeBadLogin32};
    case 34: return {LoginAction::Notice, kNoticeLogin34};
    default: return {LoginAction::Notice, kNoticeNoAnswer};
    }
}

// Differs from the login table in its refusals: 30 has a notice only here, while 31, 32 and 34
// fall to the default.
LoginStatusRow newAccountStatusRow(int status) {
    switch (status) {
    case 0: return {LoginAction::Wait, 0};
    case 30: return {LoginAction::Notice, kNoticeAccountExists};
    case 33: return {LoginAction::Accepted, 0};
    case 42: return {LoginAction::NewerVersion, 0};
    default: return {LoginAction::Notice, kNoticeNoAnswer};
    }
}

void setLadderAccountName(const char* text, size_t size) {
    // The account's field is filled before ladderAccountName is cleared. backupLadderAccount
    // passes ladderAccountName itself as the text, and clearing it first would lose the name.
    copyTextField(ladderAccount.name, sizeof ladderAccount.name, text, size);
    std::memset(ladderAccountName, 0, sizeof ladderAccountName);
    std::memcpy(ladderAccountName, ladderAccount.name, textFieldLength(ladderAccount.name, kAccountNameSize));
}

int sendLogin() {
    // A refused entry clears loginInProgress and sends nothing, so the account still holds its
    // former name and password.
    if (hasForbiddenCharacter(accountForm.name)) {
        showNotice(kNoticeIdForbidden);
        st.loginInProgress = 0;
        return 0;
    }
    if (hasForbiddenCharacter(accountForm.password)) {
        showNotice(kNoticePasswordForbidden);
        st.loginInProgress = 0;
        return 0;
    }
    setLadderAccountName(accountForm.name, sizeof accountForm.name);
    copyField(ladderAccount.password, accountForm.password);
    // A login names only the account and its password; nothing of an earlier request goes along.
    AccountRecord& body = lobbyBodies.account;
    body = AccountRecord{};
    body.tag = kAccountRecordTag;
    copyField(body.name, ladderAccount.name);
    copyField(body.password, ladderAccount.password);
    // Has to come before the request: a status left from an earlier login would be taken by
    // pollLoginReply as the answer to this one.
    loginStatus = 0;
    sendLobbyRequest(LOBBY_LOGIN, kLadderChannel);
    st.loginWaiting = 1;
    return 1;
}

LoginAction pollLoginReply() {
    const LoginStatusRow row = loginStatusRow(loginStatus);
    switch (row.action) {
    // Returns with the flags untouched, so the next poll looks again. Any other action clears them
    // below, so a result is handled once.
    case LoginAction::Wait: return row.action;
    case LoginAction::Accepted:
        // Saving comes first because applyLoginReply ends up copying registryRoomSettings over
        // onlineRoomSettings. In the other order, room values changed on the page would be
        // overwritten before they were saved.
        saveCharacterSettings();
        applyLoginReply();
        break;
    case LoginAction::NewerVersion: st.newVersionPrompt = 1; break;
    case LoginAction::Notice: showNotice(row.notice); break;
    }
    st.loginWaiting = 0;
    loginStatus = 0;
    st.loginInProgress = 0;
    return row.action;
}

// Only local state is dropped; no request goes to the server.
void cancelLogin() {
    st.loginWaiting = st.loginRequested = st.loginInProgress = 0;
    loginStatus = 0;
}

void applyLoginReply() {
    const LoginReply& r = accountReply;
    LadderAccount& a = ladderAccount;
    // Must precede backupLadderAccount, which takes the name from ladderAccountName again. The
    // password is not taken from the reply; the one stored by sendLogin stays and is what
    // sendAccountUpdate compares with.
    setLadderAccountName(r.name, sizeof r.name);
    copyField(a.email, r.email);
    std::memcpy(a.loadout, r.loadout, sizeof a.loadout);
    for (size_t i = 0; i < kPaintFloats; ++i) {
        // A value that is not finite becomes 0. Within each group of six, the second and third may
        // not be negative: -1 at index 8 (8 % 6 = 2) becomes 0, while -1 at index 6 stays.
        float v = std::isfinite(r.paint[i]) ? r.paint[i] : 0.0f;
        const size_t inGroup = i % 6;
        if ((inGroup == 1 || inGroup == 2) && v < 0) v = 0;
        a.paint[i] = v;
    }
    // The hangar indexes its unlock table by the level.
    a.level = std::clamp(r.level, 1, kLadderTopLevel);
    a.points = r.points;
    a.rating = std::isfinite(r.rating) ? r.rating : 0.0f;
    a.ratio = std::isfinite(r.ratio) ? r.ratio : 0.0f;
    a.kills = r.kills;
    a.deaths = r.deaths;
    a.games = r.games;
    // Waits until the account is complete, as it copies these values into accountForm.
    backupLadderAccount();
    clearLadderCharacter();
    copyField(ladderCharacter.name, a.name);
    ladderCharacter.level = a.level;
    ladderCharacter.points = a.points;
    ladderCharacter.kills = a.kills;
    ladderCharacter.deaths = a.deaths;
    ladderCharacter.games = a.games;
    ladderCharacter.rating = a.rating;
    // Hands over ladderAccount's loadout and paint, so both must already hold the reply's values.
    loadLadderLoadout();
    st.loggedIn = 1;
}

void backupLadderAccount() {
    // The logged-in name is the registry's copy, read at start before any login.
    setLadderAccountName(ladderAccountName, kAccountNameSize);
    const LadderAccount& a = ladderAccount;
    LadderAccount& f = accountForm;
    copyField(f.name, a.name);
    copyField(f.email, a.email);
    std::memcpy(f.loadout, a.loadout, sizeof f.loadout);
    std::memcpy(f.paint, a.paint, sizeof f.paint);
    f.level = a.level;
    f.points = a.points;
    f.games = a.games;
    f.kills = a.kills;
    f.deaths = a.deaths;
    f.ratio = a.ratio;
    copyRoomValues(onlineRoomSettings, registryRoomSettings);
}

// Returns the notice of the first failed check, or 0 when all pass. The table's order decides:
// with both name and password empty, the missing name is reported with field 0. failedField may be
// null and is written only on a failure.
int checkNewAccountFields(int* failedField) {
    struct Check {
        bool failed;
        int notice;
        int field;
    };
    const LadderAccount& f = accountForm;
    char id[kAccountNameSize + 1];
    terminated(id, f.name);
    const Check checks[] = {
        {emptyField(f.name), kNoticeIdMissing, 0},
        {isBlankText(id) != 0, kNoticeIdMissing, 0},
        {hasForbiddenCharacter(f.name) != 0, kNoticeIdForbidden, 0},
        {emptyField(f.password), kNoticePasswordMissing, 1},
        {!sameField(f.password, f.passwordConfirm), kNoticePasswordsDiffer, 1},
        {hasForbiddenCharacter(f.password) != 0, kNoticePasswordForbidden, 1},
        {hasForbiddenCharacter(f.email) != 0, kNoticeEmailForbidden, 3},
    };
    for (const Check& c : checks) {
        if (c.failed) {
            if (failedField) *failedField = c.field;
            return c.notice;
        }
    }
    return 0;
}

// Does not check the form itself; checkNewAccountFields has to pass first. Both account copies get
// the default character, so the page and the request start from the same values.
int sendNewAccount() {
    LadderAccount& a = ladderAccount;
    setLadderAccountName(accountForm.name, sizeof accountForm.name);
    copyField(a.email, accountForm.email);
    defaultCharacter(a);
    defaultCharacter(accountForm);
    clearLadderCharacter();
    copyField(ladderCharacter.name, a.name);
    ladderCharacter.level = 1;
    ladderCharacter.rating = a.rating;
    AccountRecord& body = lobbyBodies.account;
    body = AccountRecord{};
    body.tag = kAccountRecordTag;
    copyField(body.name, a.name);
    // Taken straight from the form, as ladderAccount.password changes only once the account is
    // accepted.
    copyField(body.password, accountForm.password);
    copyField(body.email, a.email);
    std::memcpy(body.loadout, a.loadout, sizeof body.loadout);
    std::memcpy(body.paint, a.paint, sizeof body.paint);
    newAccountStatus = 0;
    sendLobbyRequest(LOBBY_NEW_ACCOUNT, kLadderChannel);
    st.newAccountWaiting = 1;
    return 1;
}

LoginAction pollNewAccountReply() {
    const LoginStatusRow row = newAccountStatusRow(newAccountStatus);
    switch (row.action) {
    case LoginAction::Wait: return row.action;
    case LoginAction::Accepted:
        // The password the server now holds is the one the account page must be given.
        copyField(ladderAccount.password, accountForm.password);
        // Resetting before saving puts the default room into onlineRoomSettings, which the save
        // then writes out. The other way round, the registry would get the room values from before
        // this account.
        resetCharacterSettings();
        saveCharacterSettings();
        st.loggedIn = 1;
        break;
    case LoginAction::NewerVersion: st.newVersionPrompt = 1; break;
    case LoginAction::Notice: showNotice(row.notice); break;
    }
    newAccountStatus = 0;
    st.newAccountWaiting = 0;
    return row.action;
}

int sendAccountQuery() {
    std::memset(lobbyBodies.accountQueryName, 0, sizeof lobbyBodies.accountQueryName);
    std::memcpy(lobbyBodies.accountQueryName, ladderAccountName, strnlen(ladderAccountName, kAccountNameSize));
    // Cleared before the request, so flags of an earlier query are not taken for its answer.
    accountQueryComplete = 0;
    accountReplyDone = 0;
    st.accountReplyArrived = 0;
    sendLobbyRequest(LOBBY_ACCOUNT_QUERY, kLadderChannel);
    st.accountWaiting = 1;
    return 1;
}

void applyAccountReply() {
    // A noValue of 1 means there is no standing to show, and 0 stands in for whatever value holds.
    const int32_t standing = accountQueryReply.noValue == 1 ? 0 : accountQueryReply.value;
    ladderAccount.standing = accountForm.standing = standing;
    accountQueryComplete = 0;
    accountReplyDone = 0;
    st.accountReplyArrived = 0;
    st.accountWaiting = 0;
}

// Returns 0 without a notice when the old password does not match the session's, the new one and
// its confirmation differ, or a field holds a forbidden character; telling the user is left to the
// caller. No waiting flag is set, and ladderAccount keeps its old password and email.
int sendAccountUpdate() {
    const LadderAccount& f = accountForm;
    if (!sameField(st.oldPasswordEntry, ladderAccount.password)) return 0;
    if (!sameField(f.password, f.passwordConfirm)) return 0;
    if (hasForbiddenCharacter(st.oldPasswordEntry) || hasForbiddenCharacter(f.password) ||
        hasForbiddenCharacter(f.passwordConfirm) || hasForbiddenCharacter(f.email))
        return 0;
    AccountChange& body = lobbyBodies.accountChange;
    body = AccountChange{};
    copyField(body.name, f.name);
    copyField(body.password, f.password);
    copyField(body.email, f.email);
    sendLobbyRequest(LOBBY_ACCOUNT_CHANGE, kLadderChannel);
    return 1;
}

void saveCharacterSettings() {
    // The copies in memory are updated before the key is opened, so they hold the new values even
    // if the registry cannot be written.
    setLadderAccountName(accountForm.name, sizeof accountForm.name);
    copyField(ladderAccount.email, accountForm.email);
    copyRoomValues(registryRoomSettings, onlineRoomSettings);
    platform::RegistryKey key;
    if (platform::openRegistryKey(kCharacterKey, key) != platform::RegistryStatus::ok) return;
    const RoomSettings& r = registryRoomSettings;
    platform::setRegistryString(key, "Name", ladderAccountName, kAccountNameSize);
    platform::setRegistryString(key, "GameName", r.roomTitle, sizeof r.roomTitle);
    platform::setRegistryDword(key, "Map", widenSigned(r.mapIndex));
    platform::setRegistryDword(key, "PlayerNum", widenSigned(r.maxPlayers));
    platform::setRegistryDword(key, "GameType", widenSigned(r.roomGameType));
    // Goes through int8_t so that it widens with its sign like the values above: a byte of 255 is
    // stored as 0xFFFFFFFF.
    platform::setRegistryDword(key, "Customize", widenSigned(static_cast<int8_t>(r.roomCustomize)));
    platform::setRegistryDword(key, "FlagLimit", r.roomFragLimit);
    platform::setRegistryDword(key, "TimeLimit", r.roomTimeLimit);
    key.close();
}

void resetCharacterSettings() {
    defaultRoom(onlineRoomSettings);
    defaultRoom(registryRoomSettings);
    loadLadderLoadout();
}

void loadLadderLoadout() {
    // Until loadLoadout is set, this does nothing.
    if (ladderAccountLinks.loadLoadout) ladderAccountLinks.loadLoadout(ladderAccount.loadout, ladderAccount.paint);
}

void resetLadderAccounts() {
    ladderAccount = LadderAccount{};
    accountForm = LadderAccount{};
    // Levels start at 1, the lowest that applyLoginReply lets through, because zeroed accounts
    // would have level 0. ladderAccountName is not cleared here, so the registry's name remains
    // for backupLadderAccount.
    ladderAccount.level = accountForm.level = 1;
    st = LadderAccountState{};
    std::memset(st.oldPasswordEntry, 0, sizeof st.oldPasswordEntry);
    clearLadderCharacter();
}
