/*
 * Draws the cylinder of panels behind the menu screens and finds the panel under the pointer. A
 * menu frame runs the hover test, records the result in the shared menuAnimation, draws four
 * passes over the panels, advances the animation and may add a hint line; a backdrop frame only
 * draws and advances. The passes take their colour, quads and texture from three helpers that are
 * keyed by the same pass number, so a change to the order of the passes has to be made in all of
 * them and in kPassX.
 */
#include "screens/MenuCylinder.h"

#include "engine/GL.h"
#include "shell/InterfaceKit.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/MenuMouse.h"
#include "shell/ScreenState.h"
#include "shell/TextTable.h"

using namespace qgl;

namespace {
// The signs mirror between the halves because a turn about z that raises a left panel lowers a
// right one. Both halves thus run in the same vertical direction, with panel 0 opposite panel 3.
constexpr float kAnglesOfSix[6] = {-40, 0, 40, 40, 0, -40};
constexpr float kAnglesOfFour[4] = {-35, 35, 35, -35};
constexpr int kPasses = 4;
// Each pass lies 0.1 nearer the axis than the one before, so that the layers of a panel do not
// share a plane.
constexpr float kPassX[kPasses] = {30.0f, 29.9f, 29.8f, 29.7f};
constexpr float kPanelLength = 40.0f;
constexpr float kLeftLabel = 35.0f, kRightLabel = 45.0f;

struct RGBA {
    float r, g, b, a;
};

struct Corner {
    float y, z, u, v;
};

void quad(float x, const Corner (&c)[4]) {
    glBegin(GL_QUADS);
    for (const Corner& k : c) {
        glTexCoord2f(k.u, k.v);
        glVertex3f(x, k.y, k.z);
    }
    glEnd();
}

// An animated depth is read through its pointer at every draw, so the cylinder follows the
// screen's fly-in.
float depthOf(const CylinderLayout& layout) { return layout.depth ? *layout.depth : layout.fixedDepth; }

// The colour of a pass, or false when the pass shows nothing on this panel.
bool passColour(const CylinderLayout& layout, int pass, bool hovered, RGBA& c) {
    const MenuAnimation& a = menuAnimation;
    const bool violet = layout.style == CylinderStyle::violet;
    switch (pass) {
    case 0: {
        // Without a fade the alpha swings between 0.5 at pulse 0 and 0.2 at pulse 100.
        const float alpha = (layout.fade ? *layout.fade : 0.5f) - 0.003f * a.pulse;
        c = violet ? RGBA{0.7f, 0, 0.7f, alpha} : RGBA{1, 1, 1, alpha};
        return true;
    }
    case 1:
        c = violet ? RGBA{1, 0.1f, 0.1f, 0.7f} : RGBA{1, 1, 1, 0.4f};
        return true;
    case 2:
        if (!hovered) return false;
        // A new hover starts at sweep 40, which gives alpha 0; 38 gives 0.05 and 2 gives 0.95, so
        // the highlight fades in from nothing.
        c = violet ? RGBA{1, 0.1f, 1, 1 - 0.025f * a.sweep} : RGBA{1, 1, 1, 1 - 0.025f * a.sweep};
        return true;
    default:
        c = {1, 1, 1, layout.fade ? *layout.fade + 0.2f : layout.labelAlpha};
        return true;
    }
}

// The quads of one pass of panel k, in the panel's own frame.
void panelQuads(const CylinderLayout& layout, int pass, int k) {
    const bool six = layout.panelCount == 6;
    const float h = six ? 10.0f : 12.0f;
    // Height of one label strip in the texture, where the strips are stacked in panel order: with
    // six panels, panel 2 starts at 0.3125.
    const float row = six ? 0.15625f : 0.25f;
    const bool left = k < layout.panelCount / 2;
    const float x = left ? -kPassX[pass] : kPassX[pass];
    const float s = menuAnimation.scroll;
    // zs is where the texture wraps and us the part of it moved past the end. At scroll 50 they
    // are 20 and 0.25: on the left wall one quad runs from z 20 to -40 with u 0 to 0.75, the other
    // from 40 to 20 with u 0.75 to 1.
    const float zs = 40.0f - 0.4f * s, us = 0.005f * s;
    const float vt = static_cast<float>(k) * row, vb = vt + row;
    const float l = kPanelLength;
    switch (pass) {
    // The base takes the v range 0.5 to 1 of the texture and the band 0 to 0.5, so one texture
    // serves both passes.
    case 0:
        if (left)
            quad(x, {{h, l, 0, 0.5f}, {h, -l, 1, 0.5f}, {-h, -l, 1, 1}, {-h, l, 0, 1}});
        else
            quad(x, {{h, -l, 1, 0.5f}, {h, l, 0, 0.5f}, {-h, l, 0, 1}, {-h, -l, 1, 1}});
        break;
    case 1:
        // The band splits at zs so that its half of the texture wraps around along the panel.
        if (left) {
            quad(x, {{h, zs, 0, 0}, {h, -l, 1 - us, 0}, {-h, -l, 1 - us, 0.5f}, {-h, zs, 0, 0.5f}});
            quad(x, {{h, l, 1 - us, 0}, {h, zs, 1, 0}, {-h, zs, 1, 0.5f}, {-h, l, 1 - us, 0.5f}});
        } else {
            quad(x, {{h, -l, us, 0}, {h, zs, 1, 0}, {-h, zs, 1, 0.5f}, {-h, -l, us, 0.5f}});
            quad(x, {{h, zs, 0, 0}, {h, l, us, 0}, {-h, l, us, 0.5f}, {-h, zs, 0, 0.5f}});
        }
        break;
    default: {
        // Highlight and label share these quads, half as high as the panel. u grows away from the
        // viewer on the left wall and towards him on the right, so the strip reads from left to
        // right on both.
        const float half = h / 2;
        if (left)
            quad(x, {{half, kLeftLabel, 0, vt}, {half, -kLeftLabel, 1, vt}, {-half, -kLeftLabel, 1, vb},
                     {-half, kLeftLabel, 0, vb}});
        else
            quad(x, {{half, -kRightLabel, 0, vt}, {half, kRightLabel, 1, vt}, {-half, kRightLabel, 1, vb},
                     {-half, -kRightLabel, 0, vb}});
        break;
    }
    }
}

int passTexture(const CylinderLayout& layout, int pass) {
    if (pass < 2) return menu34Texture;
    // The highlight is entry 1 and the label entry 0, the reverse of their drawing order.
    return layout.textures ? layout.textures[pass == 2 ? 1 : 0] : -1;
}
}  // namespace

int cylinderPanelAt(const CylinderLayout& layout, int x, int y) {
    // The polygons are fixed screen areas, so they cannot match a cylinder that is still flying
    // in. A layout without polygons has no hover at all.
    if (!layout.polygons || (layout.moving && *layout.moving)) return kNoPanel;
    for (int k = 0; k < layout.panelCount; ++k)
        if (pointInPolygon(x, y, layout.polygons[k])) return k;
    return kNoPanel;
}

// Leaving the panels stops the sweep but keeps lastHoveredPanel, so a return to the same panel
// resumes the fade where it stood; only a different panel restarts it.
void noteHoveredPanel(int panel) {
    if (panel == kNoPanel) {
        menuAnimation.sweepActive = 0;
        return;
    }
    menuAnimation.sweepActive = 1;
    if (lastHoveredPanel != panel) {
        lastHoveredPanel = panel;
        menuAnimation.sweep = 40.0f;
        menuAnimation.sweepDirection = -1.0f;
    }
}

void drawCylinderPasses(const CylinderLayout& layout, int hoveredPanel) {
    setProjection(1);
    glEnable(GL_TEXTURE_2D);
    const float* angles = layout.panelCount == 6 ? kAnglesOfSix : kAnglesOfFour;
    const float depth = depthOf(layout);
    // The passes form the outer loop, so one texture bind serves all panels of a pass.
    for (int pass = 0; pass < kPasses; ++pass) {
        bindTextureId(passTexture(layout, pass));
        for (int k = 0; k < layout.panelCount; ++k) {
            RGBA c;
            if (!passColour(layout, pass, k == hoveredPanel, c)) continue;
            glColor4f(c.r, c.g, c.b, c.a);
            // Set anew for each panel: the translation and the turn below multiply into the matrix
            // and nothing pops them, so they would add up from panel to panel.
            applyMenuCamera();
            glTranslatef(0.0f, 0.0f, depth);
            rotateXYZ(0.0f, 0.0f, angles[k]);
            panelQuads(layout, pass, k);
        }
    }
    glDisable(GL_TEXTURE_2D);
}

void drawCylinderHint(int line) {
    setProjection(2);
    glLoadIdentity();
    setColor(textColor, 1, 1, 1, 1);
    // A line number outside the table gives an empty text instead of a read past its ends.
    drawTextMediumCentered(0, kHintY, 640, line >= 0 && line < kTextTableLines ? textTable[line] : "");
}

void drawCylinderMenu(const CylinderLayout& layout) {
    const int panel = cylinderPanelAt(layout, menuCursorX, menuCursorY);
    // Has to come before the passes, so that a newly hovered panel is first drawn with its own
    // sweep of 40 and not with the value left by the last one.
    noteHoveredPanel(panel);
    drawCylinderPasses(layout, panel);
    advanceMenuAnimation(layout.rule, frameFactor);
    if (panel != kNoPanel && (!layout.hintGate || layout.hintGate())) drawCylinderHint(layout.firstHintLine + panel);
}

// The hover record is not touched, so a sweep left active goes on under the layout's rule.
void drawCylinderBackdrop(const CylinderLayout& layout) {
    drawCylinderPasses(layout, kNoPanel);
    advanceMenuAnimation(layout.rule, frameFactor);
}
