// Damaged data files of the demo folder: each run that meets one (at start-up, or loading the
// first skirmish stage) ends through the error reporting with a text that names the damaged
// file (and the item where one is known) and a non-zero exit code, or, for the sound table,
// reports it and goes on; a damaged pilot profile is reported on the pilot screen and kept on
// disk. Every data file, stage file and start-up table of the folder, cut short, partly zeroed
// or with bits flipped, does the same or runs as if undamaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/GameFolder.h"
#include "tests/support/PngFrame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

int32_t loadI32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return static_cast<int32_t>(v);
}

void zeroBytes(const std::string& path, size_t at, size_t count) {
    std::string bytes = readBytes(path);
    ASSERT_LE(at + count, bytes.size()) << path;
    std::memset(bytes.data() + at, 0, count);
    writeBytes(path, bytes);
}

// Where a named item's payload starts in an archive; -1 when the archive has no such item.
int32_t itemStart(const std::string& bytes, const std::string& name) {
    const int32_t count = loadI32(bytes, 0);
    for (int32_t i = 0; i < count && 4 + static_cast<size_t>(i + 1) * 68 <= bytes.size(); ++i)
        if (bytes.compare(4 + static_cast<size_t>(i) * 68, name.size() + 1, name.c_str(), name.size() + 1) == 0)
            return loadI32(bytes, 4 + static_cast<size_t>(i) * 68 + 64);
    return -1;
}

// The payload of a named archive item zeroed (its first bytes, the image's header).
void zeroItem(const std::string& path, const std::string& name) {
    const std::string bytes = readBytes(path);
    const int32_t count = loadI32(bytes, 0);
    ASSERT_GT(count, 0) << path;
    ASSERT_LE(4 + static_cast<size_t>(count) * 68, bytes.size()) << path;
    const int32_t start = itemStart(bytes, name);
    ASSERT_GE(start, 0) << name << " in " << path;
    int32_t end = static_cast<int32_t>(bytes.size());
    for (int32_t i = 0; i < count; ++i) {
        const int32_t at = loadI32(bytes, 4 + static_cast<size_t>(i) * 68 + 64);
        if (at > start && at < end) end = at;
    }
    zeroBytes(path, static_cast<size_t>(start), static_cast<size_t>(end - start));
}

// One bit of a named archive item flipped, at a byte of the item's own layout.
void flipItemBits(const std::string& path, const std::string& name, size_t at, unsigned char mask) {
    std::string bytes = readBytes(path);
    const int32_t start = itemStart(bytes, name);
    ASSERT_GE(start, 0) << name << " in " << path;
    ASSERT_LT(static_cast<size_t>(start) + at, bytes.size()) << name << " in " << path;
    bytes[static_cast<size_t>(start) + at] = static_cast<char>(bytes[static_cast<size_t>(start) + at] ^ mask);
    writeBytes(path, bytes);
}

// One stored bit of a file flipped, as a damaged disk or download does it.
void flipBits(const std::string& path, size_t at, unsigned char mask) {
    std::string bytes = readBytes(path);
    ASSERT_LT(at, bytes.size()) << path;
    bytes[at] = static_cast<char>(bytes[at] ^ mask);
    writeBytes(path, bytes);
}

// The first lines of a text table, the comments among them.
void cutLines(const std::string& path, size_t lines) {
    const std::string text = readBytes(path);
    size_t at = 0;
    for (size_t n = 0; n < lines && at != std::string::npos; ++n) at = text.find('\n', at + 1);
    writeBytes(path, text.substr(0, at == std::string::npos ? text.size() : at + 1));
}

// A run that quits at once unless the damage ends it first, and one that goes on to the
// first skirmish stage (a new pilot, the stage select, stage 1: the Dunes) and quits after.
const char kQuitAtOnce[] = "5 quit\n";
const char kToTheFirstStage[] = "50 key 28 down\n52 key 28 up\n115 text Ace\n125 key 28 down\n127 key 28 up\n"
                                "195 key 24 down\n197 key 24 up\n210 key 23 down\n212 key 23 up\n"
                                "320 key 37 down\n322 key 37 up\n440 key 24 down\n442 key 24 up\n900 quit\n";

struct Damage {
    const char* what;
    void (*apply)(const std::string& folder);
    int exitCode;
    std::vector<std::string> named;  // each appears in standard error
    const char* script = kQuitAtOnce;
};

const Damage damages[] = {
    {"shape archive with its first 64 bytes zeroed", [](const std::string& f) { zeroBytes(f + "/Data/Shape.dat", 0, 64); },
     1, {"Error in class ShapeManager - Termination", "in file(Data\\Shape.dat)"}},
    {"image archive with its first 64 bytes zeroed", [](const std::string& f) { zeroBytes(f + "/Data/Image0.dat", 0, 64); },
     1, {"Error in class Texture - Termination", "in file(Data\\Image0.dat)"}},
    {"image archive with an item zeroed", [](const std::string& f) { zeroItem(f + "/Data/Image0.dat", "DEMO\\ITEM"); }, 1,
     {"Error in class Texture - Termination", "damaged image(", "in file(Data\\Image0.dat)"}},
    {"empty text table", [](const std::string& f) { writeBytes(f + "/initdata/msgeng.dat", ""); }, 255,
     {"initdata/msgeng.dat: damaged", "Text Message Data File Not Found"}},
    {"text table cut short", [](const std::string& f) { cutLines(f + "/initdata/msgeng.dat", 300); }, 255,
     {"initdata/msgeng.dat: damaged", "Text Message Data File Not Found"}},
    // The first item type's model name, ITEM\AMMO, becomes IVEM\AMMO: the item file is at
    // fault, not the mesh archive that lacks the name.
    {"item types with a model name flipped", [](const std::string& f) { flipBits(f + "/Data/Item.dat", 8 + 77, 0x01); },
     1, {"can't find item(", "IVEM\\AMMO), named in file(Data/Item.dat), in file(Data\\Shape.dat)"}},
    // The Dunes' first object, OBJECT\GATE, becomes OBJEBT\GATE.
    {"stage file with an object name flipped", [](const std::string& f) { flipBits(f + "/Map/Dunes.bfd", 12 + 4, 0x80); },
     1, {"OBJEBT\\GATE), named in file(Map/Dunes.bfd), in file(Data\\Shape.dat)"}, kToTheFirstStage},
    // The second node of MECH\CHESTPOSE names a parent far after it (a high bit of its parent
    // flipped): the skeleton is at fault, and the report names the archive it lies in.
    {"skeleton archive with a node's parent flipped",
     [](const std::string& f) { flipItemBits(f + "/Data/Skeleton.dat", "MECH\\CHESTPOSE", 36 + 112 + 64 + 3, 0x40); },
     1, {"damaged skeleton item(MECH\\CHESTPOSE) in file(Data\\Skeleton.dat)", "parent not before its node"},
     kToTheFirstStage},
    // The first part of ITEM\AMMO starts at a negative vertex (its first vertex's top bit).
    {"shape archive with a part's first vertex flipped",
     [](const std::string& f) { flipItemBits(f + "/Data/Shape.dat", "ITEM\\AMMO", 52 + 72 + 3, 0x80); }, 1,
     {"damaged shape item(ITEM\\AMMO) in file(Data\\Shape.dat)", "vertex range"}},
    {"empty sound table", [](const std::string& f) { writeBytes(f + "/Data/Sound.dat", ""); }, 0,
     {"Error in Sound - Message", "Data/Sound.dat is empty - initSoundTable()"}},
};

void PrintTo(const Damage& d, std::ostream* out) { *out << d.what; }

class DamagedDataFile : public ::testing::TestWithParam<Damage> {};

}  // namespace

TEST_P(DamagedDataFile, IsReportedNamingTheFile) {
    const Damage& d = GetParam();
    TempDir dir;
    const std::string folder = dir.file("game");
    fs::create_directory(folder);
    makeGameFolderCopy(folder, {"Data", "initdata", "Map"}, {"save"});
    fs::remove(folder + "/initdata/qorvuser.dat");
    d.apply(folder);
    // A run that missed the damage quits instead of running on.
    writeBytes(dir.file("script.txt"), d.script);
    auto env = headlessGameEnv(dir.path());
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    ProgramRun game;
    ASSERT_TRUE(game.start(binDir() + "/qorvgame", {}, folder, env));
    EXPECT_EQ(game.wait(passesAfter(lastScriptedPass(d.script))), d.exitCode) << d.what << "\n" << game.errors();
    for (const std::string& text : d.named)
        EXPECT_NE(game.errors().find(text), std::string::npos) << d.what << ": no " << text << "\n" << game.errors();
}

INSTANTIATE_TEST_SUITE_P(DamagedData, DamagedDataFile, ::testing::ValuesIn(damages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// An empty profile file beside a good one: the good pilot is listed, the pilot screen names
// the damaged file in its notice, and the file stays as it was.
TEST(DamagedData, AnEmptyPilotProfileIsReportedAndKept) {
    TempDir dir;
    const std::string folder = dir.file("game");
    makeGameFolderCopy(folder, {"initdata"}, {"save"});
    fs::remove(folder + "/initdata/qorvuser.dat");
    fs::create_directories(folder + "/save");
    writeBytes(folder + "/save/Zed.qvs", "");
    writeBytes(dir.file("script.txt"), "50 key 28 down\n52 key 28 up\n150 quit\n");
    auto env = headlessGameEnv(dir.path());
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    env.push_back({"QORV_CAPTURE", dir.file("frames")});
    env.push_back({"QORV_CAPTURE_EVERY", "10"});
    fs::create_directory(dir.file("frames"));
    ProgramRun game;
    ASSERT_TRUE(game.start(binDir() + "/qorvgame", {}, folder, env));
    EXPECT_EQ(game.wait(passesAfter(150)), 0) << game.errors();
    EXPECT_NE(game.errors().find("save/Zed.qvs: damaged pilot profile"), std::string::npos) << game.errors();
    EXPECT_TRUE(fs::exists(folder + "/save/Zed.qvs"));
    EXPECT_EQ(fs::file_size(folder + "/save/Zed.qvs"), 0u);

    // The notice box (a blue band across the screen) with its yellow text, still up before
    // the run quits.
    Frame notice;
    ASSERT_TRUE(readPng(dir.file("frames/frame-000140.png"), notice));
    keepForInspection(dir.file("frames/frame-000140.png"), "damaged-profile-notice.png");
    auto yellow = [](const unsigned char* p) { return p[0] > 150 && p[1] > 150 && p[2] < 100; };
    EXPECT_GT(notice.count(90, 215, 550, 240, yellow), 200) << "the notice's line";
}

// ---- every file of the folder, damaged three ways ----

namespace {

enum class Harm { truncated, zeroed, flipped };

struct HarmedFile {
    std::string file;  // relative to the game folder, '/' separated
    Harm harm;
};

// The data files and stage files, the start-up tables and the files beside the programs that
// the game reads, as the demo folder holds them.
std::vector<HarmedFile> harmedFiles() {
    std::vector<std::string> files;
    std::error_code ec;
    for (const char* folder : {"Data", "Map", "initdata"})
        for (const auto& entry : fs::directory_iterator(gameDir() + "/" + folder, ec)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".dat" || ext == ".bfd" || ext == ".mis")
                files.push_back(std::string(folder) + "/" + entry.path().filename().string());
        }
    for (const char* file : {"MATHFUNC.TBL", "Help.txt"})
        if (fs::exists(gameDir() + "/" + file, ec)) files.push_back(file);
    std::sort(files.begin(), files.end());
    std::vector<HarmedFile> cases;
    for (const std::string& file : files)
        for (Harm harm : {Harm::truncated, Harm::zeroed, Harm::flipped}) cases.push_back({file, harm});
    return cases;
}

// The file's first half; an eighth of it zeroed from a third on; one stored bit in 500 flipped,
// the same bits on every run.
std::string harmed(std::string bytes, Harm harm) {
    if (harm == Harm::truncated) return bytes.substr(0, bytes.size() / 2);
    if (harm == Harm::zeroed) {
        std::memset(bytes.data() + bytes.size() / 3, 0, std::max<size_t>(1, bytes.size() / 8));
        return bytes;
    }
    std::mt19937 random(1085);
    for (size_t n = std::max<size_t>(1, bytes.size() / 500); n > 0; --n) {
        const size_t at = random() % bytes.size();
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
    }
    return bytes;
}

const char* harmName(Harm harm) {
    return harm == Harm::truncated ? "Truncated" : (harm == Harm::zeroed ? "Zeroed" : "Flipped");
}

void PrintTo(const HarmedFile& h, std::ostream* out) { *out << h.file << " " << harmName(h.harm); }

class HarmedDataFile : public ::testing::TestWithParam<HarmedFile> {};

}  // namespace

// The file read by the game through its start-up (which reads every start-up table and file
// of Data) and, for a stage file or a file of Data, by the world runner playing that stage, or
// the first skirmish stage, which loads every kind of Data file: each run ends with the error
// reporting naming the file, or runs on undamaged in effect; none crashes or hangs.
TEST_P(HarmedDataFile, EndsNamingTheFileOrRunsOn) {
    const HarmedFile& h = GetParam();
    TempDir dir;
    const std::string folder = dir.file("game");
    fs::create_directory(folder);
    // Every file linked but the damaged one, and the start-up tables copied for the new pilot.
    makeGameFolderCopy(folder, {"initdata"}, {"save", "Data", "Map"});
    fs::remove(folder + "/initdata/qorvuser.dat");
    for (const char* sub : {"Data", "Map"}) {
        fs::create_directory(folder + "/" + sub);
        for (const auto& entry : fs::directory_iterator(gameDir() + "/" + sub))
            fs::create_symlink(entry.path(), folder + "/" + sub + "/" + entry.path().filename().string());
    }
    const std::string path = folder + "/" + h.file;
    const std::string bytes = readBytes(gameDir() + "/" + h.file);
    ASSERT_FALSE(bytes.empty()) << h.file;
    fs::remove(path);
    writeBytes(path, harmed(bytes, h.harm));
    std::string backslashed = h.file;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');

    // A run ends at its end (0, no termination) or with the error code of its program (the
    // game 1 for a termination and 255 for a start-up table's box, the world runner 2), the
    // file named; anything else is a crash, a hang or a set-up that failed.
    auto check = [&](ProgramRun& run, bool worldRun, Passes bound) {
        const int code = run.wait(bound);
        const std::string errors = run.errors();
        const char* who = worldRun ? "world run: " : "game: ";
        if (code == 0) {
            EXPECT_EQ(errors.find("Termination"), std::string::npos) << who << errors;
            return;
        }
        EXPECT_TRUE(worldRun ? code == 2 : (code == 1 || code == 255)) << who << "exit " << code << "\n" << errors;
        EXPECT_TRUE(errors.find(h.file) != std::string::npos || errors.find(backslashed) != std::string::npos)
            << who << "the report names no " << h.file << "\n" << errors;
    };
    const bool stage = h.file.rfind("Map/", 0) == 0;
    auto env = headlessGameEnv(dir.path());
    if (!stage) {
        writeBytes(dir.file("script.txt"), kQuitAtOnce);
        auto gameEnv = env;
        gameEnv.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
        ProgramRun game;
        ASSERT_TRUE(game.start(binDir() + "/qorvgame", {}, folder, gameEnv));
        check(game, false, passesAfter(lastScriptedPass(kQuitAtOnce)));
    }
    if (stage || h.file.rfind("Data/", 0) == 0) {
        const std::string map = stage ? fs::path(h.file).stem().string() : "Dunes";
        ProgramRun world;
        ASSERT_TRUE(world.start(binDir() + "/worldrun", {folder, map, "30"}, dir.path(), env));
        check(world, true, passesAfter(30));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, HarmedDataFile, ::testing::ValuesIn(harmedFiles()),
                         [](const ::testing::TestParamInfo<HarmedFile>& info) {
                             std::string name;
                             for (char c : info.param.file)
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name + harmName(info.param.harm);
                         });
