/*
 * Loads the ground part of a stage file into the Stage: view range, stage light, clear and fog
 * settings, background textures, area limits and ground layers. One file handle is read strictly
 * forward, so a step that takes too few or too many bytes shifts everything after it. Failed
 * checks go to stageTag.errorTermination, and the code behind them relies on that call not
 * returning. The stage light is read before the layers because each layer is lit as soon as it is
 * built, and rendering is set up once the last layer is in place.
 */
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/ByteOrder.h"
#include "engine/ClassTags.h"
#include "engine/ItemNameSource.h"
#include "engine/Scrambler.h"
#include "engine/TextureManager.h"
#include "platform/base/GamePath.h"
#include "world/GroundSectionFormat.h"
#include "world/Stage.h"

namespace {

// The ground section's reads: every short read ends the load, naming the file.
struct GroundReader {
    FILE* file;
    const char* path;

    void read(void* buffer, size_t size) const {
        // The block is asked for as one item of the given size, so a partly filled buffer counts
        // as a failure just like an empty one.
        if (scrambledRead(buffer, size, 1, file) != 1)
            stageTag.errorTermination("file %s ends early - loadGroundInfoFrom()", path);
    }
    int32_t readInt() const {
        unsigned char word[4];
        read(word, 4);
        return loadI32(word);
    }
};

// The texture names built from the section's folder; one that does not fit a texture name is
// refused rather than cut.
int textureIdBy(const char* path, const char* format, const char* folder, int number = 0) {
    char name[64];
    // snprintf returns the length the full name needs, so 64 or more means it was cut; the longest
    // accepted name has 63 characters. Formats without a number ignore the extra argument.
    const int length = std::snprintf(name, sizeof name, format, folder, number);
    if (length < 0 || length >= int(sizeof name))
        stageTag.errorTermination("texture folder too long in file %s - loadGroundInfoFrom()", path);
    return textureManager->getIdBy(name, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace

int Stage::loadGroundInfoFrom(const char* name) {
    // Room for two parts of kNameSize characters, the slash and the terminator.
    char path[2 * kNameSize + 2];
    std::snprintf(path, sizeof path, "%s/%s", mapFolder, name);
    // layerDataHeap.file is set from this member further down, not from the local path, whose
    // storage ends with the call.
    std::snprintf(groundFile, sizeof groundFile, "%s", path);
    FILE* file = platform::openGameFile(path, "rb");
    if (!file) stageTag.errorTermination("can not open file %s - loadGroundInfoFrom()", path);
    std::unique_ptr<FILE, int (*)(FILE*)> closer(file, std::fclose);
    const GroundReader in{file, path};

    reportProgressBy(0, 0, "check version");
    unsigned char word[4];
    // The version word is read with plain fread, unlike the blocks that go through GroundReader.
    if (std::fread(word, 4, 1, file) != 1 || loadI32(word) != kStageFileVersion)
        stageTag.errorTermination("incorrect file version, please remake the file %s - loadGroundInfoFrom()", name);
    // Four sections come before this one, each a length word followed by that many bytes. A
    // negative length would seek backwards and is refused; one that runs past the end usually
    // seeks without error and shows up at the next read.
    for (int section = 0; section < 4; ++section) {
        const int32_t length = in.readInt();
        if (length < 0 || std::fseek(file, length, SEEK_CUR) != 0)
            stageTag.errorTermination("damaged section length(%d) in file %s - loadGroundInfoFrom()", length, path);
    }

    unsigned char head[kGroundHeadSize];
    in.read(head, kGroundFolderSize);
    char folder[kGroundFolderSize];
    std::memcpy(folder, head, kGroundFolderSize);
    // The folder is used as a C string in the texture names, so its terminator must lie inside the
    // fixed field.
    if (!std::memchr(folder, 0, kGroundFolderSize))
        stageTag.errorTermination("texture folder without end in file %s - loadGroundInfoFrom()", path);

    reportProgressBy(0, 0, "get default rendering distance");
    in.read(head + kGroundFolderSize, 4);
    viewRange = loadF32(head + kGroundFolderSize);

    reportProgressBy(0, 0, "load light");
    // Reads from the same handle and must leave it at the start of the settings block.
    stageLight.loadFrom(file, path);

    reportProgressBy(0, 0, "load clearing color");
    unsigned char block[kGroundSettingsSize];
    in.read(block, kGroundSettingsSize);
    GroundSettingsInfo settings;
    decodeGroundSettings(block, settings);
    clearFlag = settings.clearFlag;
    clearColor = settings.clearColor;
    reportProgressBy(0, 0, "load fog info");
    fogFlag = settings.fogFlag;
    fogColor = settings.fogColor;
    fogDensity = settings.fogDensity;
    fogStart = settings.fogStart;
    fogEnd = settings.fogEnd;
    sphereType = settings.sphereType;
    skyType = settings.skyType;
    sideType = settings.sideType;
    floorType = settings.floorType;

    // The texture folder is the stage file's.
    const ItemNameSource source(path);
    reportProgressBy(0, 0, "load background sphere");
    // Slot 5 holds the floor and slots 0 to 4 the other faces, in the order of the table below.
    // Ids that the chosen type does not use keep their earlier values.
    if (sphereType == SPHERE_BOX_WITH_FLOOR) sphereTextureId[5] = textureIdBy(path, "%s/SphereFloor", folder);
    if (sphereType == SPHERE_BOX || sphereType == SPHERE_BOX_WITH_FLOOR) {
        static const char* const faces[5] = {"%s/SphereCeiling", "%s/SphereEast", "%s/SphereSouth", "%s/SphereWest",
                                             "%s/SphereNorth"};
        for (int f = 0; f < 5; ++f) sphereTextureId[f] = textureIdBy(path, faces[f], folder);
    }
    reportProgressBy(0, 0, "load background sky");
    if (skyType == SKY_OUTER_AND_INNER) skyInnerTextureId = textureIdBy(path, "%s/SkyInnerLayer", folder);
    if (skyType == SKY_OUTER || skyType == SKY_OUTER_AND_INNER)
        skyOuterTextureId = textureIdBy(path, "%s/SkyOuterLayer", folder);
    reportProgressBy(0, 0, "load background side");
    if (sideType == SIDE_LOW || sideType == SIDE_HIGH)
        for (int s = 0; s < kSideTextureCount; ++s)
            sideTextureId[s] = textureIdBy(path, "%s/SideLayer%d", folder, s + 1);
    reportProgressBy(0, 0, "load background floor");
    if (floorType == FLOOR_STILL || floorType == FLOOR_ANIMATED)
        for (int f = 0; f < kFloorFrameCount; ++f)
            floorTextureId[f] = textureIdBy(path, "%s/FloorAni%02d", folder, f + 1);

    reportProgressBy(0, 0, "load area limit");
    areaMin = settings.areaMin;
    areaMax = settings.areaMax;
    moveAreaMin = settings.moveAreaMin;
    moveAreaMax = settings.moveAreaMax;
    groundAreaFactor = settings.unused;
    mapNumber = settings.mapNumber;
    musicType = settings.musicType;
    // The file has no limit of its own; what the Stage cannot hold is refused.
    if (settings.layerCount < 0 || settings.layerCount > kGroundLayerLimit)
        stageTag.errorTermination("layer count(%d/%d) in file %s - loadGroundInfoFrom()", settings.layerCount,
                                  kGroundLayerLimit, path);
    // The count goes to zero before the heap is emptied and rises after each finished layer, so it
    // does not cover a layer that is still being built.
    groundLayerCount = 0;
    layerDataHeap.clear();
    layerDataHeap.file = groundFile;

    std::unique_ptr<unsigned char[]> picture;
    // One buffer serves the layers in turn, since buildBy has consumed a picture before the next
    // one is read.
    if (settings.layerCount > 0) picture = std::make_unique<unsigned char[]>(kHeightPictureSize);
    for (int i = 0; i < settings.layerCount; ++i) {
        reportProgressBy(0, i, "load layer %d", i);
        unsigned char record[kGroundLayerRecordSize];
        in.read(record, kGroundLayerRecordSize);
        GroundLayerInfo info;
        decodeGroundLayerInfo(record, info);
        const char* reason = "";
        // The record is checked before setInfoBy, so a bad one does not reach the layer.
        if (!GroundLayer::infoIsValid(info, reason))
            stageTag.errorTermination("layer %d of file %s has a bad %s - loadGroundInfoFrom()", i, path, reason);
        GroundLayer& layer = groundLayers[i];
        layer.setInfoBy(info);
        layer.textureId = textureIdBy(path, "%s/Ground%dMap", folder, i);
        // Each layer's picture follows its own record directly in the file.
        in.read(picture.get(), kHeightPictureSize);
        layer.buildBy(picture.get(), layerDataHeap);
        // Lighting reads the layer's normals and grid size, so it has to come after buildBy.
        computeGroundLayerLightBy(i);
        groundLayerCount = i + 1;
    }

    initLayerRendering();
    return 1;
}
