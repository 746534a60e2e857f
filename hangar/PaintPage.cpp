/*
 * Turns clicks on the six sliders into stored paint values and recolours the local player's part
 * models with them. setPaintFromSlider writes the working selection through sliderPosition and
 * paintValueAt; sliderOfValue and shownPaintNumber lead back from a stored value to the knob and
 * the printed number. The models keep their old colours until applyPaintPart or
 * applyPaintAfterRebuild runs. Row 5 of the working paint belongs to the whole mech, the rows
 * below it to single parts.
 */
#include "hangar/PaintPage.h"

#include <algorithm>

#include "engine/ShapeManager.h"
#include "hangar/HangarScreen.h"
#include "shell/HangarSelection.h"
#include "world/Console.h"

PaintState paint;

namespace {
constexpr int kAllParts = 5, kChest = 1;

bool isHue(int slider) { return slider == 0 || slider == 3; }
bool isSigned(int slider) { return slider == 4 || slider == 5; }

ShapeManager* partManager(int part) {
    // Null here makes recolour do nothing, so paint can be edited while no player model exists.
    if (!console || part < 0 || part >= kHangarPartCount) return nullptr;
    const int slot = console->localPlayerIndex;
    if (slot < 0 || slot >= Stage::kActorTypeCount) return nullptr;
    return &console->stage.actorType[slot].partShapeManager[part];
}

void recolour(int part, const float* p) {
    if (ShapeManager* m = partManager(part)) m->recolourBy(p[0], p[1], p[2], p[3], p[4], p[5]);
}
}  // namespace

// The track is 160 pixels long and starts 184 left of the edge: with right 1024, x 920 gives 80 *
// 0.00625 = 0.5.
float sliderPosition(int x, int right) { return static_cast<float>(x - (right - 184)) * 0.00625f; }

float paintValueAt(int slider, float t) {
    if (isHue(slider)) {
        float h = 360.0f * t;
        // Hues are stored half a turn from the track: t 0 gives 180, 0.5 gives 0 and 1 gives 179.
        // Uncapped, t 1 would store 180, the value of the left end.
        if (h >= 360.0f) h = 359.0f;
        h -= 180.0f;
        if (h < 0.0f) h += 360.0f;
        return h;
    }
    return isSigned(slider) ? 2.0f * t - 1.0f : t;
}

float sliderOfValue(int slider, float value) {
    float t;
    if (isHue(slider))
        t = value >= 180.0f ? (value - 180.0f) / 360.0f : (value + 180.0f) / 360.0f;
    else
        t = isSigned(slider) ? (value + 1.0f) * 0.5f : value;
    return std::clamp(t, 0.0f, 1.0f);
}

int shownPaintNumber(int slider, float value) {
    int n;
    if (isHue(slider)) {
        int h = static_cast<int>(value);
        h = h >= 0 && h <= 179 ? h + 180 : h - 180;
        n = static_cast<int>(static_cast<float>(h) * 0.277778f);
    } else if (isSigned(slider)) {
        n = static_cast<int>((value + 1.0f) * 100.0f * 0.5f);
    } else {
        n = static_cast<int>(value * 100.0f);
    }
    // A full slider comes out as 100 and is held at 99.
    return std::min(n, 99);
}

void setPaintFromSlider(int slider, int x) {
    if (slider < 0 || slider >= kPaintSliders) return;
    const int part = std::clamp(hangar.paintPart, 0, kAllParts);
    workingSelection.paint[part][slider] = paintValueAt(slider, sliderPosition(x, hangar.panel.right));
    paint.dirty = 1;
}

void copyChestPaintToAll() {
    // The part rows keep their own colours until spreadAllPaint copies row 5 over them.
    std::copy(std::begin(workingSelection.paint[kChest]), std::end(workingSelection.paint[kChest]),
              workingSelection.paint[kAllParts]);
}

void spreadAllPaint() {
    for (int part = 0; part < kHangarPartCount; ++part)
        std::copy(std::begin(workingSelection.paint[kAllParts]), std::end(workingSelection.paint[kAllParts]),
                  workingSelection.paint[part]);
}

void applyPaintPart() {
    const int part = hangar.paintPart;
    if (part >= 0 && part < kHangarPartCount) {
        recolour(part, workingSelection.paint[part]);
    } else if (part == kAllParts) {
        spreadAllPaint();
        for (int p = 0; p < kHangarPartCount; ++p) recolour(p, workingSelection.paint[kAllParts]);
    }
}

void applyPaintAfterRebuild() {
    // A one-time request: the flag is cleared once each part has its own row again.
    if (paint.recolourAll) {
        for (int p = 0; p < kHangarPartCount; ++p) recolour(p, workingSelection.paint[p]);
        paint.recolourAll = 0;
    }
    // A rebuilt part starts from plain textures.
    const int part = hangar.partsCategory;
    if (part >= 0 && part < kHangarPartCount) recolour(part, workingSelection.paint[part]);
}
