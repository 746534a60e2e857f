// The demo mech's looks against the battle's near chase camera, which looks from 0.85 of the
// 500-unit radius above the mech's centre, 300 behind it: a part that reaches up to that
// height stands in the middle of the view of whoever follows the mech.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "MeshRecipes.h"

namespace {
constexpr float kChaseEyeHeight = 0.85f * 500.0f;
constexpr float kClearance = 50.0f;  // what the eye keeps above the head's top at least

std::string mechShapes() {
    const char* source = std::getenv("QORV_SOURCE_DIR");
    return std::string(source ? source : ".") + "/content/shapes/mech";
}
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The highest point of a look: an obj file's vertices or a recipe's boxes and faces.
bool topOf(const std::filesystem::path& file, float& top) {
    const std::string text = readText(file.string());
    top = -1e9f;
    if (file.extension() == ".obj") {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string kind;
            float x = 0, y = 0, z = 0;
            if (words >> kind >> x >> y >> z && kind == "v") top = std::max(top, y);
        }
        return top > -1e9f;
    }
    qorvdata::ShpSource shape;
    std::string error;
    if (!qorvdata::shapeFromRecipe(text, shape, error)) return false;
    for (const auto& part : shape.parts)
        for (const Vector3& p : part.positions) top = std::max(top, p.y);
    return top > -1e9f;
}
}  // namespace

TEST(MechShapes, EveryHeadStaysWellBelowTheChaseCamerasEye) {
    qorvdata::SkeSource chest;
    std::string error;
    ASSERT_TRUE(qorvdata::skeletonFromRecipe(readText(mechShapes() + "/../../skeletons/mech/chestpose.rig"), chest, error))
        << error;
    // The head mount's height in the standing pose, down the chain of its parents.
    float mount = 0.0f;
    int node = -1;
    for (size_t i = 0; i < chest.nodes.size(); ++i)
        if (chest.nodes[i].name == "HeadMount") node = static_cast<int>(i);
    ASSERT_GE(node, 0);
    for (; node >= 0; node = chest.nodes[static_cast<size_t>(node)].parent) mount += chest.nodes[static_cast<size_t>(node)].restPosition.y;

    int heads = 0;
    for (const auto& e : std::filesystem::directory_iterator(mechShapes())) {
        if (e.path().filename().string().rfind("head", 0) != 0) continue;
        ++heads;
        float top = 0.0f;
        ASSERT_TRUE(topOf(e.path(), top)) << e.path();
        EXPECT_LE(mount + top, kChaseEyeHeight - kClearance) << e.path().filename() << " reaches " << mount + top;
    }
    EXPECT_GT(heads, 0) << "no head looks in " << mechShapes();
}
