#include <cassert>
#include <cfloat>
#include <cmath>

#include "engine/Matrix4.h"
#include "world/CollisionVolume.h"

namespace {
float axisOf(const Vector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// trunc of a cell coordinate limited to 0..last, clamped while still a float.
int32_t cellIndexOf(float cell, int32_t last) {
    if (!(cell > 0.0f)) return 0;
    if (cell >= static_cast<float>(last)) return last;
    return static_cast<int32_t>(cell);
}

// A segment A to Z; every portion handed down is a parameter range on it, so a crossing is
// never computed on a portion of zero length.
struct Segment {
    Vector3 a;
    Vector3 z;
    Vector3 d;

    Vector3 pointAt(float t) const {
        if (t == 0.0f) return a;
        if (t == 1.0f) return z;
        return a + d * t;
    }
    float coordinateAt(float t, int axis) const {
        if (t == 0.0f) return axisOf(a, axis);
        if (t == 1.0f) return axisOf(z, axis);
        return axisOf(a, axis) + axisOf(d, axis) * t;
    }
};

// A box of cells walked like the grid: origin, cell size and count per coordinate.
struct CellGrid {
    Vector3 origin;
    Vector3 size;
    int32_t count[3];

    int32_t cellOf(float position, int axis) const {
        return cellIndexOf((position - axisOf(origin, axis)) / axisOf(size, axis), count[axis] - 1);
    }
    float faceOf(int32_t index, int axis) const {
        return axisOf(origin, axis) + static_cast<float>(index) * axisOf(size, axis);
    }
};

// Walks the cells between the portion's end cells: y, then z inside it, then x inside that,
// each level cutting its parent's portion at its faces. visit (x, y, z, t0, t1) returns the
// plane that ends the walk, or null.
constexpr int kWalkAxes[3] = {1, 2, 0};

template <typename Visit>
const CollisionPlane* walkLevel(const CellGrid& grid, const Segment& s, int level, float t0, float t1, int32_t* cell,
                                Visit& visit) {
    const int axis = kWalkAxes[level];
    const int32_t c0 = grid.cellOf(s.coordinateAt(t0, axis), axis);
    const int32_t c1 = grid.cellOf(s.coordinateAt(t1, axis), axis);
    const int32_t step = c1 >= c0 ? 1 : -1;
    // The cells differ only when the coordinate changes along the segment, so the division
    // below never meets a zero.
    auto crossing = [&](int32_t faceIndex) {
        return (grid.faceOf(faceIndex, axis) - axisOf(s.a, axis)) / axisOf(s.d, axis);
    };
    for (int32_t k = c0;; k += step) {
        const int32_t entryFace = step > 0 ? k : k + 1;
        const int32_t exitFace = step > 0 ? k + 1 : k;
        const float p0 = k == c0 ? t0 : crossing(entryFace);
        const float p1 = k == c1 ? t1 : crossing(exitFace);
        cell[axis] = k;
        const CollisionPlane* hit =
            level == 2 ? visit(cell[0], cell[1], cell[2], p0, p1) : walkLevel(grid, s, level + 1, p0, p1, cell, visit);
        if (hit) return hit;
        if (k == c1) break;
    }
    return nullptr;
}

template <typename Visit>
const CollisionPlane* walkCells(const CellGrid& grid, const Segment& s, float t0, float t1, Visit visit) {
    int32_t cell[3] = {0, 0, 0};
    return walkLevel(grid, s, 0, t0, t1, cell, visit);
}

// Step i of a motion cut into steps of h along u ends at (i + 1) h: the range of i whose end
// can lie strictly inside the box, widened by two steps each way against rounding.
constexpr double kMaxSearchedSteps = 4096.0;

void stepsInsideBy(const Vector3& start, const Vector3& u, double h, const Vector3& lo, const Vector3& hi,
                   double fullSteps, double& first, double& last) {
    double s0 = -HUGE_VAL, s1 = HUGE_VAL;
    for (int a = 0; a < 3; ++a) {
        const double p = axisOf(start, a), du = axisOf(u, a);
        const double l = axisOf(lo, a), r = axisOf(hi, a);
        if (du == 0.0) {
            if (!(l < p && p < r)) {
                first = 1.0;
                last = 0.0;
                return;
            }
            continue;
        }
        double e0 = (l - p) / du, e1 = (r - p) / du;
        if (e0 > e1) std::swap(e0, e1);
        s0 = std::fmax(s0, e0);
        s1 = std::fmin(s1, e1);
    }
    first = std::fmax(0.0, std::floor(s0 / h) - 2.0);
    last = std::fmin(fullSteps - 1.0, std::ceil(s1 / h) + 1.0);
}
}  // namespace

int CollisionVolume::collideSphereBy(float radius, const Vector3& start, const Vector3& motion, float bounce,
                                     Vector3& outEnd, Vector3& outSlide, float& outRemaining, float* outPlane,
                                     const Vector3* guide, const MovingObjectEntry* list, int32_t listCount) {
    const Vector3 E = start + motion;
    outEnd = E;
    if (cellCount < 1) return 0;
    const float m = margin;
    if (!(boxMin.x - m < E.x && E.x < boxMax.x + m && boxMin.y - m < E.y && E.y < boxMax.y + m && boxMin.z - m < E.z &&
          E.z < boxMax.z + m))
        return 0;
    int32_t b = cellBlockIndex(cellOf(E.x, 0), cellOf(E.y, 1), cellOf(E.z, 2));
    if (b < 0) return 0;
    while (block(b).split) {
        b = block(b).child[block(b).childIndexOf(E)];
        if (b < 0) return 0;
    }
    // Only the leaf holding the end is searched: a larger sphere would miss planes beyond the margin.
    assert(radius <= margin);
    lastSphereResult = slideSphereBy(block(b), radius, start, motion, bounce, outEnd, outSlide, outRemaining, outPlane,
                                     guide, list, listCount);
    return lastSphereResult;
}

int CollisionVolume::collideMovingSphereBy(float radius, const Vector3& start, const Vector3& motion, float step,
                                           float bounce, Vector3& outEnd, Vector3& outSlide, float& outRemaining,
                                           float* outPlane, const Vector3* guide, const MovingObjectEntry* list,
                                           int32_t listCount) {
    if (!isFinite(start) || !isFinite(motion)) {
        outEnd = start;
        return 0;
    }
    Vector3 u = motion;
    const float length = u.normalize();
    // A step too small to divide by (or a step count beyond the float range) makes one step of
    // the whole motion.
    if (!(step > kCollisionEpsilon) || !std::isfinite(step) || !std::isfinite(length / step))
        return collideSphereBy(radius, start, motion, bounce, outEnd, outSlide, outRemaining, outPlane, guide, list,
                               listCount);

    float h = step;
    float fullSteps = std::trunc(length / h);
    if (cellCount >= 1 && fullSteps >= 1.0f) {
        // Steps whose end lies outside the grown box answer 0 unsearched: only the others run.
        const Vector3 lo{boxMin.x - margin, boxMin.y - margin, boxMin.z - margin};
        const Vector3 hi{boxMax.x + margin, boxMax.y + margin, boxMax.z + margin};
        double first, last;
        stepsInsideBy(start, u, h, lo, hi, fullSteps, first, last);
        // A step thousands of times shorter than the box would search without end: it is
        // lengthened by a whole factor until the steps inside the box are few enough.
        if (last - first + 1.0 > kMaxSearchedSteps) {
            h = step * static_cast<float>(std::ceil((last - first + 1.0) / kMaxSearchedSteps));
            fullSteps = std::isfinite(h) ? std::trunc(length / h) : 0.0f;
            stepsInsideBy(start, u, h, lo, hi, fullSteps, first, last);
        }
        const Vector3 stepMotion = u * h;
        const int64_t count = last >= first ? static_cast<int64_t>(last - first) + 1 : 0;
        for (int64_t k = 0; k < count; ++k) {
            const float i = static_cast<float>(first + static_cast<double>(k));
            const Vector3 stepStart = start + u * (i * h);
            if (collideSphereBy(radius, stepStart, stepMotion, bounce, outEnd, outSlide, outRemaining, outPlane, guide,
                                list, listCount))
                return 1;
        }
    }
    // A step lengthened beyond the float range leaves no full step.
    const Vector3 done = fullSteps >= 1.0f ? u * (fullSteps * h) : Vector3::zero;
    return collideSphereBy(radius, start + done, motion - done, bounce, outEnd, outSlide, outRemaining, outPlane, guide,
                           list, listCount);
}

int CollisionVolume::slideSphereBy(const CollisionBlock& leaf, float r, const Vector3& start, const Vector3& motion,
                                   float bounce, Vector3& outEnd, Vector3& outSlide, float& outRemaining,
                                   float* outPlane, const Vector3* guide, const MovingObjectEntry* list,
                                   int32_t listCount) const {
    outEnd = start + motion;
    int result = 0;
    int32_t last = -1;
    Vector3 s = start, m = motion;
    for (int pass = 0; pass < 6; ++pass) {
        float best = -FLT_MAX;
        bool hit = false;
        Vector3 centre, slide;
        float remaining, contact[4];
        for (int32_t n = leaf.nodeList, next; n >= 0; n = next) {
            const CollisionNode& listed = node(n);
            next = listed.next;
            if (n == last) continue;
            const CollisionPlane& p = plane(listed.plane);
            if (p.flags & COLLISION_PLANE_DISABLED) continue;
            if (!sweepSphereBy(p, r, s, m, bounce, centre, slide, remaining, contact, guide)) continue;
            hit = true;
            if (remaining > best) {
                best = remaining;
                last = n;
                outEnd = centre;
                outSlide = slide;
                setVector4By(outPlane, contact[0], contact[1], contact[2], contact[3]);
            }
        }
        for (int32_t e = 0; e < listCount; ++e) {
            const MovingObjectEntry& entry = list[e];
            const Vector3 ls = transformPointBy(entry.toPlaneFrame, s);
            const Vector3 lm = transformDirectionBy(entry.toPlaneFrame, m);
            for (int32_t n = entry.nodes; n >= 0; n = node(n).next) {
                if (n == last) continue;
                if (!sweepSphereBy(plane(node(n).plane), r, ls, lm, bounce, centre, slide, remaining, contact, guide))
                    continue;
                hit = true;
                if (remaining > best) {
                    best = remaining;
                    last = n;
                    outEnd = transformPointBy(entry.toWorld, centre);
                    outSlide = transformDirectionBy(entry.toWorld, slide);
                    const Vector3 normal = transformDirectionBy(entry.toWorld, {contact[0], contact[1], contact[2]});
                    setVector4By(outPlane, normal.x, normal.y, normal.z, dotProduct(normal, outEnd));
                }
            }
        }
        if (!hit || best <= kCollisionEpsilon) break;
        if (dotProduct(outSlide, motion) <= kCollisionEpsilon) {
            outSlide = Vector3::zero;
            outRemaining = 0.0f;
            return 1;
        }
        result = 1;
        s = outEnd;
        m = outSlide;
        outRemaining = best;
        if (pass >= 1 && best < 0.1f * r) break;
    }
    return result;
}

const CollisionPlane* CollisionVolume::collideLineBy(const Vector3& start, const Vector3& end, Vector3& outPoint,
                                                     const MovingObjectEntry* list, int32_t listCount) const {
    if (cellCount < 1) return nullptr;
    // A zero-length or non-finite segment crosses nothing.
    if (!isFinite(start) || !isFinite(end) || start == end) return nullptr;
    const Segment s{start, end, end - start};
    const CellGrid grid{boxMin, {sizeX, sizeY, sizeZ}, {countX, countY, countZ}};
    return walkCells(grid, s, 0.0f, 1.0f,
                     [&](int32_t x, int32_t y, int32_t z, float t0, float t1) -> const CollisionPlane* {
                         const int32_t b = cellBlockIndex(x, y, z);
                         if (b < 0) return nullptr;
                         float best = -FLT_MAX;
                         return traceLineBy(block(b), t0, t1, s.a, s.z, outPoint, best, list, listCount);
                     });
}

const CollisionPlane* CollisionVolume::traceLineBy(const CollisionBlock& b, float t0, float t1, const Vector3& a,
                                                   const Vector3& z, Vector3& outPoint, float& best,
                                                   const MovingObjectEntry* list, int32_t listCount) const {
    const Segment s{a, z, z - a};
    if (b.split) {
        const CellGrid halves{b.min, (b.max - b.min) * 0.5f, {2, 2, 2}};
        return walkCells(
            halves, s, t0, t1, [&](int32_t x, int32_t y, int32_t zc, float p0, float p1) -> const CollisionPlane* {
                const int32_t c = b.child[x | (zc << 1) | (y << 2)];
                return c < 0 ? nullptr : traceLineBy(block(c), p0, p1, a, z, outPoint, best, list, listCount);
            });
    }
    if (b.nodeList < 0) return nullptr;

    const Vector3 p = s.pointAt(t0), q = s.pointAt(t1);
    best = -FLT_MAX;
    const CollisionPlane* answer = nullptr;
    Vector3 crossing;
    float distance;
    for (int32_t n = b.nodeList; n >= 0; n = node(n).next) {
        const CollisionPlane& candidate = plane(node(n).plane);
        if (candidate.flags & COLLISION_PLANE_DISABLED) continue;
        if (candidate.hitLineBy(p, q, crossing, distance) && distance > best) {
            outPoint = crossing;
            best = distance;
            answer = &candidate;
        }
    }
    for (int32_t e = 0; e < listCount; ++e) {
        const MovingObjectEntry& entry = list[e];
        const Vector3 lp = transformPointBy(entry.toPlaneFrame, p), lq = transformPointBy(entry.toPlaneFrame, q);
        for (int32_t n = entry.nodes; n >= 0; n = node(n).next) {
            const CollisionPlane& candidate = plane(node(n).plane);
            if (candidate.hitLineBy(lp, lq, crossing, distance) && distance > best) {
                outPoint = transformPointBy(entry.toWorld, crossing);
                best = distance;
                answer = &candidate;
            }
        }
    }
    return answer;
}
