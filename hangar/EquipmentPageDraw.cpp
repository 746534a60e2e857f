// The Equipment tab's page: slots with their icons, the list entry with its arrows, and the
// entry's detail panel.
#include <cstdio>
#include <cstring>

#include "engine/GL.h"
#include "hangar/EquipmentPage.h"
#include "hangar/HangarScreen.h"
#include "hangar/UnlockTables.h"
#include "hangar/UserProfileStore.h"
#include "shell/CharacterProfiles.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/MenuMouse.h"

using namespace qgl;

namespace {
EquipmentState& e = equipment;

// Both edges count as inside, just as in the hit test for clicks, so a button lights up over
// exactly the points where a click would take it.
bool hovered(int left, int top, int right, int bottom) {
    return menuCursorX >= left && menuCursorX <= right && menuCursorY >= top && menuCursorY <= bottom;
}

// An icon needs a name of at least two characters and an icon id that isn't negative; otherwise
// its place stays blank. Texturing is switched on for the image alone and off again after it, so
// the text and shapes drawn next start from the same state either way.
void icon(int index, int x1, int y1, int x2, int y2) {
    if (std::strlen(e.readouts[index].name) <= 1 || e.iconIds[index] < 0) return;
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawImage(x1, y1, x2, y2, e.iconIds[index]);
    glDisable(GL_TEXTURE_2D);
}

// The pilot's damage bonus for an attack class: classes 0-1, 2, 3 and above 3.
int damageBonusPercent(int attackClass) {
    // The character comes from the profile block and indexes a table, so a number outside the
    // loaded count or the array's size gives a bonus of 0 instead of a read past the end.
    const int character = userProfileStore.block.character;
    if (character < 0 || character >= characterProfileCount || character >= kMaxCharacterProfiles) return 0;
    // Classes 0 and 1 share the first bonus and everything above 3 shares the last: class 2 reads
    // bonus[1], class 5 reads bonus[3].
    const int which = attackClass <= 1 ? 0 : attackClass == 2 ? 1 : attackClass == 3 ? 2 : 3;
    return characterProfiles[character].bonus[which];
}

void valueLine(int R, int y, const char* text) { drawLabelRight(R - 2, y, text); }

// Works only from the readout of the list entry, the one after the six slots. An empty entry and a
// non-weapon each draw a short text and return; only a weapon goes on to the sixteen rows.
void drawDetail(const Rect& p) {
    const int R = p.right, T = p.top;
    const ItemReadout& r = e.readouts[kListEntryReadout];
    shapeColor = RealColor{0.1f, 0.2f, 0.5f, 0.7f};
    drawRect(R - 194, T + 40, R + 6, T + 310, 1);
    shapeColor = RealColor{0.0f, 1.0f, 1.0f, 1.0f};
    drawRect(R - 190, T + 44, R + 2, T + 306, 0);
    setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (r.kind == -1) {
        drawTextCentered(R - 194, T + 104, R + 6, hangarText(319));
        return;
    }
    if (r.attackClass == -1) {
        drawLabel(R - 186, T + 56, hangarText(771));
        drawLabel(R - 186, T + 80, hangarText(745 + r.value3));
        return;
    }
    char values[kWeaponDetailLines][kWeaponDetailTextSize];
    weaponDetailTexts(r, damageBonusPercent(r.attackClass), values);
    for (int n = 0; n < kWeaponDetailLines; ++n) {
        // Label n and value n share a row. Rows are 16 apart, from T + 48 to T + 288, which keeps
        // the last one inside the frame that ends at T + 306.
        drawLabel(R - 186, T + 48 + 16 * n, hangarText(301 + n));
        valueLine(R, T + 48 + 16 * n, values[n]);
    }
}
}  // namespace

void weaponDetailTexts(const ItemReadout& r, int bonusPercent, char (&out)[kWeaponDetailLines][kWeaponDetailTextSize]) {
    int n = 0;
    const auto next = [&](const char* format, auto... values) {
        std::snprintf(out[n++], kWeaponDetailTextSize, format, values...);
    };
    // A measured value, its decimals and the text line of its unit.
    const auto measure = [&](float value, int decimals, int unitLine) {
        // The star in the format takes the number of decimals from the argument list: 12.34 with
        // one decimal prints 12.3, followed directly by the unit.
        next("%.*f%s", decimals, static_cast<double>(value), hangarText(unitLine));
    };
    next("%s", hangarText(321 + r.kind));
    next("%s", hangarText(323 + r.attackClass));
    next("%d%s", r.value3, hangarText(756));
    next("%d%s", r.value4, hangarText(758));
    next("%s", hangarText(327 + r.value5));
    // The cast drops the fraction: a base damage of 250 with a bonus of 15 percent gives 37.5,
    // shown as 37.
    const int bonus = static_cast<int>(static_cast<float>(r.baseDamage) * static_cast<float>(bonusPercent) * 0.01f);
    // A negative number brings its own minus sign, so only a bonus of zero or more gets a plus:
    // "250 +37" against "250 -37".
    next(bonus >= 0 ? "%d +%d" : "%d %d", r.baseDamage, bonus);
    measure(r.value7, 0, 751);
    measure(r.value8, 0, 759);
    measure(r.value9, 1, 752);
    measure(r.value10, 1, 751);
    measure(r.value11, 1, 751);
    next("%d", r.value12);
    measure(r.value13, 0, 754);
    measure(r.value14, 1, 752);
    measure(r.value15, 1, 754);
    measure(r.weight, 1, 755);
}

// Draws in passes: textured button plates first, then the icons and texts that lie on them, then
// the list entry with its arrows, and the detail panel last. Nothing here changes the selection;
// hovering only alters brightness and colour.
void drawEquipmentPage() {
    const Rect& p = hangar.panel;
    beginHangar2D();
    const int L = p.left, T = p.top, R = p.right, B = p.bottom;
    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    for (int i = 0; i < 2; ++i) {
        // These coordinates repeat rectangles 3 and 4 of the tab's button layout. A change here
        // without one there would leave the picture and the clickable area apart.
        const int x1 = L + 16 + 100 * i, x2 = L + 112 + 100 * i;
        glColor4f(1.0f, 1.0f, 1.0f, hovered(x1, B - 32, x2, B) ? 1.0f : 0.4f);
        drawButton(x1, B - 32, x2, B, 1);
    }
    for (int k = 0; k < kEquipSlots; ++k) {
        glColor4f(1.0f, 1.0f, 1.0f, k == e.equipSlot ? 1.0f : 0.4f);
        // Slot rows are 63 apart and 44 high and match button rectangles 6 to 11: slot 2 covers T
        // + 166 to T + 210.
        drawButton(L + 16, T + 40 + 63 * k, L + 160, T + 84 + 63 * k, 1);
    }
    glDisable(GL_TEXTURE_2D);
    for (int i = 0; i < 2; ++i) {
        const int x1 = L + 16 + 100 * i, x2 = L + 112 + 100 * i;
        if (hovered(x1, B - 32, x2, B))
            setTextColor(0.0f, 1.0f, 1.0f, 1.0f);
        else
            setTextColor(0.0f, 0.6f, 0.6f, 1.0f);
        drawTextMediumCentered(x1, B - 24, x2, hangarText(115 + i));
    }
    for (int k = 0; k < kEquipSlots; ++k) icon(k, L + 64, T + 42 + 63 * k, L + 156, T + 78 + 63 * k);
    for (int k = 0; k < kEquipSlots; ++k) {
        setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
        drawText(L + 20, T + 25 + 63 * k, hangarText(291 + k));
        if (e.readouts[k].kind == -1) {
            drawTextCentered(L + 16, T + 54 + 63 * k, L + 160, hangarText(319));
        } else {
            // Cyan would vanish on the lit button of the selected slot.
            if (k == e.equipSlot)
                setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
            else
                setTextColor(0.0f, 1.0f, 1.0f, 1.0f);
            drawTextSmall(L + 24, T + 45 + 63 * k, e.readouts[k].name);
        }
    }

    shapeColor = RealColor{0.0f, 0.0f, 0.0f, 0.7f};
    drawRect(R - 194, T + 320, R - 34, T + 420, 1);
    shapeColor = RealColor{0.0f, 1.0f, 1.0f, 1.0f};
    drawRect(R - 194, T + 320, R - 34, T + 420, 0);
    const ItemReadout& entry = e.readouts[kListEntryReadout];
    setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (entry.name[0]) {
        icon(kListEntryReadout, R - 178, T + 324, R - 50, T + 384);
        drawLabel(R - 189, T + 384, entry.name);
        const ChoiceList& list = listOfSlot(e.equipSlot);
        const int id = e.listPos >= 0 && e.listPos < list.count ? list.entries[e.listPos] : -1;
        if (id >= 0) drawLabel(R - 189, T + 402, hangarText(711 + id));
    } else {
        drawTextCentered(R - 194, T + 362, R - 34, hangarText(320));
    }

    glEnable(GL_TEXTURE_2D);
    bindTextureId(buttonTexture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The arrows cover the same areas as button rectangles 12 and 13, and the last argument is 1
    // while the cursor is over them.
    drawLeftArrowButton(R - 234, T + 354, R - 194, T + 386, hovered(R - 234, T + 354, R - 194, T + 386) ? 1 : 0);
    drawRightArrowButton(R - 34, T + 354, R + 6, T + 386, hovered(R - 34, T + 354, R + 6, T + 386) ? 1 : 0);
    glDisable(GL_TEXTURE_2D);
    drawRotateButton();
    drawDetail(p);
}
