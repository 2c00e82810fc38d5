/*
 * Checks the engine's vector, colour, quaternion, matrix and scalar maths against values worked
 * out by hand and against each other, for instance a matrix against the quaternion it was built
 * from. The helpers at the top return gtest results that print both operands, and they compare by
 * distance, by rotation angle or modulo 360 where exact equality would be too strict. EXPECT_EQ is
 * kept for results that must be exact, such as landing on a target or falling back to zero or
 * identity. The conventions fixed here depend on one another: +Z is forward, yaw +90 turns right,
 * Euler angles apply Z, then X, then Y, and matrices are stored by column. Tests with a time loop
 * feed the velocity of one call into the next, as a game would do from frame to frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Mathf.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {
namespace {

// The Str overloads build readable text for failure messages, and the argument type picks the one
// to use.
std::string Str(Vector2 v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ")";
    return s.str();
}

std::string Str(Vector3 v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

std::string Str(Quaternion q) {
    std::ostringstream s;
    s << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
    return s.str();
}

std::string Str(const Matrix4x4& m) {
    std::ostringstream s;
    // Goes through the (row, column) accessor, so the text shows the matrix as written on paper
    // although its storage runs down the columns.
    for (int r = 0; r < 4; ++r) {
        s << "\n  [" << m(r, 0) << " " << m(r, 1) << " " << m(r, 2) << " " << m(r, 3) << "]";
    }
    return s.str();
}

::testing::AssertionResult Near(Vector2 actual, Vector2 expected, float tolerance) {
    // The tolerance is a straight-line distance and not a limit per component. A NaN makes the
    // comparison false and so ends in the failure below, and a tolerance of 0 asks for an exact
    // match.
    if (Vector2::Distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << Str(actual) << " is not within " << tolerance << " of " << Str(expected);
}

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance) {
    if (Vector3::Distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << Str(actual) << " is not within " << tolerance << " of " << Str(expected);
}

::testing::AssertionResult SameRotation(Quaternion actual, Quaternion expected, float maxDegrees) {
    // Compares what the quaternions do and not their components, so q and -q count as equal.
    const float angle = Quaternion::Angle(actual, expected);
    if (angle <= maxDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Str(actual) << " turns " << angle << " degrees from "
                                         << Str(expected) << " (allowed " << maxDegrees << ")";
}

::testing::AssertionResult MatrixNear(const Matrix4x4& actual, const Matrix4x4& expected,
                                      float tolerance) {
    for (int i = 0; i < 16; ++i) {
        // Written as a negated <= so that a NaN element fails; with a plain > it would slip
        // through, because comparisons with NaN are false.
        if (!(std::fabs(actual.m[i] - expected.m[i]) <= tolerance)) {
            return ::testing::AssertionFailure() << "element " << i << " differs:" << Str(actual)
                                                 << "\nexpected" << Str(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

// Angles equal modulo 360.
::testing::AssertionResult SameAngles(Vector3 actual, Vector3 expected, float tolerance) {
    for (int i = 0; i < 3; ++i) {
        // The difference is taken the short way round: 359.9 and 0.1 are 0.2 apart, not 359.8.
        if (!(std::fabs(Mathf::DeltaAngle(actual[i], expected[i])) <= tolerance)) {
            return ::testing::AssertionFailure()
                   << Str(actual) << " are not the angles " << Str(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------
// Vectors

TEST(Vector2Test, PerpendicularAndSignedAngleTurnCounterClockwise) {
    // A quarter turn counter-clockwise: (1, 0) becomes (0, 1), and that becomes (-1, 0).
    EXPECT_EQ(Vector2::Perpendicular(Vector2::Right()), Vector2::Up());
    EXPECT_EQ(Vector2::Perpendicular(Vector2::Up()), Vector2::Left());
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::Right(), Vector2::Up()), 90.0f);
    // Swapping the arguments flips the sign, while Angle below gives 90 for either order.
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::Up(), Vector2::Right()), -90.0f);
    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2::Up(), Vector2::Right()), 90.0f);
    EXPECT_NEAR(Vector2::Angle(Vector2(1, 0), Vector2(-1, 1)), 135.0f, 1e-4f);
}

TEST(Vector2Test, NormalizedIsUnitOrZeroForTinyVectors) {
    // The length is 5, so the result is (3/5, 4/5).
    EXPECT_TRUE(Near(Vector2(3, 4).Normalized(), Vector2(0.6f, 0.8f), 1e-6f));
    EXPECT_FLOAT_EQ(Vector2(-1e3f, 2e3f).Normalized().Magnitude(), 1.0f);
    // About 1.4e-6 long, which counts as no direction at all. Scaling it up to unit length would
    // turn rounding noise into a confident direction.
    EXPECT_EQ(Vector2(1e-6f, -1e-6f).Normalized(), Vector2::Zero());
    EXPECT_EQ(Vector2::Zero().Normalized(), Vector2::Zero());
}

TEST(Vector2Test, MoveTowardsAndClampMagnitudeLimitLength) {
    const Vector2 from(0, 0);
    const Vector2 to(3, 4);
    // The target is 5 away, so one unit of travel covers a fifth of (3, 4).
    EXPECT_TRUE(Near(Vector2::MoveTowards(from, to, 1.0f), Vector2(0.6f, 0.8f), 1e-6f));
    // A step longer than the distance returns the target itself, which is why exact equality
    // holds.
    EXPECT_EQ(Vector2::MoveTowards(from, to, 7.0f), to);
    // Scaled by 2.5 / 5, which halves both components.
    EXPECT_TRUE(Near(Vector2::ClampMagnitude(to, 2.5f), Vector2(1.5f, 2.0f), 1e-6f));
    // A vector exactly at the limit comes back unchanged, without a trip through a square root and
    // a division.
    EXPECT_EQ(Vector2::ClampMagnitude(to, 5.0f), to);
    // Lerp limits t to 1 and stops at the end; the unclamped form goes on to twice the distance.
    EXPECT_TRUE(Near(Vector2::Lerp(from, to, 2.0f), to, 0.0f));
    EXPECT_TRUE(Near(Vector2::LerpUnclamped(from, to, 2.0f), Vector2(6, 8), 0.0f));
}

TEST(Vector3Test, CrossFollowsTheLeftHandedWorldAndQuaternionConvention) {
    // Right, Up and Forward follow one another in a cycle: the cross product of two neighbours
    // gives the third.
    EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
    EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
    EXPECT_EQ(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up());
    // Turning a about Cross(a, b) by their angle lands on b.
    const Vector3 a(1, 2, -0.5f);
    const Vector3 b(-0.3f, 0.4f, 2);
    // The axis goes in at its natural length, so AngleAxis has to normalise it. The check ties two
    // conventions together: a flipped sign in either Cross or the rotation would turn a away from
    // b.
    const Quaternion q = Quaternion::AngleAxis(Vector3::Angle(a, b), Vector3::Cross(a, b));
    EXPECT_TRUE(Near(q * a.Normalized(), b.Normalized(), 1e-5f));
}

TEST(Vector3Test, AngleIsUnsignedDegreesAndAccurateForSmallAngles) {
    struct Case {
        Vector3 from, to;
        float degrees;
    };
    // Covers both argument orders, opposite and parallel directions, unequal lengths, and a zero
    // vector, whose angle is taken as 0. In the small-angle case the cosine is about 1 - 5e-9,
    // which rounds to 1 in a float.
    const Case cases[] = {
        {Vector3::Right(), Vector3::Up(), 90.0f},
        {Vector3::Up(), Vector3::Right(), 90.0f},
        {Vector3::Right(), Vector3::Left(), 180.0f},
        {Vector3::Right(), Vector3::Right() * 5.0f, 0.0f},
        {Vector3(1, 0, 0), Vector3(1, 1, 0), 45.0f},
        {Vector3(1, 0, 0), Vector3(1, 1e-4f, 0), 0.00572957795f},  // acos would give 0 here
        {Vector3::Zero(), Vector3::Up(), 0.0f},
    };
    for (const Case& c : cases) {
        // The relative part allows 0.018 degrees at 180, while the constant part keeps the zero
        // cases from demanding exact equality.
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.degrees, c.degrees * 1e-4f + 1e-5f)
            << Str(c.from) << " to " << Str(c.to);
    }
}

TEST(Vector3Test, SignedAngleIsTheRotationAboutTheAxis) {
    struct Case {
        Vector3 from, to, axis;
    };
    // From and to are perpendicular to the axis in these cases. That is needed because a turn
    // about the axis cannot change how far a vector leans along it. The last two differ in the
    // axis alone, so their angles must have opposite signs.
    const Case cases[] = {
        {Vector3::Right(), Vector3::Up(), Vector3::Forward()},
        {Vector3::Up(), Vector3::Right(), Vector3::Forward()},
        {Vector3::Forward(), Vector3::Right(), Vector3::Up()},
        {Vector3(1, 0, 1), Vector3(-1, 0, 0.2f), Vector3::Up()},
        {Vector3(1, 0, 1), Vector3(-1, 0, 0.2f), Vector3::Down()},
    };
    for (const Case& c : cases) {
        const float angle = Vector3::SignedAngle(c.from, c.to, c.axis);
        // Checks the angle by using it: turning the start direction by it must land on the end
        // direction, so a wrong sign fails as surely as a wrong size.
        const Vector3 turned = Quaternion::AngleAxis(angle, c.axis) * c.from.Normalized();
        EXPECT_TRUE(Near(turned, c.to.Normalized(), 1e-5f))
            << Str(c.from) << " to " << Str(c.to) << " about " << Str(c.axis) << ": " << angle;
    }
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Right(), Vector3::Up(), Vector3::Forward()),
                    90.0f);
    // The same pair seen from the other side of the plane, so the sign flips.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Right(), Vector3::Up(), Vector3::Back()), -90.0f);
}

TEST(Vector3Test, ProjectSplitsAVectorIntoAlongAndAcross) {
    const Vector3 v(3, -2, 5);
    const Vector3 normal(0, 4, 3);  // deliberately not unit length
    const Vector3 along = Vector3::Project(v, normal);
    const Vector3 across = Vector3::ProjectOnPlane(v, normal);
    // The two parts have to add up to the original, whatever the length of the normal.
    EXPECT_TRUE(Near(along + across, v, 1e-5f));
    EXPECT_NEAR(Vector3::Dot(across, normal), 0.0f, 1e-5f);
    // A cross product of zero means that the first part is parallel to the normal.
    EXPECT_NEAR(Vector3::Cross(along, normal).Magnitude(), 0.0f, 1e-5f);
    // The dot product is -8 + 15 = 7 and the squared length 25, so the normal is scaled by 7 / 25
    // = 0.28. Leaving out the division by the squared length would show here.
    EXPECT_TRUE(Near(along, Vector3(0, 1.12f, 0.84f), 1e-6f));
    // A zero normal has no direction to project on; the result is zero instead of a division by
    // zero.
    EXPECT_EQ(Vector3::Project(v, Vector3::Zero()), Vector3::Zero());
}

TEST(Vector3Test, ReflectMirrorsOffThePlane) {
    // The part along the normal is -1, and taking it away twice turns y from -1 into 1. The part
    // in the plane is kept.
    EXPECT_TRUE(Near(Vector3::Reflect(Vector3(1, -1, 0), Vector3::Up()), Vector3(1, 1, 0), 0.0f));
    const Vector3 n = Vector3(1, 1, 0).Normalized();
    // On a plane tilted by 45 degrees the incoming direction leaves at a right angle: (-1, 0, 0)
    // turns into (0, 1, 0).
    EXPECT_TRUE(Near(Vector3::Reflect(Vector3(-1, 0, 0), n), Vector3(0, 1, 0), 1e-6f));
}

TEST(Vector3Test, SlerpTurnsAlongTheArcAndBlendsLength) {
    const Vector3 mid = Vector3::Slerp(Vector3::Right(), Vector3::Forward() * 3.0f, 0.5f);
    // Direction and length are blended apart from each other: halfway between the lengths 1 and 3
    // is 2. A straight lerp would give (0.5, 0, 1.5), which is about 1.58 long.
    EXPECT_NEAR(mid.Magnitude(), 2.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Angle(mid, Vector3::Right()), 45.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Angle(mid, Vector3::Forward()), 45.0f, 1e-3f);

    // Opposite directions still move on the sphere instead of through the centre.
    const Vector3 half = Vector3::Slerp(Vector3::Right(), Vector3::Left(), 0.5f);
    EXPECT_NEAR(half.Magnitude(), 1.0f, 1e-5f);
    // Any direction at right angles to the start is accepted, since opposite vectors do not
    // determine a single arc.
    EXPECT_NEAR(Vector3::Dot(half, Vector3::Right()), 0.0f, 1e-5f);

    // With t beyond 1 the end comes back, and with t below 0 the start.
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::Right(), Vector3::Up(), 3.0f), Vector3::Up(), 1e-6f));
    EXPECT_TRUE(
        Near(Vector3::Slerp(Vector3::Right(), Vector3::Up(), -1.0f), Vector3::Right(), 1e-6f));
}

TEST(Vector3Test, MoveTowardsNeverPassesTheTarget) {
    const Vector3 from(1, 1, 1);
    const Vector3 to(1, 1, 11);
    // The target is 10 away along z, so four units lead from z = 1 to z = 5.
    EXPECT_TRUE(Near(Vector3::MoveTowards(from, to, 4.0f), Vector3(1, 1, 5), 1e-6f));
    // A step of exactly the distance must arrive and not stop a rounding error short.
    EXPECT_EQ(Vector3::MoveTowards(from, to, 10.0f), to);
    EXPECT_EQ(Vector3::MoveTowards(from, to, 100.0f), to);
    EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(0, 0, 10), 2.0f), Vector3(0, 0, 2), 1e-6f));
    EXPECT_EQ(Vector3(0, 1e-6f, 0).Normalized(), Vector3::Zero());
}

TEST(Vector3Test, ConvertsToAndFromTheXYPlane) {
    // A Vector2 converts by itself and gets z = 0; the way back, which loses z, is written out
    // with XY() or a cast.
    const Vector3 fromPlane = Vector2(2, -3);
    EXPECT_EQ(fromPlane, Vector3(2, -3, 0));
    EXPECT_EQ(Vector3(4, 5, 6).XY(), Vector2(4, 5));
    EXPECT_EQ(static_cast<Vector2>(Vector3(4, 5, 6)), Vector2(4, 5));
    // The Vector2 is widened with z = 0 before the sum, so the 3 in z is left as it was.
    EXPECT_EQ(Vector3(1, 2, 3) + Vector2(1, 1), Vector3(2, 3, 3));
    EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(4, 5, -6)), Vector3(4, 10, -18));
}

TEST(Vector3Test, SmoothDampReachesTheTargetWithoutOvershootOrSpeeding) {
    const float dt = 1.0f / 60.0f;
    const Vector3 target(4, -2, 1);
    Vector3 position(-6, 3, 1);
    // Starts at rest. SmoothDamp reads and rewrites this variable, so it has to live outside the
    // loop and belong to this one movement.
    Vector3 velocity;
    const float maxSpeed = 3.0f;
    float fastest = 0.0f;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        const Vector3 next = Vector3::SmoothDamp(position, target, velocity, 0.4f, maxSpeed, dt);
        // Speed is measured from the distance really covered in the frame, not read from the
        // velocity variable, which could disagree with the motion.
        fastest = Mathf::Max(fastest, Vector3::Distance(next, position) / dt);
        // Before arrival, the way still to go and the vector from target to new position point in
        // opposite directions, so their dot product is negative. It turns positive once the target
        // has been passed.
        ASSERT_LE(Vector3::Dot(target - position, next - target), 1e-6f)
            << "passed the target at frame " << frame;
        // The step must have no part that leads away from the target.
        ASSERT_GE(Vector3::Dot(target - position, next - position), 0.0f)
            << "moved away at frame " << frame;
        // Updated after both checks, which need the position from before the step.
        position = next;
    }
    EXPECT_TRUE(Near(position, target, 1e-3f));
    EXPECT_LE(fastest, maxSpeed * 1.01f);
    // The path is about 11.2 units long, enough to reach top speed. Without this lower bound, a
    // movement that merely crept along would pass the speed check.
    EXPECT_GT(fastest, maxSpeed * 0.9f);

    // A long frame with a fast approach stops on the target instead of swinging past it.
    Vector3 fast(0, 0, 400);
    EXPECT_EQ(Vector3::SmoothDamp(Vector3::Zero(), Vector3::Forward(), fast, 0.05f, Mathf::Infinity,
                                  1.0f),
              Vector3::Forward());
    // The velocity is cleared as well; left at 400, it would throw the next frame off the target.
    EXPECT_EQ(fast, Vector3::Zero());
}

TEST(Vector4Test, BuildsFromAPointAndBlends) {
    const Vector4 p(Vector3(1, 2, 3), 1.0f);
    EXPECT_EQ(p.XYZ(), Vector3(1, 2, 3));
    // 1 + 2 + 3 - 6 = 0: the w of 1 given to the point takes part in the product.
    EXPECT_FLOAT_EQ(Vector4::Dot(p, Vector4(1, 1, 1, -6)), 0.0f);
    // The length counts all four components: the square root of 4.
    EXPECT_FLOAT_EQ(Vector4(1, 1, 1, 1).Magnitude(), 2.0f);
    EXPECT_EQ(Vector4::Lerp(Vector4::Zero(), Vector4(2, 4, 6, 8), 0.5f), Vector4(1, 2, 3, 4));
    // t is limited to 1, as in the smaller vector types.
    EXPECT_EQ(Vector4::Lerp(Vector4::Zero(), Vector4(2, 4, 6, 8), 5.0f), Vector4(2, 4, 6, 8));
    EXPECT_EQ(p * 2.0f - p, p);
}

TEST(ColorTest, LerpIsClampedAndProductTints) {
    // Black and white are both opaque, so alpha stays at 1 while the other channels meet halfway.
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(Color::Lerp(Color::Clear(), Color::Red(), 2.0f), Color::Red());
    EXPECT_EQ(Color::Lerp(Color::Clear(), Color::Red(), -1.0f), Color::Clear());
    // Multiplied channel by channel: gray halves red and green, and leaves alpha alone because its
    // own alpha is 1.
    EXPECT_EQ(Color::Yellow() * Color::Gray(), Color(0.5f, 0.5f, 0.0f, 1.0f));
    // The sum has an alpha of 2, and subtracting 1 brings it back to 1. Had the addition limited
    // its result to 1, alpha would end at 0.
    EXPECT_EQ(Color::Red() + Color::Green() - Color(0, 0, 0, 1), Color(1, 1, 0, 1));
    // A plain factor scales alpha along with the colour, unlike the product with gray above.
    EXPECT_EQ(0.5f * Color::White(), Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_NE(Color::Red(), Color::Blue());
}

// ---------------------------------------------------------------------------------------------
// Quaternion

TEST(QuaternionTest, EulerAxesTurnTheWayTheWorldExpects) {
    struct Case {
        Vector3 euler, from, to;
    };
    // One case per axis fixes the sign of each turn. The zero rotation and the half turn catch an
    // error in halving the angle.
    const Case cases[] = {
        {{0, 0, 90}, Vector3::Right(), Vector3::Up()},       // roll: right-hand rule about +Z
        {{0, 90, 0}, Vector3::Forward(), Vector3::Right()},  // yaw +90 turns to the right
        {{90, 0, 0}, Vector3::Forward(), Vector3::Down()},   // pitch +90 looks down
        {{0, 0, 0}, Vector3(1, 2, 3), Vector3(1, 2, 3)},
        {{0, 180, 0}, Vector3::Forward(), Vector3::Back()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.from, c.to, 1e-6f)) << Str(c.euler);
    }
}

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    const Vector3 v(0.3f, -1.2f, 2.0f);
    // The innermost product acts first: roll by 50 about Z, then pitch by 30 about X, then yaw by
    // 40 about Y.
    const Vector3 byParts = Quaternion::Euler(0, 40, 0) *
                            (Quaternion::Euler(30, 0, 0) * (Quaternion::Euler(0, 0, 50) * v));
    EXPECT_TRUE(Near(Quaternion::Euler(30, 40, 50) * v, byParts, 1e-5f));
    // The same order as a single product. The rightmost factor acts first, so Z stands last in the
    // text.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(30, 40, 50),
                             Quaternion::AngleAxis(40, Vector3::Up()) *
                                 Quaternion::AngleAxis(30, Vector3::Right()) *
                                 Quaternion::AngleAxis(50, Vector3::Forward()),
                             1e-4f));
}

TEST(QuaternionTest, EulerAnglesGivesBackTheAnglesInTheirUsualRange) {
    // x in [0, 90) or (270, 360): the decomposition is unique, so the angles come back.
    const Vector3 cases[] = {
        {0, 0, 0},      {10, 20, 30},    {-10, -20, -30}, {45, 135, 225},  {89, 10, 20},
        {271, 359, 1},  {0, 180, 0},     {0, 0, 180},     {30, 0, 359.5f}, {5, 300, 170},
        {80, -170, 95}, {-80, 170, -95}, {0.001f, 0, 0},
    };
    for (const Vector3& e : cases) {
        const Vector3 back = Quaternion::Euler(e).EulerAngles();
        // A negative input returns in its positive form, such as 350 for -10, hence the comparison
        // modulo 360.
        EXPECT_TRUE(SameAngles(back, e, 2e-3f)) << "from " << Str(e);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f) << Str(back);
            // Exactly 360 is not allowed: a tiny negative angle plus 360 can round up to it and
            // has to come back as 0.
            EXPECT_LT(back[i], 360.0f) << Str(back);
        }
    }
}

TEST(QuaternionTest, EulerAnglesRebuildsTheSameRotationEvenAtGimbalLock) {
    // Each of these has another, equally valid set of angles (x beyond 90 or x at +-90, where
    // only y - z or y + z is defined); what must survive is the rotation.
    const Vector3 cases[] = {
        {90, 30, 40},      {270, 30, 40},       {-90, 10, 0},    {90, 0, 0},
        {89.999f, 30, 40}, {100, 20, 30},       {180, 0, 0},     {135, 270, 45},
        {-179, -1, 2},     {90.0001f, 200, 10}, {360, 360, 720}, {-720, 45, -45},
    };
    for (const Vector3& e : cases) {
        const Quaternion q = Quaternion::Euler(e);
        const Vector3 back = q.EulerAngles();
        // The angles may differ from the input, so they are turned into a quaternion again and the
        // rotations are compared.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q, 2e-3f))
            << "from " << Str(e) << " got " << Str(back);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f) << Str(back);
            EXPECT_LT(back[i], 360.0f) << Str(back);
        }
        // q and -q are one rotation and must give one set of angles.
        EXPECT_TRUE(SameAngles(Quaternion(-q.x, -q.y, -q.z, -q.w).EulerAngles(), back, 1e-4f));
    }
    // Float noise in the quaternion moves x off exactly 90, but not to the other solution.
    const Vector3 lock = Quaternion::Euler(90, 30, 40).EulerAngles();
    // Near 90 degrees the sine is so flat that an error of 6e-8 in it moves the angle by about
    // 0.02 degrees, so a tighter tolerance would test the rounding and not the method.
    EXPECT_NEAR(lock.x, 90.0f, 0.05f);
}

TEST(QuaternionTest, LookRotationFacesForwardAndKeepsTheHorizonLevel) {
    // The directions have various lengths, and none is vertical; for a vertical one the default up
    // would give no horizon to level against.
    const Vector3 forwards[] = {
        {1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0.3f, -0.8f, 0.2f}, {-5, 0.1f, -5}, {0, 0, 7},
    };
    for (const Vector3& f : forwards) {
        const Quaternion q = Quaternion::LookRotation(f);
        EXPECT_TRUE(Near(q * Vector3::Forward(), f.Normalized(), 1e-5f)) << Str(f);
        // The right-hand axis stays horizontal, which means that there is no roll.
        EXPECT_NEAR(Vector3::Dot(q * Vector3::Right(), Vector3::Up()), 0.0f, 1e-5f) << Str(f);
        // A level right-hand axis would also fit a view that is upside down; this rules it out.
        EXPECT_GT(Vector3::Dot(q * Vector3::Up(), Vector3::Up()), 0.0f) << Str(f);
    }
    // Facing right is the same as a yaw of 90, which ties LookRotation to the Euler convention.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::Right()),
                             Quaternion::Euler(0, 90, 0), 1e-4f));
    EXPECT_TRUE(
        SameRotation(Quaternion::LookRotation(Vector3::Forward()), Quaternion::Identity(), 1e-5f));
}

TEST(QuaternionTest, LookRotationHonoursACustomUpAndDegenerateInput) {
    const Quaternion rolled = Quaternion::LookRotation(Vector3::Forward(), Vector3::Left());
    // Up can be met exactly here because Left is perpendicular to the forward direction. The
    // result is a pure roll.
    EXPECT_TRUE(Near(rolled * Vector3::Up(), Vector3::Left(), 1e-6f));
    EXPECT_TRUE(Near(rolled * Vector3::Forward(), Vector3::Forward(), 1e-6f));

    // Up parallel to forward still faces forward.
    EXPECT_TRUE(
        Near(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up(), 1e-6f));
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3(0, -5, 0)) * Vector3::Forward(),
                     Vector3::Down(), 1e-6f));
    // A zero vector faces nowhere, so no rotation is applied.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
}

TEST(QuaternionTest, FromToRotationIsTheShortestTurn) {
    struct Case {
        Vector3 from, to;
    };
    // Exactly opposite vectors have a zero cross product and so offer no axis; one has to be
    // chosen. The last case is almost opposite, with a cross product so small that careless
    // normalising would spoil the axis.
    const Case cases[] = {
        {Vector3::Right(), Vector3::Up()},         {Vector3(1, 2, 3), Vector3(-2, 0.5f, 1)},
        {Vector3::Right(), Vector3::Left()},       {Vector3::Up(), Vector3::Down() * 3.0f},
        {Vector3(1, 1, 0), Vector3(-1, -1, 0)},    {Vector3(0, 0, 2), Vector3(0, 0, 5)},
        {Vector3(1, 0, 0), Vector3(-1, 1e-4f, 0)},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized(), 1e-5f))
            << Str(c.from) << " to " << Str(c.to);
        // Landing on the target is not enough: an extra twist about the end direction would land
        // there too, but with a larger turn. The angle must equal the one between the vectors.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), Vector3::Angle(c.from, c.to),
                    1e-3f);
    }
    // Without a start direction there is nothing to turn, so the result is the identity.
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()), Quaternion::Identity());
}

TEST(QuaternionTest, AngleAxisAndToAngleAxisAgree) {
    struct Case {
        float degrees;
        Vector3 axis;
    };
    // The axes have various lengths, and the angles stay between 0 and 360. The 270 case must come
    // back as 270 about the same axis, not as 90 about the opposite one.
    const Case cases[] = {
        {90, {0, 0, 1}}, {30, {1, 1, 0}}, {179, {0, -2, 0}}, {0.01f, {3, -1, 2}}, {270, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::AngleAxis(c.degrees, c.axis);
        float degrees = 0;
        Vector3 axis;
        q.ToAngleAxis(degrees, axis);
        EXPECT_NEAR(degrees, c.degrees, 1e-3f);
        // The axis comes back at unit length: (0, -2, 0) is returned as (0, -1, 0).
        EXPECT_TRUE(Near(axis, c.axis.Normalized(), 1e-4f)) << c.degrees;
    }
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90, Vector3::Forward()) * Vector3::Right(),
                     Vector3::Up(), 1e-6f));
    // With no axis there is no rotation, whatever the angle.
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::Zero()), Quaternion::Identity());
}

TEST(QuaternionTest, CompositionAppliesTheRightOperandFirst) {
    const Quaternion a = Quaternion::Euler(10, 70, -20);
    const Quaternion b = Quaternion::AngleAxis(120, Vector3(1, 2, 0.5f));
    const Vector3 v(2, -1, 4);
    EXPECT_TRUE(Near((a * b) * v, a * (b * v), 1e-5f));
    // The swapped order must give a clearly different point; if the two rotations commuted, the
    // check above would prove nothing about order.
    EXPECT_FALSE(Near((a * b) * v, (b * a) * v, 1e-2f));
    // A default-constructed quaternion is the identity, not four zeros.
    EXPECT_TRUE(Near(Quaternion() * v, v, 0.0f));
}

TEST(QuaternionTest, InverseUndoesTheRotation) {
    const Quaternion q = Quaternion::Euler(33, -140, 75);
    const Vector3 v(0.5f, 7, -3);
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v, 1e-5f));
    // The inverse is applied on the other side than in the line above; it has to cancel from both.
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::Identity(), 1e-4f));
    // A stretched quaternion still inverts its rotation.
    const Quaternion stretched(q.x * 3, q.y * 3, q.z * 3, q.w * 3);
    EXPECT_TRUE(SameRotation(Quaternion::Inverse(stretched) * q, Quaternion::Identity(), 1e-4f));
}

TEST(QuaternionTest, SlerpHalfwayIsHalfTheAngle) {
    const Vector3 axes[] = {{0, 1, 0}, {1, 0, 0}, {1, -2, 3}};
    for (const Vector3& axis : axes) {
        const Quaternion end = Quaternion::AngleAxis(90, axis);
        // The end is 90 degrees away, so halfway must be 45 about the same axis. Tilted axes with
        // a length other than 1 are included.
        EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::Identity(), end, 0.5f),
                                 Quaternion::AngleAxis(45, axis), 1e-4f))
            << Str(axis);
    }
}

TEST(QuaternionTest, SlerpTakesTheShortArcAtConstantSpeedAndClampsT) {
    const Quaternion a = Quaternion::Euler(0, 10, 0);
    const Quaternion b = Quaternion::Euler(0, 170, 0);
    // The same rotation as b with all signs flipped. Slerp has to notice this, or it would go the
    // long way round.
    const Quaternion minusB(-b.x, -b.y, -b.z, -b.w);
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        const Quaternion s = Quaternion::Slerp(a, b, t);
        // a and b are 160 degrees apart and the angle covered grows evenly with t: 40 at 0.25, 80
        // at 0.5.
        EXPECT_NEAR(Quaternion::Angle(a, s), 160.0f * t, 1e-3f) << t;
        EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, minusB, t), s, 1e-4f)) << t;
        EXPECT_NEAR(std::sqrt(Quaternion::Dot(s, s)), 1.0f, 1e-6f);
    }
    // 350 degrees about Y is 10 degrees the other way: the halfway point is at -5 (355).
    const Quaternion far = Quaternion::AngleAxis(350, Vector3::Up());
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::Identity(), far, 0.5f),
                             Quaternion::AngleAxis(-5, Vector3::Up()), 1e-4f));
    // t is limited at both ends, so 2 gives b and -1 gives a.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b, 1e-4f));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1.0f), a, 1e-4f));
    // One and a half times 160 is 240, and starting from 10 that leads to 250.
    EXPECT_TRUE(
        SameRotation(Quaternion::SlerpUnclamped(a, b, 1.5f), Quaternion::Euler(0, 250, 0), 1e-3f));
    // Nearly equal inputs must not divide by a vanishing sine.
    const Quaternion c = Quaternion::AngleAxis(1e-4f, Vector3::Right());
    const Quaternion mid = Quaternion::Slerp(Quaternion::Identity(), c, 0.5f);
    // A division of zero by zero would show up as NaN here.
    EXPECT_TRUE(std::isfinite(mid.w));
    EXPECT_TRUE(SameRotation(mid, Quaternion::Identity(), 1e-3f));
}

TEST(QuaternionTest, LerpStaysUnitAndHitsTheEnds) {
    const Quaternion a = Quaternion::Euler(20, 0, 0);
    const Quaternion b = Quaternion::Euler(0, 0, 80);
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.0f), a, 1e-4f));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 1.0f), b, 1e-4f));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 7.0f), b, 1e-4f));
    // b enters with flipped signs. Blending the components as they stand would take the long way,
    // so one side has to be negated first.
    const Quaternion mid = Quaternion::Lerp(a, Quaternion(-b.x, -b.y, -b.z, -b.w), 0.5f);
    EXPECT_NEAR(std::sqrt(Quaternion::Dot(mid, mid)), 1.0f, 1e-6f);
    // The last 0.5f is a tolerance in degrees. Halfway, a normalised straight blend and a slerp
    // agree by symmetry; elsewhere the blend runs at an uneven speed.
    EXPECT_TRUE(SameRotation(mid, Quaternion::Slerp(a, b, 0.5f), 0.5f));
}

TEST(QuaternionTest, RotateTowardsStepsByAtMostTheLimit) {
    const Quaternion from = Quaternion::Identity();
    const Quaternion to = Quaternion::AngleAxis(90, Vector3(0, 1, 1));
    const Quaternion step = Quaternion::RotateTowards(from, to, 10);
    EXPECT_NEAR(Quaternion::Angle(from, step), 10.0f, 1e-3f);
    // What is left is 90 - 10 = 80, so the step has gone straight towards the target and not off
    // to the side.
    EXPECT_NEAR(Quaternion::Angle(step, to), 80.0f, 1e-3f);
    // The limit is a little above 90, so rounding in the measured angle cannot leave the step
    // short. The target itself is returned, which allows exact equality.
    EXPECT_EQ(Quaternion::RotateTowards(from, to, 90.01f), to);
    EXPECT_EQ(Quaternion::RotateTowards(from, to, 500), to);
}

TEST(QuaternionTest, AngleMeasuresTheRotationBetween) {
    const Quaternion q = Quaternion::AngleAxis(30, Vector3(1, 1, 1));
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), 30.0f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion(-q.x, -q.y, -q.z, -q.w)), 0.0f, 1e-6f);
    // A turn of 200 degrees is 160 the other way, and the shorter one is reported. The result does
    // not go above 180.
    EXPECT_NEAR(
        Quaternion::Angle(Quaternion::Identity(), Quaternion::AngleAxis(200, Vector3::Up())),
        160.0f, 1e-3f);
    // The cosine of half this angle rounds to 1 in a float, so a formula that takes acos of the
    // dot product would report 0.
    EXPECT_NEAR(
        Quaternion::Angle(Quaternion::Identity(), Quaternion::AngleAxis(0.01f, Vector3::Up())),
        0.01f, 1e-5f);
    // Treats q and -q as equal, unlike a comparison of the components.
    EXPECT_TRUE(Quaternion::Approximately(q, Quaternion(-q.x, -q.y, -q.z, -q.w)));
    EXPECT_FALSE(Quaternion::Approximately(q, Quaternion::Identity()));
}

TEST(QuaternionTest, NormalizedKeepsTheRotationOrFallsBackToIdentity) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    const Quaternion scaled(q.x * 0.2f, q.y * 0.2f, q.z * 0.2f, q.w * 0.2f);
    const Quaternion n = scaled.Normalized();
    // Unit length is checked apart from the rotation, because the angle between rotations may not
    // reveal a wrong length.
    EXPECT_NEAR(Quaternion::Dot(n, n), 1.0f, 1e-6f);
    EXPECT_TRUE(SameRotation(n, q, 1e-4f));
    // Four zeros cannot be scaled to unit length; the identity takes their place.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).Normalized(), Quaternion::Identity());
}

// ---------------------------------------------------------------------------------------------
// Matrix4x4

TEST(Matrix4x4Test, StorageIsColumnMajorForOpenGL) {
    // The nine numbers of translation and scale can be told apart by value, so a swapped index
    // shows up at once.
    const Matrix4x4 t = Matrix4x4::TRS({1, 2, 3}, Quaternion::Identity(), {4, 5, 6});
    // The translation fills the last column, and element (row, column) is stored at m[column * 4 +
    // row], so (0, 3) is m[12].
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_EQ(t.m[15], 1.0f);
    EXPECT_EQ(t(0, 3), 1.0f);
    EXPECT_EQ(t(2, 3), 3.0f);
    EXPECT_EQ(t(1, 1), 5.0f);
    EXPECT_EQ(t.m[5], 5.0f);
    EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
    EXPECT_EQ(t.GetRow(3), Vector4(0, 0, 0, 1));
    // Row 0 picks up the x scale and the x translation; reading a column by mistake would give (4,
    // 0, 0, 0).
    EXPECT_EQ(t.GetRow(0), Vector4(4, 0, 0, 1));
    EXPECT_EQ(t.GetPosition(), Vector3(1, 2, 3));

    Matrix4x4 s = Matrix4x4::Identity();
    s.SetColumn(3, Vector4(7, 8, 9, 1));
    EXPECT_EQ(s, Matrix4x4::Translate({7, 8, 9}));
    s.SetRow(3, Vector4(0, 0, 1, 0));
    EXPECT_EQ(s(3, 2), 1.0f);
    // Row 3, column 2 is stored at 2 * 4 + 3 = 11.
    EXPECT_EQ(s.m[11], 1.0f);
}

// A transform given by its parts. One table of these serves the composing, inverting and
// decomposing tests.
struct TrsCase {
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
};

// The scales are positive and not zero. The determinant check takes its tolerance from their
// product, the inverse needs them non-zero, and a negative scale could be split into rotation and
// scale in more than one way.
const TrsCase kTrsCases[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},       {{1, -2, 3}, {10, 20, 30}, {2, 0.5f, 3}},
    {{-100, 40, 7}, {90, 0, 45}, {1, 1, 4}}, {{5, 5, 5}, {-30, 200, 10}, {0.1f, 10, 1}},
    {{0, 3, -8}, {0, 0, 90}, {3, 3, 3}},
};

TEST(Matrix4x4Test, TrsScalesThenRotatesThenMoves) {
    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0.5f, -2, 3}, {-7, 1, 1}};
    for (const TrsCase& c : kTrsCases) {
        const Quaternion rot = Quaternion::Euler(c.euler);
        const Matrix4x4 trs = Matrix4x4::TRS(c.position, rot, c.scale);
        // Read from the right: scale acts first, then rotation, then translation. Another order
        // would let the scale stretch the translation or skew the rotated axes.
        EXPECT_TRUE(MatrixNear(
            trs,
            Matrix4x4::Translate(c.position) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(c.scale),
            1e-5f));
        for (const Vector3& p : points) {
            const Vector3 expected = rot * Vector3::Scale(c.scale, p) + c.position;
            // Float error grows with the size of the numbers. Near (-100, 40, 7) the tolerance
            // comes to about 1e-3, and close to the origin it stays near 1e-5.
            const float tolerance = 1e-5f * (1.0f + expected.Magnitude());
            EXPECT_TRUE(Near(trs.MultiplyPoint(p), expected, tolerance)) << Str(p);
            EXPECT_TRUE(Near(trs.MultiplyPoint3x4(p), expected, tolerance)) << Str(p);
            // A direction ignores the translation, so the position is missing from the expected
            // value.
            EXPECT_TRUE(Near(trs.MultiplyVector(p), rot * Vector3::Scale(c.scale, p), tolerance));
        }
        // Rotation and translation leave volumes alone, so the determinant is the product of the
        // scales: 2 * 0.5 * 3 = 3 in the second case.
        const float volume = c.scale.x * c.scale.y * c.scale.z;
        EXPECT_NEAR(trs.Determinant(), volume, 1e-5f * volume);
    }
}

TEST(Matrix4x4Test, InverseTimesMatrixIsIdentity) {
    std::vector<Matrix4x4> matrices;
    for (const TrsCase& c : kTrsCases) {
        matrices.push_back(Matrix4x4::TRS(c.position, Quaternion::Euler(c.euler), c.scale));
    }
    // A perspective matrix has a last row other than (0, 0, 0, 1), so an inverse that assumes a
    // plain transform would fail on it.
    matrices.push_back(Matrix4x4::Perspective(60, 0.5625f, 0.3f, 1000));
    matrices.push_back(Matrix4x4::Ortho(-2, 3, -1, 5, 0.1f, 50));
    Matrix4x4 general;
    // Sixteen values with no special structure, so no term of the general inverse is hidden behind
    // zeros throughout.
    const float values[16] = {2, -1, 0, 3, 1, 4, -2, 0, 0.5f, 0, 3, 1, -1, 2, 1, 5};
    for (int i = 0; i < 16; ++i)
        general.m[i] = values[i];
    matrices.push_back(general);

    for (const Matrix4x4& m : matrices) {
        const Matrix4x4 inverse = m.Inverse();
        EXPECT_TRUE(MatrixNear(inverse * m, Matrix4x4::Identity(), 1e-4f)) << Str(m);
        // Both orders are checked; a product that is the identity from one side within the
        // tolerance can be further off from the other.
        EXPECT_TRUE(MatrixNear(m * inverse, Matrix4x4::Identity(), 1e-4f)) << Str(m);
    }
    const Matrix4x4 trs = Matrix4x4::TRS({3, 1, 2}, Quaternion::Euler(5, 60, -30), {2, 3, 0.5f});
    const Vector3 p(1, 2, 3);
    EXPECT_TRUE(Near(trs.Inverse().MultiplyPoint(trs.MultiplyPoint(p)), p, 1e-5f));
}

TEST(Matrix4x4Test, SingularMatricesInvertToZero) {
    Matrix4x4 twoEqualRows = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 2, 3});
    // Makes two rows equal while the entries stay ordinary. The exact determinant is 0, but
    // rounding may leave a small remainder, and the result must still be the zero matrix, not a
    // matrix of huge values.
    twoEqualRows.SetRow(1, twoEqualRows.GetRow(0));
    const Matrix4x4 cases[] = {
        Matrix4x4::Zero(),
        Matrix4x4::Scale({1, 0, 1}),
        Matrix4x4::TRS({4, 5, 6}, Quaternion::Euler(30, 60, 90), {2, 2, 0}),
        twoEqualRows,
    };
    for (const Matrix4x4& m : cases)
        EXPECT_EQ(m.Inverse(), Matrix4x4::Zero()) << Str(m);
}

TEST(Matrix4x4Test, ProductComposesTransforms) {
    const Matrix4x4 a = Matrix4x4::TRS({1, 0, -2}, Quaternion::Euler(0, 45, 0), {2, 2, 2});
    const Matrix4x4 b = Matrix4x4::TRS({0, 3, 0}, Quaternion::Euler(30, 0, 10), {1, 0.5f, 1});
    const Vector3 p(0.25f, -1, 2);
    // The right-hand matrix acts on the point first, as with quaternions.
    EXPECT_TRUE(Near((a * b).MultiplyPoint(p), a.MultiplyPoint(b.MultiplyPoint(p)), 1e-5f));
    EXPECT_TRUE(MatrixNear(a * Matrix4x4::Identity(), a, 0.0f));
    const Matrix4x4 r = Matrix4x4::Rotate(Quaternion::Euler(25, -70, 110));
    // For a pure rotation the transpose is the inverse. This holds for r because it contains no
    // scale or translation.
    EXPECT_TRUE(MatrixNear(r.Transpose(), r.Inverse(), 1e-6f));
    EXPECT_TRUE(MatrixNear(a.Transpose().Transpose(), a, 0.0f));
}

TEST(Matrix4x4Test, DecomposesIntoPositionRotationAndScale) {
    for (const TrsCase& c : kTrsCases) {
        const Quaternion rot = Quaternion::Euler(c.euler);
        const Matrix4x4 trs = Matrix4x4::TRS(c.position, rot, c.scale);
        EXPECT_TRUE(Near(trs.GetPosition(), c.position, 1e-5f));
        // Rotation has to be read from axes that still carry the scale, so the uneven scales in
        // the table check that it is divided out first.
        EXPECT_TRUE(SameRotation(trs.Rotation(), rot, 1e-3f)) << Str(c.euler);
        EXPECT_TRUE(Near(trs.LossyScale(), c.scale, 1e-5f)) << Str(c.euler);
    }
    // A mirrored basis: the mirror shows as a negative x scale, the rotation is kept.
    const Quaternion rot = Quaternion::Euler(20, 40, 60);
    const Matrix4x4 mirrored = Matrix4x4::TRS({}, rot, {-2, 3, 4});
    EXPECT_TRUE(SameRotation(mirrored.Rotation(), rot, 1e-3f));
    EXPECT_TRUE(Near(mirrored.LossyScale(), Vector3(2, 3, 4), 1e-5f));
}

TEST(Matrix4x4Test, RotationRecoversEveryRotationIncludingHalfTurns) {
    // The first three axes make a different diagonal element the largest in a half turn, and the
    // others mix the components.
    const Vector3 axes[] = {{1, 0, 0}, {0, 1, 0},     {0, 0, 1},
                            {1, 1, 1}, {-1, 2, 0.5f}, {0.2f, -0.1f, -3}};
    // At 180 degrees w is 0 and the diagonal sums to -1, so a formula that divides by w breaks
    // down there. 170 and 250 lie on either side of that point.
    const float angles[] = {0, 45, 120, 170, 180, 250, 359};
    for (const Vector3& axis : axes) {
        for (float angle : angles) {
            const Quaternion q = Quaternion::AngleAxis(angle, axis);
            EXPECT_TRUE(SameRotation(Matrix4x4::Rotate(q).Rotation(), q, 1e-3f))
                << angle << " about " << Str(axis);
        }
    }
}

TEST(Matrix4x4Test, PerspectiveMapsTheViewFrustumOntoTheClipCube) {
    const float fov = 60.0f;
    const float aspect = 9.0f / 16.0f;
    const float zNear = 0.3f;
    const float zFar = 100.0f;
    const Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, zNear, zFar);

    // MultiplyPoint divides by w, so the near plane lands on -1 and the far plane on 1, the depth
    // range OpenGL uses.
    EXPECT_NEAR(p.MultiplyPoint({0, 0, zNear}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, zFar}).z, 1.0f, 1e-5f);

    // In front of the camera, depth grows with distance and stays inside the clip volume.
    float previous = -1.0f;
    for (float z : {0.5f, 1.0f, 10.0f, 50.0f, 99.0f}) {
        // The plain product keeps w, which is gone after the division in MultiplyPoint.
        const Vector4 clip = p * Vector4(0.1f, -0.2f, z, 1.0f);
        EXPECT_GT(clip.w, 0.0f) << z;
        const Vector3 ndc = p.MultiplyPoint({0.1f, -0.2f, z});
        EXPECT_GT(ndc.z, previous) << z;
        EXPECT_LT(ndc.z, 1.0f) << z;
        EXPECT_LT(std::fabs(ndc.x), 1.0f) << z;
        EXPECT_LT(std::fabs(ndc.y), 1.0f) << z;
        previous = ndc.z;
    }

    // The edges of the field of view land on the edges of the screen, without a mirror.
    const float z = 10.0f;
    // The field of view is the full vertical angle, so half of it is used: 10 * tan(30°) is about
    // 5.77.
    const float halfHeight = z * std::tan(fov * 0.5f * Mathf::Deg2Rad);
    EXPECT_TRUE(Near(p.MultiplyPoint({0, halfHeight, z}).XY(), Vector2(0, 1), 1e-5f));
    // The half width is the half height times the aspect, about 3.25 here, so the view is narrower
    // than it is high.
    EXPECT_TRUE(Near(p.MultiplyPoint({halfHeight * aspect, 0, z}).XY(), Vector2(1, 0), 1e-5f));
    EXPECT_TRUE(
        Near(p.MultiplyPoint({-halfHeight * aspect, -halfHeight, z}).XY(), Vector2(-1, -1), 1e-5f));

    // Behind the camera is outside: clip w is negative.
    EXPECT_LT((p * Vector4(0, 0, -1, 1)).w, 0.0f);
}

TEST(Matrix4x4Test, OrthoMapsTheBoxOntoTheClipCube) {
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 2, -1, 3, 0.5f, 20);
    // The corner with the lowest values, near plane included, goes to -1 on all three axes.
    EXPECT_TRUE(Near(o.MultiplyPoint({-4, -1, 0.5f}), Vector3(-1, -1, -1), 1e-6f));
    EXPECT_TRUE(Near(o.MultiplyPoint({2, 3, 20}), Vector3(1, 1, 1), 1e-6f));
    // The centre of the box: (-4 + 2) / 2 = -1, (-1 + 3) / 2 = 1 and (0.5 + 20) / 2 = 10.25.
    EXPECT_TRUE(Near(o.MultiplyPoint({-1, 1, 10.25f}), Vector3(0, 0, 0), 1e-6f));
}

// ---------------------------------------------------------------------------------------------
// Mathf

TEST(MathfTest, DeltaAngleIsTheShortSignedDifference) {
    struct Case {
        float current, target, delta;
    };
    // An exact half turn is reported as +180 from either direction, so the range is above -180 up
    // to and including 180. Just past it the sign changes: 180.5 becomes -179.5. Whole turns drop
    // out, as 540 gives 180.
    const Case cases[] = {
        {350, 10, 20},  {10, 350, -20},        {0, 180, 180},       {0, -180, 180},
        {180, 0, 180},  {0, 540, 180},         {720, 0, 0},         {-30, 30, 60},
        {90, -90, 180}, {1e4f, 1e4f + 45, 45}, {0, 179.5f, 179.5f}, {0, 180.5f, -179.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.delta, 1e-3f)
            << c.current << " -> " << c.target;
    }
}

TEST(MathfTest, AngleHelpersGoTheShortWayRound) {
    // The short way from 350 to 10 is +20, and half of it leads to 360. The result is not wrapped
    // back to 0.
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(10, 350, 0.25f), 5.0f, 1e-4f);
    // t is limited to 1. The full way from 10 is -20, so the end reads -10 and not 350.
    EXPECT_NEAR(Mathf::LerpAngle(10, 350, 3.0f), -10.0f, 1e-4f);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
    // When the step covers what is left, the target comes back as it was given: 10, not 370.
    EXPECT_EQ(Mathf::MoveTowardsAngle(350, 10, 30), 10.0f);
    // From 10 to 300 the short way is -70, so a step of 15 leads to -5.
    EXPECT_NEAR(Mathf::MoveTowardsAngle(10, 300, 15), -5.0f, 1e-4f);
}

TEST(MathfTest, RepeatAndPingPongWrap) {
    struct Case {
        float t, length, repeat, pingPong;
    };
    // With a length of 3, Repeat jumps from 3 back to 0 while PingPong turns round, so its full
    // period is 6. For t = -1, Repeat gives 2, and PingPong gives 1, the mirror image of t = 1.
    const Case cases[] = {
        {0, 3, 0, 0},  {1, 3, 1, 1},          {3, 3, 0, 3},  {4, 3, 1, 2},
        {-1, 3, 2, 1}, {7.5f, 3, 1.5f, 1.5f}, {-6, 3, 0, 0}, {5, 3, 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-5f) << c.t;
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-5f) << c.t;
    }
    const float justBelow = -1e-9f;  // rounds to a multiple of length; must not return length
    EXPECT_LT(Mathf::Repeat(justBelow, 360.0f), 360.0f);
}

TEST(MathfTest, RoundGoesHalfToEven) {
    struct Case {
        float value, rounded;
    };
    // Halves go to the even neighbour, so 0.5 and 2.5 go down while 1.5 and 3.5 go up. Two cases
    // defeat the shortcut of adding 0.5 and taking the floor: 0.49999997 would reach 1, and
    // 8388609, where floats are whole numbers apart, would become 8388610.
    const Case cases[] = {
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {3.5f, 4},
        {-0.5f, 0},
        {-1.5f, -2},
        {-2.5f, -2},
        {0.49999997f, 0},
        {0.50000006f, 1},
        {2.4f, 2},
        {-2.6f, -3},
        {7, 7},
        {8388609.0f, 8388609.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::Round(c.value), c.rounded) << c.value;
        // The integer form must agree with the float form, ties included.
        EXPECT_EQ(Mathf::RoundToInt(c.value), static_cast<int>(c.rounded)) << c.value;
    }
}

TEST(MathfTest, IntConversionsFloorCeilAndSaturate) {
    // Goes towards minus infinity; a plain cast would cut -0.5 to 0.
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::FloorToInt(2.999f), 2);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::CeilToInt(2.001f), 3);
    // Converting a float that does not fit into an int is undefined in C++, so values out of range
    // are held at the nearest limit.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::FloorToInt(-1e20f), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::CeilToInt(Mathf::Infinity), std::numeric_limits<int>::max());
    // NaN has no nearest limit and gives 0.
    EXPECT_EQ(Mathf::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(MathfTest, SignClampAndInverseLerp) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    // Negative zero counts as positive too, so Sign never gives 0 and can be used as a direction.
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-1e-30f), -1.0f);
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 2.0f), 2.0f);
    EXPECT_EQ(Mathf::Clamp(-5.0f, 0.0f, 2.0f), 0.0f);
    EXPECT_EQ(Mathf::Clamp(7, 1, 3), 3);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    // A range without width would divide by zero; the result is 0 even though 5 lies above it.
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 5), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 6, 3), 0.25f);
    EXPECT_EQ(Mathf::InverseLerp(2, 6, 9), 1.0f);
    // A range that runs downwards works as well: (3 - 6) / (2 - 6) = 0.75.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(6, 2, 3), 0.75f);
    EXPECT_EQ(Mathf::Lerp(2, 6, 2), 6.0f);
    // Without the limit, t = 2 gives 2 + 4 * 2 = 10.
    EXPECT_EQ(Mathf::LerpUnclamped(2, 6, 2), 10.0f);
    EXPECT_EQ(Mathf::MoveTowards(1, 2, 5), 2.0f);
    // The target lies below, so the limit of 0.5 is subtracted.
    EXPECT_EQ(Mathf::MoveTowards(1, -2, 0.5f), 0.5f);
    // The positive counterpart of the lowest int does not fit into an int, so the highest int is
    // returned instead.
    EXPECT_EQ(Mathf::Abs(std::numeric_limits<int>::min()), std::numeric_limits<int>::max());
}

TEST(MathfTest, ApproximatelyIsRelative) {
    struct Case {
        float a, b;
        bool same;
    };
    // The allowed difference grows with the size of the values: 0.5 is nothing at 1e6, while
    // 0.00001 is too much at 1. Near zero a tiny fixed allowance takes over, between 1e-38 and
    // 1e-30. Two infinities need care, because their difference is NaN.
    const Case cases[] = {
        {1.0f, 1.0f + 1e-7f, true},
        {1.0f, 1.00001f, false},
        {0.0f, 0.0f, true},
        {0.0f, 1e-38f, true},
        {0.0f, 1e-30f, false},
        {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2.0f, false},
        {-3.0f, 3.0f, false},
        {Mathf::Infinity, Mathf::Infinity, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.same) << c.a << " vs " << c.b;
        // Swapping the arguments must not change the answer, so the allowance cannot depend on
        // just one of them.
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.same) << c.b << " vs " << c.a;
    }
}

TEST(MathfTest, SmoothStepEasesInAndOut) {
    EXPECT_EQ(Mathf::SmoothStep(2, 4, 0), 2.0f);
    EXPECT_EQ(Mathf::SmoothStep(2, 4, 1), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(2, 4, 0.5f), 3.0f);
    // t is limited before the curve is applied; the cubic would turn back outside 0 to 1.
    EXPECT_EQ(Mathf::SmoothStep(2, 4, -3), 2.0f);
    EXPECT_EQ(Mathf::SmoothStep(2, 4, 9), 4.0f);
    // The cubic 3t² - 2t³ gives about 0.0003 here, where a straight line would give 0.01.
    EXPECT_LT(Mathf::SmoothStep(0, 1, 0.01f), 0.001f);  // flat at the ends
    EXPECT_GT(Mathf::SmoothStep(0, 1, 0.99f), 0.999f);
}

TEST(MathfTest, SmoothDampReachesTheTargetFromEitherSideWithoutOvershoot) {
    struct Case {
        float from, to, smoothTime;
    };
    // Rising and falling targets, a path through zero, a gap of 0.001 and a smooth time of 0,
    // which must not lead to a division by zero.
    const Case cases[] = {
        {0, 10, 0.3f}, {10, 0, 0.3f}, {-5, 3, 1.0f}, {2, 2.001f, 0.05f}, {100, -100, 0.0f}};
    const float dt = 1.0f / 60.0f;
    for (const Case& c : cases) {
        float value = c.from;
        float velocity = 0.0f;
        // Multiplying by this sign lets the same two checks serve rising and falling values.
        const float direction = Mathf::Sign(c.to - c.from);
        for (int frame = 0; frame < 60 * 8; ++frame) {
            const float next =
                Mathf::SmoothDamp(value, c.to, velocity, c.smoothTime, Mathf::Infinity, dt);
            // Compared with the value from the frame before, so a single step backwards is caught
            // even if the end result is right.
            ASSERT_GE((next - value) * direction, 0.0f) << "turned back at frame " << frame;
            ASSERT_LE((next - c.to) * direction, 0.0f) << "overshot at frame " << frame;
            value = next;
        }
        EXPECT_NEAR(value, c.to, 1e-3f) << c.from << " -> " << c.to;
    }
}

TEST(MathfTest, SmoothDampRespectsMaxSpeed) {
    const float dt = 1.0f / 60.0f;
    const float maxSpeed = 5.0f;
    float value = 0.0f;
    float velocity = 0.0f;
    float fastest = 0.0f;
    // At 5 units per second the 100 units take at least 20 s. The 30 s simulated leave time for
    // easing in and for settling at the end.
    for (int frame = 0; frame < 60 * 30; ++frame) {
        const float next = Mathf::SmoothDamp(value, 100.0f, velocity, 0.5f, maxSpeed, dt);
        // No absolute value is needed, since the target lies above the start and the value rises.
        fastest = Mathf::Max(fastest, (next - value) / dt);
        value = next;
    }
    EXPECT_LE(fastest, maxSpeed * 1.01f);
    EXPECT_GT(fastest, maxSpeed * 0.95f);  // the limit is used, not just respected
    EXPECT_NEAR(value, 100.0f, 1e-2f);
}

TEST(MathfTest, SmoothDampStopsOnTheTargetOnLongFramesAndWaitsOnZeroFrames) {
    // At this speed a frame of one second would carry the value far past a target that is 1 away.
    float velocity = 400.0f;
    EXPECT_EQ(Mathf::SmoothDamp(0.0f, 1.0f, velocity, 0.05f, Mathf::Infinity, 1.0f), 1.0f);
    EXPECT_EQ(velocity, 0.0f);

    velocity = 3.0f;
    // A frame of length 0, as in a paused game, changes neither the value nor the velocity, and
    // must not divide by the frame time.
    EXPECT_EQ(Mathf::SmoothDamp(0.5f, 1.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 0.5f);
    EXPECT_EQ(velocity, 3.0f);
}

TEST(MathfTest, SmoothDampAngleGoesTheShortWay) {
    float angle = 350.0f;
    float velocity = 0.0f;
    for (int frame = 0; frame < 60 * 5; ++frame) {
        const float next =
            Mathf::SmoothDampAngle(angle, 10.0f, velocity, 0.2f, Mathf::Infinity, 1.0f / 60.0f);
        // The short way from 350 to 10 leads upwards through 360, so the angle must not fall.
        ASSERT_GE(next, angle) << "went the long way at frame " << frame;
        angle = next;
    }
    // The angle ends near 370, not 10, so the comparison has to ignore whole turns.
    EXPECT_NEAR(Mathf::DeltaAngle(angle, 10.0f), 0.0f, 1e-3f);
    EXPECT_LE(angle, 370.0f + 1e-3f);
}

TEST(MathfTest, PowersOfTwo) {
    struct Case {
        int value, closest, next;
        bool isPower;
    };
    // Ties go up: 3 lies midway between 2 and 4 and gives 4, and 1536 gives 2048 while 1535 still
    // gives 1024. Zero and negative values give 1. The highest int gives 1 << 30, the largest
    // power that fits, so there the "next" power is below the input.
    const Case cases[] = {
        {-5, 1, 1, false},
        {0, 1, 1, false},
        {1, 1, 1, true},
        {2, 2, 2, true},
        {3, 4, 4, false},
        {5, 4, 8, false},
        {6, 8, 8, false},
        {7, 8, 8, false},
        {1000, 1024, 1024, false},
        {1536, 2048, 2048, false},
        {1535, 1024, 2048, false},
        {1 << 30, 1 << 30, 1 << 30, true},
        {std::numeric_limits<int>::max(), 1 << 30, 1 << 30, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.value), c.closest) << c.value;
        EXPECT_EQ(Mathf::NextPowerOfTwo(c.value), c.next) << c.value;
        EXPECT_EQ(Mathf::IsPowerOfTwo(c.value), c.isPower) << c.value;
    }
}

TEST(PerlinNoiseTest, StaysInRangeAndVaries) {
    float lowest = 1.0f;
    float highest = 0.0f;
    // Sums are kept in double, because adding 160000 samples in float would build up visible
    // rounding error.
    double sum = 0.0;
    double sumSquares = 0.0;
    int count = 0;
    for (int i = 0; i < 400; ++i) {
        for (int j = 0; j < 400; ++j) {
            // The steps of 0.263 and 0.197 do not divide a cell evenly, so samples fall at many
            // different places within the cells, for negative and positive coordinates.
            const float x = -50.0f + static_cast<float>(i) * 0.263f;
            const float y = -30.0f + static_cast<float>(j) * 0.197f;
            const float n = Mathf::PerlinNoise(x, y);
            ASSERT_GE(n, 0.0f) << x << ", " << y;
            ASSERT_LE(n, 1.0f) << x << ", " << y;
            lowest = Mathf::Min(lowest, n);
            highest = Mathf::Max(highest, n);
            sum += n;
            sumSquares += static_cast<double>(n) * n;
            ++count;
        }
    }
    const double mean = sum / count;
    // The variance is the mean of the squares less the square of the mean.
    const double deviation = std::sqrt(sumSquares / count - mean * mean);
    EXPECT_NEAR(mean, 0.5, 0.02);
    // A function that returned 0.5 everywhere would pass the range and mean checks; the spread and
    // the two extremes below rule it out.
    EXPECT_GT(deviation, 0.05);
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);
}

TEST(PerlinNoiseTest, IsHalfAtLatticePoints) {
    // Whole numbers around the period of 256, negative ones, and 1e7, where floats have no
    // fraction left. At a lattice point the offset to the corner is zero, so its gradient adds
    // nothing and the middle value must come out exactly.
    const float coordinates[] = {0, 1, -1, 7, 255, 256, -1000, 12345, 1e7f};
    for (float x : coordinates) {
        for (float y : coordinates)
            EXPECT_EQ(Mathf::PerlinNoise(x, y), 0.5f) << x << ", " << y;
    }
}

TEST(PerlinNoiseTest, IsContinuous) {
    // The distance between neighbouring samples. Shifting the grid back by half of it puts a
    // sample and its neighbour on opposite sides of a cell border where the grid meets one.
    const float h = 1e-3f;
    float largest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        for (int j = 0; j < 300; ++j) {
            // Include points just either side of cell borders.
            const float x = -3.0f + static_cast<float>(i) * 0.02f - h * 0.5f;
            const float y = 5.0f + static_cast<float>(j) * 0.0301f - h * 0.5f;
            const float n = Mathf::PerlinNoise(x, y);
            // Steps in x and y are taken apart, so a jump across either kind of border shows up.
            largest = Mathf::Max(largest, std::fabs(Mathf::PerlinNoise(x + h, y) - n));
            largest = Mathf::Max(largest, std::fabs(Mathf::PerlinNoise(x, y + h) - n));
        }
    }
    // Over a distance of 0.001 this allows a slope of 5; a jump at a cell border would be far
    // larger.
    EXPECT_LT(largest, 0.005f);
    // Guards against a constant function, which would be perfectly continuous.
    EXPECT_GT(largest, 0.0f);
}

TEST(PerlinNoiseTest, RepeatsEvery256AndHandlesBadInput) {
    // These fractions are exact in binary and remain so after adding 256, so the position within
    // the cell is the same and just the cell number changes.
    for (float x : {0.375f, 17.25f, -4.5f}) {
        EXPECT_FLOAT_EQ(Mathf::PerlinNoise(x + 256.0f, 2.75f), Mathf::PerlinNoise(x, 2.75f));
        EXPECT_FLOAT_EQ(Mathf::PerlinNoise(x, 2.75f - 256.0f), Mathf::PerlinNoise(x, 2.75f));
    }
    // The same place in two neighbouring cells must differ, or the pattern would repeat from cell
    // to cell.
    EXPECT_NE(Mathf::PerlinNoise(0.5f, 0.5f), Mathf::PerlinNoise(0.5f, 1.5f));
    // NaN and infinity belong to no cell, and using them to pick one would need an undefined
    // conversion to int. They give the middle value instead.
    EXPECT_EQ(Mathf::PerlinNoise(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0.5f);
    EXPECT_EQ(Mathf::PerlinNoise(1.0f, Mathf::Infinity), 0.5f);
}

}  // namespace
}  // namespace engine
