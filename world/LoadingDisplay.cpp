/*
 * Draws the loading screen and fades it in and out as progress reports arrive.
 * Stage::reportProgressBy formats a report and passes it to progressHandler, or drops it when none
 * is set. showLoadingProgressBy acts on the kind: -1 opens the screen, -2 closes it, 1 replaces
 * the status text, and others only redraw. Kind -1 has to come first, as it resets the elapsed
 * time and looks up the texture. drawLoadingScreenBy does not swap buffers, which lets runFade lay
 * its veil over the finished picture.
 */
#include "world/LoadingDisplay.h"

#include <cstdio>
#include <cstring>

#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "engine/Pen.h"
#include "engine/TextureManager.h"
#include "net/SessionMessages.h"
#include "platform/base/Counter.h"
#include "shell/InterfaceText.h"
#include "shell/MapInfo.h"
#include "world/Console.h"
#include "world/GameText.h"
#include "world/GameSettings.h"

ProgressHandler progressHandler = nullptr;
TimeSync loadingClock;
Console* loadingConsole = nullptr;
char loadingStatusText[256] = {};
float loadingElapsed = 0.0f;
float loadingFade = 0.0f;
int loadingTextureId = -1;
int isAutoPlayStageMissing = 0;

namespace {
// Together with the step below this closes the circle: 18 * 200 is 3600 tenths of a degree.
constexpr int kTubeQuads = 18;
constexpr int kTubeStep = 200;          // tenths of a degree per quad
constexpr float kTubeRadius = 400.0f;
// Ten circumferences, 10 * 2 * pi * 400. The texture repeats ten times along the tube and once
// around it, so each repeat is as long as it is wide.
constexpr float kTubeLength = 25132.742f;
constexpr int kTextX = 150;
constexpr int kTextSize = 16;

// Copies the text, because reportProgressBy's buffer is gone once the handler returns. Null
// becomes empty.
void takeStatusText(const char* text) { std::snprintf(loadingStatusText, sizeof loadingStatusText, "%s", text ? text : ""); }

Vector3 tubeCorner(int angle, float z) {
    Vector3 p{0.0f, kTubeRadius, z};
    p.rotateBy(0, angle);
    return p;
}

const char* mapNameOf(int map) { return map >= 0 && map < mapCount ? mapInfo[map].name : ""; }

// A type without a name, such as the -1 used when there is no console, gives an empty text.
const char* gameTypeNameOf(int type) { return type >= 0 && type < kGameTypeCount ? gameTypeNames[type] : ""; }

void drawTextLine(int y, const char* format, ...) __attribute__((format(printf, 2, 3)));
void drawTextLine(int y, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    drawTextBySize(kTextX, y, line, kTextSize);
}

// Draws frames over a white veil until the fade has run its second; opaque to clear when
// fadingIn, clear to opaque otherwise. Under the fixed test clock each frame moves it one step.
void runFade(bool fadingIn) {
    loadingFade = 0.0f;
    do {
        // loadingElapsed is not advanced here, so the tube's texture stands still during a fade.
        answerJoins();
        drawLoadingScreenBy(loadingElapsed);
        qgl::glDisable(qgl::GL_TEXTURE_2D);
        // At a fade of 0.25 the veil's alpha is 0.75 fading in and 0.25 fading out.
        qgl::glColor4f(1.0f, 1.0f, 1.0f, fadingIn ? 1.0f - loadingFade : loadingFade);
        penFillRect(0, 0, glWindowGetWidth(), glWindowGetHeight());
        loadingFade += loadingClock.getFrameTime();
        glWindowSwapBuffers();
        if (platform::counterIsFixed()) platform::advanceFrame();
    } while (loadingFade < 1.0f);
}
}  // namespace

// Returns before formatting when nobody listens. Longer texts are cut to 1023 characters.
void Stage::reportProgressBy(int kind, int value, const char* format, ...) {
    if (!progressHandler) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    formatTextBy(text, sizeof text, format, args);
    va_end(args);
    progressHandler(kind, value, text);
}

void showLoadingProgressBy(int kind, int value, const char* text) {
    (void)value;
    // A host keeps answering joins while it loads: one loading step can take seconds, and
    // each of its reports, like each frame of a fade, comes here.
    answerJoins();
    const float dt = loadingClock.getFrameTime();
    if (kind == -1) {
        loadingElapsed = 0.0f;
        takeStatusText(text);
        loadingTextureId = textureManager ? textureManager->getIdBy("Iftex/Cylinder", 0, 0, 0, 0, 0, 0, 0) : -1;
        runFade(true);
        return;
    }
    loadingElapsed += dt;
    if (kind == -2) {
        takeStatusText(text);
        runFade(false);
        return;
    }
    if (kind == 1) takeStatusText(text);
    drawLoadingScreenBy(loadingElapsed);
    glWindowSwapBuffers();
}

void drawLoadingScreenBy(float elapsed) {
    using namespace qgl;
    glClearColor(0.5f, 0.5f, 1.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glWindowSetProjectionBy(1, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glEnable(GL_TEXTURE_2D);
    // The id picks the texture set, and its remainder picks the texture within that set.
    if (textureManager)
        if (Texture* set = textureManager->getSetBy(loadingTextureId)) set->bind(loadingTextureId % textureObjectCapacity);
    glColor4f(0.5f, 0.5f, 1.0f, 0.5f);
    glBegin(GL_QUADS);
    for (int k = 0; k < kTubeQuads; ++k) {
        const int first = k * kTubeStep;
        const int second = (k + 1) * kTubeStep;
        const float u0 = static_cast<float>(k) / kTubeQuads;
        const float u1 = static_cast<float>(k + 1) / kTubeQuads;
        const Vector3 corners[4] = {tubeCorner(first, 0.0f), tubeCorner(second, 0.0f),
                                    tubeCorner(second, -kTubeLength), tubeCorner(first, -kTubeLength)};
        const float u[4] = {u0, u1, u1, u0};
        // Adding the elapsed time to both ends slides the texture along the tube without
        // stretching it.
        const float v[4] = {elapsed, elapsed, elapsed + 10.0f, elapsed + 10.0f};
        for (int c = 0; c < 4; ++c) {
            glTexCoord2f(u[c], v[c]);
            glVertex3f(corners[c].x, corners[c].y, corners[c].z);
        }
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    // Switches from the tube's projection to the one for text, which also serves runFade's veil.
    // Blending stays on for that veil.
    glWindowSetProjectionBy(0, 1.0f);
    glDisable(GL_DEPTH_TEST);

    const Console* c = loadingConsole;
    const bool waiting = c && c->isWaitingForStageInfo == 1;
    // The text row to start from, at y = 16 * n + 70. Without a title the zone is at 102 and the
    // status text at 246; a title takes 102 and moves them to 134 and 278.
    int n = 2;
    setTextColor(1.0f, 1.0f, 0.0f, 1.0f);
    if (c && (c->playKind == 1 || c->playKind == 3)) {
        char title[sizeof gameSettings.title];
        std::memcpy(title, gameSettings.title, sizeof title);
        // A title filling all 32 bytes has no terminator, so the copy's last byte is forced to
        // zero.
        title[sizeof title - 1] = '\0';
        drawTextLine(102, "TITLE: %s", title);
        n = 4;
    }
    if (waiting) {
        drawTextLine(16 * n + 70, "ZONE: ON RECEIVING");
        drawTextLine(16 * (n + 2) + 70, "PLAY TYPE: ON RECEIVING");
    } else {
        drawTextLine(16 * n + 70, "ZONE: %s", mapNameOf(gameSettings.map));
        drawTextLine(16 * (n + 2) + 70, "PLAY TYPE: %s", gameTypeNameOf(c ? c->stage.gameType : -1));
    }
    drawTextLine(16 * (n + 4) + 70, "FRAG LIMIT: %d", gameSettings.fragLimit);
    drawTextLine(16 * (n + 6) + 70, "TIME LIMIT: %d", gameSettings.timeLimit);
    setTextColor(0.5f, 0.5f, 0.5f, 1.0f);
    drawTextBySize(kTextX, 16 * (n + 6) + 118, loadingStatusText, kTextSize);
}
