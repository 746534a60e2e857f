// The player's sound settings in the real game, in process, with a recording sound device:
// qorv.cfg's effect volume sets the master volume from the first sound of the start-up on,
// its music volume decides whether the menu and the battle play music, and a blast is heard
// on the side of the picture it is drawn on (the other side with stereo reverse on).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/SoundTable.h"
#include "platform/audio/RecordingSoundSink.h"
#include "platform/base/GamePath.h"
#include "platform/window/FrameCapture.h"
#include "shell/ConfigFile.h"
#include "shell/ScreenState.h"
#include "tests/support/GameHarness.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgressWatch.h"
#include "world/Console.h"
#include "world/EffectInfo.h"

using platform::audio::RecordingSoundSink;
using Kind = RecordingSoundSink::Kind;

namespace {
// The game keeps the device to its end, which ends the test process.
RecordingSoundSink& heard() {
    static RecordingSoundSink* sink = new RecordingSoundSink();
    return *sink;
}

// The harness's qorv.cfg with the given sound settings.
void writeConfig(GameHarness& game, SoundSettings sound) {
    ConfigRecords records{};
    setDefaultConfig(records);
    records.sound = sound;
    const std::string text = formatConfig(records);
    ASSERT_TRUE(platform::writeFileAtomically(game.gameFolder() + "/initdata/qorv.cfg", text.data(), text.size()));
}

// A harness whose qorv.cfg holds the given sound settings and whose sounds are recorded.
void prepare(GameHarness& game, SoundSettings sound) {
    writeConfig(game, sound);
    platform::audio::setSinkOverride(&heard());
}

// Creating pilot Ace and starting it, into the main menu.
void toMainMenu(GameHarness& game) {
    ASSERT_TRUE(
        game.setInputScript("50 key 28 down\n52 key 28 up\n"
                            "115 text Ace\n125 key 28 down\n127 key 28 up\n"
                            "195 key 24 down\n197 key 24 up\n"
                            "210 key 23 down\n212 key 23 up\n"));
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.runUntil([] { return screenState == SCREEN_MAIN_MENU; }, 400)) << "screen " << screenState;
}

bool battleRunning() {
    return console && console->mode == 2 && console->isStageLoaded == 1 && console->modeFrameCount >= 3;
}

void toBattle(GameHarness& game) {
    game.handOver(GameHarness::skirmishStage(0), 3);
    ASSERT_TRUE(game.runUntil(battleRunning, 200)) << "mode " << (console ? console->mode : -1);
}

size_t musicStarts() { return heard().eventsOf(Kind::startMusic).size(); }

struct Blast {
    double screenX;         // where the camera's projection puts it, 0..1 across the picture
    int changedLeft = 0;    // pixels of the picture it changed, left half
    int changedRight = 0;   // and right half
    std::vector<int> pans;  // the pans its sound played with
};

// Runs passes until no large explosion is left on the screen.
void waitForNoBlast(GameHarness& game) {
    Stage& stage = console->stage;
    auto blastShown = [&stage] {
        for (int i = 0; i < stage.effectPool.count; ++i)
            if (stage.effectPool[i].isUsed && stage.effectPool[i].type == EFFECT_LARGE_EXPLOSION) return true;
        return false;
    };
    EXPECT_TRUE(game.runUntil([&] { return !blastShown(); }, 200));
}

// Where a point beside the camera's line of sight lies, sideways by the given share of the
// distance (positive: along direction x up, which the view draws on the right).
Vector3 besideTheView(float sideways) {
    const Stage& stage = console->stage;
    const Vector3 d = stage.cameraDirection;
    const Vector3 u = stage.cameraUp;
    Vector3 right{d.y * u.z - d.z * u.y, d.z * u.x - d.x * u.z, d.x * u.y - d.y * u.x};
    const float len = std::sqrt(right.x * right.x + right.y * right.y + right.z * right.z);
    right = {right.x / len, right.y / len, right.z / len};
    const float distance = 3000.0f;  // beyond the fireball's pull toward the eye
    return {stage.cameraEye.x + d.x * distance + right.x * distance * sideways,
            stage.cameraEye.y + d.y * distance + right.y * distance * sideways,
            stage.cameraEye.z + d.z * distance + right.z * distance * sideways};
}

void addBlastAt(const Vector3& at) {
    EffectSpawnInfo blast{};
    blast.type = EFFECT_LARGE_EXPLOSION;
    blast.position = at;
    blast.target = at;
    console->stage.addEffectBy(blast);
}

// A large explosion placed beside the camera's line of sight (see besideTheView): where the
// projection puts it, what the next frames show of it, and the pans of its sound.
Blast blastBeside(GameHarness& game, float sideways, const char* keepAs) {
    Stage& stage = console->stage;
    Blast b;
    waitForNoBlast(game);
    const Vector3 at = besideTheView(sideways);
    const Matrix4& m = stage.cameraCombinedMatrix;
    const float cx = m[0] * at.x + m[4] * at.y + m[8] * at.z + m[12];
    const float cw = m[3] * at.x + m[7] * at.y + m[11] * at.z + m[15];
    b.screenX = (cx / cw + 1.0) * 0.5;

    const std::vector<uint16_t> before = game.frame();
    heard().clearEvents();
    addBlastAt(at);
    const int sounds = soundTable[40] ? soundTable[40]->voiceSet : -1;
    for (const auto& e : heard().eventsOf(Kind::pan))
        if (e.set == sounds) b.pans.push_back(e.value);
    game.captureFrames(3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(game.pass());
    platform::setFrameCapture("", 1);
    keepForInspection(game.folder() + "/frames/frame-000003.png", keepAs);
    const std::vector<uint16_t> after = game.frame();
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
        const int dr = std::abs((before[i] >> 11) - (after[i] >> 11));
        const int dg = std::abs(((before[i] >> 5) & 63) - ((after[i] >> 5) & 63));
        if (dr + dg < 12) continue;
        (i % 640 < 320 ? b.changedLeft : b.changedRight)++;
    }
    return b;
}
}  // namespace

// Effect volume 50, music off, stereo as wired: the start-up's master volume is the one the
// table gives for 50 at 100 percent, the battle's the one for 50 at 50 percent; no music ever
// opens; a blast drawn on the right of the picture sounds right, one on the left left.
TEST(SoundSettingsRun, HalfEffectVolumeNoMusicAndEachBlastOnItsOwnSide) {
    GameHarness game;
    prepare(game, SoundSettings{50, 0, 1, 0});
    toMainMenu(game);
    EXPECT_EQ(effectVolume, -510) << "the start-up's master volume";
    EXPECT_EQ(musicStarts(), 0u) << "music with the music off";
    toBattle(game);
    EXPECT_EQ(effectVolume, masterVolumeOf(50, 50));
    EXPECT_EQ(effectVolume, -760);
    EXPECT_EQ(musicStarts(), 0u) << "music with the music off";
    ASSERT_NE(soundTable[40], nullptr) << "the demo's blast sound";

    const Blast right = blastBeside(game, 0.5f, "blast-right.png");
    const Blast left = blastBeside(game, -0.5f, "blast-left.png");
    EXPECT_GT(right.screenX, 0.6);
    EXPECT_LT(left.screenX, 0.4);
    // The captured picture agrees: each blast lit its own half.
    EXPECT_GT(right.changedRight, 4 * right.changedLeft + 50) << right.changedLeft << " / " << right.changedRight;
    EXPECT_GT(left.changedLeft, 4 * left.changedRight + 50) << left.changedLeft << " / " << left.changedRight;
    ASSERT_EQ(right.pans.size(), 1u);
    ASSERT_EQ(left.pans.size(), 1u);
    EXPECT_GT(right.pans[0], 0) << "the blast on the right sounds right";
    EXPECT_LT(left.pans[0], 0) << "the blast on the left sounds left";
}

// Full volumes and stereo reverse on: the menu music plays from the start-up on, and the
// blast on the right of the picture sounds left.
TEST(SoundSettingsRun, MusicOnAndStereoReverseFlipsTheBlast) {
    GameHarness game;
    prepare(game, SoundSettings{100, 100, 1, 1});
    toMainMenu(game);
    EXPECT_EQ(effectVolume, -10);
    ASSERT_GE(musicStarts(), 1u);
    EXPECT_NE(heard().eventsOf(Kind::openMusic)[0].text.find("menu.mp3"), std::string::npos);
    EXPECT_TRUE(heard().musicOpen);
    toBattle(game);
    ASSERT_NE(soundTable[40], nullptr);
    const Blast right = blastBeside(game, 0.5f, "blast-right-reversed.png");
    EXPECT_GT(right.screenX, 0.6);
    ASSERT_EQ(right.pans.size(), 1u);
    EXPECT_LT(right.pans[0], 0) << "reversed: the blast on the right sounds left";
}

// What the sound card is given: the game mixes into SDL's disk driver's file. A blast drawn on
// the right of the picture is louder in the right channel, one on the left in the left.
TEST(SoundSettingsRun, TheMixedOutputCarriesEachBlastOnItsSide) {
    GameHarness game;
    const std::string out = game.folder() + "/heard.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    writeConfig(game, SoundSettings{100, 0, 1, 0});  // no music over the blasts
    toMainMenu(game);
    toBattle(game);
    ASSERT_NE(soundTable[40], nullptr);

    // The channels' energy over the 0.6 s of output that follow a blast.
    auto heardAfterBlast = [&](float sideways, double& left, double& right) {
        waitForNoBlast(game);
        std::error_code ec;
        const size_t from = static_cast<size_t>(std::filesystem::file_size(out, ec));
        ASSERT_FALSE(ec) << "no output file";
        addBlastAt(besideTheView(sideways));
        const size_t length = 44100 * 4 * 6 / 10;
        // The mixer writes at a sound card's pace: waited for while the output grows.
        bool grown = false;
        size_t size = from;
        for (auto grew = std::chrono::steady_clock::now();
             !grown && std::chrono::steady_clock::now() - grew < std::chrono::duration<double>(kStallSeconds);
             std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
            ASSERT_TRUE(game.pass());
            const size_t now = static_cast<size_t>(std::filesystem::file_size(out, ec));
            if (now != size) size = now, grew = std::chrono::steady_clock::now();
            grown = size >= from + length + 4096;
        }
        ASSERT_TRUE(grown) << "the output did not go on";
        std::ifstream in(out, std::ios::binary);
        std::string pcm(length, '\0');
        in.seekg(static_cast<std::streamoff>(from - from % 4));
        in.read(pcm.data(), static_cast<std::streamsize>(length));
        left = right = 0;
        for (size_t i = 0; i + 4 <= pcm.size(); i += 4) {
            const auto sample = [&](size_t at) {
                return static_cast<double>(
                    static_cast<int16_t>(static_cast<uint8_t>(pcm[at]) | (static_cast<uint8_t>(pcm[at + 1]) << 8)));
            };
            left += sample(i) * sample(i);
            right += sample(i + 2) * sample(i + 2);
        }
    };
    double left = 0, right = 0;
    heardAfterBlast(0.5f, left, right);
    std::printf("blast on the right: left %.3g, right %.3g\n", left, right);
    EXPECT_GT(right, 2.0 * left) << "the blast on the right";
    EXPECT_GT(right, 0.0);
    heardAfterBlast(-0.5f, left, right);
    std::printf("blast on the left: left %.3g, right %.3g\n", left, right);
    EXPECT_GT(left, 2.0 * right) << "the blast on the left";
}
