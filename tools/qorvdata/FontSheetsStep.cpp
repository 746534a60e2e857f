// The four interface font sheets go into the demo texture archives under the names the text
// drawers ask for.
#include <cstdio>
#include <string>

#include "DemoTextures.h"
#include "FontSheets.h"
#include "LadderBadges.h"
#include "Registry.h"

namespace qorvdata {
namespace {

constexpr int fontSheetSide = 256;

bool fontSheetsStep(const GameContext&) {
    std::vector<FontSheet> sheets;
    std::string error;
    if (!renderFontSheets(sheets, error)) {
        std::fprintf(stderr, "qorvdata: font sheets: %s\n", error.c_str());
        return false;
    }
    for (FontSheet& sheet : sheets) {
        if (std::string(sheet.name) == "iftex/english8") paintLadderBadges(sheet.rgba, fontSheetSide);
        DemoTexture texture;
        texture.name = sheet.name;
        texture.width = texture.height = fontSheetSide;
        texture.rgba = std::move(sheet.rgba);
        texture.withAlpha = true;
        texture.quality = 400;  // thin strokes of small glyphs stay sharp
        if (!addDemoTexture(std::move(texture), error)) {
            std::fprintf(stderr, "qorvdata: font sheets: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

QORVDATA_REGISTER(GameStep{510, "interface font sheets", fontSheetsStep});

}  // namespace
}  // namespace qorvdata
