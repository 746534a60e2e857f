// The online lobby's account, room-list and create-room pages.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/GL.h"
#include "net/LobbyClient.h"
#include "screens/CustomMapList.h"
#include "screens/LadderAccount.h"
#include "screens/OnlineLobbyDrawKit.h"
#include "screens/OnlineLobbyRooms.h"
#include "screens/PingedRooms.h"
#include "screens/SessionList.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/KitPanels.h"
#include "shell/MapInfo.h"
#include "shell/MenuMouse.h"
#include "shell/TextEntry.h"

using namespace qgl;
using namespace lobbydraw;

namespace {
// Paints the account, room-list and create-room pages from global state that other code fills in.
// The page functions work alike: begin2D, the panel picture, then labels, values and controls
// placed by offsets from the panel's corner, and the frame corners last. The order of the calls is
// the layering, so pop-ups such as the password prompt and the joining box come after the list
// they cover. Controls light up by testing the menu cursor against the page's rectangles. The only
// lobby state written is the map preview texture and its reload flag.
constexpr int kOkLabel = 115, kCancelLabel = 116;
constexpr int kAccountTitle = 361, kAccountFieldLabel = 362, kAccountStatLabel = 367, kNoStanding = 374;
constexpr int kAccountWaitLines[2] = {423, 50};
constexpr int kRoomsTitle = 381, kRoomsHeader = 382, kRoomsButton = 387, kListingLine = 391, kJoinPasswordLine = 38;
constexpr int kCustomRoomLine = 455, kFirstRoomTypeLine = 811, kJoinWaitLines[2] = {153, 154};
constexpr int kCreateTitle = 396, kCreateLabel = 397, kPlayersLine = 17, kFirstCreateTypeLine = 791;
constexpr int kCreateLabelButton = 405, kCustomMapListLabel = 501;
constexpr int kGameTypeLines = 15;  // the game types that have a line

// Shared by all calls of decimal, so its result holds only until the next call: draw it at once
// and never keep two. 32 bytes are ample, as the longest int, -2147483648, needs 12 with its
// terminator.
char number[32];
const char* decimal(int value) {
    std::snprintf(number, sizeof number, "%d", value);
    return number;
}

// An index outside the map table gives an empty string instead of a read past mapInfo, so callers
// can pass a room's map number unchecked.
const char* mapNameOf(int map) { return map >= 0 && map < mapCount ? mapInfo[map].name : ""; }
const char* mapTextOf(int map) { return map >= 0 && map < mapCount ? mapInfo[map].description : ""; }
// A type that came from outside indexes the type lines only within their range.
const char* typeLine(int first, int type) { return type >= 0 && type < kGameTypeLines ? line(first + type) : ""; }

// The fill goes first so that the one-pixel-style outline, drawn with a last argument of 0, stays
// visible on top of it.
void outlinedBox(int x1, int y1, int x2, int y2, RealColor fill, RealColor edge) {
    shape(fill.red, fill.green, fill.blue, fill.alpha);
    drawRect(x1, y1, x2, y2, 1);
    shape(edge.red, edge.green, edge.blue, edge.alpha);
    drawRect(x1, y1, x2, y2, 0);
}

// Leaves cyan as the shape colour, so code that draws after it has to choose its own.
void cyanLine(int x1, int y, int x2) {
    shape(0, 1, 1, 1);
    drawLine(x1, y, x2, y);
}

// The values sit 24 pixels apart from T + 190 to T + 334, level with the seven statistic labels
// that drawAccountPage draws. Moving one set means moving the other.
void accountStatistics(int L, int T) {
    const LadderAccount& a = ladderAccount;
    const int x = L + 152;
    setTextColor(1, 1, 1, 1);
    drawText(x, T + 190, decimal(a.level));
    drawLevelBadge(a.level, L + 192, T + 190);
    shape(1, 1, 0, 0.3f);
    drawRect(L + 192, T + 190, L + 216, T + 206, 0);
    // The badge and its frame were drawn in between, so the white for the remaining values is set
    // again.
    setTextColor(1, 1, 1, 1);
    // A standing of 0 means that the player has none, and a text line takes the place of the
    // number.
    drawText(x, T + 214, a.standing == 0 ? line(kNoStanding) : decimal(a.standing));
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(a.rating));
    drawText(x, T + 238, text);
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(a.ratio));
    drawText(x, T + 262, text);
    drawText(x, T + 286, decimal(a.kills));
    drawText(x, T + 310, decimal(a.deaths));
    drawText(x, T + 334, decimal(a.points));
}
}  // namespace

void drawAccountPage() {
    begin2D();
    // While the account request is out, the waiting box is the whole page: the early return leaves
    // out the panel, the fields and both buttons.
    if (ladderAccountState.accountWaiting) {
        waitingBox(80, 200, 560, 280, kAccountWaitLines[0], kAccountWaitLines[1], 80, 560, 220, 240);
        return;
    }
    const Rect& p = lobbyPanels.account;
    const int L = p.left, T = p.top, R = p.right, B = p.bottom;
    panelPicture(p);
    pageTitle(L + 32, T + 16, kAccountTitle);
    cyanLine(L + 16, T + 40, R - 16);
    colourA();
    // The field labels step by 28 pixels: T + 52 is the name, and T + 80, 108, 136 and 164 are the
    // four entries below it.
    for (int i = 0; i < 5; ++i) drawText(L + 32, T + 52 + 28 * i, line(kAccountFieldLabel + i));
    for (int i = 0; i < 7; ++i) drawText(L + 32, T + 190 + 24 * i, line(kAccountStatLabel + i));
    setTextColor(1, 1, 1, 1);
    drawText(L + 152, T + 56, fieldText(ladderAccount.name, sizeof ladderAccount.name));
    // Only the four editable fields get a box. The tops are T + 78, 106, 134 and 162, two pixels
    // above the text inside, while the name above them is plain text.
    for (int i = 0; i < 4; ++i)
        outlinedBox(L + 142, T + 78 + 28 * i, R - 32, T + 100 + 28 * i, {0.1f, 0.1f, 0.1f, 1}, {0, 1, 0, 1});
    setTextColor(1, 1, 1, 1);
    const LadderAccountState& s = ladderAccountState;
    // Each entry is drawn at the point its edit function in OnlineLobbyInput.cpp gives to the
    // shell's entry, here L + 152, T + 80. If the two differed, the text would jump when editing
    // starts or ends.
    if (!entryOpen(lobbyEditing.oldPassword))
        drawText(L + 152, T + 80, stars(s.oldPasswordEntry, sizeof s.oldPasswordEntry));
    if (!entryOpen(lobbyEditing.newPassword))
        drawText(L + 152, T + 108, stars(accountForm.password, sizeof accountForm.password));
    if (!entryOpen(lobbyEditing.passwordConfirm))
        drawText(L + 152, T + 136, stars(accountForm.passwordConfirm, sizeof accountForm.passwordConfirm));
    if (!entryOpen(lobbyEditing.email)) drawText(L + 152, T + 164, fieldText(accountForm.email, sizeof accountForm.email));
    accountStatistics(L, T);
    cyanLine(L + 16, B - 64, R - 16);
    // Relies on the Cancel rectangle directly following ACCOUNT_OK in accountRects. Neither button
    // lights while a text entry is open.
    for (int k = 0; k < 2; ++k) {
        const Rect& r = accountRects[ACCOUNT_OK + k];
        button(r, !textEntryActive && hovered(r), k == 0 ? kOkLabel : kCancelLabel);
    }
    drawFrameCorners(p.left, p.top, p.right, p.bottom);
}

namespace {
// Draws one list line at height y, with the columns at fixed offsets from the panel's left edge.
// The lock appears only for rooms with a password, and the selected row is white instead of dim
// cyan.
void roomRow(const SessionEntry& room, bool selected, int L, int y) {
    if (room.passwordFlag) drawLockIcon(L + 12, y - 1);
    if (selected)
        setTextColor(1, 1, 1, 1);
    else
        setTextColor(0, 0.8f, 0.8f, 1);
    char text[48];
    // At most 31 bytes, never half of a two-byte character.
    copyCutText(text, 32, room.title, sizeof room.title);
    drawText(L + 32, y, text);
    if (room.customize)
        drawText(L + 276, y, line(kCustomRoomLine));
    else {
        // The map column runs from 276 to 386, which is 110 pixels. At 8 pixels a character, 13
        // characters take 104 and fit, while 14 would take 112 and touch the game type.
        std::snprintf(text, sizeof text, "%.13s", mapNameOf(room.map));
        drawText(L + 276, y, text);
    }
    drawText(L + 386, y, typeLine(kFirstRoomTypeLine, room.gameType));
    std::snprintf(text, sizeof text, "%d / %d", room.players, room.maxPlayers);
    drawText(L + 444, y, text);
    drawText(L + 512, y, decimal(room.ping));
}

// Uses fixed screen positions rather than panel offsets, as does the label at 288, so the box
// stays put wherever the panel is. Its Cancel button idles at alpha 0.7, brighter than the 0.4 of
// the shared button helper.
void joiningBox() {
    waitingBox(100, 200, 540, 320, kJoinWaitLines[0], kJoinWaitLines[1], 105, 535, 220, 244);
    const Rect& r = joinCancelRect;
    const bool lit = hovered(r);
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1, 1, 1, lit ? 1.0f : 0.7f);
    drawButton(r.left, r.top, r.right, r.bottom, lit ? 1 : 0);
    glDisable(GL_TEXTURE_2D);
    if (lit)
        colourA();
    else
        colourB();
    drawTextMediumCentered(r.left, 288, r.right, line(kCancelLabel));
}
}  // namespace

void drawRoomListPage() {
    begin2D();
    const LadderRoomsState& s = ladderRooms;
    const Rect& p = lobbyPanels.roomList;
    const int L = p.left, T = p.top, R = p.right, B = p.bottom;
    panelPicture(p);
    pageTitle(L + 32, T + 16, kRoomsTitle);
    for (int y : {T + 40, T + 80, B - 94}) cyanLine(L + 16, y, R - 16);
    colourA();
    const int headerX[5] = {L + 16, L + 276, L + 356, L + 436, L + 508};
    for (int i = 0; i < 5; ++i) drawText(headerX[i], T + 56, line(kRoomsHeader + i));

    // The count is forced into 0 to kSessionListCapacity before it bounds any index into
    // sessionList. The Join button below uses the same clamped value.
    const int count = sessionCount < 0 ? 0 : sessionCount > kSessionListCapacity ? kSessionListCapacity : sessionCount;
    if (s.listValid && count > 0)
        for (int r = 0; r < kLobbyRoomRows; ++r) {
            // The first index outside the list ends the loop, so a short last page leaves its
            // remaining rows blank. With 3 rooms and firstRow 1, at most entries 1 and 2 are
            // drawn; a negative firstRow draws nothing.
            const int room = s.firstRow + r;
            if (room < 0 || room >= count) break;
            roomRow(sessionList[room], room == s.selected, L, T + 96 + 24 * r);
        }
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", s.pingedHostCount, ladderRoomCount);
    setTextColor(1, 1, 1, 1);
    // Right-aligns the medium text at 13 pixels a character. For "12/40", five characters take 65
    // pixels, so it starts at R - 125 and ends at R - 60.
    drawTextMedium(R - 60 - 13 * static_cast<int>(std::strlen(text)), B - 88, text);

    cyanLine(L + 16, B - 64, R - 16);
    // Fetching the list and pinging its hosts count as one busy phase, for the buttons and for the
    // blinking line alike.
    const bool listing = s.roomListing || s.roomPinging;
    const int hover = roomListPageButtonAt(menuCursorX, menuCursorY);
    for (int k = 0; k < 4; ++k) {
        // Control numbers and label lines both run on from their first value, so the four ROOMS_
        // constants must keep the order of the text lines from 387.
        const int control = ROOMS_JOIN + k;
        // The password prompt darkens all four buttons. During a listing only Stop can light, and
        // Join also needs at least one room.
        bool lit = hover == control && !s.roomPasswordPrompt;
        if (listing && control != ROOMS_STOP) lit = false;
        if (control == ROOMS_JOIN && count == 0) lit = false;
        button(roomListRects[control], lit, kRoomsButton + k);
    }
    const Rect& up = roomListRects[ROOMS_UP];
    const Rect& down = roomListRects[ROOMS_DOWN];
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1, 1, 1, 1);
    drawUpArrowButton(up.left, up.top, up.right, up.bottom, hover == ROOMS_UP);
    drawDownArrowButton(down.left, down.top, down.right, down.bottom, hover == ROOMS_DOWN);
    glDisable(GL_TEXTURE_2D);

    if (listing) {
        // Fades the line out over 15 counts: a countdown of 29 gives 14 and alpha 0.93, 16 gives 1
        // and 0.07, and 15 gives 0, after which 14 jumps back to 0.93.
        const float alpha = static_cast<float>(static_cast<int>(s.blinkCountdown) % 15) * 0.0667f;
        setTextColor(0, 1, 0, alpha);
        drawTextCentered(L, B - 87, R, line(kListingLine));
    }
    if (s.roomPasswordPrompt) {
        shape(0.2f, 0.2f, 0.7f, 0.7f);
        drawRect(L + 100, T + 150, R - 100, T + 278, 1);
        setTextColor(1, 1, 1, 1);
        drawTextCentered(L + 100, T + 166, R - 100, line(kJoinPasswordLine));
        outlinedBox(L + 200, T + 200, R - 200, T + 232, {0, 0, 0, 0.5f}, {0, 1, 1, 0.5f});
        // L + 216, T + 208 is where editLadderJoinPassword opens its entry, so the stored text and
        // the live one share a place in the box.
        if (!entryOpen(lobbyEditing.joinPassword)) {
            setTextColor(1, 1, 1, 1);
            drawText(L + 216, T + 208, fieldText(s.joinPassword, sizeof s.joinPassword));
        }
    }
    // Drawn over the list and any prompt. While joining is set, onlineLobbyMouse also sends this
    // page's clicks to the cancel handler instead of the list.
    if (s.joining) joiningBox();
    drawFrameCorners(p.left, p.top, p.right, p.bottom);
}

// The picture has the name of its folder: a map called "abc" is looked up as "stage/abc/abc". An
// index outside the map table sets the texture to -1, so the previous map's picture is not kept.
void loadLadderMapPreview() {
    const int map = onlineRoomSettings.mapIndex;
    if (map < 0 || map >= mapCount) {
        ladderPreviewTexture = -1;
        return;
    }
    const std::string name = std::string("stage/") + mapInfo[map].name + "/" + mapInfo[map].name;
    ladderPreviewTexture = interfaceTextureIdBy(name.c_str());
}

void drawLadderMapPreview() {
    // Code that changes the map raises previewReload, and the texture is looked up here on the
    // next draw. Clearing the flag keeps the lookup from being repeated on every frame.
    if (ladderRooms.previewReload) {
        loadLadderMapPreview();
        ladderRooms.previewReload = 0;
    }
    const Rect& r = createRoomRects[CREATE_ROOM_PREVIEW];
    // A customized room has no single map to show, so a dark box with a word replaces the picture;
    // the yellow frame is common to both.
    if (onlineRoomSettings.roomCustomize) {
        shape(0, 0, 0, 0.4f);
        drawRect(r.left, r.top, r.right, r.bottom, 1);
        setTextColor(1, 1, 0, 1);
        drawTextMediumCentered(r.left, r.top + 56, r.right, "CUSTOM");
    } else {
        glColor4f(1, 1, 1, 1);
        drawImage(r.left, r.top, r.right, r.bottom, ladderPreviewTexture);
    }
    shape(1, 1, 0, 1);
    drawRect(r.left, r.top, r.right, r.bottom, 0);
}

void drawCreateRoomPage() {
    begin2D();
    const RoomSettings& d = onlineRoomSettings;
    const Rect& p = lobbyPanels.createRoom;
    const int L = p.left, T = p.top, R = p.right;
    panelPicture(p);
    pageTitle(L + 32, T + 16, kCreateTitle);
    cyanLine(L + 16, T + 40, R - 16);
    colourA();
    // The rows are 34 pixels apart, from T + 50 to T + 288, and the heights in the values table
    // below follow the same steps.
    for (int i = 0; i < 8; ++i) drawText(L + 64, T + 50 + 34 * i, line(kCreateLabel + i));

    // Left, top, right and bottom of each value's box, as offsets from the panel's corner and in
    // the order of the labels. The map's box is 36 high instead of 22, and its description starts
    // higher, at T + 111, than the row's usual T + 118.
    static const int boxes[8][4] = {{159, 47, 423, 69},   {159, 81, 239, 103},  {159, 109, 399, 145},
                                    {159, 149, 239, 171}, {159, 183, 239, 205}, {159, 217, 399, 239},
                                    {159, 251, 239, 273}, {159, 285, 239, 307}};
    for (const auto& b : boxes) outlinedBox(L + b[0], T + b[1], L + b[2], T + b[3], {0, 0, 0, 0.4f}, {0, 1, 1, 0.5f});

    char title[40], maxPlayers[16], frag[16], time[16];
    // The precision stops the read at the end of the field even if the title fills it without a
    // terminator; snprintf then cuts the copy to 39 characters.
    std::snprintf(title, sizeof title, "%.*s", static_cast<int>(sizeof d.roomTitle), d.roomTitle);
    std::snprintf(maxPlayers, sizeof maxPlayers, "%d", d.maxPlayers);
    std::snprintf(frag, sizeof frag, "%d", d.roomFragLimit);
    std::snprintf(time, sizeof time, "%d", d.roomTimeLimit);
    const char* password = stars(d.roomPassword, sizeof d.roomPassword);
    char passwordText[16];
    // Copied at once, so the table does not depend on how long the pointer from stars stays valid.
    // The copy holds 15 asterisks, more than the 8 characters the entry accepts.
    std::snprintf(passwordText, sizeof passwordText, "%s", password);
    // A row with shown false is skipped because the shell is drawing its live entry there;
    // hoverable false means the value is drawn but never highlighted.
    struct Value {
        int control, y;
        const char* text;
        bool shown, hoverable;
    };
    // Each row is tied to the control number that createRoomPageButtonAt reports. The players row
    // is fixed text, and the map stops reacting to the cursor once the room is customized.
    const Value values[] = {
        {CREATE_ROOM_TITLE, T + 50, title, !entryOpen(lobbyEditing.roomTitle), true},
        {CREATE_ROOM_PASSWORD, T + 84, passwordText, !entryOpen(lobbyEditing.roomPassword), true},
        {CREATE_ROOM_MAP, d.roomCustomize ? T + 118 : T + 111, d.roomCustomize ? "CUSTOM" : mapTextOf(d.mapIndex), true,
         d.roomCustomize == 0},
        {CREATE_ROOM_MAX_PLAYERS, T + 152, maxPlayers, true, true},
        {CREATE_ROOM_PLAYERS, T + 186, line(kPlayersLine), true, false},
        {CREATE_ROOM_GAME_TYPE, T + 220, typeLine(kFirstCreateTypeLine, d.roomGameType), true, true},
        {CREATE_ROOM_FRAG_LIMIT, T + 254, frag, true, true},
        {CREATE_ROOM_TIME_LIMIT, T + 288, time, true, true},
    };
    // An open entry or a refused room suppresses the value highlights and the map arrows. The
    // Create, Cancel and map-list buttons test only textEntryActive.
    const bool quiet = textEntryActive || ladderRooms.roomRefused;
    const int hover = createRoomPageButtonAt(menuCursorX, menuCursorY);
    for (const Value& v : values) {
        if (!v.shown) continue;
        setTextColor(1, 1, 1, 1);
        drawText(L + 164, v.y, v.text);
        if (quiet || !v.hoverable || hover != v.control) continue;
        // The hover effect is a drop shadow: near-black text covers the white one, then orange
        // text is drawn one pixel up and to the left.
        setTextColor(0.01f, 0.01f, 0.01f, 1);
        drawText(L + 164, v.y, v.text);
        setTextColor(1, 0.8f, 0, 1);
        drawText(L + 163, v.y - 1, v.text);
    }

    for (int k = 0; k < 2; ++k) {
        const Rect& r = createRoomRects[CREATE_ROOM_CREATE + k];
        button(r, !textEntryActive && hover == CREATE_ROOM_CREATE + k, kCreateLabelButton + k);
    }
    drawLadderMapPreview();
    const Rect& previous = createRoomRects[CREATE_ROOM_PREVIOUS_MAP];
    const Rect& next = createRoomRects[CREATE_ROOM_NEXT_MAP];
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1, 1, 1, 1);
    drawLeftArrowButton(previous.left, previous.top, previous.right, previous.bottom,
                        !quiet && hover == CREATE_ROOM_PREVIOUS_MAP);
    drawRightArrowButton(next.left, next.top, next.right, next.bottom, !quiet && hover == CREATE_ROOM_NEXT_MAP);
    const Rect& list = createRoomRects[CREATE_ROOM_MAP_LIST];
    // Stays dark while the custom map list is already open, as that list takes the page's input
    // then.
    const bool listLit = !textEntryActive && !customMapListOpen && hover == CREATE_ROOM_MAP_LIST;
    glColor4f(1, 1, 1, listLit ? 1.0f : 0.4f);
    drawButton(list.left, list.top, list.right, list.bottom, listLit ? 1 : 0);
    glDisable(GL_TEXTURE_2D);
    if (listLit)
        setTextColor(1, 1, 1, 1);
    else
        setTextColor(0.3f, 0.7f, 0.7f, 1);
    drawTextMediumCentered(list.left, T + 251, list.right, line(kCustomMapListLabel));
    drawFrameCorners(p.left, p.top, p.right, p.bottom);
}
