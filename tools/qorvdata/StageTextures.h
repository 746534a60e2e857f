#pragma once
#include <string>
#include <vector>

#include "ArtCanvas.h"

namespace qorvdata {

// The stage's ten common textures "Texture\00" to "Texture\09", 256 x 256 with alpha each, are
// painted from one layout table: every picture the HUD, the effects and the items draw from them
// is a cell of one texture with a painter. Cells never overlap.
inline constexpr int kCommonTextureCount = 10;
inline constexpr int kCommonTextureSize = 256;

struct StageTextureCell;
using CellPainter = void (*)(ArtCanvas& canvas, const StageTextureCell& cell);

struct StageTextureCell {
    int texture;  // 0-9
    int x, y, width, height;
    const char* use;
    CellPainter paint;
};

// The cells of the effects and projectiles (EffectTextures.cpp).
void addEffectTextureCells(std::vector<StageTextureCell>& cells);

// The cells of the HUD and the in-game menu (HudTextures.cpp).
void addHudTextureCells(std::vector<StageTextureCell>& cells);

// The whole layout, in painting order.
const std::vector<StageTextureCell>& stageTextureCells();

// False with the two cells named when a cell leaves its texture or two cells of one texture
// share a pixel.
bool checkStageTextureCells(const std::vector<StageTextureCell>& cells, std::string& error);

// The common texture's picture: a clear canvas with its cells painted.
ArtCanvas paintCommonTexture(int texture, const std::vector<StageTextureCell>& cells);

}  // namespace qorvdata
