/*
 * Checks the services the console offers around a stage: message log, chat and macros, ranking,
 * king and commander election, team colour slots, announcements, queued events, stage music and
 * kill lines. A test builds the console with make(), sets actor and console fields directly, calls
 * a service, then reads back the fields, the shown lines and the recorded sounds. Files that the
 * console loads have to be written before make(). The play kind has to be set before
 * resetTeamSlots(), which fills the slots according to it.
 */
#include <cstring>
#include <filesystem>

#include "engine/ByteOrder.h"
#include "engine/MathFunction.h"

#include "net/PacketChannel.h"
#include "net/SessionMessages.h"
#include "platform/textinput/TextConversion.h"
#include "tests/support/WorldFiles.h"
#include "world/ComponentRecords.h"
#include "tests/unit/world/WorldTestSupport.h"

namespace {
using Services = ConsoleWorld;

void setScore(Actor& a, int team, int frags, int deaths) {
    a.team = team;
    a.frags = frags;
    a.deaths = deaths;
}
}  // namespace

TEST_F(Services, TheLogKeepsFiveLinesAndAgesOneOutPerCall) {
    make();
    // The argument is how long a line lasts: with 10 seconds, ageing by 9 keeps the five lines and
    // one second more lets them run out.
    console->resetMessageLogBy(10.0f);
    for (int i = 1; i <= 6; ++i) console->addMessageBy(i % 5, "line %d", i);
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"line 2", "line 3", "line 4", "line 5", "line 6"}));
    EXPECT_EQ(console->messageReadCount, 1);
    EXPECT_EQ(console->messageBoxTimer, 5.0f);
    EXPECT_EQ(console->messageLog[5 % 5].color, 1);

    console->ageMessagesBy(9.0f);
    EXPECT_EQ(shownLines().size(), 5u);
    console->ageMessagesBy(1.0f);  // every line has run out: one leaves per call
    EXPECT_EQ(shownLines().front(), "line 3");
    // No time passes here, yet a line leaves: the remaining ones had already run out and were
    // waiting for their turn.
    console->ageMessagesBy(0.0f);
    EXPECT_EQ(shownLines().front(), "line 4");

    // The seventh line, so it lands in entry 1; its 400 characters are cut to 255.
    console->addMessageBy(0, "%s", std::string(400, 'w').c_str());
    EXPECT_EQ(std::strlen(console->messageLog[6 % 5].text), 255u);
    console->setCenterMessageBy("FIGHT!");
    EXPECT_STREQ(console->centerMessage, "FIGHT!");
    EXPECT_EQ(console->centerMessageTimer, 2.0f);
    // The reset also ends the centre message, whose timer was still at 2 seconds.
    console->resetMessageLogBy(60.0f);
    EXPECT_TRUE(shownLines().empty());
    EXPECT_EQ(console->centerMessageTimer, 0.0f);
}

// The result tells the caller what became of the text: -1 when a macro was stored, 1 when one was
// expanded into out, 0 when the text is no macro call and out stays empty. "/12=other" counts as a
// call of macro 12, so it gives "twelve" and the part after the digits is ignored.
TEST_F(Services, ChatMacrosExpandAndStoreBySlashAndDigits) {
    make();
    // Put straight into memory, since the chat line cannot store a two-digit macro.
    std::snprintf(console->chatMacros[12], kChatMacroSize, "twelve");
    struct Row {
        const char* text;
        int result;
        const char* out;
    } rows[] = {
        {"/5=word", -1, ""},    {"/5", 1, "word"},      {"/12", 1, "twelve"}, {"/12=other", 1, "twelve"},
        {"no slash", 0, ""},    {"/x", 0, ""},          {"", 0, ""},
    };
    for (const Row& r : rows) {
        char out[57] = {};
        EXPECT_EQ(console->expandChatMacroBy(r.text, out), r.result) << r.text;
        EXPECT_STREQ(out, r.out) << r.text;
    }
    const std::string file = readFile("Chat.scp");
    // 100 macros of 57 bytes each, so macro n starts at byte n * 57. Storing macro 5 writes the
    // whole table, which is how "twelve" reached the file.
    ASSERT_EQ(file.size(), 5700u);
    EXPECT_STREQ(file.c_str() + 5 * 57, "word");
    EXPECT_STREQ(file.c_str() + 12 * 57, "twelve");  // a two-digit macro is never stored from the chat line

    // Stored text is cut to its 56 characters; a new Console reads it back.
    char out[57];
    EXPECT_EQ(console->expandChatMacroBy(("/7=" + std::string(80, 'm')).c_str(), out), -1);
    // The second console starts from the file the first one wrote, so this shows that the stored
    // macros last beyond one console.
    make();
    EXPECT_EQ(std::string(console->chatMacros[7]), std::string(56, 'm'));
    EXPECT_STREQ(console->chatMacros[5], "word");
}

TEST_F(Services, ChatMacroFileIsReadRawAndAShortOneLeavesTheRestEmpty) {
    // 181 bytes: macros 0-2 are filled completely, macro 3 gets the last 10 bytes, and macro 4
    // onwards gets none. The full ones have no terminating zero in the file, so their last byte
    // has to give way to one.
    std::string bytes(57 * 3 + 10, 'z');
    bytes[0] = 'h';
    writeFile("Chat.scp", bytes);
    make();
    EXPECT_EQ(std::string(console->chatMacros[0]), "h" + std::string(55, 'z'));  // cut at byte 56
    EXPECT_EQ(std::string(console->chatMacros[3]), std::string(10, 'z'));
    EXPECT_STREQ(console->chatMacros[4], "");
    EXPECT_EQ(readFile("Chat.scp"), bytes);  // a file that opens is not rewritten
}

// Chat to team 0 or 1 is shown when the local player is on that team, in that team's colour; a
// local player without a team (-1) does not see it. The other targets in the rows, 3, -1 and 7,
// are shown to everybody in colour 1. The sound does not depend on whether the line is shown.
TEST_F(Services, ChatReachesTheTeamsByTheirColourSlots) {
    make();
    loadSounds({9});
    console->playKind = 1;
    console->resetTeamSlots();  // network play: slot i holds team i
    std::snprintf(console->stage.actorPool[2].name, 64, "Kim");
    struct Row {
        int team, localTeam;
        int color;  // -1 not shown
    } rows[] = {{0, 0, 3}, {0, 1, -1}, {1, 1, 2}, {1, -1, -1}, {3, 0, 1}, {-1, 0, 1}, {7, 1, 1}};
    for (const Row& r : rows) {
        console->resetMessageLogBy(10.0f);
        console->localTeam = r.localTeam;
        console->showChatBy(2, "go", r.team);
        if (r.color < 0) {
            EXPECT_TRUE(shownLines().empty()) << r.team;
        } else {
            ASSERT_EQ(shownLines(), std::vector<std::string>{"[Kim]go"}) << r.team;
            EXPECT_EQ(console->messageLog[0].color, r.color) << r.team;
        }
        EXPECT_EQ(soundsPlayed(), std::vector<int>{9}) << "heard in every case";
    }
}

// More frags rank higher and fewer deaths break a tie. Players 0 and 1 are equal at 5 frags and 2
// deaths and share rank 2, so player 2 with 3 deaths gets rank 4 and rank 3 stays unused.
TEST_F(Services, RanksShareTiesAndSkipPositions) {
    make();
    pnInit(0);
    Actor* a = console->stage.actorPool.records;
    setScore(a[0], 0, 5, 2);
    setScore(a[1], 1, 5, 2);
    setScore(a[2], 0, 5, 3);
    setScore(a[3], 1, 7, 9);
    console->localPlayerIndex = 2;
    console->playKind = 1;
    console->resetTeamSlots();
    console->electKing();
    EXPECT_EQ(console->numOfRankedPlayer, 4);
    // The order lists player numbers from best to worst, with the lower number first among equals,
    // and ends with -1. The next array is the reverse view, a rank counted from 1 for each player
    // number.
    EXPECT_EQ((std::vector<int>(console->rankOrder, console->rankOrder + 5)), (std::vector<int>{3, 0, 1, 2, -1}));
    EXPECT_EQ((std::vector<int>(console->rankOfPlayer, console->rankOfPlayer + 5)),
              (std::vector<int>{2, 2, 4, 1, -1}));
    EXPECT_EQ(console->localRank, 4);
    EXPECT_EQ(console->teamMemberCount[0], 2);
    EXPECT_EQ(console->teamMemberCount[1], 2);
    EXPECT_EQ(console->getLeaderActorPtr(), &a[3]);
}

TEST_F(Services, SpectatorsCountOnlyOnActivePlayerSlots) {
    make();
    // All sixteen are without a team, but only those whose player slot is active count as
    // spectators, here 4 and 9.
    for (int p = 0; p < 16; ++p) console->stage.actorPool[p].team = -1;
    playerSlots[4].active = 1;
    playerSlots[9].active = 1;
    console->electKing();
    EXPECT_EQ(console->spectatorCount, 2);
    EXPECT_EQ(console->numOfRankedPlayer, 0);
    // The player slots are not part of the console, so the test puts the flags back itself.
    playerSlots[4].active = playerSlots[9].active = 0;
    console->localPlayerIndex = -1;
    EXPECT_EQ(console->getLeaderActorPtr(), nullptr);  // no local player to fall back on
}

// In game type 12 the election also rearranges the teams: the king goes to team 0 and the others
// to team 1, whatever they had before. Player 0 moves from 0 to 1, and the local team follows
// because player 0 is the local player.
TEST_F(Services, TheBestPlayerBecomesKingAndTheRestTheOtherTeam) {
    make();
    loadSounds({6, 7});
    console->stage.setGameTypeBy(12);
    Actor* a = console->stage.actorPool.records;
    for (int p : {0, 1, 2}) {
        // Marks the slot as used, so that the player set up here is a live actor of the pool.
        console->stage.actorPool.takeAt(p);
        a[p].actorType = p;
        std::snprintf(a[p].name, 64, "P%d", p);
    }
    setScore(a[0], 0, 1, 0);
    setScore(a[1], 0, 4, 0);
    setScore(a[2], 1, 2, 0);
    console->localPlayerIndex = 0;
    console->electKing();
    EXPECT_EQ(console->stage.kingActorIndex, 1);
    EXPECT_EQ((std::vector<int>{a[0].isKing, a[1].isKing, a[2].isKing}), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ((std::vector<int>{a[0].team, a[1].team, a[2].team}), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(console->localTeam, 1);
    EXPECT_STREQ(console->centerMessage, "P1 IS THE NEW KING!");
    EXPECT_EQ(soundsPlayed(), std::vector<int>{7});
    console->electKing();  // the same king again: no new announcement
    EXPECT_TRUE(soundsPlayed().empty());
    // 9 frags beat the 4 of the present king. The local player is crowned this time, which has its
    // own text and sound 6 instead of 7.
    a[0].frags = 9;
    console->electKing();
    EXPECT_STREQ(console->centerMessage, "YOU ARE THE NEW KING!");
    EXPECT_EQ(soundsPlayed(), std::vector<int>{6});
    EXPECT_EQ(console->localTeam, 0);
}

// The score is the sum of frags and points. Team 0 has a sum of 0 for both players, so it gets no
// commander and player 0 loses the flag it started with.
TEST_F(Services, APlatoonCommanderNeedsAScoreAboveZero) {
    make();
    loadSounds({6, 7});
    console->stage.setGameTypeBy(13);
    Actor* a = console->stage.actorPool.records;
    setScore(a[0], 0, 0, 0);
    setScore(a[1], 0, 0, 3);
    setScore(a[2], 1, 2, 0);
    setScore(a[3], 1, 1, 0);
    a[3].points = 1;  // 2 and 3 tie at a sum of 2: the lower number leads
    a[0].isCommander = 1;
    console->electKing();
    EXPECT_EQ(console->stage.teamCommanderIndex[0], -1);
    EXPECT_EQ(a[0].isCommander, 0);
    EXPECT_EQ(console->stage.teamCommanderIndex[1], 2);
    EXPECT_EQ((std::vector<int>{a[2].isCommander, a[3].isCommander}), (std::vector<int>{1, 0}));
    // One sound, for the new commander of team 1; team 0 losing its commander adds none.
    EXPECT_EQ(soundsPlayed(), std::vector<int>{7});
}

TEST_F(Services, ResetScoresClearsTheCountersAndTeams) {
    make();
    console->playKind = 1;
    Actor& a = console->stage.actorPool[3];
    setScore(a, 1, 4, 4);
    a.points = 30;
    a.playSeconds = 12;
    // The team is held both by the actor and by the actor type of the same number; the reset has
    // to clear both, or the two would disagree.
    console->stage.actorType[3].team = 1;
    console->stage.teamFragCount[1] = 5;
    console->resetScores();
    EXPECT_EQ((std::vector<int>{a.team, a.frags, a.deaths, a.points, a.playSeconds}),
              (std::vector<int>{-1, 0, 0, 0, 0}));
    EXPECT_EQ(console->stage.actorType[3].team, -1);
    EXPECT_EQ(console->stage.teamFragCount[1], 0);
    EXPECT_EQ(console->numOfRankedPlayer, 0);
}

// With play kind 0 a team gets the next free slot when it is first asked for. The second 7 finds
// the slot it already has, so six requests fill the five slots with 7, 3, 9, 1, 4.
TEST_F(Services, ASingleTeamGameHandsOutColourSlotsInFirstUse) {
    make();
    console->playKind = 0;
    console->stage.setGameTypeBy(1);
    console->resetTeamSlots();
    for (int team : {7, 3, 7, 9, 1, 4}) console->getTeamSlotBy(team);
    EXPECT_EQ((std::vector<int>(console->teamSlots, console->teamSlots + 5)), (std::vector<int>{7, 3, 9, 1, 4}));
    EXPECT_EQ(console->getTeamSlotBy(8), -1);  // a sixth team finds no slot
    // The find call looks a team up without handing out a slot; the get call does both.
    EXPECT_EQ(console->findTeamSlotBy(8), -1);
    EXPECT_EQ(console->findTeamSlotBy(9), 2);
    EXPECT_EQ(console->getTeamSlotBy(-1), -1);
    EXPECT_EQ(console->getTeamOfSlotBy(1), 3);
    // Slots run from 0 to 4, so 5 names no team.
    EXPECT_EQ(console->getTeamOfSlotBy(5), -1);
    // Play kind 1 fixes slot i to team i from the start, with nothing handed out on demand.
    console->playKind = 1;
    console->resetTeamSlots();
    EXPECT_EQ((std::vector<int>(console->teamSlots, console->teamSlots + 5)), (std::vector<int>{0, 1, 2, 3, 4}));
}

// Language 2 gives the English line and 1 the Korean one. Language 3 has no text, so no line is
// written, but the sound is still heard.
TEST_F(Services, AnnouncementsSpeakTheLanguageAndAlwaysPlayTheirSound) {
    make();
    loadSounds({10, 21, 22});
    std::snprintf(console->stage.actorPool[1].name, 64, "Lee");
    console->fragLimit = 20;
    struct Row {
        int language;
        const char* line;  // UTF-8, none for no line
    } rows[] = {{2, "Lee has been connected."}, {1, "Lee님이 접속했습니다."}, {3, nullptr}};
    for (const Row& r : rows) {
        language = r.language;
        console->resetMessageLogBy(10.0f);
        console->announceConnectedBy(1);
        if (r.line)
            EXPECT_EQ(shownLines(), std::vector<std::string>{platform::utf8ToGameText(r.line)}) << r.language;
        else
            EXPECT_TRUE(shownLines().empty());
        EXPECT_EQ(soundsPlayed(), std::vector<int>{10}) << r.language;
    }
    language = 2;
    console->resetMessageLogBy(10.0f);
    console->announceFragLimit();
    console->announceServerEnd();
    console->announceLeftBy(1);
    console->announceLeftBy(250);  // a slot from the network outside the pool names nobody
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"Frag limit(20) reached.", "The server ends the game.",
                                                      "Lee has left the game.", " has left the game."}));
    EXPECT_EQ(console->messageLog[0].color, 4);
    // The two departures add neither of these sounds nor the connect sound: 21 belongs to the frag
    // limit, 22 to the server's end.
    EXPECT_EQ(soundsPlayed(), (std::vector<int>{21, 22}));
}

TEST_F(Services, JoinAndTeamChangeNameTheColourOfTheTeamsSlot) {
    make();
    console->playKind = 1;
    console->stage.setGameTypeBy(1);
    console->resetTeamSlots();
    console->resetMessageLogBy(10.0f);
    // The join and team lines take the name from the actor type, whereas the connect and leave
    // lines above take it from the actor in the pool.
    console->stage.setActorTypeNameBy(4, "Park");
    console->announceJoinBy(4, 1);
    console->announceTeamChangeBy(4, 0);
    console->announceTeamChangeBy(4, -1);
    console->announceJoinBy(5, 1);  // a type without a name writes nothing
    // Without a team game the same call leaves the colour out: team 1 is passed, yet the line
    // speaks of the battle.
    console->stage.setGameTypeBy(0);
    console->announceJoinBy(4, 1);
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"Park has joined blue team.", "Park has changed team to red.",
                                                      "Park becomes a spectator", "Park has joined the battle."}));
}

// A phrase counts only in the language it belongs to: the same English text gives 4 in language 2
// and -1 in language 1. The number returned is also what ends up in the actor's command.
TEST_F(Services, CheatPhrasesOfTheLanguageSetTheActorsCommand) {
    make();
    struct Row {
        int language;
        const char* text;
        int result;
    } rows[] = {{2, "make my skull huge", 2}, {2, "shrink skull now", 3}, {2, "so long comrades", 4},
                {2, "hand over more shots", -1}, {2, "wobtil", -1}, {1, "잘가동료들", 4},
                {1, "so long comrades", -1}, {3, "make my skull huge", -1}};
    for (const Row& r : rows) {
        language = r.language;
        // Back to -1 for each row, so that a command left by an earlier match cannot pass for this
        // row's result.
        console->stage.actorPool[6].cheatCommand = -1;
        // The phrases are compared in the game's own text encoding, so the UTF-8 literals are
        // converted first, which matters for the Korean one.
        const std::string text = platform::utf8ToGameText(r.text);
        EXPECT_EQ(console->checkCheatPhraseBy(6, text.c_str()), r.result) << r.text;
        EXPECT_EQ(console->stage.actorPool[6].cheatCommand, r.result) << r.text;
    }
    EXPECT_EQ(console->checkCheatPhraseBy(-3, "so long comrades"), -1);
}

// There is one place for each kind of event, so the chat of player 4 overwrites that of player 3,
// while the connect and frag limit events wait beside it.
TEST_F(Services, EventsWaitOnePerKindAndALaterOneReplacesIt) {
    make();
    console->queueChatEventBy(3, std::string(90, 'c').c_str(), 7);
    console->queueChatEventBy(4, "again", 1);
    console->queueConnectedEventBy(2, "Choi");
    console->queueFragLimitEvent();
    // A flag, not a count: three kinds are waiting and it is still 1.
    EXPECT_EQ(console->events.hasPendingEvents, 1);
    EXPECT_EQ(console->events.chat.player, 4);
    EXPECT_STREQ(console->events.chat.text, "again");
    EXPECT_EQ(console->events.fragLimitPending, 1);
    console->queueChatEventBy(4, std::string(90, 'c').c_str(), 1);
    EXPECT_EQ(std::strlen(console->events.chat.text), 56u);
    // Clearing the events also has to drop status requests that have not been answered yet.
    console->statusRequests[3].sendStatus = 1;
    console->clearPendingEvents();
    EXPECT_EQ(console->events.hasPendingEvents, 0);
    EXPECT_EQ(console->events.chat.pending + console->events.connected.pending + console->events.fragLimitPending, 0);
    EXPECT_EQ(console->statusRequests[3].sendStatus, 0);
}

TEST_F(Services, StageMusicFollowsTheMusicTypeAndTheRandomCounter) {
    make();
    std::filesystem::create_directories(dir.file("Music"));
    for (const char* name : {"trance soul", "Dark Core", "Mean street", "Thrill Seeker", "darkness", "Forgotten",
                             "desert wind", "ashes of past", "Speed of Light", "Fierce battle", "Valhalla"})
        writeFile(std::string("Music/") + name + ".mp3", "x");
    // The random table and its counter are shared with other code, so both are saved here and put
    // back at the end.
    std::vector<uint32_t> saved(randomTable, randomTable + kRandomTableSize);
    const uint32_t savedCounter = randomCounter;
    // With each entry equal to its index, the track depends on the counter alone and can be
    // written down in the rows.
    for (uint32_t i = 0; i < kRandomTableSize; ++i) randomTable[i] = i;
    struct Row {
        int musicType;
        uint32_t counter;
        const char* track;  // none for no music
        uint32_t counterAfter;
    } rows[] = {{1, 6, "Music/Mean street.mp3", 7}, {2, 6, "Music/darkness.mp3", 7},
                {3, 6, "Music/desert wind.mp3", 7}, {3, 8, "Music/Forgotten.mp3", 9},
                {4, 7, "Music/Valhalla.mp3", 8},     {4, 4095, "Music/Speed of Light.mp3", 4096}, {0, 6, nullptr, 6}, {5, 6, nullptr, 6}};
    // Choosing a track uses up one random number, so the counter grows by one. Music types 0 and 5
    // open nothing and leave it alone. The counter is not wrapped when stored: 4095 becomes 4096.
    for (const Row& r : rows) {
        sink.clearEvents();
        randomCounter = r.counter;
        console->stage.musicType = r.musicType;
        console->playStageMusic();
        const auto opened = sink.eventsOf(platform::audio::RecordingSoundSink::Kind::openMusic);
        if (r.track) {
            ASSERT_EQ(opened.size(), 1u) << r.musicType;
            EXPECT_NE(opened[0].text.find(r.track), std::string::npos) << opened[0].text;
        } else {
            EXPECT_TRUE(opened.empty()) << r.musicType;
        }
        EXPECT_EQ(randomCounter, r.counterAfter) << r.musicType;
    }
    std::copy(saved.begin(), saved.end(), randomTable);
    randomCounter = savedCounter;
}

// The line shows what follows the code in the item's name: "RF01-Rifle" gives "Rifle", while
// nothing is left of "SHORT" and "AB12-". Item numbers outside the table, -1 and 99, give empty
// brackets too. Colour 4 marks a line in which the local player, number 2, is victim or killer.
TEST_F(Services, KillsNameTheWeaponWithoutItsCodeAndHighlightTheLocalPlayer) {
    ComponentFileSource source;
    for (const char* name : {"RF01-Rifle", "SHORT", "AB12-"}) {
        // The record is all zeros before the name is copied in, so the name is terminated without
        // copying a zero.
        std::string record(11800, '\0');
        std::memcpy(record.data(), name, std::strlen(name));
        // Equipment: no weapon values to check.
        storeI32(reinterpret_cast<unsigned char*>(record.data()) + 4 * itemWord::ammoKind, -1);
        source.tables[5].push_back(record);
    }
    std::filesystem::create_directories(dir.file("Data"));
    writeFile("Data/Component.dat", componentFileBytes(source));
    writeFile("Data/Item.dat", itemFileBytes({}));
    // The console loads both data files while it is built; an empty text means that it accepted
    // them and did not end the program.
    ASSERT_EQ(terminationOf([&] { make(); }), "");
    Actor* a = console->stage.actorPool.records;
    std::snprintf(a[1].name, 64, "Kim");
    std::snprintf(a[2].name, 64, "Lee");
    console->localPlayerIndex = 2;
    struct Row {
        int victim, killer, lastItem;
        const char* line;  // none for no line
        int color;
    } rows[] = {
        {1, 3, 0, " has crushed Kim(Rifle).", 0}, {2, 1, 0, "Kim has crushed Lee(Rifle).", 4},
        {1, 2, 1, "Lee has crushed Kim().", 4},         {1, 4, 2, " has crushed Kim().", 0},
        {1, 4, -1, " has crushed Kim().", 0},           {1, 4, 99, " has crushed Kim().", 0},
        {2, 2, 0, "Lee killed himself.", 4},            {1, 1, 0, "Kim killed himself.", 0},
        {-1, 2, 0, nullptr, 0},                         {1, -1, 0, nullptr, 0},
        {1, 100, 0, nullptr, 0},
    };
    for (const Row& r : rows) {
        console->resetMessageLogBy(10.0f);
        // The victim's last damage value holds the item number the line looks up. The check keeps
        // the row with victim -1 from writing outside the pool.
        if (r.victim >= 0 && r.victim < 100) a[r.victim].lastDamageValue = r.lastItem;
        console->announceKillBy(r.victim, r.killer);
        // A victim of -1 and killers of -1 or 100 are no actors, so nothing is written. Actors 3
        // and 4 are valid but have no name, so their lines begin with a space.
        if (!r.line) {
            EXPECT_TRUE(shownLines().empty()) << r.victim << " " << r.killer;
            continue;
        }
        const std::string expected = r.line;
        ASSERT_EQ(shownLines(), std::vector<std::string>{expected});
        EXPECT_EQ(console->messageLog[0].color, r.color) << expected;
    }
}
