// The loading picture that start-up looks up, for a game folder whose interface art has none.
#include <cstdint>
#include <string>
#include <vector>

#include "DemoTextures.h"
#include "Registry.h"

namespace qorvdata {
namespace {

bool loadingPictureStep(const GameContext&) {
    DemoTexture picture;
    picture.name = "iftex/qorv_title";
    picture.width = picture.height = 256;
    picture.rgba.resize(256 * 256 * 4);
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = 24;
        picture.rgba[i + 1] = 32;
        picture.rgba[i + 2] = 56;
        picture.rgba[i + 3] = 255;
    }
    // A well-formed picture is refused only when the interface art added its own first.
    std::string error;
    addDemoTexture(std::move(picture), error);
    return true;
}

// After the interface art, before the archives are packed.
QORVDATA_REGISTER(GameStep{demoTexturePackingOrder - 20, "loading picture", loadingPictureStep});

}  // namespace
}  // namespace qorvdata
