// Trigger-enter and contact-begin notifications: who receives them, how often, and what a contact
// carries; and the layer collision matrix.
#include "engine/content/ProjectSettings.h"
#include "engine/core/Destroy.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

using engine::Rigidbody;
using engine::Vector3;

class PhysicsContact : public PhysicsTest {};

// Gravity is off, so the ball flies in a straight line at the given velocity until it touches
// something, and meeting times follow from distance over speed.
Rigidbody& Drifting(Vector3 position, Vector3 velocity, float radius = 0.5f) {
    Rigidbody& rb = PhysicsTest::Ball(position, radius, 1.0f, true);
    rb.useGravity = false;
    rb.SetVelocity(velocity);
    return rb;
}

TEST_F(PhysicsContact, TriggerReportsOneEnterPerEntryToBothSides) {
    engine::BoxCollider& zone = Box({0, 0, 0}, {2, 2, 2}, 0, true, "Zone");
    auto* zoneListener = zone.gameObject().AddComponent<Listener>();
    Rigidbody& ball = Ball({-4, 0, 0});
    // Kinematic, so the ball goes where MovePosition sends it and neither gravity nor contacts
    // shift it off the path.
    ball.isKinematic = true;
    auto* ballListener = ball.gameObject().AddComponent<Listener>();
    // In, linger, out, in again, out: two entries.
    const float path[] = {-4, -2, 0, 0, 0, 0, 0, 2, 4, 4, 0, 0, 0, 4};
    // The zone spans x -1 to 1 and the ball's radius is 0.5, so they overlap while |x| is below
    // 1.5: of the waypoints, only those at 0. Three steps at each point make the first stay many
    // steps long, so an enter repeated per step would push the count past 2.
    for (const float x : path) {
        ball.MovePosition({x, 0, 0});
        StepFixed(3);
    }
    EXPECT_EQ(zoneListener->triggerEnters, 2);
    EXPECT_EQ(ballListener->triggerEnters, 2);
    // Stops the test before front() is called on an empty vector, which is undefined behaviour.
    ASSERT_FALSE(zoneListener->triggerOthers.empty());
    EXPECT_EQ(zoneListener->triggerOthers.front(), ball.GetComponent<engine::SphereCollider>());
    EXPECT_EQ(ballListener->triggerOthers.front(), &zone);
    EXPECT_EQ(zoneListener->collisionEnters, 0);
}

// One meeting between ball A and a wall or a second ball. The expected relative velocity is
// velocityA - velocityB in both kinds, so a wall case must leave velocityB at zero.
struct ApproachCase {
    Vector3 velocityA;
    Vector3 velocityB;  // the second ball's; a static wall when zero and wall is set
    bool wall;
};

class PhysicsContactSpeed : public PhysicsTest,
                            public ::testing::WithParamInterface<ApproachCase> {};

TEST_P(PhysicsContactSpeed, RelativeVelocityIsTheApproachSpeed) {
    const ApproachCase& c = GetParam();
    Rigidbody& a = Drifting({-3, 0, 0}, c.velocityA);
    auto* listener = a.gameObject().AddComponent<Listener>();
    Listener* other = nullptr;
    if (c.wall) {
        other = Box({2, 0, 0}, {1, 4, 4}).gameObject().AddComponent<Listener>();
    } else {
        other = Drifting({3, 0, 0}, c.velocityB).gameObject().AddComponent<Listener>();
    }
    // Long enough for the slowest case: at 2 m/s the ball covers the 4 m from x -3 to touching the
    // wall's face, with its centre at x 1, in 2 s. The ball pairs close a 5 m gap at 5 m/s in 1 s.
    StepSeconds(3.0);
    ASSERT_EQ(listener->collisionEnters, 1);
    ASSERT_EQ(other->collisionEnters, 1);
    const Vector3 expected = c.velocityA - c.velocityB;
    const engine::Collision& seenByA = listener->collisions.front();
    EXPECT_NEAR(seenByA.relativeVelocity.Magnitude(), expected.Magnitude(),
                0.02f * expected.Magnitude());
    // The magnitude alone would accept a flipped vector; the dot product fixes the sign as the
    // receiver's velocity minus the other's. The other party must see the same x negated.
    EXPECT_GT(Vector3::Dot(seenByA.relativeVelocity, expected), 0.0f);
    EXPECT_NEAR(other->collisions.front().relativeVelocity.x, -seenByA.relativeVelocity.x, 1e-5f);
    ASSERT_GT(seenByA.contactCount(), 0);
    // The normal points from the other party towards the receiver: back along -x here.
    EXPECT_LT(seenByA.GetContact(0).normal.x, -0.99f);
    if (c.wall) {
        // The wall is centred at x 2 and 1 thick, so its near face is at 2 - 0.5 = 1.5.
        EXPECT_NEAR(seenByA.GetContact(0).point.x, 1.5f, 0.1f);
    }
    EXPECT_EQ(seenByA.collider, other->gameObject().GetComponent<engine::Collider>());
    EXPECT_EQ(seenByA.gameObject, &other->gameObject());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsContactSpeed,
    ::testing::Values(ApproachCase{{4, 0, 0}, {0, 0, 0}, true},       // into a static wall
                      ApproachCase{{3, 0, 0}, {-2, 0, 0}, false},     // head on
                      ApproachCase{{6, 0, 0}, {1, 0, 0}, false},      // catching up
                      ApproachCase{{2, 0.5f, 0}, {0, 0, 0}, true}));  // at an angle

// The body sits on the root and the collider on its child, so one landing concerns two objects.
// Each must hear of it once: neither left out, nor told twice because both belong to the same
// body.
TEST_F(PhysicsContact, ContactGoesToTheColliderObjectAndTheBodyObjectOnce) {
    engine::GameObject& root = *engine::GameObject::Create("Body");
    root.transform().SetPosition({0, 3, 0});
    auto* rb = root.AddComponent<Rigidbody>();
    rb->constraints = kPlanar;
    auto* rootListener = root.AddComponent<Listener>();
    engine::GameObject& shell = *engine::GameObject::Create("Shell", &root.transform());
    shell.AddComponent<engine::SphereCollider>();
    auto* shellListener = shell.AddComponent<Listener>();
    Box({0, -0.5f, 0}, {10, 1, 4});
    StepSeconds(3.0);
    EXPECT_EQ(rootListener->collisionEnters, 1);
    EXPECT_EQ(shellListener->collisionEnters, 1);
    ASSERT_EQ(shellListener->collisions.size(), 1u);
    // The other party is the floor, which has a collider but no Rigidbody.
    EXPECT_EQ(shellListener->collisions.front().rigidbody, nullptr);
    EXPECT_NEAR(shellListener->collisions.front().GetContact(0).normal.y, 1.0f, 1e-3f);
}

// Destroys the other party of its first contact at once.
class Destroyer : public engine::Behaviour {
public:
    // The other object is gone before this callback returns, so whatever delivers the contact must
    // not go on to call that object's components.
    void OnCollisionEnter(const engine::Collision& c) override {
        engine::DestroyImmediate(c.gameObject);
    }
};

// Both balls carry a Destroyer, so whichever is told first removes the other. Exactly one must be
// left; which one is not fixed.
TEST_F(PhysicsContact, APartyDestroyedByTheFirstCallbackGetsNone) {
    Rigidbody& a = Drifting({-3, 0, 0}, {4, 0, 0});
    a.gameObject().SetName("A");
    a.gameObject().AddComponent<Destroyer>();
    Rigidbody& b = Drifting({3, 0, 0}, {-4, 0, 0});
    b.gameObject().SetName("B");
    b.gameObject().AddComponent<Destroyer>();
    StepSeconds(2.0);
    // Survival is looked up by name because one of the references a and b now refers to a
    // destroyed object.
    const bool aLeft = engine::GameObject::Find("A") != nullptr;
    const bool bLeft = engine::GameObject::Find("B") != nullptr;
    EXPECT_NE(aLeft, bLeft);
}

struct MatrixCase {
    int layerA;
    int layerB;
    bool collide;
};

class PhysicsContactMatrix : public PhysicsTest, public ::testing::WithParamInterface<MatrixCase> {
protected:
    // The layer matrix is static state that outlives the fixture, so it is put back here, even
    // after a failed assertion, to keep later tests unaffected.
    ~PhysicsContactMatrix() override { engine::ProjectSettings::Reset(); }
};

TEST_P(PhysicsContactMatrix, LayersTheMatrixKeepsApartPassThroughEachOther) {
    // Both bans are set for every case, so the colliding pairs also show that a ban stays within
    // its pair: 8 with 8 and 10 with 8 still collide. The 9, 8 case shows that argument order does
    // not matter.
    engine::ProjectSettings::SetLayersCollide(8, 9, false);
    engine::ProjectSettings::SetLayersCollide(10, 10, false);
    Box({0, -0.5f, 0}, {10, 1, 4}, GetParam().layerB);
    Rigidbody& ball = Ball({0, 1, 0});
    ball.gameObject().SetLayer(GetParam().layerA);
    StepSeconds(1.5);
    if (GetParam().collide) {
        EXPECT_NEAR(ball.position().y, 0.5f, 0.02f);
    } else {
        // The floor fills y -1 to 0, so a ball of radius 0.5 centred below -2 is fully through it.
        EXPECT_LT(ball.position().y, -2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, PhysicsContactMatrix,
                         ::testing::Values(MatrixCase{0, 0, true}, MatrixCase{8, 9, false},
                                           MatrixCase{9, 8, false}, MatrixCase{8, 8, true},
                                           MatrixCase{10, 10, false}, MatrixCase{10, 8, true}));

// What can take a floor away from under a ball that sleeps on it, without touching the ball or
// the floor's collider: each must reach the physics world at the next step.
enum class FloorChange { MatrixSeparates, ParentMoves, ParentScales, Reparented };

class PhysicsContactFloorChange : public PhysicsTest,
                                  public ::testing::WithParamInterface<FloorChange> {
protected:
    ~PhysicsContactFloorChange() override { engine::ProjectSettings::Reset(); }
};

TEST_P(PhysicsContactFloorChange, ASleepingBallFallsWhenItsFloorIsTakenAway) {
    engine::GameObject& holder = *engine::GameObject::Create("Holder");
    engine::GameObject& elsewhere = *engine::GameObject::Create("Elsewhere");
    elsewhere.transform().SetPosition({40, 0, 0});
    engine::BoxCollider& floor = Box({0, -0.5f, 0}, {4, 1, 4}, 12);
    floor.transform().SetParent(&holder.transform());
    Rigidbody& ball = Ball({0, 0.5f, 0});
    StepSeconds(3.0);
    // The cases are about waking a sleeper; a ball still awake would fall anyway and prove
    // nothing.
    ASSERT_TRUE(ball.IsSleeping());
    ASSERT_NEAR(ball.position().y, 0.5f, 0.02f);

    switch (GetParam()) {
        case FloorChange::MatrixSeparates:
            engine::ProjectSettings::SetLayersCollide(0, 12, false);
            break;
        case FloorChange::ParentMoves:
            holder.transform().SetPosition({10, 0, 0});
            break;
        case FloorChange::ParentScales:
            // The scale narrows the floor to 4 * 0.05 = 0.2, which alone would leave a strip under
            // the ball's centre. Moving the holder by 0.5 puts that strip at x 0.4 to 0.6, off to
            // one side, so the ball drops and slips past its edge.
            holder.transform().SetLocalScale({0.05f, 1, 1});
            holder.transform().SetPosition({0.5f, 0, 0});
            break;
        case FloorChange::Reparented:
            // False keeps the local position, so the floor jumps with its new parent to x 40.
            // Keeping the world position would leave it under the ball.
            floor.transform().SetParent(&elsewhere.transform(), false);
            break;
    }
    StepSeconds(1.0);
    EXPECT_LT(ball.position().y, -1.0f);
}

INSTANTIATE_TEST_SUITE_P(Changes, PhysicsContactFloorChange,
                         ::testing::Values(FloorChange::MatrixSeparates, FloorChange::ParentMoves,
                                           FloorChange::ParentScales, FloorChange::Reparented));

}  // namespace
}  // namespace physicstest
