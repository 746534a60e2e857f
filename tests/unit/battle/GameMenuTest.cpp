// The in-game menu through the logic frame: its pages, the cursor over the shown items, the
// choices, and its drawing.
#include <algorithm>
#include <cstring>

#include "battle/BattleMessage.h"
#include "battle/GameMenu.h"
#include "shell/TextEntry.h"
#include "tests/unit/battle/HudFixture.h"

namespace {

// Fixture that drives the menu by setting command fields and running logic frames, then reads the
// result from the console's state or from the texts drawn. The helpers leave the menu as it is
// between calls, so a test can go through several pages in a row.
class GameMenu : public HudTest {
protected:
    // Opens the menu by its key and waits out the input delay.
    void openByKey() {
        // The command is set directly, so no key binding takes part. A failed ASSERT here leaves
        // only this helper, and the test itself runs on.
        console->commands.menuRequest = 1;
        frame();
        ASSERT_TRUE(console->menuOpen);
        settle();
    }
    // Must follow each opening of a page before a key is pressed, because keys that come sooner
    // are dropped.
    void settle() { runFor(kMenuInputDelay); }
    // The member pointer lets one helper press any command. It doesn't wait afterwards: cursor
    // moves may follow each other frame by frame, since the input delay runs from the opening of a
    // page and not from the last key.
    void press(int32_t ConsoleCommands::*key) {
        console->commands.*key = 1;
        frame();
    }
    // Draws the menu anew and gives its texts in drawing order, title first, so one comparison
    // checks wording, order and which items are left out. Checks through text() that follow read
    // this same drawing.
    std::vector<std::string> menuTexts() {
        draw([](Console& c) { c.drawMenu(); });
        std::vector<std::string> out;
        for (const HudText& t : texts()) out.push_back(t.text);
        return out;
    }
};

TEST_F(GameMenu, NetworkGameWithoutTeamsSkipsTheTeamItemBothWays) {
    startPlay(1);
    openByKey();
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"MENU", "JOIN", "RECORD", "HELP", "QUIT"}));
    // The title rises 20 for each item shown: four items put it at 160, five at 140 and two at
    // 200, which is 240 - 20 * items.
    EXPECT_FLOAT_EQ(text("MENU").y, 160);
    EXPECT_EQ(console->menuItem, MENU_ITEM_JOIN);
    press(&ConsoleCommands::menuDown);
    EXPECT_EQ(console->menuItem, MENU_ITEM_RECORD);
    press(&ConsoleCommands::menuUp);
    EXPECT_EQ(console->menuItem, MENU_ITEM_JOIN);
    // JOIN is the first item shown, so going up wraps round to QUIT, and the next press down wraps
    // back.
    press(&ConsoleCommands::menuUp);
    EXPECT_EQ(console->menuItem, MENU_ITEM_QUIT);
    press(&ConsoleCommands::menuDown);
    EXPECT_EQ(console->menuItem, MENU_ITEM_JOIN);
}

TEST_F(GameMenu, NetworkTeamPlayerSeesSpectatorAndTeam) {
    startPlay(1, 1);
    // Being on a team turns the first item's text from JOIN into SPECTATOR; its item number stays
    // MENU_ITEM_JOIN.
    console->setLocalPlayerTeamBy(0);
    openByKey();
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"MENU", "SPECTATOR", "TEAM", "RECORD", "HELP", "QUIT"}));
    EXPECT_FLOAT_EQ(text("MENU").y, 140);
    // One step down lands on TEAM here, where a game without teams goes straight on to RECORD.
    press(&ConsoleCommands::menuDown);
    EXPECT_EQ(console->menuItem, MENU_ITEM_TEAM);
}

TEST_F(GameMenu, SinglePlayWithATeamShowsHelpAndQuitLower) {
    startPlay(0);
    joinNow();
    console->commands.menuRequest = 1;
    frame();
    settle();
    EXPECT_EQ(console->menuItem, MENU_ITEM_QUIT);  // an entered player's menu opens on QUIT
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"MENU", "HELP", "QUIT"}));
    EXPECT_FLOAT_EQ(text("MENU").y, 200);
    EXPECT_FLOAT_EQ(text("HELP").y, 240);
    // With only two items shown, down from the last one wraps to HELP, passing over the hidden
    // ones.
    press(&ConsoleCommands::menuDown);
    EXPECT_EQ(console->menuItem, MENU_ITEM_HELP);
    press(&ConsoleCommands::menuUp);
    EXPECT_EQ(console->menuItem, MENU_ITEM_QUIT);
    // The world stands still under a single player's menu.
    const float age = actor(0).age;
    // The ages are compared exactly, so even one frame that moved the actor on would show.
    frames(3);
    EXPECT_EQ(actor(0).age, age);
}

TEST_F(GameMenu, KeysWithinAQuarterSecondAreIgnored) {
    startPlay(1);
    // openByKey() would wait out the very delay under test, so the menu is opened by hand.
    console->commands.menuRequest = 1;
    frame();
    loadSounds({9});
    frames(2);
    // This press falls in the third frame after the opening and is dropped without moving the
    // cursor or making a sound. The next one falls in the sixth and counts, so the delay ends
    // between the two.
    press(&ConsoleCommands::menuDown);
    EXPECT_EQ(console->menuItem, MENU_ITEM_JOIN);
    EXPECT_TRUE(soundsPlayed().empty());
    frames(2);
    press(&ConsoleCommands::menuDown);
    EXPECT_EQ(console->menuItem, MENU_ITEM_RECORD);
    EXPECT_EQ(soundsPlayed(), std::vector<int>{9});
}

TEST_F(GameMenu, SpectatorInNetworkPlayCountsADeathAndClearsTheFrags) {
    startPlay(1);
    joinNow();
    // Both frag counts start above zero so that their clearing can be seen; deaths go from 2 to 3,
    // the price of leaving the battle.
    actor(0).frags = 4;
    actor(0).reportedFrags = 4;
    actor(0).deaths = 2;
    console->commands.menuRequest = 1;
    frame();
    settle();
    // An entered player's menu opens on QUIT, so the cursor is put on the first item by hand.
    console->menuItem = MENU_ITEM_JOIN;
    // The channel is opened just before the choice, so it catches what that one frame sends. The
    // types are read before it closes.
    openChannelAs(0);
    press(&ConsoleCommands::menuSelect);
    const std::vector<int> sent = sentTypes(0);
    closeChannel();
    EXPECT_FALSE(console->menuOpen);
    EXPECT_FALSE(console->stage.isActorUsedBy(0));
    EXPECT_EQ(console->localTeam, -1);
    EXPECT_EQ(actor(0).frags, 0);
    EXPECT_EQ(actor(0).reportedFrags, 0);
    EXPECT_EQ(actor(0).deaths, 3);
    EXPECT_EQ(console->followedPlayer, -1);
    EXPECT_STREQ(console->centerMessage, "YOU ARE A SPECTATOR NOW.");
    EXPECT_NE(std::find(sent.begin(), sent.end(), BMSG_CHANGE_TEAM), sent.end()) << "the others learn it";
}

TEST_F(GameMenu, TeamPageJoinsOrOnlyClosesForTheOwnTeam) {
    startPlay(1, 1);
    frame();  // the emblem starts going out
    // A send position equal to the pixel count leaves nothing of the emblem to send. The frame
    // above has to run first, as it begins the sending.
    console->stage.actorType[0].emblemSendPosition = ActorType::kEmblemPixelCount;
    // Three members against one makes team 1 the smaller, so the page must open with its cursor on
    // item 1. On this page the item number is the team's index.
    console->teamMemberCount[0] = 3;
    console->teamMemberCount[1] = 1;
    openByKey();
    press(&ConsoleCommands::menuSelect);  // JOIN opens the team page on the smaller team
    ASSERT_EQ(console->menuPage, MENU_PAGE_TEAM);
    EXPECT_EQ(console->menuItem, 1);
    // The team page has just opened, so its own input delay must pass before the choice counts.
    settle();
    openChannelAs(0);
    press(&ConsoleCommands::menuSelect);
    std::vector<int> sent = sentTypes(0);
    closeChannel();
    EXPECT_FALSE(console->menuOpen);
    EXPECT_EQ(console->localTeam, 1);
    EXPECT_EQ(console->preferredTeam, 1);
    EXPECT_NE(std::find(sent.begin(), sent.end(), BMSG_JOIN_TEAM), sent.end());
    EXPECT_TRUE(console->stage.isActorUsedBy(0));  // placed in that frame

    // The same team again: nothing but the closing.
    console->openMenuBy(MENU_PAGE_TEAM, 1);
    settle();
    // Leaving the battle costs a death, as the spectator test shows, so an unchanged count proves
    // that choosing the own team again did not take the player out.
    const int deaths = actor(0).deaths;
    openChannelAs(0);
    press(&ConsoleCommands::menuSelect);
    sent = sentTypes(0);
    closeChannel();
    EXPECT_FALSE(console->menuOpen);
    EXPECT_FALSE(console->spawnRequested);
    EXPECT_EQ(std::find(sent.begin(), sent.end(), BMSG_JOIN_TEAM), sent.end());
    EXPECT_EQ(std::find(sent.begin(), sent.end(), BMSG_CHANGE_TEAM), sent.end());
    EXPECT_EQ(actor(0).deaths, deaths);
}

TEST_F(GameMenu, AnEmptyFileNameRecordsNothing) {
    startPlay(1);
    openByKey();
    console->menuItem = MENU_ITEM_RECORD;
    press(&ConsoleCommands::menuSelect);
    ASSERT_EQ(console->menuPage, MENU_PAGE_FILE_NAME);
    EXPECT_TRUE(textEntryActive);
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"INPUT FILE NAME"}));
    // An empty buffer with the entry no longer active is what the menu finds after Enter. The
    // frames in settle() let it notice the end of the entry and close.
    editBuffer[0] = 0;
    textEntryActive = 0;  // Enter on an empty line
    settle();
    EXPECT_FALSE(console->menuOpen);
    EXPECT_FALSE(console->isRecording);
    EXPECT_EQ(gameTextLine[0], 0);
}

TEST_F(GameMenu, ANameStartsARecordingWhichTheSameItemStops) {
    startPlay(1);
    openByKey();
    console->menuItem = MENU_ITEM_RECORD;
    press(&ConsoleCommands::menuSelect);
    ASSERT_EQ(console->menuPage, MENU_PAGE_FILE_NAME);
    // The typed name is stored as it is, while the file goes to the AutoPlay folder with .ape
    // added: "duel" becomes AutoPlay/duel.ape.
    std::snprintf(editBuffer, sizeof editBuffer, "duel");
    textEntryActive = 0;  // Enter
    settle();
    EXPECT_FALSE(console->menuOpen);
    ASSERT_TRUE(console->isRecording);
    EXPECT_STREQ(console->recordName, "duel");
    EXPECT_TRUE(std::filesystem::exists(dir.file("AutoPlay/duel.ape")));

    openByKey();
    // Starting and stopping share one item number; only the text drawn for it changes while a
    // recording runs.
    console->menuItem = MENU_ITEM_RECORD;
    const std::vector<std::string> texts = menuTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "STOP RECORDING"), texts.end());
    press(&ConsoleCommands::menuSelect);
    EXPECT_FALSE(console->isRecording);
    EXPECT_FALSE(console->menuOpen);
}

// The key that ends a line's entry is still down for a frame or more once the entry has let
// go of the keyboard, at the slowest frames too: Return must not open a chat line as well, nor
// Escape call the menu again; the next press of the menu key opens it.
TEST_F(GameMenu, TheKeyThatEndsALineDoesNothingElse) {
    constexpr int kReturn = 28, kEscape = 1;
    // The keys that end a line are also bound to talk and to the menu. Without these bindings a
    // held key could not set off a second action, and the test would prove nothing.
    bind(ACTION_TALK, kReturn);
    bind(ACTION_CALL_MENU, kEscape);
    // A frame of the battle driver: its guard counts down, the keys are read, the logic runs.
    const auto gameFrame = [&] {
        // Clamped at zero so the guard can't run negative. It counts down before the keys are
        // read, so a guard that runs out in a frame no longer covers that frame's keys.
        console->chatGuardTimer = std::max(0.0f, console->chatGuardTimer - console->frameTime);
        console->readGameInput();
        frame();
    };
    // Only Return on a file name starts a recording. Escape must drop the name although the buffer
    // holds "duel", and a chat line never records.
    const struct {
        bool chat;  // a chat line, else a recording's name
        int ending;
        int records;
    } cases[] = {{false, kReturn, 1}, {false, kEscape, 0}, {true, kReturn, 0}};
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << (t.chat ? "chat line, key " : "file name, key ") << t.ending);
        startPlay(1);
        if (t.chat) {
            console->commands.talk = 1;
            frame();
            ASSERT_EQ(console->chatMode, 1);
        } else {
            openByKey();
            console->menuItem = MENU_ITEM_RECORD;
            press(&ConsoleCommands::menuSelect);
            ASSERT_EQ(console->menuPage, MENU_PAGE_FILE_NAME);
        }
        settle();
        ASSERT_TRUE(textEntryActive);
        // Long frames make a timed guard run out after few of them. The eight frames below cover
        // 8/15, about 0.53 seconds, with the key held all the while.
        console->frameTime = 1.0f / 15.0f;
        std::snprintf(editBuffer, sizeof editBuffer, "duel");
        // The key goes down before the entry closes and stays down, so the game's key reading
        // meets a key that is already held.
        key(t.ending, true);
        closeEditField(t.ending == kReturn ? 1 : 0);
        for (int i = 0; i < 8; ++i) gameFrame();
        EXPECT_FALSE(console->menuOpen);
        EXPECT_EQ(console->chatMode, 0);
        EXPECT_FALSE(textEntryActive);
        EXPECT_EQ(console->isRecording, t.records);
        // One frame has to see the key up, so that the press of Escape after it counts as a new
        // one, also in the case where Escape ended the line.
        key(t.ending, false);
        gameFrame();
        key(kEscape, true);
        gameFrame();
        key(kEscape, false);
        EXPECT_TRUE(console->menuOpen) << "the menu key works again";
        // The first case leaves a recording running, which would spoil the isRecording check of
        // the next.
        console->stopRecording();
    }
}

TEST_F(GameMenu, AJoinerWithoutASlotOnlyGetsTheQuitPage) {
    startPlay(1, 0, 1);
    console->commands.menuRequest = 1;
    frame();
    EXPECT_EQ(console->menuPage, MENU_PAGE_QUIT);
    // Even a direct call for another page ends on the quit page, and the cursor goes to 0, not to
    // the 1 asked for.
    console->openMenuBy(MENU_PAGE_TEAM, 1);
    EXPECT_EQ(console->menuPage, MENU_PAGE_QUIT);
    EXPECT_EQ(console->menuItem, 0);
    settle();
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"QUIT", "YES", "NO"}));
    // The cursor still stands on item 0, which is YES on this page.
    press(&ConsoleCommands::menuSelect);
    EXPECT_FALSE(console->menuOpen);
    EXPECT_TRUE(console->gameEnded);  // YES left the request for the end of the game
}

TEST_F(GameMenu, HelpAndBackClose) {
    startPlay(1);
    openByKey();
    // Back on the main page closes the whole menu, and the key can open it again right after.
    press(&ConsoleCommands::menuBack);
    EXPECT_FALSE(console->menuOpen);
    openByKey();
    console->menuItem = MENU_ITEM_HELP;
    press(&ConsoleCommands::menuSelect);
    EXPECT_FALSE(console->menuOpen);
    EXPECT_TRUE(console->helpShown);
}

TEST_F(GameMenu, RetryStartsTheMissionAgainOrLeaves) {
    // Item 0 is YES and item 1 is NO. Each round starts a new play, since the choice changes the
    // mode.
    for (int item : {0, 1}) {
        startPlay(0);
        progress = 0;
        console->stage.mapNumber = 0;
        console->stage.missionTime = 77;
        console->stage.startPoint = {{1, 2, 3}, 40, 50};
        console->openMenuBy(MENU_PAGE_RETRY, 0);
        EXPECT_EQ(menuTexts(), (std::vector<std::string>{"MISSION FAILED, RETRY", "YES", "NO"}));
        settle();
        console->menuItem = item;
        console->commands.menuSelect = 1;
        // Called directly instead of through frame(), so the mode and the request can be checked
        // just as the menu leaves them, before other logic uses them up.
        console->processMenu();
        EXPECT_FALSE(console->menuOpen);
        // The item number doubles as the expected value: YES (0) leaves no menu request and NO (1)
        // leaves one.
        EXPECT_EQ(console->commands.menuRequest, item);
        // YES loads the stage again, as a new start does: the lost battle spent the mission's
        // triggers and took its raiders off.
        EXPECT_EQ(console->mode, item == 0 ? 1 : 2);
        if (item == 0) {
            EXPECT_EQ(console->modeFrameCount, 0);
        }
        // No frame ran to use up the commands, so they are cleared before the next round.
        console->clearCommands();
    }
}

TEST_F(GameMenu, RowsFadeInAndSitOnFramedPanels) {
    startPlay(1);
    console->openMenuBy(MENU_PAGE_QUIT, 1);
    // Half of the quarter-second fade gives every row an alpha of 0.5. The colours tell the rows
    // apart: white for the title, yellowish for NO under the cursor and grey for YES.
    console->menuTimer = 0.125f;
    draw([](Console& c) { c.drawMenu(); });
    EXPECT_EQ(text("QUIT").color, argbOf(1, 1, 1, 0.5f));
    EXPECT_EQ(text("NO").color, argbOf(1, 1, 0.5f, 0.5f));
    EXPECT_EQ(text("YES").color, argbOf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(text("YES").y, 240);

    // The rectangle given is the inside of the panel, and the frame adds 32 on each side: 224 - 32
    // = 192 on the left and 416 + 32 = 448 on the right.
    draw([](Console& c) { c.drawPanelBy(224, 240, 416, 256); });
    const auto q = quads();
    ASSERT_EQ(q.size(), 9u);
    const float xs[4] = {192, 224, 416, 448}, ys[4] = {208, 240, 256, 288};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The quads come row by row, three to a row. Each takes a texture cell an eighth wide
            // and high, so r = 2, c = 1 covers u from 0.125 to 0.25 and v from 0.25 to 0.375.
            const HudQuad& cell = q[static_cast<size_t>(r * 3 + c)];
            EXPECT_FLOAT_EQ(cell.left, xs[c]);
            EXPECT_FLOAT_EQ(cell.right, xs[c + 1]);
            EXPECT_FLOAT_EQ(cell.top, ys[r]);
            EXPECT_FLOAT_EQ(cell.bottom, ys[r + 1]);
            EXPECT_TRUE(near(cell.u0, c * 0.125f) && near(cell.v0, r * 0.125f)) << r << " " << c;
            EXPECT_TRUE(near(cell.u1, (c + 1) * 0.125f) && near(cell.v1, (r + 1) * 0.125f));
        }
}

}  // namespace
