/*
 * Keeps a set of same-sized images by name and puts them into a ring of OpenGL textures on demand.
 * getIdBy turns a name into a lasting object index; bind makes that object's texture current,
 * loading it first if it has no slot or a reload is pending. A load passes through the set's
 * shared working images in a fixed order: bindBy fills image and colorMask, recolour changes image
 * in place, and upload hands it to OpenGL. initBy must run first, with a GL context current,
 * because it opens the archive and makes the texture names.
 */
#include "engine/Texture.h"

#include <cstring>

#include "engine/BMPRGBFile.h"
#include "engine/ByteOrder.h"
#include "engine/ClassTags.h"
#include "engine/FileHelpers.h"
#include "engine/GL.h"
#include "engine/PackedColor.h"
#include "engine/PtxDecoder.h"
#include "platform/base/GamePath.h"

using namespace qgl;

// The position also names the set's archive: initBy turns 128 x 64 into index 1 and so Image1.dat.
// Reordering the rows would open the wrong archives.
const int textureSetSizes[textureSetCount][2] = {{64, 64}, {128, 64}, {256, 64}, {128, 128}, {256, 128}, {256, 256}};

Texture textureSets[textureSetCount];

namespace {

// Room for a folder of 255 characters, a separator and an image name of 63, with some left for the
// archive path built in initBy.
constexpr int pathSize = textureFolderSize + 80;
// Shared by all sets, so the decoder's tables are built once, at the first load that isn't a BMP.
bool ptxTablesBuilt = false;

// The image name: the text before the first '*'.
void imageNameOf(const char* name, char* out, size_t outSize) {
    // Without a '*' this is the whole length. "CAR*A" and "CAR*B" both give "CAR": two objects
    // with their own colours, drawn from one image.
    size_t length = std::strcspn(name, "*");
    if (length >= outSize) length = outSize - 1;
    std::memcpy(out, name, length);
    out[length] = '\0';
}

// The image's path below the set's folder, upper case: "FOLDER\IMAGE" or "IMAGE".
void imagePathOf(const char* folder, const char* name, char* path, size_t pathCapacity) {
    char imageName[64];
    imageNameOf(name, imageName, sizeof imageName);
    toUpperPath(imageName);
    if (folder[0])
        std::snprintf(path, pathCapacity, "%s\\%s", folder, imageName);
    else
        std::snprintf(path, pathCapacity, "%s", imageName);
}

// By the object's whole name: a mesh's "*suffix" ending names no scrolling.
int scrollKindOf(const char* name) {
    size_t length = std::strlen(name);
    auto endsWith = [&](const char* ending) {
        size_t n = std::strlen(ending);
        // The length test comes first, or a name shorter than the ending would be compared from
        // before its start.
        return length >= n && std::memcmp(name + length - n, ending, n) == 0;
    };
    // The caller passes the upper-case name, so lower-case endings match too. "WATER_ANI2" gives
    // 3, while "WATER_ANI2*B" gives 0.
    if (endsWith("_ANI") || endsWith("_ANI0")) return 1;
    if (endsWith("_ANI1")) return 2;
    if (endsWith("_ANI2")) return 3;
    if (endsWith("_ANI3")) return 4;
    return 0;
}

}  // namespace

// Texture names are made in initBy instead, because the static sets are constructed before a GL
// context exists.
Texture::Texture() = default;

Texture::~Texture() = default;

void Texture::initBy(const char* folderName, int slots, int source, int width, int height, int linear, int mipmap) {
    if (initialized) textureTag.errorTermination("duplicate initialization - init()");
    // The working images hold at most 256 x 256.
    if (width <= 0 || height <= 0 || width > textureImageSide || height > textureImageSide)
        textureTag.errorTermination("invalid image size(%dx%d) - initBy()", width, height);

    // Null, "." and "" all mean the game's root, for which paths are built without a leading
    // separator.
    if (!folderName || std::strcmp(folderName, ".") == 0) folderName = "";
    std::snprintf(folder, sizeof folder, "%s", folderName);
    toUpperPath(folder);
    sourceKind = source;
    imageWidth = width;
    imageHeight = height;
    linearFlag = linear;
    mipmapFlag = mipmap;

    if (sourceKind == textureSourceArchive) {
        char archiveName[32];
        int index = -1;
        for (int i = 0; i < textureSetCount; ++i)
            if (textureSetSizes[i][0] == width && textureSetSizes[i][1] == height) index = i;
        // A size outside the table is named by its measures: 32 x 32 opens Image32x32.dat.
        if (index >= 0)
            std::snprintf(archiveName, sizeof archiveName, "Image%d", index);
        else
            std::snprintf(archiveName, sizeof archiveName, "Image%dx%d", width, height);
        char path[pathSize];
        if (folder[0])
            std::snprintf(path, sizeof path, "%s\\Data\\%s.dat", folder, archiveName);
        else
            std::snprintf(path, sizeof path, "Data\\%s.dat", archiveName);
        archive.openBy(path, textureTag);
    }

    // At least one slot, since the ring needs a head, and no more than slotArray holds.
    slotCount = slots < 1 ? 1 : slots > textureSlotCapacity ? textureSlotCapacity : slots;
    for (int i = 0; i < slotCount; ++i) {
        TextureSlot& node = slotArray[i];
        node.slotIndex = i;
        node.ownerIndex = -1;
        node.deviceName = 0;
        glGenTextures(1, &node.deviceName);
        // The ring runs towards lower slot numbers: with 4 slots the order of use is 0, 3, 2, 1
        // and then 0 again.
        node.later = &slotArray[(i + slotCount - 1) % slotCount];
        node.earlier = &slotArray[(i + 1) % slotCount];
    }
    ringHead = &slotArray[0];
    objectCount = 0;
    resetCounters();
    initialized = 1;
}

int Texture::findItemBy(const char* itemName) { return archive.findItemBy(itemName); }

FILE* Texture::getItemFileBy(const char* itemName) { return archive.getItemFileBy(itemName, textureTag); }

int Texture::textureFileExist(const char* name) {
    char path[pathSize];
    imagePathOf(folder, name, path, sizeof path);

    // An archive is only searched by name here; an item of the wrong size is found out when
    // loadImageBy decodes it. The file sources below compare the size now, so a misfit counts as
    // no image.
    if (sourceKind == textureSourceArchive) return findItemBy(path) >= 0;
    char file[pathSize + 8];
    if (sourceKind == textureSourceBmp) {
        std::snprintf(file, sizeof file, "%s.BMP", path);
        BMPRGBFile bmp;
        return bmp.openBy(file) && bmp.getWidth() == imageWidth && bmp.getHeight() == imageHeight;
    }
    std::snprintf(file, sizeof file, "%s.RAW", path);
    FILE* f = platform::openGameFile(file, "rb");
    if (!f) return 0;
    unsigned char header[10];
    bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
    std::fclose(f);
    // The header holds width and height in units of 8 pixels: a stored 16 means 128.
    return read && static_cast<int16_t>(loadU16(header + 6)) * 8 == imageWidth &&
           static_cast<int16_t>(loadU16(header + 8)) * 8 == imageHeight;
}

// An object is looked up by its whole upper-case name, '*' ending included, and is never removed,
// so an index stays good. There is one object per name: asking again with other colours changes it
// for everyone who holds the index.
int Texture::getIdBy(const char* name, int flags, float hue1, float saturation1, float value1, float hue2,
                     float saturation2, float value2) {
    if (!name || !name[0]) return -1;
    // A name longer than an object holds names no image of the set.
    if (std::strlen(name) >= sizeof objects[0].name) return -1;
    char folded[sizeof objects[0].name];
    std::snprintf(folded, sizeof folded, "%s", name);
    toUpperPath(folded);

    for (int i = 0; i < objectCount; ++i) {
        TextureObject& object = objects[i];
        if (std::strcmp(object.name, folded) != 0) continue;
        const float* z1 = object.zone[0];
        const float* z2 = object.zone[1];
        if (object.flags == flags && z1[0] == hue1 && z1[1] == saturation1 && z1[2] == value1 && z2[0] == hue2 &&
            z2[1] == saturation2 && z2[2] == value2)
            return i;
        object.flags = flags;
        setRecolourBy(i, hue1, saturation1, value1, hue2, saturation2, value2);
        return i;
    }

    // Checked before an object is made, so an unknown name uses up no place in the array.
    if (!textureFileExist(folded)) return -1;
    if (objectCount >= textureObjectCapacity)
        textureTag.errorTermination("[%dx%d] object buffer overflow(%d) - getIdBy()", imageWidth, imageHeight,
                                    textureObjectCapacity);
    const int index = objectCount;
    TextureObject& object = objects[index];
    std::memcpy(object.name, folded, sizeof object.name);
    // Must be set before the bind below, which takes any index of 0 or more as a slot already
    // holding the image.
    object.slotIndex = -1;
    object.flags = flags;
    object.zone[0][0] = hue1;
    object.zone[0][1] = saturation1;
    object.zone[0][2] = value1;
    object.zone[1][0] = hue2;
    object.zone[1][1] = saturation2;
    object.zone[1][2] = value2;
    object.scrollKind = scrollKindOf(folded);
    object.reload = 0;
    ++objectCount;
    // The first objects of a set load while the game is starting or loading a stage.
    if (objectCount < slotCount) bind(index);
    return index;
}

// Makes the object's texture current and moves its slot to the end of the ring, so the least
// recently bound is overwritten first. With 4 slots, binding objects 0, 1 and 2 fills slots 0, 3
// and 2; object 3 then takes slot 1, and object 0 loses its slot and must load again at its next
// bind.
void Texture::bind(int a) {
    if (!initialized || !validObject(a)) return;
    TextureObject& object = objects[a];
    TextureSlot* node;
    if (object.slotIndex < 0) {
        node = ringHead;
        node->ownerIndex = a;
        bindBy(a);
        if (object.flags & textureFlagRecolour) recolour(a);
        upload(node->deviceName, !(object.flags & textureFlagClamp));
        // Freshly loaded: a pending reload is done as well.
        object.reload = 0;
    } else {
        node = &slotArray[object.slotIndex];
        // A reload keeps the slot and starts again from the source image, since recolour has no
        // way back from pixels it has already shifted.
        if (object.reload) {
            bindBy(a);
            if (object.flags & textureFlagRecolour) recolour(a);
            upload(node->deviceName, !(object.flags & textureFlagClamp));
            object.reload = 0;
        } else {
            // Needed only here: upload leaves the texture bound in the other two cases.
            glBindTexture(GL_TEXTURE_2D, node->deviceName);
        }
    }

    // The ring is circular, so moving the head on by one is enough to make the slot just used the
    // last.
    if (node == ringHead) {
        ringHead = ringHead->later;
        // The new head is the next slot to be reused: its owner is no longer resident.
        if (ringHead->ownerIndex >= 0) objects[ringHead->ownerIndex].slotIndex = -1;
    } else {
        node->earlier->later = node->later;
        node->later->earlier = node->earlier;
        // Read after the slot is unlinked, because the slot may itself have been the last and
        // would then be linked to itself.
        TextureSlot* last = ringHead->earlier;
        last->later = node;
        node->earlier = last;
        node->later = ringHead;
        ringHead->earlier = node;
    }
    node->ownerIndex = a;
    object.slotIndex = node->slotIndex;
}

// Unlike textureFileExist, takes a finished path and checks no size. bindBy uses it for companion
// images, so one of the wrong size ends in loadImageBy's size error instead of being passed over.
int Texture::imageExists(const char* path) {
    char file[pathSize + 16];
    switch (sourceKind) {
        case textureSourceArchive:
            return findItemBy(path) >= 0;
        case textureSourceBmp:
            std::snprintf(file, sizeof file, "%s.BMP", path);
            break;
        default:
            std::snprintf(file, sizeof file, "%s.RAW", path);
            break;
    }
    return fileExist("%s", file);
}

// Reads the image p into a working image as 4-byte pixels of the set's size.
void Texture::loadImageBy(const char* path, unsigned char* buffer) {
    // BMP pixels are copied as four bytes each, so kind keeps its 3 and the spreading at the end
    // is skipped.
    int kind = 3, width = 0, height = 0;
    char file[pathSize + 16];
    if (sourceKind == textureSourceBmp) {
        std::snprintf(file, sizeof file, "%s.BMP", path);
        BMPRGBFile bmp;
        if (!bmp.initBy(file)) textureTag.errorTermination("can't open file %s-bindBy()", file);
        width = bmp.getWidth();
        height = bmp.getHeight();
        // On a mismatch nothing is copied and the size check below reports it.
        if (width == imageWidth && height == imageHeight)
            bmp.copyTo(buffer, imageWidth, imageHeight, 4, 0, 0, 0, 0, width, height, 0);
    } else {
        if (!ptxTablesBuilt) {
            initPtxTables();
            ptxTablesBuilt = true;
        }
        if (sourceKind == textureSourceArchive) {
            // The decoder returns null on success, else a message, which is cut at its first line
            // break to fit the report.
            if (const char* error = decodePtxFrom(getItemFileBy(path), buffer, &kind, &width, &height)) {
                char text[64];
                std::snprintf(text, sizeof text, "%s", error);
                text[std::strcspn(text, "\n")] = '\0';
                textureTag.errorTermination("damaged image(%s: %s) in file(%s) - bindBy()", path, text, archive.path());
            }
        } else {
            std::snprintf(file, sizeof file, "%s.RAW", path);
            FILE* raw = platform::openGameFile(file, "rb");
            if (!raw) textureTag.errorTermination("can't open file %s-bindBy()", file);
            const char* error = decodePtxFrom(raw, buffer, &kind, &width, &height);
            std::fclose(raw);
            if (error) {
                char text[64];
                std::snprintf(text, sizeof text, "%s", error);
                text[std::strcspn(text, "\n")] = '\0';
                textureTag.errorTermination("damaged image(%s) in file(%s) - bindBy()", text, file);
            }
        }
    }
    if (width != imageWidth || height != imageHeight)
        textureTag.errorTermination("mismatching image size(%dx%d/%dx%d)-bindBy()", imageWidth, imageHeight, width,
                                    height);
    if (kind == 2) {
        // Three bytes a pixel: spread them to four from the end.
        for (int i = width * height - 1; i >= 0; --i) {
            // Highest byte first, within a pixel too: pixel 1 moves bytes 3-5 to 4-6, and writing
            // byte 4 before reading it would lose its green. Going up from pixel 0 would likewise
            // overwrite pixels not yet read.
            buffer[i * 4 + 3] = 255;
            buffer[i * 4 + 2] = buffer[i * 3 + 2];
            buffer[i * 4 + 1] = buffer[i * 3 + 1];
            buffer[i * 4 + 0] = buffer[i * 3 + 0];
        }
    }
}

// Fills the working images only and makes no OpenGL call. The companions are looked up beside the
// image, without any '*' ending: "CAR*A" uses CAR_ALPHA and CAR_COLOR.
void Texture::bindBy(int a) {
    if (!validObject(a)) return;
    char path[pathSize], companion[pathSize + 8];
    imagePathOf(folder, objects[a].name, path, sizeof path);
    loadImageBy(path, image);
    const int pixels = imageWidth * imageHeight;

    std::snprintf(companion, sizeof companion, "%s_ALPHA", path);
    if (imageExists(companion)) {
        loadImageBy(companion, alphaImage);
        // Alpha is the mean of the companion's three colours: 255, 255, 0 gives 170. Any alpha in
        // the main image is replaced, here or by the 255 below.
        for (int i = 0; i < pixels; ++i)
            image[i * 4 + 3] =
                static_cast<unsigned char>((alphaImage[i * 4] + alphaImage[i * 4 + 1] + alphaImage[i * 4 + 2]) / 3);
    } else {
        for (int i = 0; i < pixels; ++i) image[i * 4 + 3] = 255;
    }

    std::snprintf(companion, sizeof companion, "%s_COLOR", path);
    if (imageExists(companion)) {
        loadImageBy(companion, colorMask);
    } else {
        // Without a mask a recoloured object is recoloured whole by zone 1.
        for (int i = 0; i < pixels; ++i) {
            colorMask[i * 4 + 0] = 255;
            colorMask[i * 4 + 1] = 0;
            colorMask[i * 4 + 2] = 0;
            colorMask[i * 4 + 3] = 255;
        }
    }
}

// Works on whatever bindBy last left in the working images, so it must follow bindBy for the same
// object and run once per load; a second run would shift the colours again.
void Texture::recolour(int a) {
    if (!validObject(a) || !(objects[a].flags & textureFlagRecolour)) return;
    const float* zone1 = objects[a].zone[0];
    const float* zone2 = objects[a].zone[1];
    const int pixels = imageWidth * imageHeight;
    for (int i = 0; i < pixels; ++i) {
        // Red is tested first, so a white mask pixel belongs to zone 1. Where neither red nor
        // green reaches 200 the pixel keeps its colour.
        const float* zone = colorMask[i * 4] > 199 ? zone1 : colorMask[i * 4 + 1] > 199 ? zone2 : nullptr;
        if (!zone) continue;
        unsigned char* p = image + i * 4;
        PackedColor color{p[0], p[1], p[2], p[3]};
        color.adjustHsvBy(zone[0], zone[1], zone[2]);
        p[0] = color.red;
        p[1] = color.green;
        p[2] = color.blue;
    }
}

void Texture::upload(unsigned int deviceName, int repeat) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The parameters and pixels below go to the bound texture, so this comes first; bind relies on
    // it staying bound afterwards.
    glBindTexture(GL_TEXTURE_2D, deviceName);
    const GLfloat wrap = static_cast<GLfloat>(repeat ? GL_REPEAT : GL_CLAMP);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    const GLfloat filter = static_cast<GLfloat>(linearFlag ? GL_LINEAR : GL_NEAREST);
    if (mipmapFlag) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        // Only the reducing filter may name mipmaps. Without them it must be a plain filter, or
        // OpenGL treats the texture as incomplete.
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        static_cast<GLfloat>(linearFlag ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST));
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, imageWidth, imageHeight, GL_RGBA, GL_UNSIGNED_BYTE, image);
    } else {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, imageWidth, imageHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, image);
    }
    for (int& counter : uploadCounters) ++counter;
}

// Loads nothing itself; the next bind does the work and clears the mark.
void Texture::markReloadBy(int a) {
    if (validObject(a)) objects[a].reload = 1;
}

void Texture::setRecolourBy(int a, float hue1, float saturation1, float value1, float hue2, float saturation2,
                            float value2) {
    if (!validObject(a)) return;
    TextureObject& object = objects[a];
    const float values[6] = {hue1, saturation1, value1, hue2, saturation2, value2};
    float* stored[6] = {&object.zone[0][0], &object.zone[0][1], &object.zone[0][2],
                        &object.zone[1][0], &object.zone[1][1], &object.zone[1][2]};
    bool differs = false;
    for (int i = 0; i < 6; ++i) differs = differs || *stored[i] != values[i];
    // Unchanged values cost no reload, so this can be called repeatedly with the same colours.
    if (!differs) return;
    for (int i = 0; i < 6; ++i) *stored[i] = values[i];
    // New colours switch recolouring on even for an object made without the flag, since bind skips
    // recolour otherwise.
    object.flags |= textureFlagRecolour;
    object.reload = 1;
}

void Texture::resetCounters() {
    for (int& counter : uploadCounters) counter = 0;
}

// The pointer stays valid because objects never move, but what it shows changes with later binds
// and recolours.
const TextureObject* Texture::getObjectBy(int a) const { return validObject(a) ? &objects[a] : nullptr; }
