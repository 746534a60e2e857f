#pragma once
#include "engine/GL.h"
#include "engine/Matrix4.h"

// The world builds some matrices with the drawing interface's modelview stack as a calculator:
// push, load identity, the given calls, read the result back, pop. The caller's matrix mode and
// stack are left as they were.
template <typename Calls>
Matrix4 buildModelviewBy(Calls&& calls) {
    const qgl::GLenum keptMode = qgl::currentMatrixMode();
    qgl::glMatrixMode(qgl::GL_MODELVIEW);
    qgl::glPushMatrix();
    qgl::glLoadIdentity();
    calls();
    Matrix4 m;
    qgl::glGetFloatv(qgl::GL_MODELVIEW_MATRIX, m.m);
    qgl::glPopMatrix();
    qgl::glMatrixMode(keptMode);
    return m;
}

// The inverse of a look-at from eye toward centre, optionally scaled first: the matrix that
// carries a model built along -z from its origin onto the line from eye toward centre. False
// (out untouched) when the look-at cannot be inverted, as for a line along the up direction.
inline bool invertedLookAtBy(Matrix4& out, const Vector3& eye, const Vector3& centre, const Vector3& up,
                             const Vector3& scale = {1.0f, 1.0f, 1.0f}) {
    const Matrix4 view = buildModelviewBy([&] {
        qgl::glScalef(scale.x, scale.y, scale.z);
        qgl::gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, up.x, up.y, up.z);
    });
    return invertMatrixBy(out, view) == 1;
}
