#pragma once
#include <string>
#include <vector>

#include "DemoTextures.h"

// The interface textures of the demo game folder: the loading picture, the title and its
// overlay, panel ornaments, the ring-menu labels, the tunnel's tube, plates and end box, the
// button sheet, the cursor frames and the character portraits, all drawn procedurally.
namespace qorvdata {

// Every texture the loading screen asks for, at its size; false with the reason when the font
// cannot be opened.
bool makeInterfaceArtwork(std::vector<DemoTexture>& textures, std::string& error);

}  // namespace qorvdata
