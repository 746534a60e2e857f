// The HUD's drawing operations, its pieces in order, and the marks over the other players.
#include <cstdio>
#include <cstring>

#include "battle/HudDraw.h"
#include "battle/HudPieces.h"
#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "engine/TextureManager.h"
#include "shell/InterfaceKit.h"
#include "shell/InterfaceText.h"
#include "world/Console.h"

using namespace qgl;

namespace {
// One 32-texel cell of a 256-texel sheet, 0.125 in texture coordinates, so eight cells make a row.
constexpr float kCell = 32.0f / 256.0f;

// The HUD is laid out on a virtual 640 by 480 screen. Each axis scales by itself, so a window of
// another shape stretches the pieces.
float scaleX() { return static_cast<float>(glWindowGetWidth()) / 640.0f; }
float scaleY() { return static_cast<float>(glWindowGetHeight()) / 480.0f; }

// Keeps an index of -1, a station without a slot, from reaching the actor pool.
bool isPlayerSlot(int slot) { return slot >= 0 && slot < Stage::kPlayerCount; }

// A marker point in virtual units.
void markerPointOf(const Actor& a, float& x, float& y) {
    // Undoes the scaling of hudVertex: in a window 1280 wide, pixel 320 becomes 160. A window of
    // zero size keeps the raw position instead of dividing by 0.
    const float w = static_cast<float>(glWindowGetWidth()), h = static_cast<float>(glWindowGetHeight());
    x = w > 0.0f ? a.screen.position.x * 640.0f / w : a.screen.position.x;
    y = h > 0.0f ? a.screen.position.y * 480.0f / h : a.screen.position.y;
}

bool isMarkedActor(const Stage& stage, int slot) {
    if (!stage.isActorUsedBy(slot)) return false;
    const Actor& a = stage.actorPool[slot];
    return a.lifeState == LIFE_ALIVE && a.screen.isVisible;
}
}  // namespace

// Sets the state the HUD pieces start from. The projection is not touched, so one measured in
// window pixels must already be in place. Texturing starts off, and the textured helpers switch it
// on just around their own quads.
void beginHudDrawing() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The colour stays current until the next call, so a piece that sets none inherits the last one
// used.
void setHudColor(float r, float g, float b, float a) { glColor4f(r, g, b, a); }

// Virtual y runs down from the top while the window's runs up, hence the subtraction: in a 1280 by
// 960 window (320, 120) becomes (640, 720).
void hudVertex(float x, float y) {
    glVertex3f(x * scaleX(), static_cast<float>(glWindowGetHeight()) - y * scaleY(), 0.0f);
}

void hudFillRect(float left, float top, float right, float bottom) {
    glBegin(GL_QUADS);
    hudVertex(left, top);
    hudVertex(right, top);
    hudVertex(right, bottom);
    hudVertex(left, bottom);
    glEnd();
}

// Leaves enabling and binding the texture to the caller, which lets drawEmblemBy use it with a
// plain GL texture name. v0 belongs to the top edge and v1 to the bottom.
void hudQuadCell(float left, float top, float right, float bottom, float u0, float v0, float u1, float v1) {
    glBegin(GL_QUADS);
    glTexCoord2f(u0, v0);
    hudVertex(left, top);
    glTexCoord2f(u1, v0);
    hudVertex(right, top);
    glTexCoord2f(u1, v1);
    hudVertex(right, bottom);
    glTexCoord2f(u0, v1);
    hudVertex(left, bottom);
    glEnd();
}

void hudTexturedQuad(int textureId, float left, float top, float right, float bottom, float u0, float v0, float u1,
                     float v1) {
    // A negative id draws nothing, so callers need not test for a missing texture.
    if (textureId < 0) return;
    glEnable(GL_TEXTURE_2D);
    bindTextureId(textureId);
    hudQuadCell(left, top, right, bottom, u0, v0, u1, v1);
    glDisable(GL_TEXTURE_2D);
}

// The depth test is off, so a later piece covers an earlier one: the player markers lie at the
// bottom and the center message on top. Moving a line here changes what hides what.
void Console::drawHudBy(uint32_t pieces) {
    beginHudDrawing();
    if (pieces & HUD_PLAYER_MARKERS) drawPlayerMarkers();
    if (pieces & HUD_LOCK_ON_MARKERS) drawLockOnMarkers();
    if (pieces & HUD_STATUS_PANEL) drawStatusPanel();
    if (pieces & HUD_RANKING_BOARD) drawRankingBoard();
    if (pieces & HUD_START_PROMPT) drawStartPrompt();
    if (pieces & HUD_MESSAGE_LOG) drawMessageLog();
    if (pieces & HUD_CHAT_LINE) drawChatLine();
    if (pieces & HUD_LIMIT_COUNTERS) drawLimitCounters();
    if (pieces & HUD_RESULT_BANNER) drawResultBanner();
    if (pieces & HUD_CAMERA_TARGET) drawCameraTarget();
    if (pieces & HUD_SPECTATOR_PRESET) drawSpectatorPreset();
    if (pieces & HUD_TEAM_BAR) drawTeamBar();
    if (pieces & HUD_FRAME_RATE) drawFrameRate();
    if (pieces & HUD_HELP_PAGE) drawHelpPage();
    if (pieces & HUD_MENU) drawMenu();
    if (pieces & HUD_RECORDING_SIGN) drawRecordingSign();
    if (pieces & HUD_CENTER_MESSAGE) drawCenterMessage();
}

void Console::fillRectBy(int left, int top, int right, int bottom) {
    glDisable(GL_TEXTURE_2D);
    hudFillRect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                static_cast<float>(bottom));
}

void Console::drawIconBy(int x, int y, int cell) {
    if (cell < 0) return;
    // Icons start at row 3 of the sheet: cell 10 is column 2, row 4. Rows 3 to 7 hold cells 0 to
    // 39, and a higher cell draws nothing.
    const int column = cell % 8, row = cell / 8 + 3;
    if (row > 7) return;
    // Raising the 32-unit icon by 8 centres it on a 16-unit line that starts at y.
    const float fx = static_cast<float>(x), fy = static_cast<float>(y - 8);
    hudTexturedQuad(stage.commonTextureId[5], fx, fy, fx + 32.0f, fy + 32.0f, column * kCell, row * kCell,
                    (column + 1) * kCell, (row + 1) * kCell);
}

void Console::drawLevelBadgeBy(int level, int x, int y) {
    // Twenty badges in two rows of ten; a level outside them has none.
    if (level < 1 || level > 20) return;
    // The badges are 24 by 16 texels and fill the sheet's last two rows: level 13 is column 2, row
    // 15, so its corner lies at texel (48, 240).
    const int column = (level - 1) % 10, row = (level - 1) / 10 + 14;
    const float u0 = column * 24.0f / 256.0f, v0 = row * 16.0f / 256.0f;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    hudTexturedQuad(stage.commonTextureId[5], fx, fy, fx + 24.0f, fy + 16.0f, u0, v0, u0 + 24.0f / 256.0f,
                    v0 + 16.0f / 256.0f);
}

void Console::drawEmblemBy(int type, int x, int y) {
    if (type < 0 || type >= Stage::kPlayerCount) return;
    // Emblems stand four to a row in a 128 by 64 sheet: type 6 is column 2, row 1, which gives u0
    // = 0.375 and v0 = 0.25.
    const float u0 = (type % 4) * 24.0f / 128.0f, v0 = (type / 4) * 16.0f / 64.0f;
    const float u1 = u0 + 24.0f / 128.0f, v1 = v0 + 16.0f / 64.0f;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    if (playKind == 0) {
        hudTexturedQuad(stage.clanTextureId, fx, fy, fx + 24.0f, fy + 16.0f, u0, v0, u1, v1);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    // This texture is held as a GL name, not a texture manager id, so it is bound directly instead
    // of through hudTexturedQuad.
    glBindTexture(GL_TEXTURE_2D, stage.emblemTextureName);
    hudQuadCell(fx, fy, fx + 24.0f, fy + 16.0f, u0, v0, u1, v1);
    glDisable(GL_TEXTURE_2D);
}

// Draws the marks of each visible living player but the local one. King and commander signs come
// first, at full strength in every view; the rest depends on the alpha chosen below, and where
// there is none the remaining marks, chat sign included, are skipped.
void Console::drawPlayerMarkers() {
    const bool replay = playKind == 3;
    // Null for a station with no slot or no actor in play, such as a spectator; then no one is
    // marked as an ally.
    const Actor* local = isPlayerSlot(localPlayerIndex) && stage.isActorUsedBy(localPlayerIndex)
                             ? &stage.actorPool[localPlayerIndex]
                             : nullptr;
    const int* tex = stage.commonTextureId;
    for (int i = 0; i < Stage::kPlayerCount; ++i) {
        if (i == localPlayerIndex || !isMarkedActor(stage, i)) continue;
        const Actor& a = stage.actorPool[i];
        float x, y;
        markerPointOf(a, x, y);

        setHudColor(1, 1, 1, 1);
        if (a.isKing) hudTexturedQuad(tex[4], x - 32, y - 32, x + 32, y, 0.0f, 0.75f, 0.25f, 1.0f);
        // The king has the first quarter of this row and teams 0 to 2 the other three: team 2
        // spans 0.75 to 1.0. A higher team would run off the sheet.
        if (a.isCommander && a.team >= 0 && a.team < 3)
            hudTexturedQuad(tex[4], x - 32, y - 32, x + 32, y, (a.team + 1) * 0.25f, 0.75f, (a.team + 2) * 0.25f,
                            1.0f);

        float alpha;
        // Camera mode 0 and replays show the marks in full. Otherwise they fade with
        // closeViewClock: 1.5 seconds left gives an alpha of 0.5.
        if (cameraMode == 0 || replay)
            alpha = 1.0f;
        else if (a.closeViewClock > 0.0f)
            alpha = a.closeViewClock / 3.0f;
        else
            continue;

        if (local && a.team == local->team && !replay && !stage.isKingOfTheHill) {
            setHudColor(1, 1, 1, alpha);
            hudTexturedQuad(tex[1], x - 16, y - 48, x + 16, y - 16, 0.125f, 0.625f, 0.25f, 0.75f);
        }
        // The frag test keeps a player who ranks first without a frag from wearing the leader's
        // mark.
        if (rankOfPlayer[i] == 1 && !stage.isKingOfTheHill && !stage.isPlatoon && a.frags > 0) {
            setHudColor(1, 1, 1, alpha);
            hudTexturedQuad(tex[1], x - 32, y - 32, x + 32, y, 0.0f, 0.75f, 0.25f, 1.0f);
        }

        // The followed player's name, badge and emblem are left out. Outside a replay this also
        // needs camera mode 1 and a chosen preset.
        const bool followed = replay ? followedPlayer == i
                                     : cameraMode == 1 && spectatorPreset >= 0 && followedPlayer == i;
        if (!followed) {
            float r = 1, g = 1, b = 1;
            if (stage.isTeamGame) {
                const int slot = findTeamSlotBy(a.team);
                // Team slot 0 is written in red and slot 1 in blue; another slot, or a team
                // without one, stays white.
                if (slot == 0) g = b = 0;
                if (slot == 1) r = g = 0;
            }
            setTextColor(r, g, b, alpha);
            // The bounded length holds even if the name fills its array without a terminator.
            const int length = static_cast<int>(strnlen(a.name, sizeof a.name));
            const int ix = static_cast<int>(x), iy = static_cast<int>(y) - 16;
            drawTextCenteredBySize(ix, iy, ix, a.name, 8);
            // Half the name at 8 units a letter gives its left edge: 6 letters start 24 units left
            // of the centre. The badge goes left of that, and the emblem left of the badge when
            // there is one.
            int x0 = ix - 8 * (length / 2);
            setHudColor(1, 1, 1, alpha);
            if (isLadderGame) {
                drawLevelBadgeBy(a.level, x0 - 24, iy);
                x0 -= 24;
            }
            // In single play the emblem goes by actor type, elsewhere by slot. An actor type can
            // lie beyond the player range, hence the test before it is used.
            const int type = playKind == 0 ? a.actorType : i;
            if (type >= 0 && type < Stage::kPlayerCount && stage.actorType[type].hasEmblem)
                drawEmblemBy(type, x0 - 24, iy);
        }
        // The weapon mode a station sends is its chat state: typing to all (1) or to the team (2).
        if (a.chatIndicator == 1 || a.chatIndicator == 2) {
            const float v0 = (a.chatIndicator == 1 ? 128.0f : 160.0f) / 256.0f;
            setHudColor(1, 1, 1, 1);
            hudTexturedQuad(tex[1], x - 32, y - 80, x + 32, y - 16, 0.0f, v0, kCell, v0 + kCell);
        }
    }
}

void Console::drawLockOnMarkers() {
    const int* tex = stage.commonTextureId;
    const Actor* local = isPlayerSlot(localPlayerIndex) && stage.isActorUsedBy(localPlayerIndex)
                             ? &stage.actorPool[localPlayerIndex]
                             : nullptr;
    // Without a local actor or a known weapon lockTime stays 0, which suppresses the aiming box
    // and keeps the division below from meeting 0. The locked box depends on stage.lockTime alone.
    const ActorItemInfo* item = local ? stage.actorItemInfo.find(local->weaponItemIndex) : nullptr;
    const float lockTime = item && local ? item->floatAt(itemWord::lockTime) * local->lockTimeFactor : 0.0f;
    for (int i = 0; i < Stage::kPlayerCount; ++i) {
        if (i == localPlayerIndex || !isMarkedActor(stage, i)) continue;
        const Actor& a = stage.actorPool[i];
        float x, y;
        markerPointOf(a, x, y);
        if (stage.lockTime[i] > 0.0f) {
            // A locked box fades in over the lock's flash.
            float alpha = 4.0f * (0.25f - a.lockFlash);
            // A lockFlash of 0.25 or more gives 0, 0.125 gives 0.5, and 0 gives full strength.
            alpha = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
            setHudColor(1, 1, 1, alpha);
            hudTexturedQuad(tex[1], x - 24, y - 24, x + 24, y + 24, 0.25f, 0.5f, 0.5f, 0.75f);
        } else if (a.aimTime > 0.0f && lockTime > 0.0f) {
            // The aiming box closes from 96 to 48 units as the lock comes near.
            float progress = a.aimTime / lockTime;
            // Aiming can outlast the lock time, so progress stops at 1 and the box never shrinks
            // below 48 units. Halfway there, half is 36 and the box 72 units wide.
            progress = progress > 1.0f ? 1.0f : progress;
            const float half = 48.0f - 24.0f * progress;
            setHudColor(1, 1, 1, 1);
            hudTexturedQuad(tex[1], x - half, y - half, x + half, y + half, 0.75f, 0.75f, 1.0f, 1.0f);
        }
    }
}
