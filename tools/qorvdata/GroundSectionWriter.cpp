/*
 * Turns a ground description in memory into the bytes of a stage file's ground section. The
 * section is a head with folder and view range, a light block, a settings block, then a record and
 * a picture for each layer. checkGroundSection runs before the first byte goes out, so a refused
 * source writes nothing. writeStageFileWithGround wraps the same section in a whole file, after
 * the version word and four length-prefixed sections. The steps share one open FILE and follow
 * each other at its current position, so their order is the file format.
 */
#include "GroundSectionWriter.h"

#include <cstring>

#include "engine/ByteOrder.h"
#include "engine/Scrambler.h"
#include "world/GroundLayer.h"

namespace qorvdata {

namespace {

// An empty block counts as written without a call, so a section of length 0 does not end the chain
// of ok.
bool put(FILE* file, const void* bytes, size_t size) {
    return size == 0 || scrambledWrite(const_cast<void*>(bytes), size, 1, file) == 1;
}

}  // namespace

bool checkGroundSection(const GroundSectionSource& source, std::string& error) {
    // The folder must be shorter than its field, so at least one zero byte follows the name in the
    // head.
    if (source.textureFolder.size() >= size_t(kGroundFolderSize)) {
        error = "texture folder of 256 characters or more";
        return false;
    }
    if (source.layers.size() > size_t(kGroundLayerLimit)) {
        error = "more than " + std::to_string(kGroundLayerLimit) + " ground layers";
        return false;
    }
    for (size_t i = 0; i < source.layers.size(); ++i) {
        const char* reason = "";
        if (!GroundLayer::infoIsValid(source.layers[i].info, reason)) {
            error = "ground layer " + std::to_string(i) + ": bad " + reason;
            return false;
        }
        const size_t size = source.layers[i].picture.size();
        // An empty picture passes because writeGroundSection puts a black one in its place.
        if (size != 0 && size != size_t(kHeightPictureSize)) {
            error = "ground layer " + std::to_string(i) + ": picture is not 256 x 256 RGB";
            return false;
        }
    }
    return true;
}

bool writeGroundSection(FILE* file, const GroundSectionSource& source, std::string& error) {
    if (!checkGroundSection(source, error)) return false;
    // Zeroing the head ends the folder name and pads its field; the view range then sits right
    // after the field, at kGroundFolderSize.
    unsigned char head[kGroundHeadSize] = {};
    std::memcpy(head, source.textureFolder.data(), source.textureFolder.size());
    storeF32(head + kGroundFolderSize, source.viewRange);
    bool ok = put(file, head, sizeof head);
    static const Light emptyLight;
    ok = ok && writeLightBlock(source.light ? *source.light : emptyLight, file);

    GroundSettingsInfo settings = source.settings;
    // The count comes from the vector and goes into a copy, so whatever layerCount the caller left
    // in the settings has no effect.
    settings.layerCount = static_cast<int32_t>(source.layers.size());
    unsigned char block[kGroundSettingsSize];
    encodeGroundSettings(settings, block);
    ok = ok && put(file, block, sizeof block);

    const std::vector<unsigned char> black(kHeightPictureSize, 0);
    for (const GroundLayerSource& layer : source.layers) {
        unsigned char record[kGroundLayerRecordSize];
        encodeGroundLayerRecord(layer.info, record);
        ok = ok && put(file, record, sizeof record);
        const std::vector<unsigned char>& picture = layer.picture.empty() ? black : layer.picture;
        ok = ok && put(file, picture.data(), picture.size());
    }
    // Once a write fails, ok skips the later ones, but the bytes already written stay in the file.
    if (!ok) error = "cannot write the ground section";
    return ok;
}

bool writeStageFileWithGround(const std::string& path, const std::vector<std::string>& sections,
                              const GroundSectionSource& ground, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot create " + path;
        return false;
    }
    unsigned char word[4];
    storeI32(word, kStageFileVersion);
    // The version word goes out through plain fwrite, unlike the section lengths and contents,
    // which go through put.
    bool ok = std::fwrite(word, 4, 1, file) == 1;
    // Four sections are written whatever the vector holds: missing ones get length 0 and entries
    // past the fourth are ignored.
    for (int i = 0; i < 4; ++i) {
        const std::string empty;
        const std::string& bytes = size_t(i) < sections.size() ? sections[size_t(i)] : empty;
        storeI32(word, static_cast<int32_t>(bytes.size()));
        ok = ok && put(file, word, 4) && put(file, bytes.data(), bytes.size());
    }
    ok = ok && writeGroundSection(file, ground, error);
    // The file is closed after a failed write too, and a failed close counts, since buffered bytes
    // may reach the disk only then.
    if (std::fclose(file) != 0) ok = false;
    // A reason already set by writeGroundSection is more exact, so it is kept.
    if (!ok && error.empty()) error = "cannot write " + path;
    return ok;
}

}  // namespace qorvdata
