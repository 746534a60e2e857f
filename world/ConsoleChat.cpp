/*
 * Shows chat in the message log, expands or redefines numbered macros, and matches cheat phrases.
 * The macro table in memory is mirrored in a file that is rewritten whole after a redefinition. A
 * matched phrase only leaves its entry number on the player's actor.
 */
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/SoundTable.h"
#include "platform/base/GamePath.h"
#include "shell/MainWindow.h"
#include "world/Console.h"
#include "world/GameText.h"

namespace {
constexpr const char* kChatMacroFile = "Chat.scp";
constexpr int kCheatEntries = 5;

// The chat's cheat phrases, Korean (UTF-8 here) then English.
constexpr const char* kCheatPhrases[2][kCheatEntries] = {
    {"wobtil", "탄창채워요", "큰얼굴변신", "얼굴원래대로", "잘가동료들"},
    {"wobtil", "hand over more shots", "make my skull huge", "shrink skull now", "so long comrades"},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

const char* Console::cheatPhraseOf(int entry) const {
    if (entry < 0 || entry >= kCheatEntries) return "";
    if (language == 1) return gameText(kCheatPhrases[0][entry]);
    if (language == 2) return kCheatPhrases[1][entry];
    return "";
}

void Console::showChatBy(int player, const char* text, int team) {
    const int slot = findTeamSlotBy(team);
    int color = 1;
    bool shown = true;
    // Slots 0 and 1 are team chat, shown only when the sender's team is the local one; any other
    // slot is chat to all in colour 1.
    if (slot == 0 || slot == 1) {
        color = slot == 0 ? 3 : 2;
        shown = team == localTeam;
    }
    if (shown) addMessageBy(color, "[%s]%s", actorNameOf(player), text ? text : "");
    playSoundBy(9, 100);
}

// Returns 0 for ordinary text, -1 when a macro was stored, 1 when one was fetched: "/3=hi" stores
// "hi" in macro 3 and leaves out untouched, "/3" copies macro 3.
int Console::expandChatMacroBy(const char* text, char* out) {
    if (!text || text[0] != '/' || !isDigit(text[1])) return 0;
    int n = text[1] - '0';
    if (isDigit(text[2])) {
        n = n * 10 + (text[2] - '0');
    } else if (text[2] == '=') {
        std::snprintf(chatMacros[n], kChatMacroSize, "%s", text + 3);
        writeChatMacros();
        return -1;
    }
    // Copies the full row, so out must hold kChatMacroSize bytes whatever the text's length.
    if (out) std::memcpy(out, chatMacros[n], kChatMacroSize);
    return 1;
}

void Console::readChatMacros() {
    FILE* file = platform::openGameFile(kChatMacroFile, "rb");
    readChatMacrosFrom(file, chatMacros);
    if (file)
        std::fclose(file);
    else
        writeChatMacros();
}

// The file is the raw array, so changing its dimensions changes the file's layout.
void Console::writeChatMacros() { platform::writeFileAtomically(kChatMacroFile, chatMacros, sizeof chatMacros); }

int Console::checkCheatPhraseBy(int player, const char* text) {
    if (!text) return -1;
    for (int entry = 2; entry <= 4; ++entry) {
        const char* phrase = cheatPhraseOf(entry);
        // In a language without phrases each one is empty, and without this test an empty chat
        // line would match.
        if (phrase[0] == '\0' || std::strcmp(phrase, text) != 0) continue;
        if (player >= 0 && player < Stage::kActorCount) stage.actorPool[player].cheatCommand = entry;
        return entry;
    }
    return -1;
}
