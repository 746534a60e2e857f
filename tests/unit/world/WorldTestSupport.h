#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/SoundBuffer.h"
#include "engine/SoundSettings.h"
#include "engine/SoundTable.h"
#include "platform/audio/RecordingSoundSink.h"
#include "shell/MainWindow.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/PartTables.h"
#include "tests/support/TempDir.h"
#include "tests/support/WorldFiles.h"
#include "tools/qorvdata/Registry.h"
#include "tools/qorvdata/Synth.h"
#include "world/Console.h"
#include "world/LoadingDisplay.h"

// A Console made in a game folder of its own, with a recording sound device: the sounds of
// the given ids are loaded into the sound table, and what the Console plays is recorded.
class ConsoleWorld : public ::testing::Test {
protected:
    void SetUp() override {
        savedSoundSettings = soundSettings;
        soundSettings = SoundSettings{100, 100, 1, 0};
        platform::audio::setSinkOverride(&sink);
        ASSERT_EQ(initSound(), 1);
        savedLanguage = language;
        language = 2;
    }
    void TearDown() override {
        // A loading display left set would draw the deleted console in the next test.
        progressHandler = nullptr;
        loadingConsole = nullptr;
        console.reset();
        for (int id : loadedSounds) {
            deleteSoundBuffer(soundTable[id]);
            soundTable[id] = nullptr;
        }
        releaseSound();
        platform::audio::setSinkOverride(nullptr);
        soundSettings = savedSoundSettings;
        language = savedLanguage;
    }

    // A test that wrote its own databases keeps them. The item table then holds records up to
    // the items the arena game types force (those added blank but for their names), as every
    // game's database does, so that any game type can be set up.
    void make() {
        if (!std::filesystem::exists(dir.file("Data/Component.dat"))) writeEmptyWorldDatabases(dir.path());
        console = std::make_unique<Console>();
        holdItemsUpTo(console->stage, kForcedItemCount);
    }

    void loadSounds(std::initializer_list<int> ids) {
        const std::string wav = qorvdata::synth::wavBytes(
            qorvdata::synth::sweep(qorvdata::synth::Wave::tone, 440, 880, 0.01, 22050, 1), 22050, false);
        ASSERT_TRUE(qorvdata::writeFile(dir.file("beep.wav"), wav));
        for (int id : ids) {
            soundTable[id] = createSoundBufferFrom("beep.wav");
            ASSERT_NE(soundTable[id], nullptr);
            loadedSounds.push_back(id);
        }
        sink.clearEvents();
    }

    // The table ids of the sounds played since the last call.
    std::vector<int> soundsPlayed() {
        std::vector<int> ids;
        for (const auto& e : sink.eventsOf(platform::audio::RecordingSoundSink::Kind::play))
            for (int id : loadedSounds)
                if (soundTable[id] && soundTable[id]->voiceSet == e.set) ids.push_back(id);
        sink.clearEvents();
        return ids;
    }

    std::string readFile(const std::string& name) {
        std::ifstream in(dir.file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void writeFile(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(qorvdata::writeFile(dir.file(name), bytes));
    }

    // The lines the message log shows now, oldest first.
    std::vector<std::string> shownLines() const {
        std::vector<std::string> lines;
        for (int i = console->messageReadCount; i < console->messageWriteCount; ++i)
            lines.push_back(console->messageLog[i % Console::kMessageLineCount].text);
        return lines;
    }

    platform::audio::RecordingSoundSink sink;
    TempDir dir;
    ScopedChdir chdir{dir.path()};
    ErrorCapture errors;
    std::unique_ptr<Console> console;
    std::vector<int> loadedSounds;
    int savedLanguage = 2;
    SoundSettings savedSoundSettings{};
};
