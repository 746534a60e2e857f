/*
 * Joins six texture sets into one id space, so that a single number names both a set and an image
 * in it. initBy stores the borrowed set pointers, getIdBy searches them by name, and getSetBy
 * leads from an id back to its set. The manager frees no set, so the sets must outlive its use.
 */
#include "engine/TextureManager.h"

#include "engine/ClassTags.h"
#include "engine/ItemNameSource.h"

TextureManager theTextureManager;
TextureManager* textureManager = nullptr;

void TextureManager::initBy(Texture* set0, Texture* set1, Texture* set2, Texture* set3, Texture* set4, Texture* set5) {
    Texture* given[textureSetCount] = {set0, set1, set2, set3, set4, set5};
    for (int i = 0; i < textureSetCount; ++i) {
        const Texture* set = given[i];
        const int width = textureSetSizes[i][0], height = textureSetSizes[i][1];
        if (set && (set->getWidth() != width || set->getHeight() != height))
            textureManagerTag.errorTermination("texture image size mismatch (%dx%d != %dx%d) - initBy()", width, height,
                                               set->getWidth(), set->getHeight());
    }
    for (int i = 0; i < textureSetCount; ++i) sets[i] = given[i];
}

int TextureManager::getIdBy(const char* name, int flags, float hue1, float saturation1, float value1, float hue2,
                            float saturation2, float value2) {
    // The lowest set index wins when two sets have the same image. Object 5 of set 2 gets id 2 *
    // 512 + 5 = 1029.
    for (int s = 0; s < textureSetCount; ++s) {
        if (!sets[s]) continue;
        int index = sets[s]->getIdBy(name, flags, hue1, saturation1, value1, hue2, saturation2, value2);
        if (index >= 0) return s * textureObjectCapacity + index;
    }
    if (const char* source = ItemNameSource::current())
        textureManagerTag.errorTermination("can't find texture object (%s), named in file(%s) - getIdBy()",
                                           name ? name : "", source);
    textureManagerTag.errorTermination("can't find texture object (%s) - getIdBy()", name ? name : "");
}

void TextureManager::resetCounters() {
    for (Texture* set : sets)
        if (set) set->resetCounters();
}

Texture* TextureManager::getSetBy(int textureId) const {
    // The sign is tested first because -1 / 512 truncates to 0 and would pass for set 0.
    if (textureId < 0 || textureId / textureObjectCapacity >= textureSetCount) return nullptr;
    return sets[textureId / textureObjectCapacity];
}
