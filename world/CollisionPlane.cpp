#include "world/CollisionPlane.h"

#include <cmath>

namespace {
float axisOf(const Vector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// Outcode bits of a point against the grown box, per coordinate below / at or above.
uint32_t outcodeOf(const Vector3& p, const Vector3& lo, const Vector3& hi) {
    uint32_t code = 0;
    if (p.x <= lo.x) code |= 1u << 0;
    if (p.x >= hi.x) code |= 1u << 4;
    if (p.y <= lo.y) code |= 1u << 8;
    if (p.y >= hi.y) code |= 1u << 12;
    if (p.z <= lo.z) code |= 1u << 16;
    if (p.z >= hi.z) code |= 1u << 20;
    return code;
}

Vector3 boxCorner(const Vector3& lo, const Vector3& hi, int i) {
    return {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
}

float squaredLength(const Vector3& v) { return dotProduct(v, v); }
}  // namespace

void CollisionPlane::clear() {
    flags = 0;
    for (int i = 0; i < 3; ++i) {
        p[i] = Vector3::zero;
        edge[i] = Vector3::zero;
        edgePlane[i] = {Vector3::zero, 0.0f};
        vertexIndex[i] = 0;
    }
    normal = Vector3::zero;
    d = 0.0f;
    unit = -1;
    partIndex = 0;
    prev = -1;
    next = -1;
}

void CollisionPlane::setBy(uint32_t newFlags, const Vector3& p0, const Vector3& p1, const Vector3& p2,
                           int32_t unitIndex, int32_t part, int32_t vertex0, int32_t vertex1, int32_t vertex2) {
    clear();
    flags = newFlags;
    p[0] = p0;
    p[1] = p1;
    p[2] = p2;
    unit = unitIndex;
    partIndex = part;
    vertexIndex[0] = vertex0;
    vertexIndex[1] = vertex1;
    vertexIndex[2] = vertex2;
    for (int i = 0; i < 3; ++i) {
        edge[i] = p[(i + 1) % 3] - p[i];
        edge[i].normalize();
    }
    normal = crossProduct(edge[0], edge[1]);
    normal.normalize();
    d = dotProduct(normal, p[0]);
    for (int i = 0; i < 3; ++i) {
        edgePlane[i].n = crossProduct(edge[i], normal);
        edgePlane[i].n.normalize();
        edgePlane[i].d = dotProduct(edgePlane[i].n, p[i]);
    }
}

int CollisionPlane::touchBoxBy(const Vector3& boxMin, const Vector3& boxMax, float margin) const {
    const Vector3 lo{boxMin.x - margin, boxMin.y - margin, boxMin.z - margin};
    const Vector3 hi{boxMax.x + margin, boxMax.y + margin, boxMax.z + margin};

    const uint32_t c0 = outcodeOf(p[0], lo, hi), c1 = outcodeOf(p[1], lo, hi), c2 = outcodeOf(p[2], lo, hi);
    if (c0 & c1 & c2) return 0;
    if ((c0 | c1 | c2) == 0) return 1;

    int above = 0;
    for (int i = 0; i < 8; ++i)
        if (dotProduct(normal, boxCorner(lo, hi, i)) - d > 0.0f) ++above;
    if (above == 0 || above == 8) return 0;

    // Each edge's line against each face's rectangle. An edge parallel to the face never
    // meets it inside (the division would give an infinity or 0/0).
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2;
        const float value = axisOf((face & 1) ? hi : lo, axis);
        const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
        for (int i = 0; i < 3; ++i) {
            const float component = axisOf(edge[i], axis);
            if (component == 0.0f) continue;
            const float t = (value - axisOf(p[i], axis)) / component;
            const float u = axisOf(p[i], a1) + t * axisOf(edge[i], a1);
            const float v = axisOf(p[i], a2) + t * axisOf(edge[i], a2);
            if (axisOf(lo, a1) < u && u < axisOf(hi, a1) && axisOf(lo, a2) < v && v < axisOf(hi, a2)) return 1;
        }
    }

    for (int i = 0; i < 8; ++i) {
        const Vector3 c = boxCorner(lo, hi, i);
        int inside = 0;
        for (int k = 0; k < 3; ++k)
            if (dotProduct(edgePlane[k].n, c) - edgePlane[k].d <= 0.0f) ++inside;
        if (inside == 3) return 1;
    }
    return 0;
}

int CollisionPlane::hitLineBy(const Vector3& start, const Vector3& end, Vector3& outPoint, float& outDistance) const {
    const float hs = dotProduct(normal, start) - d;
    const float he = dotProduct(normal, end) - d;
    // Only ends strictly on opposite sides cross (signs, so a tiny product cannot underflow
    // to a touch, and NaN never crosses).
    if (!((hs > 0.0f && he < 0.0f) || (hs < 0.0f && he > 0.0f))) return 0;
    const Vector3 line = end - start;
    const float t = -hs / dotProduct(normal, line);
    const Vector3 point = start + line * t;
    for (int i = 0; i < 3; ++i)
        if (!(dotProduct(edgePlane[i].n, point) - edgePlane[i].d < 0.0f)) return 0;
    outPoint = point;
    outDistance = (end - point).length();
    return 1;
}

void setVector4By(float* out, float x, float y, float z, float w) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

int sweepSphereBy(const CollisionPlane& plane, float r, const Vector3& start, const Vector3& motion, float bounce,
                  Vector3& outCentre, Vector3& outSlide, float& outRemaining, float* outPlane, const Vector3* guide) {
    const Vector3& S = start;
    Vector3 M = motion;
    Vector3 E = S + M;
    outCentre = E;

    // Comparisons are written so that a NaN anywhere means no contact.
    if (!(dotProduct(plane.normal, M) <= kCollisionEpsilon)) return 0;
    if (!(std::fabs(dotProduct(plane.normal, E) - plane.d) < r)) return 0;
    float e[3];
    for (int i = 0; i < 3; ++i) {
        e[i] = dotProduct(plane.edgePlane[i].n, E) - plane.edgePlane[i].d;
        if (!(e[i] < r)) return 0;
    }

    if (std::fabs(M.x) < kCollisionEpsilon && std::fabs(M.y) < kCollisionEpsilon &&
        std::fabs(M.z) < kCollisionEpsilon) {
        M = plane.normal * -r;
        E = S - plane.normal;
    }

    enum { FACE, CORNER, EDGE } feature = FACE;
    int edgeIndex = -1;
    Vector3 corner{};
    for (int i = 0; i < 3; ++i) {
        if (e[i] > 0.0f) {
            edgeIndex = i;
            break;
        }
    }
    Vector3 u{};
    if (edgeIndex >= 0) {
        u = plane.edge[edgeIndex];
        const Vector3& a = plane.p[edgeIndex];
        const Vector3& b = plane.p[(edgeIndex + 1) % 3];
        if (dotProduct(E - a, u) < 0.0f) {
            feature = CORNER;
            corner = a;
        } else if (dotProduct(E - b, u) > 0.0f) {
            feature = CORNER;
            corner = b;
        } else {
            feature = EDGE;
        }
        if (feature == CORNER) {
            if (!(squaredLength(E - corner) < r * r)) return 0;
        } else {
            const Vector3 w = E - a;
            const float along = dotProduct(w, u);
            if (!(squaredLength(w) - along * along < r * r)) return 0;
        }
    }

    float t;
    if (feature == FACE) {
        const float D = dotProduct(plane.normal, S) - plane.d;
        const float k = dotProduct(plane.normal, M);
        if (!(std::fabs(k) >= kCollisionEpsilon)) return 0;
        const float t1 = -(D - r) / k;
        const float t2 = -(D + r) / k;
        t = std::fabs(t2) < std::fabs(t1) ? t2 : t1;
    } else {
        float a, h, c;
        if (feature == CORNER) {
            const Vector3 s = S - corner;
            a = dotProduct(M, M);
            h = dotProduct(s, M);
            c = dotProduct(s, s) - r * r;
        } else {
            const Vector3 s = S - plane.p[edgeIndex];
            const float mu = dotProduct(M, u);
            const float su = dotProduct(s, u);
            a = dotProduct(M, M) - mu * mu;
            h = dotProduct(s, M) - su * mu;
            c = dotProduct(s, s) - su * su - r * r;
        }
        if (!(std::fabs(a) >= kCollisionEpsilon)) return 0;
        const float q = h * h - a * c;
        if (!(q >= kCollisionEpsilon)) return 0;
        const float root = std::sqrt(q);
        const float tHigh = (root - h) / a;
        const float tLow = (-h - root) / a;
        t = std::fabs(tHigh) < std::fabs(tLow) ? tHigh : tLow;
    }
    if (t < -1.0f) t = -1.0f;
    if (t > 1.0f) t = 1.0f;

    const Vector3 C = S + M * t;
    outCentre = C;
    const Vector3 R = E - C;
    outRemaining = R.length();

    Vector3 N;
    if (feature == FACE) {
        N = plane.normal;
        if (dotProduct(plane.normal, C) - plane.d < 0.0f) N = -N;
    } else if (feature == CORNER) {
        N = C - corner;
    } else {
        N = crossProduct(u, crossProduct(C - plane.p[edgeIndex], u));
    }

    Vector3 K = guide ? crossProduct(N, *guide) : crossProduct(crossProduct(M, N), N);
    if (K.normalize() < kCollisionEpsilon) {
        outSlide = Vector3::zero;
    } else {
        const Vector3 along = K * dotProduct(R, K);
        outSlide = along + (along - R) * bounce;
    }

    if (guide) N = crossProduct(N, K);
    setVector4By(outPlane, N.x, N.y, N.z, dotProduct(N, C));
    return 1;
}
