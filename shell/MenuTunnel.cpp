/*
 * Flies the menu camera along a linked list of tube segments and draws the newest two. Each frame
 * processMenuTunnel first lets updateTunnel advance the state in TunnelMode, then draws from the
 * camera just moved. A transition may widen the view first, then flies; on arrival the camera is
 * set from the saved one, the list grows or shrinks by a segment and screenState changes. Flight
 * progress is kept on the newest segment, so the list must not be empty when a flight starts.
 */
#include "shell/MenuTunnel.h"

#include <cmath>
#include <initializer_list>

#include "engine/GL.h"
#include "shell/CommandLine.h"
#include "shell/InterfaceKit.h"
#include "shell/InterfaceSounds.h"
#include "shell/MenuView.h"
#include "shell/ScreenState.h"
#include "shell/Startup.h"

TunnelSegment* tunnelHead = nullptr;
int tunnelSegmentCount = 0;
int TunnelMode = TUNNEL_IDLE;
int tunnelShortStep = 0;
int tunnelLongStep = 0;
int tunnelStep = 0;
float tunnelSavedPosition[3] = {};
float tunnelSavedTarget[3] = {};
int tunnelSaveCamera = 0;
float tunnelPulse = 0.9f, tunnelPulseRate = 0.01f;
float tunnelPlateSize2 = 48.0f, tunnelPlateRate2 = -0.2f, tunnelPlateSize3 = 10.0f, tunnelPlateRate3 = 0.2f;
int mainMenuCylinderMoving = 0;
int tunnelCylinderTexture = -1;
int tunnelPlateTextures[tunnelPlateCount] = {-1, -1, -1, -1, -1, -1};
int tunnelBoxTexture = -1;
void (*tunnelEntersHangar)() = nullptr;

namespace {
constexpr float kOuterRadius = 25.0f;
constexpr float kInnerRadius = 23.0f;
// Tubes are 1000 long but segments lie 1100 apart, which leaves a gap of 100 for the end box.
constexpr float kTubeHalfLength = 500.0f;
constexpr float kBoxHalf = 50.0f;
constexpr float kBoxHalfDepth = 49.0f;
constexpr float kPlateSpeeds[tunnelPlateCount] = {0.15f, -0.35f, -1.5f, 1.5f, -0.18f, 0.18f};
constexpr int kTextureRepeats = 5;
constexpr float kTubeV = 20.0f;
constexpr float kRestFov = 45.0f;
constexpr float kWideFov = 90.0f;
constexpr int kTunnelInSound = 4;
constexpr int kConnectStart = 101;
constexpr int kConnectHangar = 102;

void setPoint(float* p, float x, float y, float z) {
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

// Points lie 3.6 degrees apart, starting at the top: point 25 is at 90 degrees, and point 100
// falls on point 0 again, which closes the tube.
void ring(float (*front)[3], float (*back)[3], float radius) {
    for (int i = 0; i < tunnelRingPoints; ++i) {
        const float a = static_cast<float>(i) * 3.6f * 3.14159265f / 180.0f;
        const float x = radius * std::sin(a), y = radius * std::cos(a);
        setPoint(front[i], x, y, kTubeHalfLength);
        setPoint(back[i], x, y, -kTubeHalfLength);
    }
}

// Corners run from the top left to the right and round. The box sides pair corners of two squares
// by index, so both need this same order.
void square(float (*corners)[3], float half, float z) {
    setPoint(corners[0], -half, half, z);
    setPoint(corners[1], half, half, z);
    setPoint(corners[2], half, -half, z);
    setPoint(corners[3], -half, -half, z);
}

void initSegment(TunnelSegment& s, int index, const TunnelSegment* previous) {
    // This also clears the links, progress and depthOffset, so the caller has to link the segment
    // after this call.
    s = TunnelSegment{};
    const float z = -tunnelSegmentLength * static_cast<float>(index);
    setPoint(s.position, 0, 0, z);
    ring(s.outerFront, s.outerBack, kOuterRadius);
    ring(s.innerFront, s.innerBack, kInnerRadius);
    // Each new tube carries on the turn of the one before, so the join does not jump.
    s.outerAngle = previous ? previous->outerAngle : 0.0f;
    s.outerSpeed = 0.2f;
    s.innerAngle = previous ? previous->innerAngle : 360.0f;
    s.innerSpeed = -0.5f;
    square(s.box, kBoxHalf, kBoxHalfDepth);
    square(s.box + 4, kBoxHalf, -kBoxHalfDepth);
    // For segment 0 the tube ends at z -500 and the next one begins at -600; the box, centred at
    // -550, spans -501 to -599 between them.
    setPoint(s.boxPosition, 0, 0, z - 550.0f);
    s.boxSpeed = -0.1f;
    for (int k = 0; k < tunnelPlateCount; ++k) {
        TunnelPlate& p = s.plates[k];
        square(p.corners, kBoxHalf, 0.0f);
        // The plates stand 0.1 apart, for segment 0 from z -600 to -599.5, so that they do not
        // share one plane under the depth test.
        setPoint(p.position, 0, 0, s.boxPosition[2] - 50.0f + 0.1f * static_cast<float>(k));
        p.speed = kPlateSpeeds[k];
    }
    s.alpha = 1.0f;
    s.index = index;
    // One less than the points, because tube reads point i + 1 for quad i.
    s.ringCount = tunnelRingPoints - 1;
}

// The list owns the new segment until removeLastSegment deletes it. The old tail is looked up
// before linking, as the new tubes take their angles from it.
void appendSegment(int index) {
    TunnelSegment* last = newestTunnelSegment();
    auto* s = new TunnelSegment;
    initSegment(*s, index, last);
    s->previous = last;
    if (last)
        last->next = s;
    else
        tunnelHead = s;
}

void copy3(float* to, const float* from) {
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

void saveCamera() {
    copy3(tunnelSavedPosition, menuCameraPosition);
    copy3(tunnelSavedTarget, menuCameraTarget);
}

// The camera back on the saved one, moved along z by dz (exact, whatever the frame steps were).
void arriveAt(float dz) {
    copy3(menuCameraPosition, tunnelSavedPosition);
    copy3(menuCameraTarget, tunnelSavedTarget);
    menuCameraPosition[2] += dz;
    menuCameraTarget[2] += dz;
}

// Opens the view by 2 degrees per frame unit and starts the flight given by then at 90. From 45,
// with frameFactor 1, that takes 23 frames.
void widen(int then) {
    menuFov += 2.0f * frameFactor;
    if (menuFov >= kWideFov) {
        menuFov = kWideFov;
        TunnelMode = then;
        playInterfaceSound(kTunnelInSound);
    }
}

// Angles turn for ever; wrapping by two turns keeps them small without changing the picture.
void wrapAngle(float& angle) {
    if (angle > 360.0f) angle -= 720.0f;
    if (angle < -360.0f) angle += 720.0f;
}

bool flying() { return TunnelMode == TUNNEL_FORWARD || TunnelMode == TUNNEL_BACK; }

// The newest segment and the one before it.
int drawnSegments(TunnelSegment* out[2]) {
    int n = 0;
    // Walks back from the tail, so out[0] is the newest; with only segment 0 in the list the count
    // is 1 and out[1] stays unset.
    for (TunnelSegment* s = newestTunnelSegment(); s && n < 2; s = s->previous) out[n++] = s;
    return n;
}

void tube(const float (*front)[3], const float (*back)[3], int quads) {
    using namespace qgl;
    // The texture goes round the tube five times: with 100 quads, u starts again at 0 every 20
    // quads and quad 19 ends at 1. Between 1 and 4 quads would make n zero and the modulo below
    // undefined.
    const int n = quads / kTextureRepeats;
    glBegin(GL_QUADS);
    for (int i = 0; i < quads; ++i) {
        const float u0 = static_cast<float>(i % n) * kTextureRepeats / quads;
        const float u1 = static_cast<float>(i % n + 1) * kTextureRepeats / quads;
        glTexCoord2f(u0, 0.0f);
        glVertex3fv(front[i]);
        glTexCoord2f(u1, 0.0f);
        glVertex3fv(front[i + 1]);
        glTexCoord2f(u1, kTubeV);
        glVertex3fv(back[i + 1]);
        glTexCoord2f(u0, kTubeV);
        glVertex3fv(back[i]);
    }
    glEnd();
}

// applyMenuCamera loads the identity first, so placements do not add up and no matrix needs to be
// pushed or popped.
void placeAt(const float* position, float ax, float ay, float az) {
    applyMenuCamera();
    qgl::glTranslatef(position[0], position[1], position[2]);
    rotateXYZ(ax, ay, az);
}

void quad(const float* a, const float* b, const float* c, const float* d) {
    using namespace qgl;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex3fv(a);
    glTexCoord2f(1, 1);
    glVertex3fv(b);
    glTexCoord2f(1, 0);
    glVertex3fv(c);
    glTexCoord2f(0, 0);
    glVertex3fv(d);
    glEnd();
}

// The rate is changed only at the ends, 48 and 10, so a size in between keeps its direction. At
// 0.2 a call, one way takes about 190 calls.
void turnPlateSize(float& size, float& rate) {
    size += rate;
    if (size >= 48.0f)
        rate = -0.2f * frameFactor;
    else if (size <= 10.0f)
        rate = 0.2f * frameFactor;
}
}  // namespace

TunnelSegment* newestTunnelSegment() {
    TunnelSegment* s = tunnelHead;
    while (s && s->next) s = s->next;
    return s;
}

int tunnelSegmentsInList() {
    int n = 0;
    for (TunnelSegment* s = tunnelHead; s; s = s->next) ++n;
    return n;
}

// Sets the count to 0 together with the new segment 0, so that it again equals the index of the
// newest segment.
void resetTunnel() {
    freeTunnel();
    tunnelSegmentCount = 0;
    appendSegment(0);
}

void rebuildTunnel() {
    resetTunnel();
    extendTunnel();
}

void extendTunnel() {
    // Raised before the append because the count is also the new index: from 0, the new segment is
    // number 1 at z -1100.
    ++tunnelSegmentCount;
    appendSegment(tunnelSegmentCount);
    for (TunnelSegment* s = tunnelHead; s && s->next; s = s->next) s->alpha = 1.0f;
}

// Leaves tunnelSegmentCount alone; a caller that goes on using the list has to correct it, as the
// flight back and resetTunnel do.
void removeLastSegment() {
    TunnelSegment* last = newestTunnelSegment();
    if (!last) return;
    if (last->previous)
        last->previous->next = nullptr;
    else
        tunnelHead = nullptr;
    delete last;
}

void freeTunnel() {
    while (tunnelHead) removeLastSegment();
}

void setTunnelMode(int mode) { TunnelMode = mode; }

// The given camera must be where the flight really begins, since arrival is measured from it and
// not from the camera's flown position. A tunnelLongStep already set still takes precedence over
// shortStep.
void startTunnelBy(int mode, const float eye[3], const float target[3], int shortStep) {
    TunnelMode = mode;
    copy3(tunnelSavedPosition, eye);
    copy3(tunnelSavedTarget, target);
    tunnelShortStep = shortStep;
}

// Repeats the initial values at the top of the file, so the two must be changed together. Segments
// and the camera are not touched.
void resetTunnelAnimation() {
    TunnelMode = TUNNEL_IDLE;
    tunnelShortStep = tunnelLongStep = 0;
    tunnelStep = 0;
    tunnelSaveCamera = 0;
    for (int i = 0; i < 3; ++i) tunnelSavedPosition[i] = tunnelSavedTarget[i] = 0.0f;
    tunnelPulse = 0.9f;
    tunnelPulseRate = 0.01f;
    tunnelPlateSize2 = 48.0f;
    tunnelPlateRate2 = -0.2f;
    tunnelPlateSize3 = 10.0f;
    tunnelPlateRate3 = 0.2f;
    mainMenuCylinderMoving = 0;
}

void updateTunnel() {
    // The shorter factor is written back to the shared value, so the drawing of this frame uses it
    // too.
    if (frameFactor > 10.0f) frameFactor = 2.0f;
    // A whole number, so that the camera and the integer progress advance by the same distance.
    tunnelStep = static_cast<int>(30.0f * frameFactor);
    const float stepF = static_cast<float>(tunnelStep);

    int length = 1100;
    if (tunnelShortStep) {
        length = 950;
        // The pilot screen lies on the axis.
        for (float* v : {menuCameraPosition, menuCameraTarget, tunnelSavedPosition, tunnelSavedTarget})
            v[0] = v[1] = 0.0f;
    }
    // Comes after the short step so that the long one wins when both are set.
    if (tunnelLongStep) length = 2200;

    TunnelSegment* newest = newestTunnelSegment();
    switch (TunnelMode) {
    case TUNNEL_IDLE:
        if (newest) newest->alpha = 1.0f;
        if (menuFov > kRestFov) menuFov -= frameFactor;
        // Saved again on the first idle frame after an arrival, so that a camera moved since then
        // becomes the start of the next flight.
        if (tunnelSaveCamera) {
            saveCamera();
            tunnelSaveCamera = 0;
        }
        if (quickLaunchMode == 1 && GameConnectStep == kConnectStart) {
            if (tunnelEntersHangar) tunnelEntersHangar();
            tunnelShortStep = 0;
            // Moving the step on keeps the entry from running again on the next idle frame.
            GameConnectStep = kConnectHangar;
        }
        break;
    case TUNNEL_FORWARD:
        menuCameraPosition[2] -= stepF;
        menuCameraTarget[2] -= stepF;
        if (!newest) break;
        newest->progress += tunnelStep;
        if (newest->progress >= length) {
            newest->progress = 0;
            newest->depthOffset -= tunnelLongStep ? 2200.0f : tunnelSegmentLength;
            // Drops the overshoot: at 30 a frame a flight of 1100 ends after 37 frames at 1110,
            // and the camera is put at exactly 1100 from its start.
            arriveAt(-static_cast<float>(length));
            TunnelMode = TUNNEL_IDLE;
            newest->alpha = 1.0f;
            // newest still names the segment just flown through; the appended one becomes the tail
            // on the next lookup.
            extendTunnel();
            screenState = nextScreenState;
            mainMenuCylinderMoving = 1;
            tunnelSaveCamera = 1;
            saveCamera();
            tunnelShortStep = 0;
        }
        break;
    case TUNNEL_WIDEN_FORWARD:
        widen(TUNNEL_FORWARD);
        break;
    case TUNNEL_BACK:
        menuCameraPosition[2] += stepF;
        menuCameraTarget[2] += stepF;
        if (newest) {
            newest->progress += tunnelStep;
            if (newest->progress >= length) {
                newest->progress = 0;
                arriveAt(static_cast<float>(length));
                TunnelMode = TUNNEL_IDLE;
                newest->alpha = 1.0f;
                // Segment 0 stays: the tunnel is never left without its first segment.
                if (newest->previous) {
                    --tunnelSegmentCount;
                    // Frees the segment newest points to, so nothing below may use newest. The
                    // count is lowered along with it.
                    removeLastSegment();
                }
                mainMenuCylinderMoving = 1;
                screenState = nextScreenState;
                tunnelSaveCamera = 1;
                saveCamera();
            }
        }
        // The view narrows during the flight back at half the idle rate: 37 frames at factor 1
        // bring 90 down to 71.5, and idle frames do the rest.
        if (menuFov > kRestFov) menuFov -= 0.5f * frameFactor;
        break;
    case TUNNEL_WIDEN_BACK:
        widen(TUNNEL_BACK);
        break;
    default:
        break;
    }
}

void drawMenuTunnel() {
    using namespace qgl;
    TunnelSegment* segments[2];
    const int count = drawnSegments(segments);
    // In the simple menu only the drawing is skipped; angles, colours and sizes still advance, so
    // the picture carries on from there when drawing resumes.
    const bool draw = !simpleMenu;
    // Only the tubes turn five times faster in flight; the plates and the box keep their pace.
    const float turn = frameFactor * (flying() ? 5.0f : 1.0f);
    const float g = tunnelPulse;

    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);

    for (int n = 0; n < count; ++n) {
        TunnelSegment& s = *segments[n];
        if (draw) {
            bindTextureId(tunnelCylinderTexture);
            placeAt(s.position, 180.0f, 0.0f, s.outerAngle);
            // The pulse shifts the outer tube between blue at 0.05 and green at 0.95, while the
            // inner one goes from red to cyan.
            glColor4f(0.0f, g, 1.0f - g, 0.8f);
            tube(s.outerFront, s.outerBack, s.ringCount);
        }
        s.outerAngle += turn * s.outerSpeed;
        wrapAngle(s.outerAngle);
        if (draw) {
            placeAt(s.position, 180.0f, 0.0f, s.innerAngle);
            glColor4f(1.0f - g, g, g, 0.6f);
            tube(s.innerFront, s.innerBack, s.ringCount);
        }
        s.innerAngle += turn * s.innerSpeed;
        wrapAngle(s.innerAngle);
    }

    // Advanced once a frame after both segments, so their tubes share one colour. Clamping to the
    // end and setting the rate's sign there keeps the pulse from sticking outside the range.
    tunnelPulse += tunnelPulseRate * frameFactor;
    if (tunnelPulse >= 0.95f) {
        tunnelPulse = 0.95f;
        tunnelPulseRate = -0.01f;
    } else if (tunnelPulse <= 0.05f) {
        tunnelPulse = 0.05f;
        tunnelPulseRate = 0.01f;
    }

    for (int n = 0; n < count; ++n) {
        TunnelSegment& s = *segments[n];
        for (int k = 0; k < tunnelPlateCount; ++k) {
            TunnelPlate& p = s.plates[k];
            // Plates 2 and 3 get new corners on every frame in place of the fixed half size of 50;
            // their sizes start at opposite ends, so one shrinks while the other grows.
            if (k == 2) square(p.corners, tunnelPlateSize2, 0.0f);
            if (k == 3) square(p.corners, tunnelPlateSize3, 0.0f);
            if (draw) {
                glColor4f(1.0f, 1.0f, 1.0f, s.alpha);
                bindTextureId(tunnelPlateTextures[k]);
                placeAt(p.position, 0.0f, 0.0f, p.angle);
                quad(p.corners[0], p.corners[1], p.corners[2], p.corners[3]);
            }
            p.angle += frameFactor * p.speed;
            wrapAngle(p.angle);
        }
    }

    // Stepped after the loop, so that the plates of both segments are built with the same size.
    turnPlateSize(tunnelPlateSize3, tunnelPlateRate3);
    turnPlateSize(tunnelPlateSize2, tunnelPlateRate2);

    for (int n = 0; n < count; ++n) {
        TunnelSegment& s = *segments[n];
        if (draw) {
            placeAt(s.boxPosition, 0.0f, 0.0f, s.boxAngle);
            bindTextureId(tunnelBoxTexture);
            glColor4f(0.3f, 0.3f, 0.3f, 1.0f);
            const float(*f)[3] = s.box;
            const float(*b)[3] = s.box + 4;
            for (int side = 0; side < 4; ++side) {
                const int next = (side + 1) % 4;
                // Joins one edge of the front square to the same edge of the back one; the modulo
                // leads side 3 back to corner 0. The squares themselves stay open, so the camera
                // can see and fly through.
                quad(f[side], f[next], b[next], b[side]);
            }
        }
        s.boxAngle += frameFactor * s.boxSpeed;
        wrapAngle(s.boxAngle);
    }

    glDisable(GL_TEXTURE_2D);
}

void processMenuTunnel() {
    updateTunnel();
    setProjection(1);
    drawMenuTunnel();
}
