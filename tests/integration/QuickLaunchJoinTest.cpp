// A network game started as the outside launcher starts it, with no other station: the host's
// pilot joins through the menu, the battle runs to its time limit, the result phase shows for
// ten seconds, and the program ends by itself with its result log in the game folder. A joiner
// whose address has no host searches it for the join's whole time and says why it gave up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/SessionLayer.h"
#include "platform/session/SessionNetwork.h"
#include "tests/integration/StationRuns.h"
#include "tests/support/GameFolder.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

// 16 passes a second, so the minute of battle takes 960 passes.
constexpr double kFrameTime = 0.0625;
constexpr int kCaptureEvery = 8;

// A battle frame shows the clock's icon of the counters; the result phase hides the counters
// and shows the ranking board with the leader's red row.
enum class Shown { battle, result, other };
Shown shownIn(const Frame& f) {
    auto white = [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    auto red = [](const unsigned char* p) { return p[0] > 180 && p[1] < 90 && p[2] < 90; };
    // The board first: the result phase draws over the battle's picture, sky and clouds
    // included, and a white cloud where the clock stood is no counter.
    if (f.count(112, 142, 528, 154, red) > 2000) return Shown::result;
    if (f.count(367, 6, 390, 26, white) > 40) return Shown::battle;
    return Shown::other;
}

// The title, a new pilot, the pilot screen's accept and start, and the hangar's set-up, which
// starts the launcher's game.
std::string toTheHangarsSetUp(const std::string& pilot) {
    return "30 key 28 down\n32 key 28 up\n"                          // the title
           "80 text " + pilot + "\n90 key 28 down\n92 key 28 up\n"  // the pilot's name
           "130 key 24 down\n132 key 24 up\n"                      // O: accept
           "145 key 23 down\n147 key 23 up\n"                      // I: start
           "330 key 24 down\n332 key 24 up\n";                     // O: the hangar's set-up
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(QuickLaunchJoin, ALoneHostJoinsPlaysToTheTimeLimitAndLeavesItsResultLog) {
    TempDir dir;
    const std::string game = dir.file("game");
    makeGameFolderCopy(game, {"initdata"}, {"save"});
    std::filesystem::remove(game + "/initdata/qorvuser.dat");
    std::ofstream(game + "/qorvwl.dat", std::ios::binary)
        << "// game settings of the launcher\ngamename LoneWolf\ngametype 0\nmaxplayer 16\nmap 0\n"
           "fraglimit 0\ntimelimit 1\n";
    std::ofstream script(dir.file("script.txt"));
    script << toTheHangarsSetUp("Solo");
    // In the battle fire opens the menu on JOIN and fire again joins; the pairs repeat in case
    // the first came while the stage was still loading.
    for (int pass : {450, 550, 650})
        script << pass << " button 1 down\n" << pass + 2 << " button 1 up\n"
               << pass + 12 << " button 1 down\n" << pass + 14 << " button 1 up\n";
    script.close();

    auto env = headlessGameEnv(dir.path());
    for (auto& [key, value] : env)
        if (key == "QORV_FRAME_TIME") value = std::to_string(kFrameTime);
    char port[16];
    std::snprintf(port, sizeof port, "%08x", freeStationPort());
    std::ofstream(dir.file("registry.ini"), std::ios::binary | std::ios::app) << "\"SessionPort\"=dword:" << port << "\n";
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    env.push_back({"QORV_CAPTURE", dir.file("frames")});
    env.push_back({"QORV_CAPTURE_EVERY", std::to_string(kCaptureEvery)});
    ProgramRun run;
    ASSERT_TRUE(run.start(binDir() + "/qorvgame", {"-net"}, game, env));
    // The battle's minute and the result's ten seconds, twice over, after the last fire.
    ASSERT_EQ(run.wait(passesAfter(664 + static_cast<long long>(2 * 70 / kFrameTime))), 0) << run.errors();
    EXPECT_EQ(run.errors().find("Termination"), std::string::npos) << run.errors();

    // The time limit with one ranked player: GameEnd 2, and the one line of the pilot, who
    // joined within the battle's first half minute and stayed to its end.
    const std::string log = fileText(game + "/qorvwl.log");
    const std::string header = "GameTitle LoneWolf\nMapNo 0\nFragLimit 0\nTimeLimit 1\nMyID Solo\nGameEnd 2\n";
    ASSERT_EQ(log.substr(0, header.size()), header) << log;
    int playTime = -1, kills = -1, deaths = -1, end = 0;
    const std::string line = log.substr(header.size());
    ASSERT_EQ(std::sscanf(line.c_str(), "ID:Solo Team:NOTEAM PlayTime:%d Kill:%d Death:%d\n%n", &playTime, &kills,
                          &deaths, &end),
              3)
        << log;
    EXPECT_EQ(line, "ID:Solo Team:NOTEAM PlayTime:" + std::to_string(playTime) + " Kill:0 Death:0\n") << log;
    EXPECT_GE(playTime, 30);
    EXPECT_LE(playTime, 60);
    EXPECT_FALSE(std::filesystem::exists(game + "/qorvwl.log.tmp"));

    // The battle's frames, then ten seconds of the result phase, which the program ends in.
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("frames"))) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    std::vector<Shown> shown;
    for (const std::string& file : files) {
        Frame f;
        ASSERT_TRUE(readPng(file, f)) << file;
        shown.push_back(shownIn(f));
        if (shown.back() == Shown::result && std::count(shown.begin(), shown.end(), Shown::result) == 1)
            keepForInspection(file, "quick-launch-result.png");
    }
    // The pass that ends the result phase draws the map again before the game leaves on the
    // next pass; a capture may fall on it.
    if (shown.size() > 1 && shown.back() == Shown::battle && shown[shown.size() - 2] == Shown::result) {
        shown.pop_back();
        files.pop_back();
    }
    const auto firstResult = std::find(shown.begin(), shown.end(), Shown::result);
    ASSERT_NE(firstResult, shown.end()) << "no result phase";
    EXPECT_GT(std::count(shown.begin(), firstResult, Shown::battle), 60 * 16 / kCaptureEvery / 2) << "the battle ran";
    const auto battleAfter = std::find(firstResult, shown.end(), Shown::battle);
    if (battleAfter != shown.end()) keepForInspection(files[battleAfter - shown.begin()], "quick-launch-battle-after-result.png");
    EXPECT_EQ(battleAfter, shown.end()) << "a battle frame after the result phase began: "
                                        << (battleAfter == shown.end() ? "" : files[battleAfter - shown.begin()]);
    EXPECT_EQ(shown.back(), Shown::result);
    const long resultFrames = std::count(firstResult, shown.end(), Shown::result) * kCaptureEvery;
    EXPECT_NEAR(resultFrames, 10 / kFrameTime, kCaptureEvery) << "ten seconds of the result phase";
}

// "-ip ADDRESS:PORT" asks that port alone, though the settings name another where a session
// runs; with nobody there, the joiner asks until the join timer gives up and says so.
TEST(QuickLaunchJoin, AJoinerWithoutItsHostAsksUntilTheTimeOutAndSaysWhy) {
    const uint16_t decoyPort = freeStationPort(), askedPort = freeStationPort();
    platform::SessionNetwork decoy(platform::SessionProvider::internet);
    platform::SessionInfo info;
    info.instance = platform::newSessionId();
    info.application = kApplicationGuid;
    info.maxPlayers = 8;
    uint32_t decoyId = 0;
    ASSERT_TRUE(decoy.host(info, decoyPort, "decoy", decoyId));

    TempDir dir;
    const std::string game = dir.file("game");
    makeGameFolderCopy(game, {"initdata"}, {"save"});
    std::filesystem::remove(game + "/initdata/qorvuser.dat");
    std::ofstream(dir.file("script.txt")) << toTheHangarsSetUp("Lost");
    auto env = headlessGameEnv(dir.path());
    for (auto& [key, value] : env)
        if (key == "QORV_FRAME_TIME") value = std::to_string(kFrameTime);
    char port[16];
    std::snprintf(port, sizeof port, "%08x", decoyPort);
    std::ofstream(dir.file("registry.ini"), std::ios::binary | std::ios::app) << "\"SessionPort\"=dword:" << port << "\n";
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    ProgramRun run;
    const std::string asked = "127.0.0.1:" + std::to_string(askedPort);
    ASSERT_TRUE(run.start(binDir() + "/qorvgame", {"X", "-ip", asked}, game, env));
    const std::string report = "join " + asked + ": no session answered in 31 searches\n";
    // The join's searches take about a minute of the game's clock: twice that.
    EXPECT_TRUE(waitUntil(run, [&] { return run.errors().find(report) != std::string::npos; },
                          passesAfter(330 + static_cast<long long>(2 * 62 / kFrameTime))))
        << run.errors();
    EXPECT_TRUE(run.running()) << "the game stays, with its notice";
    EXPECT_EQ(decoy.playerCount(), 1) << "nobody joined the session the settings name";
    run.terminate();
}
