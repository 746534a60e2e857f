// The in-game menu's input: opening a page, moving over its items and acting on the chosen one.
#include "battle/GameMenu.h"
#include "engine/SoundTable.h"
#include "shell/InterfaceText.h"
#include "shell/TextEntry.h"
#include "world/Console.h"

namespace {
// Runs the in-game menu as a small state machine over the open flag, the page and the chosen item.
// Opening a page sets these and restarts a timer; processing then takes the frame's up, down,
// select and back commands, moves the item or acts on it, and closes the menu or opens another
// page. Its results are mostly requests, such as joining, spawning or leaving, left in the
// Console's fields for others to carry out. Team changes in network play are also announced and
// queued as events.
constexpr int kSoundMenu = 9;

bool isPlayerSlot(int slot) { return slot >= 0 && slot < Stage::kPlayerCount; }

// A change of team or a spectator's leave counts as a death and starts the score again.
void countTeamLeave(Console& c, Actor& local) {
    // The statistics are added first, while the frags about to be cleared are still there.
    if (c.isLadderGame) c.addPlayStatistics();
    local.reportedFrags = 0;
    local.frags = 0;
    local.deaths += 1;
}
}  // namespace

// The only place where the menu is opened, so page, item and timer change together.
void Console::openMenuBy(int page, int item) {
    // A joining station without a slot can only leave.
    if (localPlayerIndex == -1) {
        page = MENU_PAGE_QUIT;
        item = 0;
    }
    menuOpen = 1;
    menuPage = page;
    menuItem = item;
    // Starting from 0 keeps the key press that opened this page from acting on it at once.
    menuTimer = 0.0f;
}

// Opens the team page with a likely choice already marked: in network play the preferred team's
// slot, otherwise the side with fewer members. Equal sides mark slot 0.
void Console::openTeamPage() {
    int item;
    if (playKind != 0 && preferredTeam >= 0)
        item = getTeamSlotBy(preferredTeam) != 0 ? 1 : 0;
    else
        item = teamMemberCount[0] > teamMemberCount[1] ? 1 : 0;
    openMenuBy(MENU_PAGE_TEAM, item);
}

void Console::processMenu() {
    ConsoleCommands& c = commands;
    // Commands are ignored, and no sound is played, until the page has been open for the delay.
    if (menuTimer >= kMenuInputDelay) {
        const bool network = playKind != 0;
        const bool hasLocal = isPlayerSlot(localPlayerIndex);
        // Null without a usable slot, so the uses below depend on hasLocal or on a test of the
        // pointer.
        Actor* local = hasLocal ? &stage.actorPool[localPlayerIndex] : nullptr;
        switch (menuPage) {
        case MENU_PAGE_MAIN: {
            // The team item can be reached only in a team game and once the player has a team.
            const bool teamItem = stage.isTeamGame && localTeam >= 0;
            if (network) {
                if (c.menuUp) {
                    static const int up[5] = {4, 0, 1, 2, 3};
                    // Goes one item back, from 0 round to 4. Without the team item the step from 2
                    // goes to 0 and passes over 1; an item out of range goes to 0.
                    menuItem = menuItem == 2 && !teamItem ? 0 : menuItem >= 0 && menuItem < 5 ? up[menuItem] : 0;
                }
                if (c.menuDown) {
                    static const int down[5] = {1, 2, 3, 4, 0};
                    // The same round forwards: without the team item, 0 is followed by 2.
                    menuItem = menuItem == 0 && !teamItem ? 2 : menuItem >= 0 && menuItem < 5 ? down[menuItem] : 0;
                }
            } else {
                // Single play shows START (before joining), HELP and QUIT.
                if (c.menuUp) {
                    // Once the player has joined, START drops out of the round and the steps go
                    // between HELP and QUIT.
                    if (menuItem == MENU_ITEM_HELP)
                        menuItem = localTeam < 0 ? MENU_ITEM_JOIN : MENU_ITEM_QUIT;
                    else if (menuItem == MENU_ITEM_QUIT)
                        menuItem = MENU_ITEM_HELP;
                    else
                        menuItem = MENU_ITEM_QUIT;
                }
                if (c.menuDown) {
                    if (menuItem == MENU_ITEM_JOIN)
                        menuItem = MENU_ITEM_HELP;
                    else if (menuItem == MENU_ITEM_QUIT)
                        menuItem = localTeam < 0 ? MENU_ITEM_JOIN : MENU_ITEM_HELP;
                    else
                        menuItem = MENU_ITEM_QUIT;
                }
            }
            if (c.menuSelect) {
                switch (menuItem) {
                case MENU_ITEM_JOIN:
                    // The first item has two meanings: it joins while the player has no team, and
                    // later it makes the player a spectator.
                    if (localTeam < 0) {
                        if (stage.isTeamGame) {
                            openTeamPage();
                        } else {
                            joinRequested = 1;
                            menuOpen = 0;
                        }
                        break;
                    }
                    // SPECTATOR
                    if (hasLocal) stage.removeActorBy(localPlayerIndex);
                    // Single play keeps the local team, so only a network player has to join anew.
                    if (network) localTeam = -1;
                    isLocalActorPlaced = 0;
                    if (network && local) {
                        setLocalPlayerTeamBy(-1);
                        local->team = -1;
                        // Team and score are cleared before the king is elected, so the election
                        // comes after the player has left.
                        countTeamLeave(*this, *local);
                        announceTeamChangeBy(localPlayerIndex, -1);
                        queueChangeTeamEventBy(localPlayerIndex, -1, localPlayerName);
                        electKing();
                        followedPlayer = -1;
                    }
                    setCenterMessageBy("YOU ARE A SPECTATOR NOW.");
                    menuOpen = 0;
                    break;
                case MENU_ITEM_TEAM:
                    // Marks the smaller side without regard to the preferred team, unlike the page
                    // opened on joining.
                    openMenuBy(MENU_PAGE_TEAM, teamMemberCount[0] > teamMemberCount[1] ? 1 : 0);
                    break;
                case MENU_ITEM_RECORD:
                    // The item works as a switch: it ends a running recording or asks for the name
                    // of a new one.
                    if (isRecording) {
                        stopRecording();
                        menuOpen = 0;
                    } else {
                        openMenuBy(MENU_PAGE_FILE_NAME, 0);
                        // The file name page waits for this entry to finish, so the two are
                        // started together.
                        openGameTextEntry(0, 0, kRecordNameLength);
                    }
                    break;
                case MENU_ITEM_HELP:
                    helpShown = 1;
                    menuOpen = 0;
                    break;
                case MENU_ITEM_QUIT:
                    openMenuBy(MENU_PAGE_QUIT, 0);
                    break;
                default:
                    break;
                }
            } else if (c.menuBack) {
                menuOpen = 0;
            }
            break;
        }
        case MENU_PAGE_TEAM:
            // Two items need no table; if both directions come in one frame, down wins.
            if (c.menuUp) menuItem = 0;
            if (c.menuDown) menuItem = 1;
            if (c.menuSelect) {
                const int slot = menuItem == 1 ? 1 : 0;
                int team;
                if (network) {
                    team = teamSlots[slot];
                    // A slot without a team changes no preference, and the tests below then end
                    // without a join.
                    if (team >= 0) preferredTeam = team;
                } else {
                    // Single play: the player is team 0 in the colour chosen.
                    team = 0;
                    joinRequested = 1;
                    preferredTeam = 0;
                    // Team 0 may stand in one slot only. Choosing blue with slots 0 and 1 holding
                    // 0 and 1 frees the first and gives -1 and 0.
                    if (teamSlots[1 - slot] == 0) teamSlots[1 - slot] = -1;
                    teamSlots[slot] = 0;
                }
                // Read before the new team is set below, so that a first join can be told from a
                // change.
                const int had = hasLocal ? stage.actorType[localPlayerIndex].team : -1;
                // Choosing the team one already has costs nothing and only closes the menu.
                if (team >= 0 && hasLocal && had != team) {
                    // Leaving a team costs a death and the score; a first join costs neither.
                    if (had >= 0) {
                        countTeamLeave(*this, *local);
                        electKing();
                        announceTeamChangeBy(localPlayerIndex, team);
                        queueChangeTeamEventBy(localPlayerIndex, team, localPlayerName);
                    } else {
                        announceJoinBy(localPlayerIndex, team);
                        queueJoinTeamEventBy(localPlayerIndex, team, localPlayerName);
                    }
                    setLocalPlayerTeamBy(team);
                    spawnRequested = 1;
                }
                menuOpen = 0;
            } else if (c.menuBack) {
                menuOpen = 0;
            }
            break;
        case MENU_PAGE_FILE_NAME:
            // The menu commands do nothing here; the page stays until the text entry has ended.
            if (!textEntryActive) {
                closeGameTextEntry();
                // An empty name records nothing.
                if (gameTextLine[0] != '\0') startRecordingBy(gameTextLine);
                menuOpen = 0;
            }
            break;
        case MENU_PAGE_RETRY:
            if (c.menuUp) menuItem = 0;
            if (c.menuDown) menuItem = 1;
            if (c.menuSelect) {
                // Item 1 leaves the battle, item 0 tries the mission again.
                if (menuItem == 1) {
                    c.menuRequest = 1;
                } else {
                    // The mission starts over as a new start does: the lost battle fired its
                    // triggers and took its raiders off, so the stage is loaded again. The
                    // loading sets the clock to 0, the camera on the start point and the music.
                    mode = 1;
                    modeFrameCount = 0;
                }
                menuOpen = 0;
            }
            break;
        case MENU_PAGE_QUIT:
            if (c.menuUp) menuItem = 0;
            if (c.menuDown) menuItem = 1;
            // Item 0 confirms; item 1 or back only closes the page.
            if (c.menuSelect && menuItem == 0) c.menuRequest = 1;
            if (c.menuSelect || c.menuBack) menuOpen = 0;
            break;
        default:
            menuOpen = 0;
            break;
        }
        // One sound a frame answers a command, whether or not it moved the item.
        if (c.menuUp || c.menuDown || c.menuSelect || c.menuBack) playSoundBy(kSoundMenu, 100);
    }
    // Runs on outside the delay test, as the delay would otherwise never pass.
    menuTimer += frameTime;
}
