#pragma once
#include <cstdint>
#include <cstdio>

#include "engine/ItemArchive.h"

// A TextureId is set index x 512 + object index; a negative id means untextured.
constexpr int textureSetCount = 6;
constexpr int textureObjectCapacity = 512;
constexpr int textureSlotCapacity = 512;
constexpr int textureImageSide = 256;
constexpr int textureFolderSize = 256;

// Image sizes of the sets in set-index order (width, height).
extern const int textureSetSizes[textureSetCount][2];

// Where a set's images come from.
enum TextureSource { textureSourceArchive = 0, textureSourceBmp = 1, textureSourceRaw = 2 };

// Object flags.
constexpr int textureFlagClamp = 1;     // clamp the coordinates, else repeat
constexpr int textureFlagRecolour = 2;  // recolour the image by its two zones

struct TextureObject {
    char name[64];  // upper case, '\' separators
    int slotIndex;  // device slot holding its images, -1 when not resident
    int flags;
    // Zone 1 (mask red) and zone 2 (mask green): hue in degrees, saturation shift, value shift.
    float zone[2][3];
    int scrollKind;  // from the object name's ending: _ANI/_ANI0 1, _ANI1 2, _ANI2 3, _ANI3 4, else 0
    int reload;      // 1: load the images again at the next bind
};

struct TextureSlot {
    int slotIndex;
    int ownerIndex;  // object index, -1 none
    unsigned int deviceName;
    TextureSlot* later;    // reused after this one
    TextureSlot* earlier;  // reused before this one
};

// All texture objects of one image size, their image source and a ring of device slots reused
// least recently used first.
class Texture {
public:
    Texture();
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    void initBy(const char* folder, int slotCount, int sourceKind, int width, int height, int linear, int mipmap);

    // Object index of the name in this set, made on first use; -1 when the set has no such image.
    int getIdBy(const char* name, int flags, float hue1, float saturation1, float value1, float hue2, float saturation2,
                float value2);
    int textureFileExist(const char* name);
    FILE* getItemFileBy(const char* itemName);
    int findItemBy(const char* itemName);

    void bind(int objectIndex);
    void bindBy(int objectIndex);
    void recolour(int objectIndex);
    void upload(unsigned int deviceName, int repeat);
    void markReloadBy(int objectIndex);
    void setRecolourBy(int objectIndex, float hue1, float saturation1, float value1, float hue2, float saturation2,
                       float value2);
    void resetCounters();

    int isInitialized() const { return initialized; }
    int getWidth() const { return imageWidth; }
    int getHeight() const { return imageHeight; }
    int getObjectCount() const { return objectCount; }
    // Null outside 0 .. count - 1.
    const TextureObject* getObjectBy(int objectIndex) const;
    int getUploadCount() const { return uploadCounters[0]; }
    // The working images, width x height x 4 bytes (red, green, blue, alpha).
    const unsigned char* getImage() const { return image; }

private:
    void loadImageBy(const char* path, unsigned char* buffer);
    int imageExists(const char* path);
    bool validObject(int objectIndex) const { return objectIndex >= 0 && objectIndex < objectCount; }

    int initialized = 0;
    char folder[textureFolderSize] = {};
    ItemArchive archive;
    unsigned char image[textureImageSide * textureImageSide * 4];
    unsigned char alphaImage[textureImageSide * textureImageSide * 4];
    unsigned char colorMask[textureImageSide * textureImageSide * 4];
    int sourceKind = 0;
    int imageWidth = 0, imageHeight = 0;
    int mipmapFlag = 0, linearFlag = 0;
    TextureObject objects[textureObjectCapacity];
    int objectCount = 0;
    TextureSlot slotArray[textureSlotCapacity];
    int slotCount = 0;
    TextureSlot* ringHead = nullptr;
    int uploadCounters[3] = {};
};

// The six sets of the game, in set-index order; start-up initialises them.
extern Texture textureSets[textureSetCount];
