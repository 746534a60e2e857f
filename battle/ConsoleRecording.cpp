// Recording a battle: the auto-play file's header, then every battle message as it was handled.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "battle/AutoPlayName.h"
#include "battle/BattleMessage.h"
#include "net/PacketChannel.h"
#include "platform/base/GamePath.h"
#include "shell/SaveNotice.h"
#include "shell/ScreenState.h"
#include "world/Console.h"
#include "world/ConsoleFiles.h"
#include "world/GameSettings.h"

namespace {
constexpr char kAutoPlayFolder[] = "AutoPlay";
constexpr int kNumberedNameCount = 1000;
constexpr int kHighlightedLine = 4;

void recordingPath(char (&path)[96], const char* name) {
    std::snprintf(path, sizeof path, "%s\\%s.ape", kAutoPlayFolder, name);
}

// A recording that cannot be written, or written on, tells the player in the message log.
void tellRecordingStopped(Console& c, const char* gamePath, int error) {
    reportWriteFailure(gamePath, error);
    char text[sizeof c.messageLog[0].text];
    formatSaveFailure(text, sizeof text, kRecordingNotSavedLine, error);
    c.addMessageBy(kHighlightedLine, "%s", text);
}

// The header goes in under a temporary name, so a name never shows a file without one.
FILE* createRecording(const char* name, const AutoPlayHeader& header, bool exclusive, bool& existed) {
    char path[96];
    recordingPath(path, name);
    platform::AtomicFileWriter writer;
    existed = false;
    if (!writer.open(path)) return nullptr;
    if (!writeAutoPlayHeader(header, writer.file())) return nullptr;
    return writer.publishOpen(exclusive, &existed);
}
}  // namespace

void Console::startRecordingBy(const char* name) {
    if (isRecording) stopRecording();
    if (name && !isAcceptableRecordName(name)) return;
    if (!platform::gameFolderExists(kAutoPlayFolder) && !platform::makeGameFolder(kAutoPlayFolder)) {
        tellRecordingStopped(*this, kAutoPlayFolder, errno);
        return;
    }

    AutoPlayHeader header{};
    header.version = kAutoPlayVersion;
    header.origin = GameOrigin;
    header.map = gameSettings.map;
    std::memcpy(header.title, gameSettings.title, sizeof header.title);
    header.useCustomMaps = gameSettings.useCustomMaps;
    header.gameType = stage.gameType;
    header.fragLimit = gameSettings.fragLimit;
    header.timeLimit = gameSettings.timeLimit;

    FILE* file = nullptr;
    bool existed = false;
    if (name) {
        std::snprintf(recordName, sizeof recordName, "%s", name);
        file = createRecording(recordName, header, false, existed);
    } else {
        for (int n = 0; n < kNumberedNameCount && !file; ++n) {
            std::snprintf(recordName, sizeof recordName, "AutoPlay%03d", n);
            file = createRecording(recordName, header, true, existed);
            if (!file && !existed) break;  // not a taken name: the folder cannot be written
        }
    }
    if (!file) {
        const int error = errno;
        char path[96];
        recordingPath(path, recordName);
        tellRecordingStopped(*this, path, error);
        recordName[0] = '\0';
        return;
    }
    autoPlayFile = file;
    isRecording = 1;
    autoPlayClock = 0.0f;

    // Everyone's set-up again, so the file holds what playback needs.
    for (int slot = 0; slot < Stage::kPlayerCount; ++slot) {
        if (!pnIsPeerActive(slot)) continue;
        statusRequests[slot].askEntry = 1;
        statusRequests[slot].askEmblem = 1;
    }
    if (localPlayerIndex >= 0 && localPlayerIndex < Stage::kPlayerCount) {
        statusRequests[localPlayerIndex].sendEntry = 1;
        statusRequests[localPlayerIndex].sendStatus = 1;
        stage.actorType[localPlayerIndex].emblemSendPosition = 0;
    }
}

void Console::stopRecording() {
    if (!isRecording) return;
    if (autoPlayFile) std::fclose(autoPlayFile);
    autoPlayFile = nullptr;
    isRecording = 0;
}

void Console::appendAutoPlayRecordBy(int slot, int length, const uint8_t* message) {
    if (!isRecording || !autoPlayFile || length != kBattleMessageSize) return;
    AutoPlayRecord record{};
    record.clock = autoPlayClock;
    record.slot = slot;
    record.length = length;
    std::memcpy(record.message, message, sizeof record.message);
    // A failed write ends the recording (its sign goes with it); what was written stays
    // playable.
    if (!writeAutoPlayRecord(record, autoPlayFile) || std::fflush(autoPlayFile) != 0) {
        const int error = errno;
        stopRecording();
        char path[96];
        recordingPath(path, recordName);
        tellRecordingStopped(*this, path, error);
    }
}
