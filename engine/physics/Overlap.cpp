#include "engine/physics/Overlap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::physics {

namespace {

Vec3 absVec(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
Vec3 minVec(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 maxVec(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
float nonNegative(float v) { return v > 0 ? v : 0; }  // also maps NaN to zero
float component(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Projects p onto the segment's line and clamps to its ends; a segment of zero length counts as
// the point a. With a = (0,0,0), b = (4,0,0) and p = (6,3,0), t is 24/16 = 1.5, clamped to 1, and
// the result is 4 + 9 = 13.
float pointSegmentDistSq(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 d = b - a;
    float len = d.lengthSquared();
    float t = len > 0 ? std::clamp(dot(p - a, d) / len, 0.0f, 1.0f) : 0.0f;
    return distanceSquared(p, a + d * t);
}

// Closest points of two segments, clamped to both; parallel segments take s = 0
// and let the clamping of t find the right pair.
float segmentSegmentDistSq(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
    constexpr float tiny = 1e-12f;
    float s = 0, t = 0;
    // Segments shorter than about a millionth of a unit count as points, which keeps the divisions
    // by a and e below away from zero.
    if (a <= tiny && e <= tiny) return dot(r, r);
    if (a <= tiny) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = dot(d1, r);
        if (e <= tiny) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = dot(d1, d2);
            float denom = a * e - b * b;
            // denom is a * e times the squared sine of the angle between the segments, so
            // comparing it with a * e makes the parallel check depend on the angle and not on the
            // lengths.
            if (denom > 1e-7f * a * e) s = std::clamp((b * f - c * e) / denom, 0.0f, 1.0f);
            // The best t for the chosen s. If it falls off the second segment, t is pinned to that
            // end and s is solved again for it, since the old s belonged to a point outside the
            // segment.
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return distanceSquared(p1 + d1 * s, p2 + d2 * t);
}

// Everything about a box below works in its own frame, where it is an AABB at the origin.
Vec3 toBoxLocal(const WorldShape& box, Vec3 p) {
    Vec3 d = p - box.center;
    return {dot(d, box.axis[0]), dot(d, box.axis[1]), dot(d, box.axis[2])};
}

// Adds up how far p sticks out past the half extents on each axis, so any point inside gives 0.
// With e = (1,1,1), p = (3,0,2) sticks out by 2 and 1, giving 5.
float pointBoxDistSqLocal(Vec3 p, Vec3 e) {
    float dx = nonNegative(std::fabs(p.x) - e.x);
    float dy = nonNegative(std::fabs(p.y) - e.y);
    float dz = nonNegative(std::fabs(p.z) - e.z);
    return dx * dx + dy * dy + dz * dz;
}

// Narrows the range of t along the segment to the part between the box's two faces on each axis in
// turn; an empty range is a miss. A segment that just touches a face counts as a hit, which gives
// the distance 0 it should have.
bool segmentHitsBoxLocal(Vec3 p, Vec3 q, Vec3 e) {
    Vec3 d = q - p;
    float tMin = 0, tMax = 1;
    for (int i = 0; i < 3; ++i) {
        float pi = component(p, i), di = component(d, i), ei = component(e, i);
        // Parallel to this pair of faces: the division below would blow up, and the segment is
        // either between them all the way or not at all.
        if (std::fabs(di) < 1e-12f) {
            if (std::fabs(pi) > ei) return false;
            continue;
        }
        float t1 = (-ei - pi) / di, t2 = (ei - pi) / di;
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return false;
    }
    return true;
}

// Exact: when the segment misses the box, the closest pair lies on a segment end
// against the box or on the segment against one of the box's twelve edges.
float segmentBoxDistSq(const WorldShape& box, Vec3 a, Vec3 b) {
    Vec3 p = toBoxLocal(box, a), q = toBoxLocal(box, b);
    Vec3 e = box.halfExtents;
    if (segmentHitsBoxLocal(p, q, e)) return 0;
    float best = std::min(pointBoxDistSqLocal(p, e), pointBoxDistSqLocal(q, e));
    const float ext[3] = {e.x, e.y, e.z};
    for (int i = 0; i < 3; ++i) {
        // The edge runs along axis i, and the two bits of corner pick its side on j and k. For i =
        // 0 and corner = 2 it lies at y = -e.y, z = +e.z, from x = -e.x to e.x.
        int j = (i + 1) % 3, k = (i + 2) % 3;
        for (int corner = 0; corner < 4; ++corner) {
            float c[3];
            c[i] = 0;
            c[j] = (corner & 1) ? ext[j] : -ext[j];
            c[k] = (corner & 2) ? ext[k] : -ext[k];
            Vec3 mid{c[0], c[1], c[2]};
            float o[3] = {0, 0, 0};
            o[i] = ext[i];
            Vec3 half{o[0], o[1], o[2]};
            best = std::min(best, segmentSegmentDistSq(p, q, mid - half, mid + half));
        }
    }
    return best;
}

// Separating axis test over the three face normals of each box and their nine
// cross products. Cross products of near-parallel edges carry only rounding
// noise and are skipped; the face normals cover that case.
bool boxBox(const WorldShape& a, const WorldShape& b) {
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Cosines between the axes of both boxes: column j is b's axis j seen in a's frame.
            r[i][j] = dot(a.axis[i], b.axis[j]);
            absR[i][j] = std::fabs(r[i][j]);
        }
    }
    Vec3 d = b.center - a.center;
    const float t[3] = {dot(d, a.axis[0]), dot(d, a.axis[1]), dot(d, a.axis[2])};
    const float ea[3] = {a.halfExtents.x, a.halfExtents.y, a.halfExtents.z};
    const float eb[3] = {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};

    for (int i = 0; i < 3; ++i) {
        // Half the width of b's shadow on a's axis i. The boxes are apart when the centre distance
        // along it reaches both half widths; two boxes of half extent 0.5 with centres 1 apart
        // give 1 >= 0.5 + 0.5, so touching is no overlap.
        float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) >= ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) >= ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            // 1 - r * r is the squared length of the cross product of the two unit axes.
            if (1.0f - r[i][j] * r[i][j] < 1e-6f) continue;
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The cross product is not normalised: ra, rb and tl all carry its length, so the
            // comparison still holds. Each box's own axis in the product is perpendicular to it
            // and adds nothing, which leaves two terms a side.
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            float tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(tl) >= ra + rb) return false;
        }
    }
    return true;
}

Vec3 segmentStart(const WorldShape& c) { return c.center - c.axis[1] * c.halfSegment; }
Vec3 segmentEnd(const WorldShape& c) { return c.center + c.axis[1] * c.halfSegment; }

bool within(float distSq, float radius) { return distSq < radius * radius; }

}  // namespace

WorldShape place(const Shape& shape, const Pose& pose) {
    WorldShape w;
    w.type = shape.type;
    // The rotation's matrix columns once, rather than four quaternion rotations:
    // this runs for every collider on every fixed step.
    Quat q = pose.rotation;
    float n2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(n2 > 1e-12f)) {  // zero or NaN: no rotation, as Quat::normalized() does
        q = Quat::identity();
        n2 = 1;
    }
    float k = 2.0f / n2;  // normalises on the way
    float xx = q.x * q.x * k, yy = q.y * q.y * k, zz = q.z * q.z * k;
    float xy = q.x * q.y * k, xz = q.x * q.z * k, yz = q.y * q.z * k;
    float wx = q.w * q.x * k, wy = q.w * q.y * k, wz = q.w * q.z * k;
    w.axis[0] = {1 - yy - zz, xy + wz, xz - wy};
    w.axis[1] = {xy - wz, 1 - xx - zz, yz + wx};
    w.axis[2] = {xz + wy, yz - wx, 1 - xx - yy};
    Vec3 s = absVec(pose.scale);
    Vec3 c = engine::scale(shape.center, pose.scale);
    w.center = pose.position + w.axis[0] * c.x + w.axis[1] * c.y + w.axis[2] * c.z;
    switch (shape.type) {
        case ShapeType::Sphere: {
            w.radius = nonNegative(shape.radius) * std::max({s.x, s.y, s.z});
            Vec3 r{w.radius, w.radius, w.radius};
            w.boundsMin = w.center - r;
            w.boundsMax = w.center + r;
            break;
        }
        case ShapeType::Capsule: {
            w.radius = nonNegative(shape.radius) * std::max(s.x, s.z);
            w.halfSegment = nonNegative(0.5f * nonNegative(shape.height) * s.y - w.radius);
            Vec3 r{w.radius, w.radius, w.radius};
            Vec3 p = segmentStart(w), e = segmentEnd(w);
            w.boundsMin = minVec(p, e) - r;
            w.boundsMax = maxVec(p, e) + r;
            break;
        }
        case ShapeType::Box: {
            const Vec3 half = shape.size * 0.5f;
            w.halfExtents = {nonNegative(half.x) * s.x, nonNegative(half.y) * s.y, nonNegative(half.z) * s.z};
            Vec3 reach = absVec(w.axis[0]) * w.halfExtents.x + absVec(w.axis[1]) * w.halfExtents.y +
                         absVec(w.axis[2]) * w.halfExtents.z;
            w.boundsMin = w.center - reach;
            w.boundsMax = w.center + reach;
            break;
        }
    }
    return w;
}

bool overlaps(const WorldShape& a, const WorldShape& b) {
    // Swapping into type order leaves six pairs to handle instead of nine. The swapped call cannot
    // swap again.
    if (static_cast<int>(a.type) > static_cast<int>(b.type)) return overlaps(b, a);
    switch (a.type) {
        case ShapeType::Sphere:
            switch (b.type) {
                case ShapeType::Sphere: return within(distanceSquared(a.center, b.center), a.radius + b.radius);
                case ShapeType::Capsule:
                    return within(pointSegmentDistSq(a.center, segmentStart(b), segmentEnd(b)), a.radius + b.radius);
                case ShapeType::Box:
                    // A centre inside the box has distance 0 and overlaps for any radius above
                    // zero; with radius 0 the strict comparison in within() says no.
                    return within(pointBoxDistSqLocal(toBoxLocal(b, a.center), b.halfExtents), a.radius);
            }
            break;
        case ShapeType::Capsule:
            switch (b.type) {
                case ShapeType::Capsule:
                    return within(segmentSegmentDistSq(segmentStart(a), segmentEnd(a), segmentStart(b), segmentEnd(b)),
                                  a.radius + b.radius);
                case ShapeType::Box: return within(segmentBoxDistSq(b, segmentStart(a), segmentEnd(a)), a.radius);
                case ShapeType::Sphere: break;  // ordered above
            }
            break;
        case ShapeType::Box: return boxBox(a, b);
    }
    return false;
}

}  // namespace engine::physics
