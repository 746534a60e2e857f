// Every texture a mesh of Data/Shape.dat names is one the build packs: the game ends when a
// shape it loads names a texture the texture manager cannot find.
#include <cstdio>
#include <cstring>
#include <string>

#include "DemoTextures.h"
#include "Registry.h"
#include "engine/ClassTags.h"
#include "engine/ItemArchive.h"
#include "engine/Shape.h"

namespace qorvdata {
namespace {

bool checkMeshTextures(const GameContext& context) {
    ItemArchive archive;
    archive.openBy((context.outDir + "/Data/Shape.dat").c_str(), shapeManagerTag);
    bool ok = true;
    for (int i = 0; i < archive.count(); ++i) {
        const char* name = archive.entries()[i].name;
        Shape shape;
        shape.loadShpFormatFrom(archive.getItemFileBy(name, shapeManagerTag), nullptr, 0, name);
        for (int p = 0; p < shape.partCount; ++p) {
            const char* texture = shape.part(p).textureName;
            if (!hasDemoTexture(texture)) {
                std::fprintf(stderr, "qorvdata: shape %s names the texture '%s', which the build does not pack\n",
                             name, texture);
                ok = false;
            }
        }
    }
    return ok;
}

// After every step that adds textures, before the packing.
QORVDATA_REGISTER(GameStep{demoTexturePackingOrder - 1, "mesh textures packed", checkMeshTextures});

}  // namespace
}  // namespace qorvdata
