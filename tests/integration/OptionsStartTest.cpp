// The options screen tried as a new user would: a pilot created and started, then the
// controls, sound and video pages changed and applied from the main menu, headless on a copy
// of the demo folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/GameFolder.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Creating pilot Ace and starting it (Enter breaks the title, the name dialog opens by itself).
const char* const kCreateAce =
    "50 key 28 down\n52 key 28 up\n"
    "115 text Ace\n125 key 28 down\n127 key 28 up\n"
    "195 key 24 down\n197 key 24 up\n"
    "210 key 23 down\n212 key 23 up\n";

// The share of 50 ms windows of the disk driver's 44100 Hz 16-bit stereo output, between two
// byte offsets, whose loudness is above the threshold.
double soundingShare(const std::string& pcm, size_t from, size_t to) {
    constexpr size_t kWindow = 2205 * 4;
    to = std::min(to, pcm.size());
    int windows = 0, sounding = 0;
    for (size_t at = from - from % 4; at + kWindow <= to; at += kWindow, ++windows) {
        double sum = 0;
        for (size_t i = at; i < at + kWindow; i += 2) {
            const int16_t v =
                static_cast<int16_t>(static_cast<uint8_t>(pcm[i]) | (static_cast<uint8_t>(pcm[i + 1]) << 8));
            sum += static_cast<double>(v) * v;
        }
        if (std::sqrt(sum / (kWindow / 2)) > 200.0) ++sounding;
    }
    return windows ? static_cast<double>(sounding) / windows : -1.0;
}

bool cyan(const unsigned char* p) { return p[0] < 100 && p[1] > 150 && p[2] > 150; }

std::string press(int pass, int code) {
    return std::to_string(pass) + " key " + std::to_string(code) + " down\n" + std::to_string(pass + 2) + " key " +
           std::to_string(code) + " up\n";
}

// A left click at a screen point: the cursor is first pushed into the top-left corner.
std::string clickAt(int pass, int x, int y) {
    return std::to_string(pass) + " mouse -2000 -2000\n" + std::to_string(pass + 2) + " mouse " + std::to_string(x) +
           " " + std::to_string(y) + "\n" + std::to_string(pass + 6) + " button 1 down\n" +
           std::to_string(pass + 8) + " button 1 up\n";
}
}  // namespace

TEST(OptionsStart, ControlsSoundAndVideoPagesWriteTheConfigurationFile) {
    TempDir dir;
    const std::string game = dir.file("game");
    makeGameFolderCopy(game, {"initdata"}, {"save"});
    fs::remove(game + "/initdata/qorvuser.dat");

    const std::string script = std::string(kCreateAce) + press(320, 31) +  // S: the options
                               press(460, 46) +                            // C: the controls page
                               clickAt(560, 200, 130) +                    // the forward row
                               press(600, 20) +                            // T
                               press(616, 22) +                            // U: the mouse column
                               press(650, 30) +                            // A
                               press(760, 31) +                            // S: the sound page
                               clickAt(860, 300, 224) +                    // the music row
                               press(900, 30) +                            // A
                               press(1000, 34) +                           // G: the video page
                               clickAt(1100, 300, 306) +                   // row 5: the frame rate
                               press(1140, 30) +                           // A
                               "1500 quit\n";  // time to hear the silence after the apply
    std::ofstream(dir.file("script.txt")) << script;
    auto env = headlessGameEnv(dir.path());
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    env.push_back({"QORV_CAPTURE", dir.file("frames")});
    env.push_back({"QORV_CAPTURE_EVERY", "5"});
    // What a player hears goes to a file, at the pace a sound card would take it.
    env.push_back({"SDL_AUDIODRIVER", "disk"});
    env.push_back({"SDL_DISKAUDIOFILE", dir.file("heard.raw")});
    ProgramRun run;
    ASSERT_TRUE(run.start(binDir() + "/qorvgame", {}, game, env));
    // Where the output stood when the sound page's apply wrote the music off.
    size_t heardAtApply = 0;
    waitUntil(
        run,
        [&] {
            std::error_code ec;
            const auto heard = fs::file_size(dir.file("heard.raw"), ec);
            if (readBytes(game + "/initdata/qorv.cfg").find("set_sound musicvolume 0\n") == std::string::npos)
                return false;
            heardAtApply = ec ? 0 : static_cast<size_t>(heard);
            return true;
        },
        passesAfter(1500));
    ASSERT_EQ(run.wait(passesAfter(1500)), 0) << run.errors() << run.output();
    EXPECT_EQ(run.errors().find("Termination"), std::string::npos) << run.errors();

    auto frame = [&](int n, const char* keepAs) {
        char name[40];
        std::snprintf(name, sizeof name, "frames/frame-%06d.png", n);
        Frame f;
        EXPECT_TRUE(readPng(dir.file(name), f)) << name;
        keepForInspection(dir.file(name), keepAs);
        return f;
    };
    const Frame menu = frame(450, "options-menu.png");
    const Frame controls = frame(620, "options-controls-page.png");
    const Frame mouse = frame(680, "options-mouse-column.png");
    const Frame sound = frame(890, "options-sound-page.png");
    const Frame video = frame(1130, "options-video-page.png");
    const Frame after = frame(1250, "options-after-video.png");
    EXPECT_GT(menu.litShare(), 0.05) << "the cylinder";
    // Each page's title or active tab in cyan where its panel stands.
    EXPECT_GT(controls.count(105, 46, 165, 64, cyan), 30) << "the controls page";
    EXPECT_GT(mouse.count(240, 190, 288, 238, [](const unsigned char* p) { return p[0] + p[1] + p[2] > 300; }), 20)
        << "the crosshair preview";
    EXPECT_GT(sound.count(128, 74, 200, 92, cyan), 30) << "the sound page";
    EXPECT_GT(video.count(178, 44, 250, 62, cyan), 30) << "the video page";
    EXPECT_GT(after.litShare(), 0.05) << "the game still runs";

    // The menu music plays from the start until the music is switched off; the apply stops it
    // and does not start it again (only the short interface sounds are heard after it).
    const std::string heard = readBytes(dir.file("heard.raw"));
    const size_t second = 44100 * 4;
    ASSERT_GT(heardAtApply, 2 * second) << "the apply came too soon to hear the music before it";
    ASSERT_GT(heard.size(), heardAtApply + 3 * second / 2) << "too little heard after the apply";
    const double musicBefore = soundingShare(heard, second, heardAtApply - second / 2);
    const double musicAfter = soundingShare(heard, heardAtApply + second / 2, heard.size());
    std::printf("sounding before the apply %.2f, after it %.2f (%zu and %zu bytes)\n", musicBefore, musicAfter,
                heardAtApply, heard.size());
    EXPECT_GT(musicBefore, 0.9) << "the menu music";
    EXPECT_LT(musicAfter, 0.3) << "music after it was switched off";

    const std::string cfg = readBytes(game + "/initdata/qorv.cfg");
    for (const char* line : {"set_key forward1 W\n", "set_key forward2 T\n", "set_sound musicvolume 0\n",
                             "set_graphic viewfps ON\n"})
        EXPECT_NE(cfg.find(line), std::string::npos) << line << cfg;
}
