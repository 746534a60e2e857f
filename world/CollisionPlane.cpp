/*
 * Derives a triangle's edge directions, normal and three outward edge planes once, then uses them
 * to test it against a box, a segment and a moving sphere. Signed distances carry all three tests:
 * the one from the normal tells the side of the plane, and the three from the edge planes tell
 * whether a point lies over the triangle, where none is positive. setBy must run before any test,
 * because the tests take the derived fields as matching the corners. The tests leave the plane
 * unchanged and hand results back through their output parameters.
 */
#include "world/CollisionPlane.h"

#include <cmath>

namespace {
// Coordinate A (0 x, 1 y, 2 z), chosen while compiling.
template <int A>
float coordinateOf(const Vector3& v) {
    if constexpr (A == 0)
        return v.x;
    else if constexpr (A == 1)
        return v.y;
    else
        return v.z;
}

// All three corners at or below the box's low face, or at or above its high face, on axis A.
template <int A>
bool beyondFacesOf(const Vector3 (&p)[3], const Vector3& lo, const Vector3& hi) {
    const float l = coordinateOf<A>(lo), h = coordinateOf<A>(hi);
    const float a = coordinateOf<A>(p[0]), b = coordinateOf<A>(p[1]), c = coordinateOf<A>(p[2]);
    return (a <= l && b <= l && c <= l) || (a >= h && b >= h && c >= h);
}

// No corner at or beyond either face on axis A.
template <int A>
bool insideOf(const Vector3 (&p)[3], const Vector3& lo, const Vector3& hi) {
    const float l = coordinateOf<A>(lo), h = coordinateOf<A>(hi);
    // The negated comparisons let a NaN coordinate count as within, so it leads to a touch rather
    // than a miss.
    auto within = [&](const Vector3& q) { return !(coordinateOf<A>(q) <= l) && !(coordinateOf<A>(q) >= h); };
    return within(p[0]) && within(p[1]) && within(p[2]);
}

// Some edge's line meets one of the two faces across axis A inside its rectangle. An edge
// parallel to the face never meets it inside (the division would give an infinity or 0/0).
template <int A>
bool edgesMeetFacesOf(const CollisionPlane& plane, const Vector3& lo, const Vector3& hi) {
    constexpr int A1 = (A + 1) % 3, A2 = (A + 2) % 3;
    auto meets = [&](float value, const Vector3& p, const Vector3& e) {
        const float component = coordinateOf<A>(e);
        if (component == 0.0f) return false;
        // t runs along the endless line and is not held to the edge's own length, which is why a
        // near miss can count as a touch.
        const float t = (value - coordinateOf<A>(p)) / component;
        const float u = coordinateOf<A1>(p) + t * coordinateOf<A1>(e);
        const float v = coordinateOf<A2>(p) + t * coordinateOf<A2>(e);
        return coordinateOf<A1>(lo) < u && u < coordinateOf<A1>(hi) && coordinateOf<A2>(lo) < v &&
               v < coordinateOf<A2>(hi);
    };
    auto meetsFace = [&](float value) {
        return meets(value, plane.p[0], plane.edge[0]) || meets(value, plane.p[1], plane.edge[1]) ||
               meets(value, plane.p[2], plane.edge[2]);
    };
    return meetsFace(coordinateOf<A>(lo)) || meetsFace(coordinateOf<A>(hi));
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
    // This also resets prev and next, so a plane has to be linked into its chain after this call.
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
    // The corner order decides which way the normal points: (0,0,0), (1,0,0), (0,1,0) gives
    // (0,0,1).
    normal = crossProduct(edge[0], edge[1]);
    normal.normalize();
    d = dotProduct(normal, p[0]);
    for (int i = 0; i < 3; ++i) {
        // Edge times normal points out of the triangle for either corner order. In the example
        // above edge 0 gives (0,-1,0), away from the third corner.
        edgePlane[i].n = crossProduct(edge[i], normal);
        edgePlane[i].n.normalize();
        edgePlane[i].d = dotProduct(edgePlane[i].n, p[i]);
    }
}

int CollisionPlane::touchBoxBy(const Vector3& boxMin, const Vector3& boxMax, float margin) const {
    const Vector3 lo{boxMin.x - margin, boxMin.y - margin, boxMin.z - margin};
    const Vector3 hi{boxMax.x + margin, boxMax.y + margin, boxMax.z + margin};

    // Each coordinate is named, never picked by a computed axis or index: a build runs this
    // for every plane against every cell and child box it may reach.
    if (beyondFacesOf<0>(p, lo, hi) || beyondFacesOf<1>(p, lo, hi) || beyondFacesOf<2>(p, lo, hi)) return 0;
    if (insideOf<0>(p, lo, hi) && insideOf<1>(p, lo, hi) && insideOf<2>(p, lo, hi)) return 1;

    const Vector3 corners[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z},
                                {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
    int above = 0;
    for (const Vector3& c : corners)
        if (dotProduct(normal, c) - d > 0.0f) ++above;
    // With all eight corners on one side the plane misses the box. A corner exactly on the plane
    // is not counted as above.
    if (above == 0 || above == 8) return 0;

    // Each edge's line against each face's rectangle.
    if (edgesMeetFacesOf<0>(*this, lo, hi) || edgesMeetFacesOf<1>(*this, lo, hi) || edgesMeetFacesOf<2>(*this, lo, hi))
        return 1;

    // What remains is a box pierced by the triangle's inner area with no edge line through a face.
    // A corner lying over the triangle, behind all three edge planes, shows that.
    for (const Vector3& c : corners) {
        int within = 0;
        for (const EdgePlane& e : edgePlane)
            if (dotProduct(e.n, c) - e.d <= 0.0f) ++within;
        if (within == 3) return 1;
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
    // The divisor equals he - hs, which the sign test has kept from being 0. With hs = 2 and he =
    // -6, t = -2 / -8 = 0.25.
    const float t = -hs / dotProduct(normal, line);
    const Vector3 point = start + line * t;
    for (int i = 0; i < 3; ++i)
        if (!(dotProduct(edgePlane[i].n, point) - edgePlane[i].d < 0.0f)) return 0;
    outPoint = point;
    // Measured back from the end, so of several hits on one segment the largest distance is the
    // one nearest the start.
    outDistance = (end - point).length();
    return 1;
}

void setVector4By(float* out, float x, float y, float z, float w) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

// Contact is judged where the motion ends: the centre must finish closer than r to the plane and
// to the triangle, and the motion must not run along the normal's direction. The nearest feature
// there, face, corner or edge, then selects the equation for t, the share of the motion at which
// the sphere just touches.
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
        // With next to no motion the divisors k and a below would be about 0, so a push against
        // the normal stands in for it.
        M = plane.normal * -r;
        E = S - plane.normal;
    }

    enum { FACE, CORNER, EDGE } feature = FACE;
    int edgeIndex = -1;
    Vector3 corner{};
    // Beyond a corner two values can be positive; the first edge is enough, as its ends are
    // checked next.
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
            // Squared distance from the edge line by Pythagoras: w of length 5 with 4 along the
            // edge leaves 9, so r must exceed 3.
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
        // t1 touches from the front, t2 from behind, and the smaller shift wins. D = 5, r = 1, k =
        // -5 gives 0.8 and 1.2, so 0.8. A start already overlapping, D = 0.5 with k = -1, gives
        // -0.5 and is backed out.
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
            // Taking out the parts along the edge turns the cylinder around it into a circle, so
            // the corner's quadratic serves here too.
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
    // The correction never exceeds one whole motion in either direction.
    if (t < -1.0f) t = -1.0f;
    if (t > 1.0f) t = 1.0f;

    const Vector3 C = S + M * t;
    outCentre = C;
    const Vector3 R = E - C;
    outRemaining = R.length();

    Vector3 N;
    if (feature == FACE) {
        N = plane.normal;
        // The normal is turned to the side the centre is on, so a sphere behind the plane is
        // handled alike.
        if (dotProduct(plane.normal, C) - plane.d < 0.0f) N = -N;
    } else if (feature == CORNER) {
        N = C - corner;
    } else {
        // This double product keeps only the part of the offset across the edge, pointing from the
        // edge to the centre.
        N = crossProduct(u, crossProduct(C - plane.p[edgeIndex], u));
    }

    // Without a guide K lies along the surface in line with the motion. Its sign does not matter,
    // since the projection below uses K twice.
    Vector3 K = guide ? crossProduct(N, *guide) : crossProduct(crossProduct(M, N), N);
    // A head-on hit leaves K without length, and so no direction to slide in.
    if (K.normalize() < kCollisionEpsilon) {
        outSlide = Vector3::zero;
    } else {
        const Vector3 along = K * dotProduct(R, K);
        // For R = (1,-1,0), K = (1,0,0) and bounce 0.5, along is (1,0,0) and the slide (1,0.5,0);
        // bounce 0 gives a pure slide.
        outSlide = along + (along - R) * bounce;
    }

    if (guide) N = crossProduct(N, K);
    // The plane passes through the sphere's centre, not the touching point. After a corner or edge
    // contact without a guide N is not of unit length, and the fourth value is scaled with it.
    setVector4By(outPlane, N.x, N.y, N.z, dotProduct(N, C));
    return 1;
}
