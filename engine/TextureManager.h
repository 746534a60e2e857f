#pragma once
#include "engine/Texture.h"

// The six texture sets in set-index order; turns names into TextureIds.
class TextureManager {
public:
    TextureManager() = default;
    virtual ~TextureManager() = default;

    // Each set may be null; a given set must have the size of its index.
    void initBy(Texture* set0, Texture* set1, Texture* set2, Texture* set3, Texture* set4, Texture* set5);
    // set index x 512 + object index of the first set that has the image; a name no set has ends
    // the program.
    int getIdBy(const char* name, int flags, float hue1, float saturation1, float value1, float hue2, float saturation2,
                float value2);
    void resetCounters();

    // The set of a TextureId (id / 512), or null.
    Texture* getSetBy(int textureId) const;

private:
    Texture* sets[textureSetCount] = {};
};

// The game's one manager, and the pointer through which everything reaches it (set at start-up).
extern TextureManager theTextureManager;
extern TextureManager* textureManager;
