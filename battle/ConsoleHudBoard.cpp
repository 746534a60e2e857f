// The HUD's text pieces: the ranking board, the message box, the chat line, the frame rate, the
// help page and the start prompt.
#include <cstdio>
#include <cstring>

#include "battle/HudDraw.h"
#include "engine/RealColor.h"
#include "net/PacketChannel.h"
#include "shell/InterfaceText.h"
#include "shell/TextEntry.h"
#include "world/Console.h"
#include "world/GameSettings.h"

namespace {
// Draws the HUD's text pieces and moves the mission messages on. The ranking board builds its rows
// from the rank order first and then from the peers present, taking a base colour from here and an
// opacity from whose row it is. The message box has two sources: a waiting mission message, or
// else the ordinary message log. Aging the messages advances the ring's read count and keeps the
// box's timer up, and drawing the log uses both, so the two must agree on which message is
// current. The draw methods themselves change no game state.
struct RowColor {
    float r, g, b;
};
constexpr RowColor kRed{1, 0, 0}, kBlue{0, 0, 1}, kGreen{0, 1, 0};
// Time one mission message holds the box before the next one takes its turn.
constexpr float kMissionMessageSeconds = 5.0f;

// A fallen mech leaves the pool but keeps its name; a player who has no mech yet is named by
// its set-up.
const char* boardNameOf(const Stage& stage, int slot) {
    const Actor& a = stage.actorPool[slot];
    return stage.isActorUsedBy(slot) || a.name[0] != '\0' ? a.name : stage.actorType[slot].name;
}

// A slot whose team is out of range counts 0, so ordering the teams works with an empty side too.
int teamFragsOfSlot(const Console& c, int slot) {
    const int team = c.getTeamOfSlotBy(slot);
    return team >= 0 && team < Stage::kTeamCount ? c.stage.teamFragCount[team] : 0;
}
}  // namespace

// Lists ranked players first and then the peers still missing from the board. The listed marks
// keep a slot from getting a second row when both passes name it.
void Console::drawRankingBoard() {
    setHudColor(1, 1, 1, 0.2f);
    fillRectBy(112, 112, 528, 128);
    char line[128];
    const int type = stage.gameType;
    // A game type outside the name table leaves only the word RANKING in the title.
    std::snprintf(line, sizeof line, "%s RANKING", type >= 0 && type < kGameTypeCount ? gameTypeNames[type] : "");
    setTextColor(1, 1, 1, 1);
    drawTextCenteredBySize(320, 112, 320, line, 16);

    // Shared by the title's rows and the gaps between teams: each row moves it down, so the order
    // of the calls is the order on screen.
    int y = 140;
    bool listed[Stage::kPlayerCount]{};
    auto row = [&](int slot, const RowColor& color) {
        // Unusable and repeated slots are dropped here, so the callers can pass entries of the
        // rank order as they find them.
        if (slot < 0 || slot >= Stage::kPlayerCount || listed[slot]) return;
        listed[slot] = true;
        const Actor& a = stage.actorPool[slot];
        // The local player's own row is more opaque than the others.
        setHudColor(color.r, color.g, color.b, slot == localPlayerIndex ? 0.5f : 0.2f);
        fillRectBy(112, y, 528, y + 16);
        setTextColor(1, 1, 1, 1);
        drawTextBySize(112, y, boardNameOf(stage, slot), 8);
        setHudColor(1, 1, 1, 1);
        if (isLadderGame) drawLevelBadgeBy(a.level, 88, y);
        // With playKind 0 the emblem belongs to the actor's type, otherwise to the player's slot.
        // The status panel makes the same choice.
        const int t = playKind == 0 ? a.actorType : slot;
        if (t >= 0 && t < Stage::kPlayerCount && stage.actorType[t].hasEmblem) drawEmblemBy(t, 60, y);
        char text[64];
        std::snprintf(text, sizeof text, "KILL/DEATH %3d/%3d", a.frags, a.deaths);
        setTextColor(1, 1, 1, 1);
        drawTextBySize(252, y, text, 8);
        // A negative time counts as 0. For 605 seconds the text is 10:05.
        const int seconds = a.playSeconds < 0 ? 0 : a.playSeconds;
        std::snprintf(text, sizeof text, "TIME %02d:%02d", seconds / 60, seconds % 60);
        drawTextBySize(432, y, text, 8);
        setHudColor(1, 1, 1, 1);
        if (a.isKing) drawIconBy(524, y, 8);
        if (a.isCommander && a.team >= 0) drawIconBy(524, y, a.team + 9);
        // Rows step by 12 while their bars are 16 high, so neighbouring bars overlap by 4 units.
        y += 12;
    };

    // The count bounds the loops over the rank order, so it is held between 0 and the number of
    // players.
    const int ranked = numOfRankedPlayer < 0 ? 0 : numOfRankedPlayer > Stage::kPlayerCount ? Stage::kPlayerCount
                                                                                             : numOfRankedPlayer;
    // Every ranked player has a row, with a mech or without: one fallen and waiting to come
    // back, or gone for good (a mission's raider), still holds its score.
    if (stage.isTeamGame) {
        // The team with more frags first; equal teams keep the red one first.
        const int first = teamFragsOfSlot(*this, 1) > teamFragsOfSlot(*this, 0) ? 1 : 0;
        for (int g = 0; g < 2; ++g) {
            // The second pass takes the other slot: with blue leading, first is 1 and the passes
            // go 1, 0.
            const int slot = g == 0 ? first : 1 - first;
            // The test for a negative team below matters: an empty slot would otherwise collect
            // the players whose own team is -1.
            const int team = getTeamOfSlotBy(slot);
            for (int k = 0; k < ranked; ++k) {
                const int p = rankOrder[k];
                if (team >= 0 && p >= 0 && p < Stage::kPlayerCount && stage.actorPool[p].team == team)
                    row(p, slot == 0 ? kRed : kBlue);
            }
            // The gap is added even when the team had no rows.
            y += 12;
        }
    } else {
        // Without teams the rank order alone decides the order, and one colour serves for all
        // ranked rows.
        for (int k = 0; k < ranked; ++k) row(rankOrder[k], kRed);
    }
    // Stations present that are not ranked: joiners who have not entered the fight yet and
    // spectators.
    for (int p = 0; p < Stage::kPlayerCount; ++p)
        if (pnIsPeerActive(p)) row(p, kGreen);
}

// Steps through the ring by its two counts, which are equal when nothing is waiting. One call
// moves on by at most one message, however much time it is given.
void Console::ageMissionMessagesBy(float seconds) {
    MissionMessageRing& ring = stage.missionMessageRing;
    if (ring.readCount == ring.writeCount) {
        // Resetting while the ring is empty gives the next message its full time.
        missionMessageClock = 0.0f;
        return;
    }
    // Holding the timer at 1 or more keeps the box fully visible while a mission message waits,
    // since the timer is also its opacity.
    if (messageBoxTimer < 1.0f) messageBoxTimer = 1.0f;
    missionMessageClock += seconds;
    if (missionMessageClock >= kMissionMessageSeconds) {
        ++ring.readCount;
        missionMessageClock = 0.0f;
    }
}

void Console::drawMessageLog() {
    float a = messageBoxTimer;
    // Above 1 the box is at full strength; below that the text and the background fade together.
    // At 0.4 the text has alpha 0.4 and the background 0.2.
    a = a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a;
    setHudColor(0, 0, 0, a * 0.5f);
    fillRectBy(28, 36, 612, 108);

    const MissionMessageRing& ring = stage.missionMessageRing;
    // A waiting mission message takes over the whole box, and the ordinary log is left out even
    // when that message cannot be shown.
    if (ring.readCount != ring.writeCount) {
        const MissionMessage& m = ring.at(ring.readCount);
        // A message naming a text or colour outside its table is not shown.
        if (m.text < 0 || m.text >= kMissionTextCapacity || !stage.missionText[m.text].isValid || m.speaker < 0)
            return;
        // The speaker's number is also the index of the text colour. One past the palette gets
        // alpha 0, so its words are not seen.
        if (m.speaker < kColorPaletteSize) {
            const RealColor& c = realColorPalette[m.speaker];
            setTextColor(c.red, c.green, c.blue, a);
        } else {
            setTextColor(1, 1, 1, 0);
        }
        const char* text = stage.missionText[m.text].text;
        for (int line = 0; line < 4; ++line) {
            char part[66];
            std::memcpy(part, text + 65 * line, 65);
            part[65] = 0;
            drawTextBySize(32, 40 + 16 * line, part, 8);
        }
        return;
    }

    // Set outside the loop, so a line with an unknown colour number keeps the colour of the line
    // before it; the first one falls back to green.
    float r = 0, g = 1, b = 0;
    // The counts run on and only the remainder picks the entry. With 10 read and 13 written,
    // entries for 10, 11 and 12 go to rows 0, 1 and 2.
    for (int n = messageReadCount; n < messageWriteCount && n - messageReadCount < kMessageLineCount; ++n) {
        const MessageLine& line = messageLog[n % kMessageLineCount];
        switch (line.color) {
        case 0: r = 0, g = 1, b = 0; break;
        case 1: r = 1, g = 1, b = 1; break;
        case 2: r = 0, g = 0, b = 1; break;
        case 3: r = 1, g = 0, b = 0; break;
        case 4:
        case 5: r = 1, g = 1, b = 0; break;
        default: break;
        }
        setTextColor(r, g, b, a);
        drawTextBySize(32, 40 + 16 * (n - messageReadCount), line.text, 8);
    }
}

void Console::drawChatLine() {
    // The line is drawn only in chat modes 1 and 2, the two that show what is being typed.
    if (chatMode != 1 && chatMode != 2) return;
    setHudColor(0, 0, 0, 0.5f);
    fillRectBy(80, 344, 560, 392);
    char line[1100];
    // The underscore is a cursor that blinks with the play clock, visible in the second half of
    // its fraction.
    std::snprintf(line, sizeof line, playTimeFraction >= 0.5f ? "%s_" : "%s", editBuffer);
    setTextColor(1, 1, 1, 1);
    drawTextBySize(96, 360, line, 8);
}

void Console::drawFrameRate() {
    setHudColor(1, 1, 1, 1);
    drawIconBy(473, 8, 3);
    char text[32];
    // The width of 4 pads small values, so 9.5 and 59.9 take the same room beside the icon.
    std::snprintf(text, sizeof text, "%4.1f", static_cast<double>(timeSync.framesPerSecond));
    setTextColor(1, 1, 1, 1);
    drawTextBySize(497, 8, text, 16);
}

void Console::drawHelpPage() {
    setHudColor(0, 0, 0, 0.5f);
    fillRectBy(0, 0, 640, 480);
    setTextColor(1, 1, 1, 1);
    for (int i = 0; i < kHelpLineCount; ++i) {
        char line[kHelpLineSize + 1];
        // The row is copied at its full size and closed with an extra byte, so a help line that
        // fills its row needs no terminator of its own.
        std::memcpy(line, helpText[i], kHelpLineSize);
        line[kHelpLineSize] = 0;
        drawTextBySize(192, 16 * i, line, 8);
    }
}

void Console::drawStartPrompt() {
    setTextColor(1, 1, 1, 1);
    drawTextCenteredBySize(0, 360, 640, "Press fire button to start", 16);
}
