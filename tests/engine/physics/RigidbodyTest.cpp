// Rigid bodies: forces, explosions, kinematic pushes, constraints, scale, interpolation and what
// a body does while its object is inactive.
#include <cmath>
#include <ostream>
#include <string>

#include "engine/content/ProjectSettings.h"
#include "engine/core/Destroy.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

using engine::ForceMode;
using engine::Quaternion;
using engine::Rigidbody;
using engine::RigidbodyInterpolation;
using engine::Vector3;

class PhysicsBody : public PhysicsTest {};

// With gravity off, the ball's velocity comes from nothing but what a test applies to it, so
// callers can compare it with a formula to within rounding.
Rigidbody& FloatingBall(Vector3 position, float mass) {
    Rigidbody& rb = PhysicsTest::Ball(position, 0.5f, mass, false);
    rb.useGravity = false;
    return rb;
}

struct ForceCase {
    ForceMode mode;
    float expectedSpeed;  // after one 0.02 s step, for a push of 10 on 2 kg
};

// WithParamInterface is mixed in because PhysicsTest already brings in ::testing::Test;
// TestWithParam would add that base a second time. The parameterized fixtures below follow the
// same pattern.
class PhysicsBodyForce : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(PhysicsBodyForce, EachModeChangesTheVelocityByItsOwnRule) {
    Rigidbody& rb = FloatingBall({0, 0, 0}, 2.0f);
    StepFixed(1);
    rb.AddForce({10, 0, 0}, GetParam().mode);
    // Force and Acceleration are scaled by the step's length, so the result is read after exactly
    // one step. A second step would not change the expected speeds, since a push lasts one step
    // and nothing slows the ball.
    StepFixed(1);
    EXPECT_NEAR(rb.velocity().x, GetParam().expectedSpeed, 1e-5f);
    EXPECT_NEAR(rb.velocity().y, 0.0f, 1e-6f);
}

// For the push of 10 on 2 kg the four rules give 0.1, 0.2, 5 and 10 m/s, far enough apart that
// mixing up two modes fails the 1e-5 tolerance.
INSTANTIATE_TEST_SUITE_P(
    Modes, PhysicsBodyForce,
    ::testing::Values(ForceCase{ForceMode::Force, 10.0f / 2.0f * 0.02f},  // F / m * dt
                      ForceCase{ForceMode::Acceleration, 10.0f * 0.02f},  // a * dt
                      ForceCase{ForceMode::Impulse, 10.0f / 2.0f},        // J / m
                      ForceCase{ForceMode::VelocityChange, 10.0f}));      // dv

struct ExplosionCase {
    Vector3 body;
    // Passed as an impulse, so the resulting speed is this times the falloff, divided by the mass.
    float strength;
    // Zero means no limit and no falloff rather than an explosion that reaches nothing.
    float radius;
    // Metres by which the origin is lowered when the push direction is worked out; the distance
    // used for the falloff ignores it.
    float upwards;
    float mass;
};

class PhysicsBodyExplosion : public PhysicsTest,
                             public ::testing::WithParamInterface<ExplosionCase> {};

TEST_P(PhysicsBodyExplosion, ImpulseFallsOffWithDistanceAndTiltsUpwards) {
    const ExplosionCase& c = GetParam();
    Rigidbody& rb = FloatingBall(c.body, c.mass);
    StepFixed(1);
    const Vector3 origin(0, 0, 0);
    // No step follows before the velocity is read, so the impulse has to show in it at once.
    rb.AddExplosionForce(c.strength, origin, c.radius, c.upwards, ForceMode::Impulse);
    const float distance = Vector3::Distance(c.body, origin);
    // Left at its default for a body beyond the radius, where the expected change is zero.
    Vector3 expected;
    if (c.radius <= 0.0f || distance <= c.radius) {
        const float falloff = c.radius > 0.0f ? 1.0f - distance / c.radius : 1.0f;
        // The direction runs from the lowered origin. For the body at (2, 0, 0) with upwards 1 it
        // is (2, 1, 0) normalized; the falloff is still 1 - 2/5 = 0.6, so 10 on 1 kg gives 6 m/s,
        // split into about 5.37 along x and 2.68 along y.
        const Vector3 dir = (c.body - (origin - Vector3::Up() * c.upwards)).Normalized();
        expected = dir * (c.strength * falloff / c.mass);
    }
    EXPECT_NEAR(rb.velocity().x, expected.x, 1e-4f);
    EXPECT_NEAR(rb.velocity().y, expected.y, 1e-4f);
    EXPECT_NEAR(rb.velocity().z, expected.z, 1e-4f);
}

// In the last case the body lies 1 m below the explosion and the modifier lowers the origin by the
// same 1 m, so the push is purely sideways: the distance is 1.414, the falloff 0.529, and 15 *
// 0.529 / 4 gives about 1.98 m/s towards -x.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsBodyExplosion,
    ::testing::Values(ExplosionCase{{2, 0, 0}, 10, 5, 0, 2},  // 3 m/s straight out
                      ExplosionCase{{2, 0, 0}, 10, 5, 1, 1},  // lifted by the modifier
                      ExplosionCase{{0, 3, 0}, 10, 2, 0, 1},  // beyond the radius: nothing
                      ExplosionCase{{0, 0, 4}, 5, 0, 0, 1},   // no radius: full strength
                      ExplosionCase{{-1, -1, 0}, 15, 3, 1, 4}));

TEST_F(PhysicsBody, KinematicBodyPushesASleepingBall) {
    Box({0, -0.5f, 0}, {30, 1, 4});
    Rigidbody& ball = Ball({0, 0.5f, 0});
    StepSeconds(3.0);
    // Asserted rather than expected, because the rest of the test says nothing about waking if the
    // ball never slept.
    ASSERT_TRUE(ball.IsSleeping());

    engine::GameObject& pusher = *engine::GameObject::Create("Pusher");
    // At y 0.6 a unit box clears the floor's top, at y 0, by 0.1 m, so it meets the ball without
    // scraping along the floor.
    pusher.transform().SetPosition({-3, 0.6f, 0});
    pusher.AddComponent<engine::BoxCollider>();
    auto* kinematic = pusher.AddComponent<Rigidbody>();
    kinematic->isKinematic = true;
    for (int i = 0; i < 150; ++i) {
        // Each target is taken from where the body stands now, so a step must run between moves
        // for them to add up. 150 moves of 0.04 m carry it 6 m, from x -3 to 3, at 2 m/s.
        kinematic->MovePosition(kinematic->position() + Vector3(0.04f, 0, 0));
        StepFixed(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, 3.0f, 1e-3f);
    EXPECT_FALSE(ball.IsSleeping());
    // Pushed ahead of the box's front face (x 2.5 at the end), the ball never got inside it.
    EXPECT_GT(ball.position().x, 2.9f);
}

// A ball set down at rest on a slope, with and without rolling resistance. Rolling resistance
// 0.02 m holds a 0.4 m ball on slopes below atan(0.02 / 0.4) = 2.9 degrees.
struct RollCase {
    float slopeDegrees;
    // A length in metres. It is weighed against the ball's radius, so the same value holds a small
    // ball on a gentler slope than a large one.
    float rollingResistance;
    bool rolls;
};

class PhysicsBodyRolling : public PhysicsTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(PhysicsBodyRolling, RollingResistanceHoldsABallOnlyOnGentleSlopes) {
    const RollCase c = GetParam();
    engine::BoxCollider& slope = Box({0, 0, 0}, {30, 1, 4});
    slope.transform().SetRotation(Quaternion::Euler(0, 0, c.slopeDegrees));
    const float a = c.slopeDegrees * 3.14159265f / 180.0f;
    // The slab's up axis after turning by a about Z. The +x end is raised, so a ball let go rolls
    // towards -x.
    const Vector3 normal(-std::sin(a), std::cos(a), 0);
    // The slab's surface is 0.5 m from its centre along the normal and the radius is 0.4 m, so 0.9
    // m sets the ball down just touching, with no drop that could start it moving.
    Rigidbody& ball = Ball(normal * 0.9f, 0.4f);
    ball.rollingResistance = c.rollingResistance;
    StepSeconds(2.0);
    const float moved = (ball.position() - normal * 0.9f).Magnitude();
    if (c.rolls) {
        // A solid ball rolling without slipping gains 5/7 * g * sin(slope). At 2 degrees that is
        // about 0.24 m/s², or some 0.49 m in 2 s, so 0.3 m leaves a margin even for the slowest
        // rolling case.
        EXPECT_GT(moved, 0.3f);
        EXPECT_FALSE(ball.IsSleeping());
    } else {
        EXPECT_LT(moved, 0.01f);
        // Being held is not enough: the ball must also come to rest well enough to fall asleep,
        // which takes longer than the first 2 s.
        StepSeconds(2.5);
        EXPECT_TRUE(ball.IsSleeping());
    }
}

// The first two cases share a slope and differ only in the resistance, so the resistance is what
// accounts for the ball staying put.
INSTANTIATE_TEST_SUITE_P(Slopes, PhysicsBodyRolling,
                         ::testing::Values(RollCase{2.0f, 0.02f, false},    // held
                                           RollCase{2.0f, 0.0f, true},      // rolls freely
                                           RollCase{10.0f, 0.02f, true},    // too steep to hold
                                           RollCase{0.0f, 0.02f, false}));  // level ground

// A kinematic platform left alone falls asleep with the ball resting on it; a move of the
// platform, by MovePosition or by its transform, wakes both.
class PhysicsKinematicSleep : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PhysicsKinematicSleep, AnUnmovedPlatformSleepsAndAMoveWakesItAndWhatItCarries) {
    engine::BoxCollider& box = Box({0, -0.5f, 0}, {6, 1, 4}, 0, false, "Platform");
    auto* platform = box.gameObject().AddComponent<Rigidbody>();
    platform->isKinematic = true;
    Rigidbody& ball = Ball({0, 0.5f, 0});
    // Two seconds for the platform, two more for the ball it kept awake until then.
    StepSeconds(4.5);
    ASSERT_TRUE(platform->IsSleeping());
    ASSERT_TRUE(ball.IsSleeping());
    // True moves the platform through the body, false through the transform. Both raise it by the
    // same 0.1 m, so the checks below hold for either.
    if (GetParam()) {
        platform->MovePosition({0, -0.4f, 0});
    } else {
        box.transform().SetPosition({0, -0.4f, 0});
    }
    StepFixed(1);
    EXPECT_FALSE(platform->IsSleeping());
    EXPECT_FALSE(ball.IsSleeping());
    // Three seconds cover the platform's own two but not the two more the ball needs after it, so
    // sleep is checked here for the platform alone.
    StepSeconds(3.0);
    EXPECT_TRUE(platform->IsSleeping());
    // The platform's top is now at -0.4 + 0.5 = 0.1, and the ball's radius of 0.5 puts its centre
    // at 0.6: it was carried up, neither left behind nor sunk in.
    EXPECT_NEAR(ball.position().y, 0.6f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Moves, PhysicsKinematicSleep, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "MovePosition" : "Transform");
                         });

// What a ball asleep on another body does when that body goes away. Bullet leaves a sleeper
// asleep when what it rests on leaves the world, so it would hang in the air.
enum class Removal {
    DestroyObject,
    DeactivateObject,
    DestroyCollider,
    DestroyRigidbody,
    LayerKeptApart
};

struct RemovalCase {
    const char* name;
    // Chooses between a block standing on the floor and a platform hanging in the air, and with
    // that how far the ball can fall: 1 m or 3.5 m.
    bool kinematicBelow;
    Removal removal;
    // False where a collider is left behind in the same place, so the ball must stay where it is.
    bool falls;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RemovalCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RemovalCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsBodyRemoval : public PhysicsTest, public ::testing::WithParamInterface<RemovalCase> {
protected:
    // The layer cases change project-wide settings, which would otherwise carry over into later
    // tests. In the destructor the reset also happens when an ASSERT ends a test early.
    ~PhysicsBodyRemoval() override { engine::ProjectSettings::Reset(); }
};

TEST_P(PhysicsBodyRemoval, ABallAsleepOnABodyFallsWhenTheBodyGoes) {
    const RemovalCase& c = GetParam();
    Box({0, -3.5f, 0}, {10, 1, 4}, 0, false, "Floor");
    // A block on the floor, or a platform held in the air.
    engine::BoxCollider& block =
        Box({0, c.kinematicBelow ? 0.0f : -2.5f, 0}, {2, 1, 2}, 0, false, "Below");
    auto* below = block.gameObject().AddComponent<Rigidbody>();
    below->isKinematic = c.kinematicBelow;
    below->constraints = kPlanar;
    // One metre above the block's centre is half the block's height plus the ball's radius, so the
    // ball starts in contact: at y -1.5 over the block, at 1 over the platform.
    Rigidbody& ball = Ball({0, block.transform().position().y + 1.0f, 0});
    // A kinematic keeps what rests on it awake until it sleeps itself (2 s), then 2 s more.
    StepSeconds(5.0);
    ASSERT_TRUE(below->IsSleeping());
    ASSERT_TRUE(ball.IsSleeping());
    const float rest = ball.position().y;
    // After this switch the test uses just the ball, the case and the saved height, because block
    // and below may refer to something destroyed.
    switch (c.removal) {
        case Removal::DestroyObject:
            engine::Destroy(block.gameObject());
            break;
        case Removal::DeactivateObject:
            block.gameObject().SetActive(false);
            break;
        case Removal::DestroyCollider:
            engine::Destroy(block);
            break;
        case Removal::DestroyRigidbody:
            engine::Destroy(*below);
            break;
        case Removal::LayerKeptApart:
            // The layers are set apart while the block is still on its old one, so the change of
            // layer on the next line is what parts it from the ball.
            engine::ProjectSettings::SetLayersCollide(0, 12, false);
            block.gameObject().SetLayer(12);
            break;
    }
    StepFixed(3);
    if (c.falls) {
        // Three steps of free fall give about 0.59 m/s and 2.4 cm. Two steps already give 0.39 m/s
        // and 1.2 cm, so a fall that begins one step late still passes, while a ball hanging
        // asleep does not.
        EXPECT_LT(ball.velocity().y, -0.15f);
        EXPECT_LT(ball.position().y, rest - 0.004f);
    } else {
        EXPECT_NEAR(ball.position().y, rest, 1e-3f);
    }
    StepSeconds(2.0);
    // The floor's top is at -3, so a fallen ball rests at -2.5. The longer fall, 3.5 m from the
    // platform's height, takes about 0.85 s, well within the two seconds.
    EXPECT_NEAR(ball.position().y, c.falls ? -2.5f : rest, 0.02f) << "it lands where it should";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PhysicsBodyRemoval,
    ::testing::Values(
        RemovalCase{"DynamicDestroyed", false, Removal::DestroyObject, true},
        RemovalCase{"DynamicDeactivated", false, Removal::DeactivateObject, true},
        // The body stays, with nothing to stand on.
        RemovalCase{"DynamicLosesItsCollider", false, Removal::DestroyCollider, true},
        // Its collider stays behind as scenery and still holds the ball.
        RemovalCase{"DynamicLosesItsRigidbody", false, Removal::DestroyRigidbody, false},
        RemovalCase{"KinematicDestroyed", true, Removal::DestroyObject, true},
        RemovalCase{"KinematicDeactivated", true, Removal::DeactivateObject, true},
        RemovalCase{"KinematicLosesItsCollider", true, Removal::DestroyCollider, true},
        RemovalCase{"KinematicLosesItsRigidbody", true, Removal::DestroyRigidbody, false},
        // Moved to a layer the ball's does not meet.
        RemovalCase{"DynamicOnALayerKeptApart", false, Removal::LayerKeptApart, true},
        RemovalCase{"KinematicOnALayerKeptApart", true, Removal::LayerKeptApart, true}),
    [](const ::testing::TestParamInfo<RemovalCase>& p) { return std::string(p.param.name); });

TEST_F(PhysicsBody, SettingTheVelocityABodyHasWakesNothing) {
    Box({0, -0.5f, 0}, {30, 1, 4});
    Rigidbody& ball = Ball({0, 0.5f, 0});
    StepSeconds(3.0);
    ASSERT_TRUE(ball.IsSleeping());
    // The writes are repeated with a step after each, so a wake that shows just after a write or
    // only once the world steps would both be caught.
    for (int i = 0; i < 10; ++i) {
        ball.SetVelocity({0, 0, 0});
        ball.SetAngularVelocity({0, 0, 0});
        StepFixed(1);
    }
    EXPECT_TRUE(ball.IsSleeping());
    ball.SetVelocity({1, 0, 0});
    // Checked before any step: a velocity that differs from the present one wakes the body
    // straight away.
    EXPECT_FALSE(ball.IsSleeping());
}

struct ScaleCase {
    const char* shape;
    float restHeight;  // centre above the floor at scale 1
};

class PhysicsBodyScale : public PhysicsTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(PhysicsBodyScale, DoublingTheScaleDoublesTheShape) {
    Box({0, -0.5f, 0}, {30, 1, 4});
    engine::GameObject& go = *engine::GameObject::Create("Body");
    go.transform().SetPosition({0, GetParam().restHeight + 0.05f, 0});
    const std::string shape = GetParam().shape;
    if (shape == "sphere") go.AddComponent<engine::SphereCollider>();
    if (shape == "box") go.AddComponent<engine::BoxCollider>();
    if (shape == "capsule") go.AddComponent<engine::CapsuleCollider>();
    auto* rb = go.AddComponent<Rigidbody>();
    // Without frozen rotation the capsule could topple and lie on its side, and its resting height
    // would no longer measure its length.
    rb->constraints = engine::RigidbodyConstraints::FreezeRotation |
                      engine::RigidbodyConstraints::FreezePositionZ;
    StepSeconds(2.0);
    const float before = rb->position().y;
    EXPECT_NEAR(before, GetParam().restHeight, 0.02f);
    // The shape grows about its centre, so its lower half now reaches into the floor: a sphere
    // resting at 0.5 gets radius 1 and its bottom goes to about -0.5. The body has to be pushed
    // out until its centre is at 1.
    go.transform().SetLocalScale({2, 2, 2});
    StepSeconds(2.0);
    // Compared with the measured height rather than the nominal one, so a small resting offset at
    // scale 1 is not counted as a scaling error.
    EXPECT_NEAR(rb->position().y, 2.0f * before, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PhysicsBodyScale,
                         ::testing::Values(ScaleCase{"sphere", 0.5f}, ScaleCase{"box", 0.5f},
                                           ScaleCase{"capsule", 1.0f}));

TEST_F(PhysicsBody, PlanarConstraintsHoldDepthAndTurnOnlyAboutZ) {
    // A slab tilted about X and Y pushes whatever lands on it sideways and out of the plane.
    engine::BoxCollider& slab = Box({0, -1, 2}, {8, 1, 8});
    slab.transform().SetRotation(Quaternion::Euler(25, 30, 10));
    Rigidbody& ball = Ball({0, 2, 2});
    for (int i = 0; i < 100; ++i) {
        // Pushes straight along the locked axis on each step, and the torque below turns about
        // both locked axes, so the constraints are tested against applied loads as well as
        // contacts.
        ball.AddForce({0, 0, 30});
        ball.AddTorque({5, 5, 0.5f});
        StepFixed(1);
        // Exact equality on purpose: the locked axis must not drift even by rounding. ASSERT ends
        // the test at the first step that breaks this.
        ASSERT_EQ(ball.position().z, 2.0f);
        const Vector3 forward = ball.rotation() * Vector3::Forward();
        // A turn about Z leaves the forward axis where it is, so a drop in its z can only come
        // from turning about X or Y.
        ASSERT_NEAR(forward.z, 1.0f, 1e-5f);
        ASSERT_EQ(ball.angularVelocity().x, 0.0f);
        ASSERT_EQ(ball.angularVelocity().y, 0.0f);
    }
    // It did roll off the slab, turning about Z.
    EXPECT_GT(std::fabs(ball.position().x), 0.5f);
    // The y of the turned right axis is the sine of the turn about Z, so 0.05 asks for about 3
    // degrees away from level.
    EXPECT_GT(std::fabs((ball.rotation() * Vector3::Right()).y), 0.05f);
}

class PhysicsBodyInterpolation : public PhysicsTest,
                                 public ::testing::WithParamInterface<RigidbodyInterpolation> {};

TEST_P(PhysicsBodyInterpolation, RenderedPoseMovesEveryFrameWhileThePhysicsPoseStaysExact) {
    Rigidbody& rb = FloatingBall({0, 0, 0}, 1.0f);
    rb.interpolation = GetParam();
    rb.SetVelocity({3, 0, 0});
    // Six frames at 60 a second are 0.1 s, or five fixed steps, so the poses being compared come
    // from a body already under way.
    h_.Step(6);
    float last = rb.transform().position().x;
    for (int frame = 0; frame < 30; ++frame) {
        h_.Step(1);
        const float shown = rb.transform().position().x;
        // A frame is shorter than a 0.02 s step, so in some frames this does not change. The small
        // amount added before fmod below keeps a value just under a multiple, such as 0.29999,
        // from giving a remainder near 0.06.
        const float simulated = rb.position().x;
        // The simulated pose is always a whole number of 0.06 m steps.
        EXPECT_NEAR(std::fmod(simulated + 1e-4f, 0.06f), 0.0f, 2e-4f);
        switch (GetParam()) {
            case RigidbodyInterpolation::None:
                EXPECT_EQ(shown, simulated);
                break;
            // The rendered pose lies between the last two simulated ones, so it trails the body by
            // at most one step's travel, 0.06 m, yet advances an even 0.05 m a frame.
            case RigidbodyInterpolation::Interpolate:
                EXPECT_NEAR(shown - last, 3.0f / 60.0f, 1e-4f) << "frame " << frame;
                EXPECT_LE(shown, simulated + 1e-5f);
                EXPECT_GE(shown, simulated - 0.06f - 1e-5f);
                break;
            // The rendered pose runs ahead of the last simulated one by the time since that step,
            // which is less than a whole step, hence the strict upper bound.
            case RigidbodyInterpolation::Extrapolate:
                EXPECT_NEAR(shown - last, 3.0f / 60.0f, 1e-4f) << "frame " << frame;
                EXPECT_GE(shown, simulated - 1e-5f);
                EXPECT_LT(shown, simulated + 0.06f);
                break;
        }
        last = shown;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PhysicsBodyInterpolation,
                         ::testing::Values(RigidbodyInterpolation::None,
                                           RigidbodyInterpolation::Interpolate,
                                           RigidbodyInterpolation::Extrapolate));

TEST_F(PhysicsBody, BodyOnAnInactiveObjectDoesNotMoveAndItsCollidersAreGone) {
    Rigidbody& ball = Ball({0, 5, 0});
    StepFixed(5);
    ball.gameObject().SetActive(false);
    const Vector3 parked = ball.transform().position();
    StepSeconds(1.0);
    EXPECT_EQ(ball.transform().position(), parked);
    engine::RaycastHit hit;
    EXPECT_FALSE(engine::Physics::Raycast({-5, parked.y, 0}, {1, 0, 0}, hit));

    ball.gameObject().SetActive(true);
    // No step runs between activation and this ray, so the collider has to be back in the world as
    // soon as the object is active.
    EXPECT_TRUE(engine::Physics::Raycast({-5, parked.y, 0}, {1, 0, 0}, hit));
    StepFixed(10);
    // Ten steps from rest cover about 0.2 m, so the check passes whether or not the ball kept the
    // speed it had when it was parked.
    EXPECT_LT(ball.transform().position().y, parked.y - 0.1f) << "it falls on where it left off";
}

TEST_F(PhysicsBody, DisablingTheColliderUnderABallLetsItFall) {
    engine::BoxCollider& floor = Box({0, -0.5f, 0}, {10, 1, 4});
    Rigidbody& ball = Ball({0, 0.5f, 0});
    // One second is too short for the ball to fall asleep, so this covers an awake ball losing its
    // support, unlike the removal cases above.
    StepSeconds(1.0);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.01f);
    floor.SetEnabled(false);
    StepSeconds(0.5);
    EXPECT_LT(ball.position().y, -0.5f);
    floor.SetEnabled(true);
    engine::RaycastHit hit;
    // By now the ball has dropped about 1.2 m and its top is below the floor's, so a ray from
    // above meets the floor first if the collider is back.
    ASSERT_TRUE(engine::Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.0f));
    EXPECT_EQ(hit.collider, &floor);
}

TEST_F(PhysicsBody, MovingTheTransformMovesTheBody) {
    Rigidbody& ball = FloatingBall({0, 0, 0}, 1.0f);
    ball.SetVelocity({1, 0, 0});
    StepFixed(3);
    ball.transform().SetPosition({10, 4, 0});
    StepFixed(1);
    // The step carries on from the new place at the old velocity: 10 + 1 * 0.02 = 10.02. The jump
    // itself must not be taken for speed, which the last check confirms.
    EXPECT_NEAR(ball.position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(ball.position().y, 4.0f, 1e-5f);
    EXPECT_NEAR(ball.velocity().x, 1.0f, 1e-5f);
}

TEST_F(PhysicsBody, CollidersOnChildrenMakeOneBodyWithItsCentreOfMassBetweenThem) {
    engine::GameObject& root = *engine::GameObject::Create("Body");
    root.transform().SetPosition({0, 10, 0});
    // The body is added before there are any colliders, so it has to take in those that appear on
    // its children later.
    auto* rb = root.AddComponent<Rigidbody>();
    rb->useGravity = false;
    engine::GameObject& big = *engine::GameObject::Create("Big", &root.transform());
    big.AddComponent<engine::SphereCollider>()->radius = 1.0f;
    engine::GameObject& small = *engine::GameObject::Create("Small", &root.transform());
    small.transform().SetLocalPosition({3, 0, 0});
    small.AddComponent<engine::BoxCollider>();
    StepFixed(1);
    // Mass follows volume: a unit sphere and a unit cube.
    const float sphere = 4.0f / 3.0f * 3.14159265f;
    // The mean of the two centres weighted by volume: (0 * 4.19 + 3 * 1) / 5.19, about 0.578.
    EXPECT_NEAR(rb->worldCenterOfMass().x, 3.0f / (sphere + 1.0f), 1e-3f);
    EXPECT_EQ(small.GetComponent<engine::BoxCollider>()->attachedRigidbody(), rb);

    rb->SetVelocity({0, 1, 0});
    StepFixed(50);
    // Fifty steps at 1 m/s raise the body by 1 m. The child's x staying at 3 shows that the
    // compound did not start to spin about its off-centre mass.
    EXPECT_NEAR(small.transform().position().y, 11.0f, 1e-3f);
    EXPECT_NEAR(small.transform().position().x, 3.0f, 1e-3f);
}

// Moves its target's transform once, from Update, the way game code places an object.
class PlaceInUpdate : public engine::Behaviour {
public:
    engine::Ref<Rigidbody> target;
    Vector3 to;
    bool done = false;
    void Update() override {
        // An unset target leaves done false, so a later frame tries again. Once placed, the object
        // is left alone; writing the pose every frame would hold the ball up and hide whether it
        // falls.
        if (done || !target) return;
        target->transform().SetPosition(to);
        done = true;
    }
};

// Interpolated bodies get their rendered poses written after Update; that must not swallow a
// pose another, sleeping, body was given in the same frame.
TEST_P(PhysicsBodyInterpolation, APoseWrittenInUpdateMovesASleepingBodyBesideAnInterpolatedOne) {
    Box({0, -0.5f, 0}, {30, 1, 4});
    Rigidbody& resting = Ball({0, 0.5f, 0});
    Rigidbody& moving = FloatingBall({5, 3, 0}, 1.0f);
    moving.interpolation = GetParam();
    moving.SetVelocity({0.5f, 0, 0});
    StepSeconds(3.0);
    ASSERT_TRUE(resting.IsSleeping());
    // The moving body must be awake, since it is the writing of its rendered pose that could hide
    // the other body's new one.
    ASSERT_FALSE(moving.IsSleeping());
    auto* placer = h_.Create("Placer").AddComponent<PlaceInUpdate>();
    placer->target = &resting;
    placer->to = {-4, 3, 0};
    StepSeconds(0.5);
    EXPECT_NEAR(resting.position().x, -4.0f, 1e-3f);
    // Half a second of falling covers about 1.2 m, so a ball that woke is near y 1.8, still above
    // the floor, while one moved without waking would remain at 3.
    EXPECT_LT(resting.position().y, 2.5f) << "it falls from where it was put";
    // No interpolation is set on this body, so its transform and its simulated pose must agree
    // exactly.
    EXPECT_EQ(resting.transform().position(), resting.position());
}

}  // namespace
}  // namespace physicstest
