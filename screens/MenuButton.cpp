/*
 * Draws a button as two layers: the tinted sheet with texturing on, then the label in its own
 * colour. The sheet has to come first, or it would cover the label.
 */
#include "screens/MenuButton.h"

#include "engine/GL.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"

void drawLabelButton(const Rect& r, bool lit, const LabelColour& sheet, const LabelColour& text, int textY,
                     const char* label) {
    qgl::glEnable(qgl::GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    qgl::glColor4f(sheet.r, sheet.g, sheet.b, sheet.a);
    drawButton(r.left, r.top, r.right, r.bottom, lit ? 1 : 0);
    qgl::glDisable(qgl::GL_TEXTURE_2D);
    setTextColor(text.r, text.g, text.b, text.a);
    drawTextMediumCentered(r.left, textY, r.right, label);
}
