/*
 * Builds transform and projection matrices, multiplies and inverts them, and reads rotation and
 * scale back out. TRS is the base for rigid and scaled transforms, with its axes taken from
 * RotationColumns, while Perspective and Ortho fill single elements of a zeroed matrix. Inverse
 * and Determinant share the same 2x2 minors, computed in double from the float elements. Bad input
 * is answered with a fixed matrix: Identity() for projection bounds that fail their check, Zero()
 * for a matrix that cannot be inverted.
 */
#include "engine/core/Matrix4x4.h"

#include <cmath>
#include <limits>

namespace engine {

namespace {

// The twelve 2x2 minors of rows 0-1 (s) and rows 2-3 (c) of a 4x4 matrix; the determinant and
// every cofactor are sums of their products (Laplace expansion by complementary minors).
struct Minors {
    // Suffixes 0 to 5 stand for the column pairs 01, 02, 03, 12, 13 and 23, in both s and c.
    double s0, s1, s2, s3, s4, s5;
    double c0, c1, c2, c3, c4, c5;
};

// Element (row, col) of a column-major matrix, widened to double.
double At(const float* m, int row, int col) {
    return m[col * 4 + row];
}

// Widening before multiplying keeps each product of two elements exact, so only the subtraction in
// a minor can round.
Minors ComputeMinors(const float* m) {
    const double a00 = At(m, 0, 0), a01 = At(m, 0, 1), a02 = At(m, 0, 2), a03 = At(m, 0, 3);
    const double a10 = At(m, 1, 0), a11 = At(m, 1, 1), a12 = At(m, 1, 2), a13 = At(m, 1, 3);
    const double a20 = At(m, 2, 0), a21 = At(m, 2, 1), a22 = At(m, 2, 2), a23 = At(m, 2, 3);
    const double a30 = At(m, 3, 0), a31 = At(m, 3, 1), a32 = At(m, 3, 2), a33 = At(m, 3, 3);
    Minors k{};
    k.s0 = a00 * a11 - a10 * a01;
    k.s1 = a00 * a12 - a10 * a02;
    k.s2 = a00 * a13 - a10 * a03;
    k.s3 = a01 * a12 - a11 * a02;
    k.s4 = a01 * a13 - a11 * a03;
    k.s5 = a02 * a13 - a12 * a03;
    k.c0 = a20 * a31 - a30 * a21;
    k.c1 = a20 * a32 - a30 * a22;
    k.c2 = a20 * a33 - a30 * a23;
    k.c3 = a21 * a32 - a31 * a22;
    k.c4 = a21 * a33 - a31 * a23;
    k.c5 = a22 * a33 - a32 * a23;
    return k;
}

double DeterminantOf(const Minors& k) {
    // Each s is paired with the c of the two remaining columns, so the suffixes add up to 5; the
    // sign is the parity of that column order. For the identity only s0 and c5 are non-zero, which
    // gives 1.
    return k.s0 * k.c5 - k.s1 * k.c4 + k.s2 * k.c3 + k.s3 * k.c2 - k.s4 * k.c1 + k.s5 * k.c0;
}

// The 3x3 rotation part of a quaternion; a non-unit quaternion is treated as its unit
// direction, so a slightly denormalised rotation does not shear.
void RotationColumns(Quaternion q, Vector3& right, Vector3& up, Vector3& forward) {
    const float n2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Written as a negated test so that a NaN length, like a zero quaternion, falls back to the
    // unrotated axes instead of reaching the division.
    if (!(n2 > 0.0f)) {
        right = Vector3::Right();
        up = Vector3::Up();
        forward = Vector3::Forward();
        return;
    }
    // Dividing by the squared length normalises without a square root, and the 2 is the factor the
    // rotation formula needs on every product. For q = (0, 2, 0, 2), n2 is 8 and s is 0.25, so yy
    // and wy are 1: right becomes (0, 0, -1) and forward (1, 0, 0), a quarter turn about y.
    const float s = 2.0f / n2;
    const float xx = q.x * q.x * s, yy = q.y * q.y * s, zz = q.z * q.z * s;
    const float xy = q.x * q.y * s, xz = q.x * q.z * s, yz = q.y * q.z * s;
    const float wx = q.w * q.x * s, wy = q.w * q.y * s, wz = q.w * q.z * s;
    right = {1.0f - (yy + zz), xy + wz, xz - wy};
    up = {xy - wz, 1.0f - (xx + zz), yz + wx};
    forward = {xz + wy, yz - wx, 1.0f - (xx + yy)};
}

}  // namespace

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    Vector3 right;
    Vector3 up;
    Vector3 forward;
    RotationColumns(rotation, right, up, forward);
    Matrix4x4 r;
    // Scaling whole columns puts the scale to the right of the rotation, so it acts along the
    // object's own axes. A zero scale component leaves a zero column, and Inverse then returns
    // Zero().
    r.SetColumn(0, Vector4(right * scale.x, 0.0f));
    r.SetColumn(1, Vector4(up * scale.y, 0.0f));
    r.SetColumn(2, Vector4(forward * scale.z, 0.0f));
    r.SetColumn(3, Vector4(position, 1.0f));
    return r;
}

Matrix4x4 Matrix4x4::Translate(Vector3 offset) {
    Matrix4x4 r = Identity();
    r.SetColumn(3, Vector4(offset, 1.0f));
    return r;
}

Matrix4x4 Matrix4x4::Rotate(Quaternion rotation) {
    return TRS(Vector3::Zero(), rotation, Vector3::One());
}

Matrix4x4 Matrix4x4::Scale(Vector3 scale) {
    Matrix4x4 r;
    r.m[0] = scale.x;
    r.m[5] = scale.y;
    r.m[10] = scale.z;
    // The matrix starts as all zeros, so w has to be set here for points to keep w = 1.
    r.m[15] = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    // Every comparison with NaN except != is false, so a NaN argument also counts as invalid.
    const bool valid = fovYDegrees > 0.0f && fovYDegrees < 180.0f && aspect > 0.0f &&
                       zNear > 0.0f && zFar > 0.0f && zNear != zFar;
    assert(valid && "Perspective needs 0 < fov < 180, aspect > 0 and 0 < zNear != zFar");
    if (!valid) return Identity();
    // f is the cotangent of half the vertical angle: 90 degrees gives 1, so y = z lands on the top
    // edge of the view.
    const double f = 1.0 / std::tan(fovYDegrees * (3.14159265358979323846 / 180.0) * 0.5);
    const double depth = static_cast<double>(zFar) - zNear;
    Matrix4x4 r;
    r(0, 0) = static_cast<float>(f / aspect);
    r(1, 1) = static_cast<float>(f);
    // z_clip = A z + B with A z + B = -z at zNear and +z at zFar, so z_ndc runs -1..1.
    r(2, 2) = static_cast<float>((static_cast<double>(zFar) + zNear) / depth);
    // With zNear = 1 and zFar = 3, A is 2 and B is -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3
    // / 3 = 1.
    r(2, 3) = static_cast<float>(-2.0 * zFar * zNear / depth);
    // Copies view z into clip w, which makes the later divide shrink distant points; element (3,
    // 3) must stay 0 for that.
    r(3, 2) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) {
    const bool valid = left != right && bottom != top && zNear != zFar;
    assert(valid && "Ortho needs distinct left/right, bottom/top and near/far");
    if (!valid) return Identity();
    const double width = static_cast<double>(right) - left;
    const double height = static_cast<double>(top) - bottom;
    const double depth = static_cast<double>(zFar) - zNear;
    Matrix4x4 r;
    r(0, 0) = static_cast<float>(2.0 / width);
    r(1, 1) = static_cast<float>(2.0 / height);
    r(2, 2) = static_cast<float>(2.0 / depth);
    // The offsets move the middle of each range to 0 after scaling. For left = 0 and right = 10
    // the scale is 0.2 and the offset -1, so x = 0 maps to -1 and x = 10 to 1.
    r(0, 3) = static_cast<float>(-(static_cast<double>(right) + left) / width);
    r(1, 3) = static_cast<float>(-(static_cast<double>(top) + bottom) / height);
    r(2, 3) = static_cast<float>(-(static_cast<double>(zFar) + zNear) / depth);
    r(3, 3) = 1.0f;
    return r;
}

Quaternion Matrix4x4::Rotation() const {
    // Column 0 is not used, so mirroring the x axis leaves the result unchanged.
    return Quaternion::LookRotation(GetColumn(2).XYZ(), GetColumn(1).XYZ());
}

Vector3 Matrix4x4::LossyScale() const {
    return {GetColumn(0).XYZ().Magnitude(), GetColumn(1).XYZ().Magnitude(),
            GetColumn(2).XYZ().Magnitude()};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Vector4 h = *this * Vector4(p, 1.0f);
    // Affine matrices give w = 1, so the divide changes nothing for them.
    if (h.w == 0.0f) return h.XYZ();
    return h.XYZ() / h.w;
}

Matrix4x4 Matrix4x4::Inverse() const {
    const Minors k = ComputeMinors(m);
    const double det = DeterminantOf(k);
    // The test is made in double because small scales underflow float: a uniform scale of 1e-20
    // has a determinant near 1e-60, yet its inverse scale of 1e20 fits in a float.
    if (det == 0.0 || !std::isfinite(det)) return Zero();
    const double inv = 1.0 / det;
    const double a00 = At(m, 0, 0), a01 = At(m, 0, 1), a02 = At(m, 0, 2), a03 = At(m, 0, 3);
    const double a10 = At(m, 1, 0), a11 = At(m, 1, 1), a12 = At(m, 1, 2), a13 = At(m, 1, 3);
    const double a20 = At(m, 2, 0), a21 = At(m, 2, 1), a22 = At(m, 2, 2), a23 = At(m, 2, 3);
    const double a30 = At(m, 3, 0), a31 = At(m, 3, 1), a32 = At(m, 3, 2), a33 = At(m, 3, 3);
    // This is the adjugate, the cofactors already transposed, so scaling by inv finishes the
    // inverse. Columns 0 and 1 use the minors of rows 2-3, and columns 2 and 3 those of rows 0-1.
    const double b[4][4] = {
        {(a11 * k.c5 - a12 * k.c4 + a13 * k.c3), (-a01 * k.c5 + a02 * k.c4 - a03 * k.c3),
         (a31 * k.s5 - a32 * k.s4 + a33 * k.s3), (-a21 * k.s5 + a22 * k.s4 - a23 * k.s3)},
        {(-a10 * k.c5 + a12 * k.c2 - a13 * k.c1), (a00 * k.c5 - a02 * k.c2 + a03 * k.c1),
         (-a30 * k.s5 + a32 * k.s2 - a33 * k.s1), (a20 * k.s5 - a22 * k.s2 + a23 * k.s1)},
        {(a10 * k.c4 - a11 * k.c2 + a13 * k.c0), (-a00 * k.c4 + a01 * k.c2 - a03 * k.c0),
         (a30 * k.s4 - a31 * k.s2 + a33 * k.s0), (-a20 * k.s4 + a21 * k.s2 - a23 * k.s0)},
        {(-a10 * k.c3 + a11 * k.c1 - a12 * k.c0), (a00 * k.c3 - a01 * k.c1 + a02 * k.c0),
         (-a30 * k.s3 + a31 * k.s1 - a32 * k.s0), (a20 * k.s3 - a21 * k.s1 + a22 * k.s0)},
    };
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Checked while still a double, before narrowing; the negated comparison rejects NaN
            // as well.
            const double v = b[row][col] * inv;
            // A nearly singular matrix can have an inverse beyond float's range.
            if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return Zero();
            r(row, col) = static_cast<float>(v);
        }
    }
    return r;
}

Matrix4x4 Matrix4x4::Transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col)
            r(col, row) = (*this)(row, col);
    }
    return r;
}

float Matrix4x4::Determinant() const {
    // Narrowing can turn a tiny determinant into 0, so a result of 0 does not prove that Inverse
    // will return Zero().
    return static_cast<float>(DeterminantOf(ComputeMinors(m)));
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const {
    // The product is built in a separate matrix, so either operand may be the one being assigned
    // to.
    Matrix4x4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int i = 0; i < 4; ++i)
                sum += (*this)(row, i) * b(i, col);
            r(row, col) = sum;
        }
    }
    return r;
}

}  // namespace engine
