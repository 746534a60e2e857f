/*
 * Maps the virtual menu screen to OpenGL and tests points against screen polygons. setProjection
 * chooses the flat or perspective matrix and leaves the modelview matrix current, which
 * applyMenuCamera then overwrites; rotateXYZ adds turns to it.
 */
#include "shell/MenuView.h"

#include "engine/GL.h"
#include "engine/RealColor.h"
#include "shell/ScreenState.h"
#include "shell/Startup.h"

using namespace qgl;

int pointInPolygon(int x, int y, const HitPolygon& polygon) {
    long long px = x - 320;
    long long py = 240 - y;
    int count = polygon.count < 0 ? 0 : polygon.count > 4 ? 4 : polygon.count;
    for (int i = 0; i < count; ++i) {
        // Positive means outside this edge. For a top edge from (0, 10) to (20, 10), the point (5,
        // 15) gives 20 * 5 = 100; a point on the edge gives 0 and still counts as inside.
        long long side = static_cast<long long>(polygon.x[i + 1] - polygon.x[i]) * (py - polygon.y[i]) +
                         (px - polygon.x[i]) * static_cast<long long>(polygon.y[i] - polygon.y[i + 1]);
        if (side > 0) return 0;
    }
    return 1;
}

void vertex2D(int x, int y) {
    glVertex2i(static_cast<int>(static_cast<float>(x) * virtualScaleX),
               screenHeight - static_cast<int>(static_cast<float>(y) * virtualScaleY));
}

void setProjection(int kind) {
    // With an unchanged kind the matrix stays, so a new menuFov takes effect only once
    // projectionKind differs.
    if (kind == projectionKind) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (kind == 1) {
        gluPerspective(menuFov, menuAspect, 1.0, 20000.0);
        glEnable(GL_DEPTH_TEST);
    } else {
        gluOrtho2D(0.0, screenWidth, 0.0, screenHeight);
        glDisable(GL_DEPTH_TEST);
    }
    projectionKind = kind;
    glMatrixMode(GL_MODELVIEW);
}

void applyMenuCamera() {
    glLoadIdentity();
    gluLookAt(menuCameraPosition[0], menuCameraPosition[1], menuCameraPosition[2], menuCameraTarget[0],
              menuCameraTarget[1], menuCameraTarget[2], 0.0, 1.0, 0.0);
}

// OpenGL applies the last turn to the vertices first, so they turn about z, then y, then x.
void rotateXYZ(float ax, float ay, float az) {
    glRotatef(ax, 1.0f, 0.0f, 0.0f);
    glRotatef(ay, 0.0f, 1.0f, 0.0f);
    glRotatef(az, 0.0f, 0.0f, 1.0f);
}

void setColor(RealColor& color, float r, float g, float b, float a) {
    color.red = r;
    color.green = g;
    color.blue = b;
    color.alpha = a;
}

void clearMenuFrame() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
