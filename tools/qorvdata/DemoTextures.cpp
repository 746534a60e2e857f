/*
 * Collects the pictures of the demo game folder in one shared list and packs them into six
 * archives, one per image size. addDemoTexture checks a picture and appends it; the step
 * packTextures, registered at order 900, has buildTextureArchiveItems code the pictures of each
 * size with their companions, then writes the archive. Pictures therefore have to be in the list
 * before that step runs.
 */
#include "DemoTextures.h"

#include <cstdio>

#include "ArchiveWriter.h"
#include "PtxEncoder.h"
#include "Registry.h"
#include "engine/FileHelpers.h"

namespace qorvdata {
namespace {

// The sizes of the six texture sets, in archive order.
const int archiveSizes[6][2] = {{64, 64}, {128, 64}, {256, 64}, {128, 128}, {256, 128}, {256, 256}};

// Being a local static, the list is built on first use, so it is ready whatever order the
// program's static objects start in.
std::vector<DemoTexture>& demoTextures() {
    static std::vector<DemoTexture> list;
    return list;
}

// Takes the name by value because toUpperPath changes the characters in place; the caller's
// spelling is kept for the archive and for messages.
std::string folded(std::string name) {
    toUpperPath(name.data());
    return name;
}

bool addItem(std::vector<ArchiveItem>& items, const std::string& name, const std::vector<uint8_t>& rgba,
             const DemoTexture& texture, std::string& error) {
    ArchiveItem item;
    item.name = name;
    int quality = 0;
    if (!encodePtxFitting(rgba.data(), texture.width, texture.height, false, texture.quality, item.bytes, error,
                          &quality)) {
        error = name + ": " + error;
        return false;
    }
    // A picture coded at another quality than it asked for still counts as a success and leaves
    // just a note on stderr.
    if (quality != texture.quality)
        std::fprintf(stderr, "qorvdata: %s coded at quality %d to fit\n", name.c_str(), quality);
    items.push_back(std::move(item));
    return true;
}

// An index without pictures still gets its archive. A failure stops the loop, and archives of
// lower indexes stay on disk.
bool packTextures(const GameContext& context) {
    for (int index = 0; index < 6; ++index) {
        std::vector<ArchiveItem> items;
        std::string error;
        if (!buildTextureArchiveItems(index, items, error)) {
            std::fprintf(stderr, "qorvdata: %s\n", error.c_str());
            return false;
        }
        if (!writeArchive(context.outDir + "/Data/Image" + std::to_string(index) + ".dat", std::move(items)))
            return false;
    }
    return true;
}

QORVDATA_REGISTER(GameStep{demoTexturePackingOrder, "texture archives", packTextures});

}  // namespace

int textureArchiveIndexOf(int width, int height) {
    for (int i = 0; i < 6; ++i)
        if (archiveSizes[i][0] == width && archiveSizes[i][1] == height) return i;
    return -1;
}

bool addDemoTexture(DemoTexture texture, std::string& error) {
    if (textureArchiveIndexOf(texture.width, texture.height) < 0) {
        error = texture.name + ": no texture set is " + std::to_string(texture.width) + "x" +
                std::to_string(texture.height);
        return false;
    }
    // The size check has to come first: it limits the product to 256 x 256 x 4 = 262144, which an
    // int holds easily.
    const size_t bytes = static_cast<size_t>(texture.width * texture.height * 4);
    if (texture.rgba.size() != bytes || (!texture.colorMask.empty() && texture.colorMask.size() != bytes)) {
        error = texture.name + ": pixel count does not match the size";
        return false;
    }
    for (const auto& other : demoTextures())
        if (folded(other.name) == folded(texture.name)) {
            error = texture.name + ": added twice";
            return false;
        }
    demoTextures().push_back(std::move(texture));
    return true;
}

bool hasDemoTexture(const std::string& name) {
    for (const auto& texture : demoTextures())
        if (folded(texture.name) == folded(name)) return true;
    return false;
}

bool buildTextureArchiveItems(int archiveIndex, std::vector<ArchiveItem>& items, std::string& error) {
    items.clear();
    for (const auto& texture : demoTextures()) {
        if (textureArchiveIndexOf(texture.width, texture.height) != archiveIndex) continue;
        if (!addItem(items, texture.name, texture.rgba, texture, error)) return false;
        if (texture.withAlpha) {
            // The companion's grey level is the alpha.
            std::vector<uint8_t> alpha(texture.rgba.size());
            // A pixel with alpha 128 becomes 128, 128, 128, 255 in the companion.
            for (size_t i = 0; i < alpha.size(); i += 4) {
                alpha[i] = alpha[i + 1] = alpha[i + 2] = texture.rgba[i + 3];
                alpha[i + 3] = 255;
            }
            if (!addItem(items, texture.name + "_ALPHA", alpha, texture, error)) return false;
        }
        if (!texture.colorMask.empty() && !addItem(items, texture.name + "_COLOR", texture.colorMask, texture, error))
            return false;
    }
    return true;
}

}  // namespace qorvdata
