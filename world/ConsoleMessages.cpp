/*
 * Builds the battle's text messages in the current language and picks the stage's music. An
 * announcement chooses its format with textOf, fills in names from the stage and adds the line to
 * a small ring, some with a sound. The ring is run by two growing counters: the lines from
 * messageReadCount up to messageWriteCount are alive, and their place is the count modulo the
 * ring's size. ageMessagesBy lets old lines run out, and the center message is a separate single
 * text.
 */
#include <cstdio>
#include <cstring>

#include "engine/MathFunction.h"
#include "engine/Music.h"
#include "engine/SoundTable.h"
#include "shell/MainWindow.h"
#include "world/Console.h"
#include "world/GameText.h"

namespace {
constexpr int kLanguageKorean = 1;
constexpr int kLanguageEnglish = 2;

// An announcement in both languages; the Korean one is UTF-8 here and drawn in the game's bytes.
struct Announcement {
    const char* english;
    const char* korean;
};

// The text of the current language, or none for any other language.
const char* textOf(const Announcement& a) {
    // Callers must expect null: the announcements then add no line, but those with a sound still
    // play it.
    if (language == kLanguageEnglish) return a.english;
    if (language == kLanguageKorean) return gameText(a.korean);
    return nullptr;
}

// Both texts of a pair are filled from the same arguments, so their conversions must agree in type
// and order: kKill takes killer, victim and weapon in either language.
constexpr Announcement kConnected{"%s has been connected.", "%s님이 접속했습니다."};
constexpr Announcement kLeft{"%s has left the game.", "%s님이 게임을 종료했습니다."};
constexpr Announcement kJoinedTeam{"%s has joined %s team.", "%s님이 %s팀에 합류했습니다."};
constexpr Announcement kJoinedBattle{"%s has joined the battle.", "%s님이 전투에 참여했습니다."};
constexpr Announcement kChangedTeam{"%s has changed team to %s.", "%s님이 팀을 %s팀으로 바꿨습니다."};
constexpr Announcement kSpectator{"%s becomes a spectator", "%s님이 게임을 구경만 합니다."};
constexpr Announcement kServerEnd{"The server ends the game.", "서버가 게임을 종료합니다."};
constexpr Announcement kUserEnd{"The user ends the game.", "사용자가 게임을 종료합니다."};
constexpr Announcement kFragLimit{"Frag limit(%d) reached.", "목표파괴수 %d에 다달았습니다."};
constexpr Announcement kTimeLimit{"Time limit(%d minutes) reached.", "목표게임시간 %d분에 다달았습니다."};
constexpr Announcement kCheat{"%s has used cheat code(%s).", "%s님이 치트코드(%s)를 사용했습니다."};
constexpr Announcement kConnectionLost{"The network connection lost. The game ends.",
                                       "네트워크접속이 끊어져서 게임을 종료합니다."};
constexpr Announcement kUnstable{"The network state is not stable. The game ends.",
                                 "네트워크상태가 좋지 않아서 게임을 종료합니다."};

constexpr Announcement kSelfKill{"%s killed himself.", "%s님이 자폭했습니다."};
constexpr Announcement kKill{"%s has crushed %s(%s).", "%s님이 %s님을 파괴했습니다(%s)."};

// Indexed by team slot, not by team number; teamColorNameOf checks the range.
constexpr Announcement kTeamColors[Console::kTeamSlotCount] = {
    {"red", "적색"}, {"blue", "청색"}, {"green", "녹색"}, {"white", "백색"}, {"black", "흑색"}};

void playSound(int id) { playSoundBy(id, 100); }

// Gives the track for a stage's music type, drawn at random where a type has several, or null for
// a type without music.
const char* musicTrackOf(int musicType) {
    static constexpr const char* kFast[4] = {"Music/trance soul.mp3", "Music/Dark Core.mp3", "Music/Mean street.mp3",
                                             "Music/Thrill Seeker.mp3"};
    static constexpr const char* kDesert[3] = {"Music/Forgotten.mp3", "Music/desert wind.mp3",
                                               "Music/ashes of past.mp3"};
    static constexpr const char* kBattle[3] = {"Music/Speed of Light.mp3", "Music/Fierce battle.mp3",
                                               "Music/Valhalla.mp3"};
    switch (musicType) {
    case 1: return kFast[drawRandom() % 4];
    // There is nothing to choose here, yet the counter moves one step as it does for types 3 and
    // 4.
    case 2: ++randomCounter; return "Music/darkness.mp3";
    // The mask keeps the ever growing counter inside the table, which works only while
    // kRandomTableSize is a power of two.
    case 3: ++randomCounter; return kDesert[randomTable[randomCounter & (kRandomTableSize - 1)] % 3];
    case 4: ++randomCounter; return kBattle[randomTable[randomCounter & (kRandomTableSize - 1)] % 3];
    default: return nullptr;
    }
}
}  // namespace

// The pointer leads into the pool's own record, so it shows later changes of the name; an index
// out of range gives an empty text, which is fit for %s.
const char* Console::actorNameOf(int actor) const {
    return actor >= 0 && actor < Stage::kActorCount ? stage.actorPool[actor].name : "";
}

const char* Console::actorTypeNameOf(int type) const {
    return type >= 0 && type < Stage::kActorTypeCount ? stage.actorType[type].name : "";
}

const char* Console::teamColorNameOf(int slot) const {
    if (slot < 0 || slot >= kTeamSlotCount) return "";
    const char* name = textOf(kTeamColors[slot]);
    // Never null, because the result goes straight into a %s of another message.
    return name ? name : "";
}

void Console::resetMessageLogBy(float lifetime) {
    // The old texts stay in the ring, but equal counters mean that no line is alive. The lifetime
    // is for lines added from now on.
    messageWriteCount = 0;
    messageReadCount = 0;
    messageLifetime = lifetime;
    messageBoxTimer = 0.0f;
    centerMessageTimer = 0.0f;
}

void Console::addMessageBy(int color, const char* format, ...) {
    // The slot comes from the count before it is raised: with five places, the sixth line has
    // count 5 and lands in place 0. The read count then goes from 0 to 1, so the overwritten line
    // is not shown as the oldest.
    MessageLine& line = messageLog[messageWriteCount % kMessageLineCount];
    line.color = color;
    va_list args;
    va_start(args, format);
    formatTextBy(line.text, sizeof line.text, format, args);
    va_end(args);
    line.lifetime = messageLifetime;
    ++messageWriteCount;
    // The ring holds five lines: a sixth takes the oldest one's place.
    if (messageWriteCount - messageReadCount > kMessageLineCount) ++messageReadCount;
    messageBoxTimer = 5.0f;
}

void Console::ageMessagesBy(float frameSeconds) {
    // Only live lines age; the counters themselves are never wrapped, just the index made from
    // them.
    for (int i = messageReadCount; i < messageWriteCount; ++i)
        messageLog[i % kMessageLineCount].lifetime -= frameSeconds;
    // At most one line goes per call, always the oldest. If two run out in the same frame, the
    // second leaves on the next call.
    if (messageReadCount < messageWriteCount && messageLog[messageReadCount % kMessageLineCount].lifetime <= 0.0f)
        ++messageReadCount;
}

// There is one buffer, so a newer text replaces the current one at once and restarts its time.
void Console::setCenterMessageBy(const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatTextBy(centerMessage, sizeof centerMessage, format, args);
    va_end(args);
    centerMessageTimer = 2.0f;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

void Console::announceConnectedBy(int player) {
    if (const char* f = textOf(kConnected)) addMessageBy(0, f, actorNameOf(player));
    playSound(10);
}

void Console::announceLeftBy(int player) {
    if (const char* f = textOf(kLeft)) addMessageBy(0, f, actorNameOf(player));
}

void Console::announceJoinBy(int type, int team) {
    const char* name = actorTypeNameOf(type);
    // The name is read from the actor type, not from the pool as for a connection; a type without
    // a name joins silently.
    if (name[0] == '\0') return;
    if (stage.isTeamGame) {
        // getTeamSlotBy may give the team a free slot here, so announcing a team can fix its
        // colour. In Korean, color and f both come from gameText and are in use together.
        const char* color = teamColorNameOf(getTeamSlotBy(team));
        if (const char* f = textOf(kJoinedTeam)) addMessageBy(0, f, name, color);
    } else if (const char* f = textOf(kJoinedBattle)) {
        addMessageBy(0, f, name);
    }
}

void Console::announceTeamChangeBy(int type, int team) {
    const char* name = actorTypeNameOf(type);
    // A negative team means the player now only watches, and it must not reach the slot lookup as
    // a team.
    if (team >= 0) {
        const char* color = teamColorNameOf(getTeamSlotBy(team));
        if (const char* f = textOf(kChangedTeam)) addMessageBy(0, f, name, color);
    } else if (const char* f = textOf(kSpectator)) {
        addMessageBy(0, f, name);
    }
}

void Console::announceServerEnd() {
    if (const char* f = textOf(kServerEnd)) addMessageBy(4, f);
    playSound(22);
}

void Console::announceUserEnd() {
    if (const char* f = textOf(kUserEnd)) addMessageBy(4, f);
    playSound(22);
}

void Console::announceFragLimit() {
    if (const char* f = textOf(kFragLimit)) addMessageBy(4, f, fragLimit);
    playSound(21);
}

void Console::announceTimeLimit() {
    if (const char* f = textOf(kTimeLimit)) addMessageBy(4, f, timeLimit);
    playSound(21);
}

void Console::announceCheatBy(int player, int entry) {
    if (const char* f = textOf(kCheat)) addMessageBy(4, f, actorNameOf(player), cheatPhraseOf(entry));
}

void Console::announceKillBy(int victim, int killer) {
    // A kill without a valid killer, such as -1, gives no line at all and is not taken for a
    // self-kill.
    if (victim < 0 || killer < 0 || victim >= Stage::kActorCount || killer >= Stage::kActorCount) return;
    if (victim == killer) {
        if (const char* f = textOf(kSelfKill)) addMessageBy(victim == localPlayerIndex ? 4 : 0, f, actorNameOf(victim));
        return;
    }
    // The weapon's name without its five-character code; none for a shorter name or no weapon.
    const ActorItemInfo* item = stage.actorItemInfo.find(stage.actorPool[victim].lastDamageValue);
    const char* weapon = item && std::strlen(item->name()) > 5 ? item->name() + 5 : "";
    // Kills that involve the local player get the colour of the game-end announcements, 4; those
    // between others get 0.
    const int color = victim == localPlayerIndex || killer == localPlayerIndex ? 4 : 0;
    if (const char* f = textOf(kKill)) addMessageBy(color, f, actorNameOf(killer), actorNameOf(victim), weapon);
}

void Console::announceConnectionLost() {
    if (const char* f = textOf(kConnectionLost)) addMessageBy(4, f);
    playSound(21);
}

void Console::announceUnstableNetwork() {
    if (const char* f = textOf(kUnstable)) addMessageBy(4, f);
    playSound(21);
}

#pragma GCC diagnostic pop

void Console::playStageMusic() {
    // Without a track for the type no call is made, so whatever plays or is silent stays so.
    if (const char* track = musicTrackOf(stage.musicType)) playMusicBy(track);
}
