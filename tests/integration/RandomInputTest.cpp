// Long runs of the real game under seeded random input: keys, mouse moves, clicks, wheel and
// text through every screen and into battles. Each run starts from a known point (the title of
// a new user, or a pilot's main menu, battle, hangar, options, arena or online lobby) and goes
// on at random until its end or until the random keys quit the game. No run may crash, hang,
// end with an error, trip a sanitizer or write anything outside its game folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/GameFolder.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RandomInputScript.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

// The passes of random input each test plays from its start, and how many tests (each with
// seeds of its own) each start has. The scripted way to a start is not counted, so a start far
// from the title gets as much random input as the title itself.
#ifndef QORV_RANDOM_INPUT_PASSES
#define QORV_RANDOM_INPUT_PASSES 1000
#endif
#ifndef QORV_RANDOM_INPUT_SEEDS
#define QORV_RANDOM_INPUT_SEEDS 2
#endif

namespace {
constexpr int kCaptureEvery = 50;
constexpr int kFirstFramePass = 39;  // pass p presents frame 39 + p

std::string press(int pass, int code) {
    return std::to_string(pass) + " key " + std::to_string(code) + " down\n" + std::to_string(pass + 2) + " key " +
           std::to_string(code) + " up\n";
}

// A new user's pilot Ace, made and started: the main menu is up from pass 300.
const std::string kCreateAce = press(50, 28) + "115 text Ace\n" + press(125, 28) + press(195, 24) + press(210, 23);

// Where a run starts its random input, and the scripted steps that lead there.
struct Start {
    const char* name;
    std::string steps;
    int randomFrom;  // the first pass of random input
};

const std::vector<Start>& starts() {
    static const std::vector<Start> all = {
        {"title", "", 45},
        {"main menu", kCreateAce, 300},
        {"battle", kCreateAce + press(320, 37) + press(440, 24), 600},  // K, then O: the first stage
        {"hangar", kCreateAce + press(320, 30), 450},                    // A
        {"options", kCreateAce + press(320, 31), 450},                   // S
        {"arena lobby", kCreateAce + press(320, 50), 450},               // M
        {"online lobby", kCreateAce + press(320, 38), 450},              // L
    };
    return all;
}

// What is in a folder tree, by path: kind, size and time of the last change.
using Tree = std::map<std::string, std::string>;

Tree treeOf(const std::string& root, const std::vector<std::string>& skipped) {
    Tree tree;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::none, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string relative = fs::relative(it->path(), root).string();
        if (std::find(skipped.begin(), skipped.end(), relative) != skipped.end()) {
            if (it->is_directory() && !it->is_symlink()) it.disable_recursion_pending();
            continue;
        }
        struct stat st {};
        if (lstat(it->path().c_str(), &st) != 0) continue;
        // A folder changes with what is made in it; what is made is listed by itself.
        if (S_ISDIR(st.st_mode)) {
            tree[relative] = "folder";
            continue;
        }
        tree[relative] = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
    return tree;
}

std::vector<std::string> differences(const Tree& before, const Tree& after) {
    std::vector<std::string> changed;
    for (const auto& [path, what] : after) {
        auto it = before.find(path);
        if (it == before.end())
            changed.push_back("new: " + path);
        else if (it->second != what)
            changed.push_back("changed: " + path);
    }
    for (const auto& [path, what] : before)
        if (!after.count(path)) changed.push_back("removed: " + path);
    return changed;
}

bool networkNamespaceWorks() { return std::system("unshare --net true >/dev/null 2>&1") == 0; }

// The last pass a run's captured frames show.
int lastCapturedPass(const std::string& frames) {
    int last = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(frames, ec)) {
        int frame = 0;
        if (std::sscanf(e.path().filename().c_str(), "frame-%d.png", &frame) == 1)
            last = std::max(last, frame - kFirstFramePass);
    }
    return last;
}

// The first captured frame at or after a pass.
std::string capturedFrameAt(const std::string& frames, int pass) {
    const int frame = (pass + kFirstFramePass + kCaptureEvery - 1) / kCaptureEvery * kCaptureEvery;
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
    return frames + name;
}

// The scripted steps, then random input from the start's pass up to runPasses, then a quit.
std::string scriptFor(const Start& start, uint32_t seed, int runPasses) {
    RandomInputOptions random;
    random.seed = seed;
    random.firstPass = start.randomFrom;
    random.lastPass = runPasses;
    return start.steps + randomInputScript(random) + std::to_string(runPasses + 1) + " quit\n";
}
}  // namespace

// The generator: one seed, one script; every press released; every line one the game takes.
TEST(RandomInputScript, SameSeedSameScriptAndEveryPressReleased) {
    RandomInputOptions o;
    o.seed = 7;
    o.firstPass = 100;
    o.lastPass = 5000;
    const std::string script = randomInputScript(o);
    EXPECT_EQ(script, randomInputScript(o));
    o.seed = 8;
    EXPECT_NE(script, randomInputScript(o));

    std::map<std::string, int> held;
    std::map<std::string, int> kinds;
    std::istringstream lines(script);
    int previous = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        int pass = 0;
        std::string verb, a, b;
        words >> pass >> verb >> a >> b;
        ASSERT_GE(pass, 100) << line;
        ASSERT_LT(pass, 5000) << line;
        ASSERT_GE(pass, previous) << "in pass order: " << line;
        previous = pass;
        ++kinds[verb];
        if (verb == "key" || verb == "button") {
            const std::string name = verb + " " + a;
            if (b == "down") {
                EXPECT_EQ(held[name], 0) << "pressed twice without a release: " << line;
                held[name] = 1;
            } else {
                ASSERT_EQ(b, "up") << line;
                EXPECT_EQ(held[name], 1) << "released without a press: " << line;
                held[name] = 0;
            }
        }
    }
    for (const auto& [name, down] : held) EXPECT_EQ(down, 0) << name << " never released";
    for (const char* verb : {"key", "mouse", "button", "wheel", "text"}) EXPECT_GT(kinds[verb], 10) << verb;
}

// Runs of the game one after another from one start, each with the next seed, until they
// have played their share of random passes; each start is tried from a few first seeds. Every
// run ends by itself with 0 and leaves the folders around its game folder as they were.
class RandomInput : public ::testing::TestWithParam<size_t> {};

TEST_P(RandomInput, RunsEndCleanlyAndWriteOnlyIntoTheGameFolder) {
    if (!networkNamespaceWorks()) GTEST_SKIP() << "the runs need a network namespace of their own (unshare --net)";
    const Start& start = starts()[GetParam() % starts().size()];
    // A run at the most; on a busy machine the game plays a few passes a second. A run that
    // the random keys end early is followed by one with the next seed.
    constexpr int kRunPasses = 1700;
    const int total = QORV_RANDOM_INPUT_PASSES;
    const uint32_t seed = 20261219u + 1000u * uint32_t(GetParam());

    TempDir dir;
    const std::string game = dir.file("game");
    // Every entry copied: a write through a link would land in the build's own folder.
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(gameDir())) entries.push_back(e.path().filename().string());
    makeGameFolderCopy(game, entries);
    fs::remove(game + "/initdata/qorvuser.dat");
    fs::remove_all(game + "/save");
    const std::string pristine = dir.file("pristine");
    fs::create_directories(pristine);
    fs::copy(game + "/initdata", pristine + "/initdata", fs::copy_options::recursive);

    // The user's folders all point into the test's own; only the settings store and the
    // instance lock may change there.
    for (const char* sub : {"home/.config", "home/.local/share", "home/.cache", "tmp", "run"})
        fs::create_directories(dir.file(sub));
    auto env = headlessGameEnv(dir.path());
    for (auto& [name, value] : env)
        if (name == "XDG_RUNTIME_DIR") value = dir.file("run");
    env.insert(env.end(), {{"HOME", dir.file("home")},
                           {"XDG_CONFIG_HOME", dir.file("home/.config")},
                           {"XDG_DATA_HOME", dir.file("home/.local/share")},
                           {"XDG_CACHE_HOME", dir.file("home/.cache")},
                           {"TMPDIR", dir.file("tmp")},
                           {"MESA_SHADER_CACHE_DISABLE", "true"},
                           {"QORV_INPUT_SCRIPT", dir.file("script.txt")},
                           {"QORV_CAPTURE", dir.file("frames")},
                           {"QORV_CAPTURE_EVERY", std::to_string(kCaptureEvery)}});
    const std::vector<std::string> ours = {"game", "frames", "script.txt", "pristine", "registry.ini"};

    const std::string shell = "ip link set lo up 2>/dev/null || /usr/sbin/ip link set lo up 2>/dev/null; exec \"$0\"";
    int played = 0;
    for (int run = 0; played < total; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + " from the " + start.name);
        // Each run begins on a new user's pilots; what it leaves in the game folder is its own.
        fs::remove_all(game + "/initdata");
        fs::copy(pristine + "/initdata", game + "/initdata", fs::copy_options::recursive);
        fs::remove_all(game + "/save");
        fs::create_directories(game + "/save");
        fs::remove_all(dir.file("frames"));
        const int runPasses = std::max(start.randomFrom + 200, std::min(kRunPasses, start.randomFrom + total - played));
        std::ofstream(dir.file("script.txt"), std::ios::trunc) << scriptFor(start, seed + uint32_t(run), runPasses);

        const Tree before = treeOf(dir.path(), ours);
        ProgramRun program;
        ASSERT_TRUE(program.start("/usr/bin/unshare", {"--net", "--", "/bin/sh", "-c", shell, binDir() + "/qorvgame"},
                                  game, env));
        const int code = program.wait(passesAfter(runPasses + 1));
        const std::string errors = program.errors();
        const std::string keptScript = std::string("random-input-") + std::to_string(GetParam()) + "-failed-script.txt";
        if (code != 0) keepForInspection(dir.file("script.txt"), keptScript);
        ASSERT_NE(code, -1) << "the game hung or was ended by a signal\n" << errors;
        ASSERT_EQ(code, 0) << errors;
        for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "Termination"})
            EXPECT_EQ(errors.find(report), std::string::npos) << errors;
        std::vector<std::string> changed = differences(before, treeOf(dir.path(), ours));
        std::erase_if(changed, [](const std::string& c) { return c.starts_with("new: run/qorv-") && c.ends_with(".lock"); });
        EXPECT_EQ(changed, std::vector<std::string>{});

        const int passes = lastCapturedPass(dir.file("frames"));
        ASSERT_GT(passes, 0) << "no frame was shown";
        if (run == 0 && passes >= start.randomFrom)
            keepForInspection(capturedFrameAt(dir.file("frames"), start.randomFrom),
                              "random-input-start-" + std::to_string(GetParam()) + ".png");
        played += std::max(passes - start.randomFrom, kCaptureEvery);
        if (HasFailure()) {
            keepForInspection(dir.file("script.txt"), keptScript);
            return;
        }
        std::printf("run %d from the %s: %d passes\n", run, start.name, passes);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStart, RandomInput,
                         ::testing::Range(size_t(0), starts().size() * QORV_RANDOM_INPUT_SEEDS),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name;
                             for (const char* c = starts()[info.param % starts().size()].name; *c; ++c)
                                 if (*c != ' ') name += name.empty() || c[-1] == ' ' ? char(std::toupper(*c)) : *c;
                             return "From" + name + "Seed" + std::to_string(info.param / starts().size() + 1);
                         });
