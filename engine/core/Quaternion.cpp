#include "engine/core/Quaternion.h"

#include <cmath>

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;

// Conversions work in double so that a float quaternion round-trips through Euler angles
// without the float noise of the intermediate products.
struct QuatD {
    double x;
    double y;
    double z;
    double w;
};

QuatD ToDouble(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}

Quaternion ToFloat(QuatD q) {
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
            static_cast<float>(q.w)};
}

QuatD Multiply(QuatD a, QuatD b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

double Length(QuatD q) {
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

// Unit quaternion of q, or identity when q is too short to carry a rotation.
QuatD NormalizedOrIdentity(QuatD q) {
    const double n = Length(q);
    if (!(n > 1e-12)) return {0.0, 0.0, 0.0, 1.0};
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

// The quaternion of the rotation whose matrix has the orthonormal columns right, up, forward.
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
    const double m00 = right.x, m10 = right.y, m20 = right.z;
    const double m01 = up.x, m11 = up.y, m21 = up.z;
    const double m02 = forward.x, m12 = forward.y, m22 = forward.z;
    const double trace = m00 + m11 + m22;
    QuatD q{};
    // Dividing by the largest of the four candidates keeps the result accurate for every
    // rotation, including half turns where the trace is near -1.
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
    }
    return ToFloat(NormalizedOrIdentity(q));
}

// Degrees wrapped into [0, 360), with -0 and a rounded-up 360 both reported as 0.
float WrapDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    const auto f = static_cast<float>(wrapped);
    if (f >= 360.0f || f == 0.0f) return 0.0f;
    return f;
}

}  // namespace

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    const double hx = xDegrees * kDegToRad * 0.5;
    const double hy = yDegrees * kDegToRad * 0.5;
    const double hz = zDegrees * kDegToRad * 0.5;
    const QuatD qx{std::sin(hx), 0.0, 0.0, std::cos(hx)};
    const QuatD qy{0.0, std::sin(hy), 0.0, std::cos(hy)};
    const QuatD qz{0.0, 0.0, std::sin(hz), std::cos(hz)};
    return ToFloat(Multiply(Multiply(qy, qx), qz));
}

Vector3 Quaternion::EulerAngles() const {
    const QuatD q = NormalizedOrIdentity(ToDouble(*this));
    // Entries of the rotation matrix R = Ry * Rx * Rz that the decomposition needs.
    const double r00 = 1.0 - 2.0 * (q.y * q.y + q.z * q.z);
    const double r02 = 2.0 * (q.x * q.z + q.w * q.y);
    const double r10 = 2.0 * (q.x * q.y + q.w * q.z);
    const double r11 = 1.0 - 2.0 * (q.x * q.x + q.z * q.z);
    const double r12 = 2.0 * (q.y * q.z - q.w * q.x);
    const double r20 = 2.0 * (q.x * q.z - q.w * q.y);
    const double r22 = 1.0 - 2.0 * (q.x * q.x + q.y * q.y);

    // Row 1 of R is (cos x sin z, cos x cos z, -sin x); taking cos x from the first two entries
    // keeps x accurate near +-90 degrees, where asin would not.
    const double cosX = std::hypot(r10, r11);
    const double ax = std::atan2(-r12, cosX);
    double ay = 0.0;
    double az = 0.0;
    if (cosX > 1e-9) {
        ay = std::atan2(r02, r22);
        az = std::atan2(r10, r11);
    } else {
        // Looking straight up or down only y - z (or y + z) is defined; put it all in y.
        ay = std::atan2(-r20, r00);
    }
    return {WrapDegrees(ax * kRadToDeg), WrapDegrees(ay * kRadToDeg), WrapDegrees(az * kRadToDeg)};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const double length =
        std::sqrt(static_cast<double>(axis.x) * axis.x + static_cast<double>(axis.y) * axis.y +
                  static_cast<double>(axis.z) * axis.z);
    if (!(length > 0.0)) return Identity();
    const double half = degrees * kDegToRad * 0.5;
    const double s = std::sin(half) / length;
    return ToFloat({axis.x * s, axis.y * s, axis.z * s, std::cos(half)});
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.Normalized();
    if (f == Vector3::Zero()) return Identity();
    const Vector3 side = Vector3::Cross(up, f);
    const float sideLength = side.Magnitude();
    if (sideLength <= 1e-6f * up.Magnitude()) return FromToRotation(Vector3::Forward(), f);
    const Vector3 right = side / sideLength;
    const Vector3 trueUp = Vector3::Cross(f, right);
    return FromBasis(right, trueUp, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const double fromLength =
        std::sqrt(static_cast<double>(from.x) * from.x + static_cast<double>(from.y) * from.y +
                  static_cast<double>(from.z) * from.z);
    const double toLength =
        std::sqrt(static_cast<double>(to.x) * to.x + static_cast<double>(to.y) * to.y +
                  static_cast<double>(to.z) * to.z);
    if (!(fromLength > 0.0) || !(toLength > 0.0)) return Identity();
    const double ax = from.x / fromLength, ay = from.y / fromLength, az = from.z / fromLength;
    const double bx = to.x / toLength, by = to.y / toLength, bz = to.z / toLength;
    const double cosine = ax * bx + ay * by + az * bz;
    if (cosine < -1.0 + 1e-12) {
        // Opposite directions: every perpendicular axis is a shortest turn; pick one.
        const Vector3 axis = Vector3::AnyPerpendicular(
            Vector3(static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(az)));
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // (a x b, 1 + a.b) is the half-angle quaternion scaled by 2 cos(angle / 2).
    const QuatD q{ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx, 1.0 + cosine};
    return ToFloat(NormalizedOrIdentity(q));
}

Quaternion Quaternion::Inverse(Quaternion q) {
    const double n2 = static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
                      static_cast<double>(q.z) * q.z + static_cast<double>(q.w) * q.w;
    // Below this the inverse's components would not fit in a float.
    if (!(n2 > 1e-60)) return Identity();
    return ToFloat({-q.x / n2, -q.y / n2, -q.z / n2, q.w / n2});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    const QuatD qa = NormalizedOrIdentity(ToDouble(a));
    QuatD qb = NormalizedOrIdentity(ToDouble(b));
    double cosine = qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w;
    // q and -q are the same rotation; flipping b to a's hemisphere takes the shorter arc.
    if (cosine < 0.0) {
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
        cosine = -cosine;
    }
    const double sine = std::sqrt(std::fmax(0.0, 1.0 - cosine * cosine));
    double wa = 1.0 - t;
    double wb = t;
    if (sine > 1e-6) {
        const double angle = std::atan2(sine, cosine);
        wa = std::sin((1.0 - t) * angle) / sine;
        wb = std::sin(t * angle) / sine;
    }
    return ToFloat(NormalizedOrIdentity({wa * qa.x + wb * qb.x, wa * qa.y + wb * qb.y,
                                         wa * qa.z + wb * qb.z, wa * qa.w + wb * qb.w}));
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    const double c = Mathf::Clamp01(t);
    const QuatD qa = NormalizedOrIdentity(ToDouble(a));
    QuatD qb = NormalizedOrIdentity(ToDouble(b));
    if (qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w < 0.0) {
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
    }
    return ToFloat(NormalizedOrIdentity({qa.x + (qb.x - qa.x) * c, qa.y + (qb.y - qa.y) * c,
                                         qa.z + (qb.z - qa.z) * c, qa.w + (qb.w - qa.w) * c}));
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    if (maxDegreesDelta >= angle) return to;
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The relative rotation conj(a) * b; atan2 of its parts is exact for tiny angles, where
    // acos of a dot product near 1 would lose them, and ignores the inputs' lengths.
    const QuatD r = Multiply({-a.x, -a.y, -a.z, a.w}, ToDouble(b));
    const double vector = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return static_cast<float>(2.0 * std::atan2(vector, std::fabs(r.w)) * kRadToDeg);
}

Quaternion Quaternion::Normalized() const {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (!(n >= 1e-5f)) return Identity();
    return {x / n, y / n, z / n, w / n};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
    const QuatD q = NormalizedOrIdentity(ToDouble(*this));
    const double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (s < 1e-12) {
        degrees = 0.0f;
        axis = Vector3::Right();
        return;
    }
    degrees = static_cast<float>(2.0 * std::atan2(s, q.w) * kRadToDeg);
    axis = {static_cast<float>(q.x / s), static_cast<float>(q.y / s), static_cast<float>(q.z / s)};
}

}  // namespace engine
