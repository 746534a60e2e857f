// The own status panel: screen flashes, crosshair and lock-on circle, armour and shield on the
// bottom strip, the ladder panel, the weapon list and the timed items.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "battle/HudDraw.h"
#include "engine/FileHelpers.h"
#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "engine/Pen.h"
#include "engine/TextureManager.h"
#include "shell/InterfaceText.h"
#include "world/Console.h"

using namespace qgl;

namespace {
// The bottom strip of common texture 3 and its numbers' centres.
constexpr float kStripTop = 406.0f;
// 182/256: the picture's last 74 of 256 rows fill the 74 units from 406 to 480 without stretching
// in height.
constexpr float kStripV = 0.7109375f;
constexpr float kArmorX = 96.0f, kShieldX = 544.0f, kNumberY = 448.0f;
// The weapon list: one 32 x 32 cell of texture 3 per item slot, in a row above the strip on
// the right, clear of the centre message; each cell's ammunition below it.
constexpr float kWeaponListX = 372.0f, kWeaponListY = 362.0f, kWeaponCell = 32.0f, kWeaponStep = 44.0f;
// The timed items down the left edge.
constexpr float kTimedX = 8.0f, kTimedY = 300.0f;

// Turns HUD units into window pixels, which the pen functions expect while the HUD quads take
// units. In a window 1280 wide, 96 becomes 192; fractions are cut off.
int toPixelsX(float x) { return static_cast<int>(x * static_cast<float>(glWindowGetWidth()) / 640.0f); }
int toPixelsY(float y) { return static_cast<int>(y * static_cast<float>(glWindowGetHeight()) / 480.0f); }

// A texture id of the first set that holds the picture, -1 when none does.
int findTexture(const char* name) {
    if (!textureManager) return -1;
    char folded[128];
    std::snprintf(folded, sizeof folded, "%s", name);
    toUpperPath(folded);
    for (int set = 0; set < textureSetCount; ++set) {
        // Each set covers a run of textureObjectCapacity ids, so this product is the first id of
        // the set.
        Texture* t = textureManager->getSetBy(set * textureObjectCapacity);
        if (t && t->isInitialized() && t->textureFileExist(folded))
            return textureManager->getIdBy(folded, 0, 0, 0, 0, 0, 0, 0);
    }
    return -1;
}

// Draws a ring of 37 spokes, 10 degrees apart, the last falling on the first. Each runs from the
// inner radius to 1.2 times that and fades from alpha 0.25 to 0, so a radius of 100 gives a soft
// edge out to 120. Green means searching, red means locked.
void lockOnCircle(float innerRadius, bool locked) {
    const float cx = 320.0f, cy = 240.0f, outer = innerRadius * 1.2f;
    const float r = locked ? 1.0f : 0.0f, g = locked ? 0.0f : 1.0f;
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    for (int i = 0; i < 37; ++i) {
        const float angle = static_cast<float>(i) * 10.0f * 3.14159265f / 180.0f;
        const float s = std::sin(angle), c = std::cos(angle);
        glColor4f(r, g, 0.0f, 0.25f);
        hudVertex(cx + c * innerRadius, cy + s * innerRadius);
        glColor4f(r, g, 0.0f, 0.0f);
        hudVertex(cx + c * outer, cy + s * outer);
    }
    glEnd();
}
}  // namespace

// Finds an item's picture once and remembers the outcome. A kept 0 means not looked up yet, -1
// means no picture, and a positive value is the id plus one: id 7 is kept as 8. The table must
// therefore start out zeroed. A miss is remembered too and is not searched for again.
int Console::itemSnapshotTextureBy(int itemIndex) {
    if (itemIndex < 0 || itemIndex >= kComponentTableCapacity) return -1;
    int32_t& kept = itemSnapshotTexture[itemIndex];
    if (kept == 0) {
        const ActorItemInfo* item = stage.actorItemInfo.find(itemIndex);
        char name[128];
        if (item) std::snprintf(name, sizeof name, "Actor/%s/SnapShot", item->name());
        const int id = item ? findTexture(name) : -1;
        // Id 0 is a real texture: keep it as its own value plus one.
        kept = id >= 0 ? id + 1 : -1;
    }
    return kept > 0 ? kept - 1 : -1;
}

void Console::drawStatusPanel() {
    // In camera mode 1 the panel belongs to the local player, otherwise to the one being followed.
    // A followed player gets only the timed items and the rank corner; the flashes, strip, weapon
    // list and crosshair are for the own mech.
    const int shown = cameraMode == 1 ? localPlayerIndex : followedPlayer;
    if (shown < 0 || shown >= Stage::kPlayerCount || !stage.isActorUsedBy(shown)) return;
    const Actor& a = stage.actorPool[shown];
    const int* tex = stage.commonTextureId;
    const bool own = cameraMode == 1;

    // The flashes come first, so the panel's other parts are drawn over them.
    if (own) {
        if (a.warpClock > 0.0f) {
            // The remaining clock serves as the opacity, held at 1, so the white fades out over
            // its last second.
            setHudColor(1, 1, 1, a.warpClock > 1.0f ? 1.0f : a.warpClock);
            hudFillRect(0, 0, 640, 480);
        }
        if (a.hitClock > 0.0f) {
            setHudColor(1, 0, 0, a.hitClock * 0.5f);
            hudFillRect(0, 0, 640, 480);
        }


        const ActorItemInfo* weapon = stage.actorItemInfo.find(a.weaponItemIndex);
        const bool lockingWeapon = weapon && weapon->floatAt(itemWord::lockTime) > 0.0f;
        // The circle also stays while something is locked, even if the weapon in hand has no lock
        // time.
        if (lockingWeapon || stage.lockCount > 0) {
            const float fov = glWindowGetFov() * 0.5f * 3.14159265f / 180.0f;
            // The lock angle is in tenths of a degree: 100 means 10 degrees, here turned into
            // radians.
            const float cone = a.lockAngle * 0.1f * 3.14159265f / 180.0f;
            const float t = std::tan(fov);
            // Projects the lock cone onto the screen, 240 being half its height. With a field of
            // view of 90 degrees the half angle's tangent is 1, and a 10 degree cone gives about
            // 42 units. The cone is capped at 1.5 radians because the tangent runs away and
            // changes sign just beyond.
            const float radius = t > 0.0f ? 240.0f * std::tan(cone < 1.5f ? cone : 1.5f) / t : 0.0f;
            // The circle turns red only with playKind 1; in other kinds of play it stays green
            // during a lock.
            if (radius > 0.0f) lockOnCircle(radius, stage.lockCount > 0 && playKind == 1);
        }

        setHudColor(1, 1, 1, 1);
        hudTexturedQuad(tex[3], 0, kStripTop, 640, 480, 0.0f, kStripV, 1.0f, 1.0f);
        // 0.0015625 is 1/640, so the digits grow with the window: at a width of 1280 the scale is
        // 1.8.
        const float scale = static_cast<float>(glWindowGetWidth()) * 0.0015625f * 0.9f;
        glColor4f(1, 1, 1, 1);
        // Armour and shield below zero are shown as 0.
        penDrawNumber(toPixelsX(kArmorX), toPixelsY(kNumberY), scale, a.armor < 0 ? 0 : a.armor, 4, 0);
        penDrawNumber(toPixelsX(kShieldX), toPixelsY(kNumberY), scale, a.shield < 0 ? 0 : a.shield, 4, 0);

        if (isLadderGame) {
            const int type = playKind == 0 ? a.actorType : shown;
            // The emblem takes 24 units when there is one. The badge, icon and points then stand
            // at 28, 52 and 76 instead of 4, 28 and 52.
            int start = 4;
            setHudColor(1, 1, 1, 1);
            if (type >= 0 && type < Stage::kPlayerCount && stage.actorType[type].hasEmblem) {
                drawEmblemBy(type, 4, 8);
                start = 28;
            }
            drawLevelBadgeBy(a.level, start, 8);
            setHudColor(1, 1, 1, 1);
            drawIconBy(start + 24, 8, 0);
            char points[16];
            std::snprintf(points, sizeof points, "%d", a.points);
            setTextColor(1, 1, 1, 1);
            drawTextBySize(start + 48, 8, points, 16);
        }

        // The weapon list: every slot that holds an item, the current one opaque with its picture.
        const bool hasType = a.actorType >= 0 && a.actorType < Stage::kPlayerCount;
        // An actor type out of range skips the loop altogether, as its item slots could not be
        // read.
        for (int slot = 0; hasType && slot < 6; ++slot) {
            const int itemIndex = stage.actorType[a.actorType].itemIndex[slot];
            const ActorItemInfo* item = stage.actorItemInfo.find(itemIndex);
            // An empty slot leaves its place free, since the position comes from the slot number:
            // slot 3 is at 372 + 3 * 44 = 504 whether or not slot 2 is filled.
            if (!item) continue;
            const bool current = slot == a.weaponSlot;
            const float x = kWeaponListX + slot * kWeaponStep, y = kWeaponListY;
            setHudColor(1, 1, 1, current ? 1.0f : 0.5f);
            // The slot picks its own 32-texel cell of the 256-wide picture; slot 3 spans 0.375 to
            // 0.5.
            hudTexturedQuad(tex[3], x, y, x + kWeaponCell, y + kWeaponCell, slot * 32.0f / 256.0f, 0.0f,
                            (slot + 1) * 32.0f / 256.0f, 32.0f / 256.0f);
            if (current) {
                setHudColor(1, 1, 1, 1);
                // The picture is twice as wide as it is high.
                hudTexturedQuad(itemSnapshotTextureBy(itemIndex), x + 1, y + 8, x + kWeaponCell - 1, y + 23, 0, 0, 1,
                                1);
            }
            // Items whose kind is outside the four ammunition counts have no number below their
            // cell.
            const int kind = item->intAt(itemWord::ammoKind);
            if (kind >= 0 && kind < 4) {
                glColor4f(1, 1, 1, current ? 1.0f : 0.5f);
                penDrawNumber(toPixelsX(x + kWeaponCell * 0.5f), toPixelsY(y + kWeaponCell + 6), 0.53f, a.ammo[kind],
                              3, 0);
            }
        }
    }

    // The timed items, in flag order.
    static const int32_t kTimedFlags[4] = {ACTOR_DAMAGE_AMP, ACTOR_CLOAKING_FIELD, ACTOR_OVERED_BOOSTER,
                                           ACTOR_GRAVITY_ARMOR};
    // Counts only the items shown, so the column has no gaps. The index i chooses flag, picture
    // and clock alike, so those three must stay in the same order.
    int row = 0;
    for (int i = 0; i < 4; ++i) {
        if (!(a.flags & kTimedFlags[i])) continue;
        const float y = kTimedY + row * 36.0f;
        setHudColor(1, 1, 1, 1);
        hudTexturedQuad(tex[5], kTimedX, y, kTimedX + 32, y + 32, 32.0f * i / 255.0f, 192.0f / 255.0f,
                        32.0f * (i + 1) / 255.0f, 224.0f / 255.0f);
        const float remaining = a.powerUpClock[i];
        // The seconds appear for the last 30 only, cut to whole numbers: 12.9 shows 12.
        if (remaining <= 30.0f) {
            glColor4f(1, 1, 1, 1);
            penDrawText(toPixelsX(kTimedX + 36), toPixelsY(y + 12), 1, "%2d",
                        static_cast<int>(remaining < 0.0f ? 0.0f : remaining));
        }
        ++row;
    }

    // The crosshair widens and dims while the weapon is between shots.
    if (own && a.lifeState == LIFE_ALIVE) {
        const bool cooling = a.current.firePhase > 0.0f;
        const float half = cooling ? 36.0f : 32.0f;
        setHudColor(1, 1, 1, cooling ? 0.75f : 1.0f);
        hudTexturedQuad(crosshairTextureId, 320 - half, 240 - half, 320 + half, 240 + half, 0, 0, 1, 1);
    }

    // The rank corner.
    const float cornerLeft = 576.0f;
    // One of three rules fills the corner: the king's sign, the commander's sign, or the sign of
    // the leader. If the icon does not apply, the rank text takes its place, except with platoons.
    bool icon = false;
    float u0 = 0.0f;
    int iconTexture = tex[4];
    bool text = true;
    if (stage.isKingOfTheHill) {
        icon = a.isKing != 0;
    } else if (stage.isPlatoon) {
        icon = a.isCommander && a.team >= 0 && a.team < 3;
        // Each team has a quarter of the picture's width: team 0 starts at 0.25 and team 2 at
        // 0.75, which is why higher teams get no icon.
        u0 = (a.team + 1) * 0.25f;
        // With platoons a player who is not a commander sees an empty corner.
        text = false;
    } else {
        // A first place without frags still shows its rank as text.
        icon = rankOfPlayer[shown] == 1 && a.frags > 0;
        iconTexture = tex[1];
    }
    if (icon) {
        setHudColor(1, 1, 1, 1);
        hudTexturedQuad(iconTexture, cornerLeft, 0, 640, 64, u0, 0.75f, u0 + 0.25f, 1.0f);
    } else if (text) {
        char rank[32];
        std::snprintf(rank, sizeof rank, "%d/%d ", rankOfPlayer[shown], numOfRankedPlayer);
        setTextColor(1, 1, 1, 1);
        // Right-aligned at 13 units a character, the trailing space included: "3/12 " has 5
        // characters and starts at 575.
        drawTextBySize(640 - 13 * static_cast<int>(std::strlen(rank)), 8, rank, 16);
    }
}
