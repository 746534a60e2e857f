// The mesh and animation archives of the demo game folder, Data\Shape.dat and Data\Skeleton.dat,
// from the obj and ASE sources in content/, checked against the managers' memory budgets.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "ArchiveWriter.h"
#include "DemoTextures.h"
#include "MeshRecipes.h"
#include "Registry.h"
#include "ShpWriter.h"
#include "SkeWriter.h"
#include "engine/ClassTag.h"
#include "engine/FileHelpers.h"
#include "engine/Shape.h"
#include "engine/Skeleton.h"

namespace qorvdata {
namespace {

void printReport(const char* header, const char* message) { std::fprintf(stderr, "qorvdata: %s: %s\n", header, message); }

std::string lowerExtension(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The loaded size of an encoded item, read back with the engine's own reader.
template <typename Item>
bool loadedSizeOf(const std::string& bytes, int32_t& size) {
    FILE* f = std::tmpfile();
    if (!f) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    Item item;
    if constexpr (std::is_same_v<Item, Shape>)
        item.loadShpFormatFrom(f, nullptr, 0, "item");
    else
        item.loadSkeFormatFrom(f, nullptr, 0, "item");
    std::fclose(f);
    size = item.dataSize;
    return true;
}

// Every item listed for a manager exists, the manager holds them all and its pool fits them
// (each item rounded up to four bytes, as the pool lends them).
bool checkBudgets(const std::string& contentDir, const char* kind, const std::map<std::string, int32_t>& sizes) {
    std::ifstream in(contentDir + "/budgets.txt");
    if (!in) {
        std::fprintf(stderr, "qorvdata: cannot read %s/budgets.txt\n", contentDir.c_str());
        return false;
    }
    std::string line;
    int lineNumber = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string lineKind, manager;
        long long capacity = -1, pool = -1;
        if (!(words >> lineKind >> manager >> capacity >> pool) || capacity < 0 || pool < 0) {
            std::fprintf(stderr, "qorvdata: budgets.txt:%d: expected kind, manager, capacity, pool\n", lineNumber);
            return false;
        }
        if (lineKind != kind) continue;
        long long used = 0, count = 0;
        std::string name;
        while (words >> name) {
            toUpperPath(name.data());
            auto found = sizes.find(name);
            if (found == sizes.end()) {
                std::fprintf(stderr, "qorvdata: budgets.txt:%d: no %s item %s\n", lineNumber, kind, name.c_str());
                ok = false;
                continue;
            }
            used += (found->second + 3) & ~3;
            ++count;
        }
        if (count > capacity || used > pool) {
            std::fprintf(stderr, "qorvdata: %s manager %s: %lld items of %lld bytes exceed %lld items of %lld bytes\n",
                         kind, manager.c_str(), count, used, capacity, pool);
            ok = false;
        }
    }
    return ok;
}

template <typename Item>
bool buildArchiveOf(const GameContext& context, const char* folder, const char* kind, const char* target) {
    namespace fs = std::filesystem;
    setErrorDisplayHook(printReport);
    const fs::path root = fs::path(context.contentDir) / folder;
    std::vector<ArchiveItem> items;
    std::map<std::string, int32_t> sizes;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string ext = lowerExtension(it->path());
        const std::string path = it->path().string();
        ArchiveItem item;
        item.name = fs::relative(it->path(), root).replace_extension().generic_string();
        toUpperPath(item.name.data());
        std::string error;
        bool encoded = false;
        if constexpr (std::is_same_v<Item, Shape>) {
            if (ext == ".obj" || ext == ".shp") {
                Shape shape;
                shape.loadFrom(path.c_str(), nullptr, 0);
                encoded = encodeShp(shpSourceOf(shape), item.bytes, error);
            } else if (ext == ".box") {
                std::string text;
                ShpSource source;
                encoded = readFile(path, text) && shapeFromRecipe(text, source, error) &&
                          encodeShp(source, item.bytes, error);
            } else {
                continue;
            }
        } else {
            if (ext == ".ase" || ext == ".ske") {
                Skeleton skeleton;
                skeleton.loadFrom(path.c_str(), nullptr, 0);
                encoded = encodeSke(skeleton, item.bytes, error);
            } else if (ext == ".rig") {
                std::string text;
                SkeSource source;
                encoded = readFile(path, text) && skeletonFromRecipe(text, source, error) &&
                          encodeSke(source, item.bytes, error);
            } else {
                continue;
            }
        }
        if (!encoded) {
            std::fprintf(stderr, "qorvdata: %s: %s\n", path.c_str(), error.c_str());
            return false;
        }
        int32_t size = 0;
        if (!loadedSizeOf<Item>(item.bytes, size)) return false;
        sizes[item.name] = size;
        items.push_back(std::move(item));
    }
    if (ec) {
        std::fprintf(stderr, "qorvdata: cannot read %s\n", root.string().c_str());
        return false;
    }
    return checkBudgets(context.contentDir, kind, sizes) && writeArchive(context.outDir + "/" + target, std::move(items));
}

bool buildShapes(const GameContext& context) {
    return buildArchiveOf<Shape>(context, "shapes", "shape", "Data/Shape.dat");
}
bool buildSkeletons(const GameContext& context) {
    return buildArchiveOf<Skeleton>(context, "skeletons", "skeleton", "Data/Skeleton.dat");
}

// The panels of a mech part at any size, as the 64 x 64 design scaled: the colour mask paints
// the panels with zone 1 and their rims with zone 2.
DemoTexture mechPartTexture(const char* part, int width, int height) {
    DemoTexture t;
    t.name = std::string("DEMO\\MECH") + part;
    t.width = width;
    t.height = height;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const int x = column * 64 / width, y = row * 64 / height;
            const bool rim = x % 32 < 3 || y % 32 < 3;
            const uint8_t shade = static_cast<uint8_t>(rim ? 90 : 170 + (x + y) % 8);
            const uint8_t panel[4] = {shade, shade, uint8_t(shade + 10), 255};
            t.rgba.insert(t.rgba.end(), panel, panel + 4);
            const uint8_t mask[4] = {uint8_t(rim ? 0 : 255), uint8_t(rim ? 255 : 0), 0, 255};
            t.colorMask.insert(t.colorMask.end(), mask, mask + 4);
        }
    }
    return t;
}

// The textures the demo meshes name: planks for the crate, and the panels of the mech parts.
// Each mech part has a texture of its own, since the paint recolours a texture and a shared
// one would paint every part alike; so sixteen painted players bind 80 of them every frame.
// The 64 x 64 set's 40 device slots hold the effect, weapon and object textures, so the mech
// parts go where they fit without reloading each other: four parts in the 256 x 128 set's 80
// slots and the head in the 128 x 64 set's 40.
bool addMeshTextures(const GameContext&) {
    constexpr int side = 64;
    DemoTexture crate;
    crate.name = "DEMO\\CRATE";
    crate.width = crate.height = side;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const bool seam = y % 16 == 0 || x == 0 || x == side - 1;
            const uint8_t grain = static_cast<uint8_t>(((x * 7 + y * 3) % 11) * 3);
            const uint8_t plank[4] = {uint8_t(seam ? 70 : 150 + grain), uint8_t(seam ? 45 : 100 + grain),
                                      uint8_t(seam ? 20 : 50), 255};
            crate.rgba.insert(crate.rgba.end(), plank, plank + 4);
        }
    }
    std::string error;
    bool ok = addDemoTexture(std::move(crate), error);
    ok = ok && addDemoTexture(mechPartTexture("HEAD", 128, 64), error);
    for (const char* part : {"CHEST", "ARM", "LEG", "BOOSTER"})
        ok = ok && addDemoTexture(mechPartTexture(part, 256, 128), error);
    if (!ok) {
        std::fprintf(stderr, "qorvdata: mesh textures: %s\n", error.c_str());
        return false;
    }
    return true;
}

QORVDATA_REGISTER(GameStep{29, "mesh textures", addMeshTextures});
QORVDATA_REGISTER(GameStep{30, "shape archive", buildShapes});
QORVDATA_REGISTER(GameStep{30, "skeleton archive", buildSkeletons});

}  // namespace
}  // namespace qorvdata
