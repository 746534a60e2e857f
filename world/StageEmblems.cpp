/*
 * Reads a player's emblem picture into its actor type's RGBA cell and gathers changed cells into
 * one shared texture, four to a row. loadEmblemBy leaves isEmblemChanged alone, so
 * updateEmblemTexture picks up a picture only once that flag is 1. The upload needs a current GL
 * context.
 */
#include <cstdio>
#include <cstring>

#include "engine/BMPRGBFile.h"
#include "engine/FileHelpers.h"
#include "engine/GL.h"
#include "world/Stage.h"

int Stage::loadEmblemBy(int slot) {
    if (slot < 0 || slot >= kActorTypeCount) return 0;
    ActorType& t = actorType[slot];
    // The name is a player's, which a peer chooses.
    if (!isPlainFileName(t.name)) return 0;
    char path[96];
    std::snprintf(path, sizeof path, "Save\\%s.BMP", t.name);
    BMPRGBFile file;
    if (!file.openBy(path)) return 0;
    // A picture one pixel short of the cell in either direction is still accepted.
    if (file.getWidth() < ActorType::kEmblemWidth - 1 || file.getHeight() < ActorType::kEmblemHeight - 1) {
        file.close();
        return 0;
    }
    // A picture smaller than the cell leaves the rest of it black, which is transparent.
    std::memset(t.emblem, 0, sizeof t.emblem);
    file.copyTo(t.emblem, ActorType::kEmblemWidth, ActorType::kEmblemHeight, 4, 0, 0, 0, 0, ActorType::kEmblemWidth,
                ActorType::kEmblemHeight, 0);
    for (int i = 0; i < ActorType::kEmblemPixelCount; ++i) {
        uint8_t* pixel = &t.emblem[i * 4];
        // Any non-zero channel makes the pixel opaque: 0,0,1 gives alpha 255, pure black gives 0.
        pixel[3] = (pixel[0] | pixel[1] | pixel[2]) != 0 ? 255 : 0;
    }
    file.close();
    return 1;
}

void Stage::updateEmblemTexture() {
    bool resend = false;
    for (int slot = 0; slot < kActorTypeCount; ++slot) {
        ActorType& t = actorType[slot];
        if (t.isEmblemChanged != 1) continue;
        // Slot 6 lands in the third column of the second row.
        const int column = (slot % 4) * ActorType::kEmblemWidth;
        const int row = (slot / 4) * ActorType::kEmblemHeight;
        for (int y = 0; y < ActorType::kEmblemHeight; ++y)
            std::memcpy(&emblemTexturePixels[((row + y) * kEmblemTextureWidth + column) * 4],
                        &t.emblem[y * ActorType::kEmblemWidth * 4], ActorType::kEmblemWidth * 4);
        t.isEmblemChanged = 0;
        // Only a slot whose hasEmblem was 0 asks for an upload, and one upload after the loop
        // serves them all.
        if (t.hasEmblem == 0) {
            t.hasEmblem = 1;
            resend = true;
        }
    }
    if (!resend) return;
    using namespace qgl;
    glBindTexture(GL_TEXTURE_2D, emblemTextureName);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, kEmblemTextureWidth, kEmblemTextureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 emblemTexturePixels);
}
