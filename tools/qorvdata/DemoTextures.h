#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ArchiveWriter.h"

namespace qorvdata {

// A texture of the demo game folder. Steps that make textures add them before the packing step
// (order demoTexturePackingOrder), which codes each as PTX into the archive of its size,
// Data\Image0.dat to Data\Image5.dat.
struct DemoTexture {
    std::string name;  // as the game asks for it, e.g. "Interface\PenFont"
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;       // width x height x 4, top row first
    bool withAlpha = false;          // alpha is kept as the companion image NAME_ALPHA
    std::vector<uint8_t> colorMask;  // empty, or the companion NAME_COLOR (rgba as above)
    int quality = 100;
};

constexpr int demoTexturePackingOrder = 900;

// Archive index of an image size (0 to 5), or -1 when no texture set has that size.
int textureArchiveIndexOf(int width, int height);

// False with the reason for a size no set has, pixels of the wrong count or a name given twice.
bool addDemoTexture(DemoTexture texture, std::string& error);
// Whether a texture of that name (in any case, either separator) has been added.
bool hasDemoTexture(const std::string& name);

// The items of archive index 0 to 5 as the packing step writes them; false with the reason when
// an image does not code.
bool buildTextureArchiveItems(int archiveIndex, std::vector<ArchiveItem>& items, std::string& error);

}  // namespace qorvdata
