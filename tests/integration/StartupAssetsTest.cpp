// Start-up loads the texture sets, the pen font, the loading picture and the shape and skeleton
// archives: a game folder that lacks one of them ends with the owning class's termination box
// and exit code 1. (The whole demo folder starts cleanly: TitleStartTest.)
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/GameFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {
using Env = std::vector<std::pair<std::string, std::string>>;

int32_t loadI32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return static_cast<int32_t>(v);
}

void storeI32(std::string& bytes, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(static_cast<uint32_t>(value) >> (8 * i) & 0xFF));
}

// The archive without the items of those names: the directory shrinks, the items stay as they are.
std::string withoutItems(const std::string& archive, const std::vector<std::string>& names) {
    constexpr size_t entry = 68;
    const int32_t count = loadI32(archive, 0);
    std::vector<size_t> kept;
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = 4 + entry * static_cast<size_t>(i);
        std::string name(archive.c_str() + at, strnlen(archive.c_str() + at, 64));
        bool drop = false;
        for (const std::string& n : names) drop = drop || n == name;
        if (!drop) kept.push_back(at);
    }
    const int32_t shift = static_cast<int32_t>(entry * (static_cast<size_t>(count) - kept.size()));
    std::string out;
    storeI32(out, static_cast<int32_t>(kept.size()));
    for (size_t at : kept) {
        out.append(archive, at, 64);
        storeI32(out, loadI32(archive, at + 64) - shift);
    }
    out.append(archive, 4 + entry * static_cast<size_t>(count), std::string::npos);
    return out;
}

// A copy of the demo folder that start-up may damage: the data and table folders are copied,
// the rest is linked.
void copyGameFolder(const std::string& to) { makeGameFolderCopy(to, {"Data", "initdata"}); }

struct Damage {
    const char* what;
    void (*apply)(const std::string& folder);
    const char* header;   // start of the termination box's caption
    const char* message;  // the box's text
};

const Damage damages[] = {
    {"no 256x128 archive", [](const std::string& f) { fs::remove(f + "/Data/Image4.dat"); },
     "Error in class Texture - Termination", "can't open file(Data\\Image4.dat) - initBy()"},
    {"no pen font",
     [](const std::string& f) {
         const std::string path = f + "/Data/Image5.dat";
         writeBytes(path, withoutItems(readBytes(path), {"INTERFACE\\PENFONT", "INTERFACE\\PENFONT_ALPHA"}));
     },
     "Error in class TextureManager - Termination", "can't find texture object (Interface\\PenFont) - getIdBy()"},
    {"no shape archive", [](const std::string& f) { fs::remove(f + "/Data/Shape.dat"); },
     "Error in class ShapeManager - Termination", "can't open file(Data\\Shape.dat) - initBy()"},
    {"no skeleton archive", [](const std::string& f) { fs::remove(f + "/Data/Skeleton.dat"); },
     "Error in class SkeletonManager - Termination", "can't open file(Data\\Skeleton.dat) - initBy()"},
    {"no loading picture",
     [](const std::string& f) {
         const std::string path = f + "/Data/Image5.dat";
         writeBytes(path, withoutItems(readBytes(path), {"IFTEX\\QORV_TITLE"}));
     },
     "Error in class TextureManager - Termination", "can't find texture object (iftex/qorv_title) - getIdBy()"},
};

void PrintTo(const Damage& d, std::ostream* out) { *out << d.what; }

class DamagedGameFolder : public ::testing::TestWithParam<Damage> {};
}  // namespace

TEST_P(DamagedGameFolder, EndsStartupWithTheOwnersTermination) {
    const Damage& d = GetParam();
    TempDir dir;
    const std::string folder = dir.file("game");
    fs::create_directory(folder);
    copyGameFolder(folder);
    d.apply(folder);
    // A start-up that missed the damage quits soon instead of running on.
    writeBytes(dir.file("script.txt"), "5 quit\n");
    Env env = headlessGameEnv(dir.path());
    env.push_back({"QORV_INPUT_SCRIPT", dir.file("script.txt")});
    ProgramRun game;
    ASSERT_TRUE(game.start(binDir() + "/qorvgame", {}, folder, env));
    EXPECT_EQ(game.wait(passesAfter(5)), 1) << d.what << "\n" << game.errors();
    const std::string errors = game.errors();
    const size_t box = errors.find(std::string("[") + d.header);
    ASSERT_NE(box, std::string::npos) << d.what << "\n" << errors;
    EXPECT_NE(errors.find(std::string("] ") + d.message, box), std::string::npos) << d.what << "\n" << errors;
}

INSTANTIATE_TEST_SUITE_P(StartupAssets, DamagedGameFolder, ::testing::ValuesIn(damages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });
