#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Texture.h"
#include "engine/TextureManager.h"
#include "tests/support/RecordingGl.h"
#include "tools/qorvdata/ArchiveWriter.h"
#include "tools/qorvdata/PtxEncoder.h"

// The 64 x 64 texture set with flat images of the given names, written as Data/Image0.dat in
// the working folder and reached through the game's texture manager pointer for the length of
// a test; the drawing interface records to a device meanwhile.
class ShapeTextures {
public:
    explicit ShapeTextures(const std::vector<std::string>& names) {
        std::vector<qorvdata::ArchiveItem> items;
        std::vector<uint8_t> grey(64 * 64 * 4, 128);
        for (const auto& name : names) {
            std::string bytes, error;
            qorvdata::encodePtx(grey.data(), 64, 64, false, 90, bytes, error);
            items.push_back({name, bytes});
        }
        qorvdata::writeArchive("Data/Image0.dat", items);
        set = std::make_unique<Texture>();
        set->initBy(".", 4, textureSourceArchive, 64, 64, 0, 0);
        manager.initBy(set.get(), nullptr, nullptr, nullptr, nullptr, nullptr);
        previous = textureManager;
        textureManager = &manager;
    }
    ~ShapeTextures() { textureManager = previous; }
    ShapeTextures(const ShapeTextures&) = delete;
    ShapeTextures& operator=(const ShapeTextures&) = delete;

    RecordingGl gl;
    std::unique_ptr<Texture> set;
    TextureManager manager;

private:
    TextureManager* previous = nullptr;
};
