// The mesh collider following the dug sand: balls fall into what is dug under them, roll along
// trenches without hopping on the triangles' edges, and stop where the sand is undug.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/Destroy.h"
#include "engine/core/Engine.h"
#include "engine/core/Mathf.h"
#include "engine/core/Ref.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "testing/SandGrid.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

using engine::Rigidbody;
using engine::Vector2;
using engine::Vector3;

// Records the highest upward speed of a body at the start of each fixed step.
class RiseProbe : public engine::Behaviour {
public:
    engine::Ref<Rigidbody> body;
    float maxRise = -1e9f;
    int samples = 0;
    void FixedUpdate() override {
        if (Rigidbody* rb = body.get()) {
            maxRise = std::max(maxRise, rb->velocity().y);
            ++samples;
        }
    }
};

class PhysicsSandTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PhysicsSandTest, BallInHoleFallsAtTheNextStepWhenTheSandUnderItIsDug) {
    const bool hinted = GetParam();
    testkit::SandGrid sand(129, 20.0f);
    sand.DigAndUpload({0, 0}, {0, 0}, 1.4f, hinted);
    Rigidbody& ball = Ball({0, -0.4f, 2});
    StepSeconds(3.0);
    const float rest = ball.position().y;
    ASSERT_TRUE(ball.IsSleeping()) << "the ball should have come to rest in the hole";
    EXPECT_LT(rest, -0.5f);
    EXPECT_GT(rest, -1.2f);

    // The game digs in the frame and hands the mesh over once; the next step must see it.
    sand.DigAndUpload({0, 0}, {0, -6}, 1.4f, hinted);
    StepFixed(1);
    EXPECT_LT(ball.velocity().y, -0.1f);
    StepSeconds(1.0);
    EXPECT_LT(ball.position().y, rest - 2.0f);
    EXPECT_FLOAT_EQ(ball.position().z, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(FullScanAndHintedRegion, PhysicsSandTest, ::testing::Values(false, true));

TEST_F(PhysicsTest, PhysicsSandBallRollsDownASlopedTrenchAndStopsAgainstUndugSand) {
    testkit::SandGrid sand(129, 20.0f);
    sand.DigAndUpload({-7, 3}, {5, -1}, 1.4f);
    Rigidbody& ball = Ball({-7, 2.4f, 2});
    float farthest = -1e9f;
    for (int i = 0; i < 400; ++i) {
        StepFixed(1);
        farthest = std::max(farthest, ball.position().x);
    }
    // The trench ends in a round cap around (5, -1) whose lowest point at the ball's depth is
    // about 0.66 m below that centre; the undug sand beyond holds the ball there. Rolling
    // loses next to nothing, so it rocks about that point for a while.
    EXPECT_LT(farthest, 5.7f);
    for (int i = 0; i < 200; ++i) {
        StepFixed(1);
        ASSERT_NEAR(ball.position().x, 5.0f, 0.6f);
        ASSERT_NEAR(ball.position().y, -1.62f, 0.12f);
    }
    EXPECT_FLOAT_EQ(ball.position().z, 2.0f);
}

class PhysicsSandRollTest : public PhysicsTest, public ::testing::WithParamInterface<int> {};

TEST_P(PhysicsSandRollTest, BallRollingAlongALevelTrenchDoesNotHopOnTriangleEdges) {
    testkit::SandGrid sand(GetParam(), 20.0f);
    // Built flat first, so that the trench comes in through the refit.
    StepFixed(1);
    sand.DigAndUpload({-9, 0}, {9, 0}, 1.4f);
    Rigidbody& ball = Ball({-8, -0.5f, 2});
    StepSeconds(1.0);
    auto* probe = ball.gameObject().AddComponent<RiseProbe>();
    probe->body = &ball;
    ball.SetVelocity({6, 0, 0});
    ball.SetAngularVelocity({0, 0, -12});
    for (int i = 0; i < 200 && ball.position().x < 7.5f; ++i)
        StepFixed(1);
    ASSERT_GT(ball.position().x, 7.5f);
    EXPECT_GT(probe->samples, 50);
    EXPECT_LT(probe->maxRise, 0.05f);
    EXPECT_GT(ball.velocity().x, 5.7f) << "rolling should not lose speed to the edges";
}

INSTANTIATE_TEST_SUITE_P(GridSizes, PhysicsSandRollTest, ::testing::Values(65, 129, 257));

// Boxes dropped onto sand laid flat, at angles that put their corners on different triangle
// edges, on the flat and on the slope of a trench; each must come to rest and fall asleep.
TEST_F(PhysicsTest, PhysicsSandBoxesComeToRestAndSleep) {
    testkit::SandGrid sand(129, 20.0f);
    sand.object().transform().SetRotation(engine::Quaternion::Identity());
    StepFixed(1);
    sand.DigAndUpload({-9, 6}, {9, 6}, 1.4f);
    struct Case {
        Vector3 position;
        float yaw;
    };
    const Case cases[] = {{{-6, 0.6f, -4}, 0}, {{-2, 0.6f, -4}, 30},  {{2, 0.6f, -4}, 45},
                          {{6, 0.6f, -4}, 60}, {{-4, 0.6f, 4.9f}, 0}, {{3, 0.6f, 5.0f}, 20}};
    std::vector<Rigidbody*> boxes;
    for (const Case& c : cases) {
        engine::BoxCollider& box = Box(c.position, {1, 1, 1});
        box.transform().SetRotation(engine::Quaternion::Euler(0, c.yaw, 0));
        boxes.push_back(box.gameObject().AddComponent<Rigidbody>());
    }
    StepSeconds(8.0);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(boxes[i]->IsSleeping())
            << "box " << i << " moves at " << boxes[i]->velocity().Magnitude() << " m/s";
    }
}

// A 1 m box set down on sand lying flat, at each yaw, on the flat and at the foot of a trench's
// slope with its near edge on the slope; the yaws put its corners on different triangle edges.
// Each must be asleep within 3 s (the last 2 s of them still).
class PhysicsSandBoxSleep : public PhysicsTest,
                            public ::testing::WithParamInterface<std::tuple<float, bool>> {};

TEST_P(PhysicsSandBoxSleep, ABoxAtAnyYawSleepsWithinThreeSeconds) {
    const auto [yaw, onSlope] = GetParam();
    // A trench 1 m deep.
    testkit::SandGrid sand(129, 20.0f, -1.0f);
    sand.object().transform().SetRotation(engine::Quaternion::Identity());
    StepFixed(1);
    sand.DigAndUpload({-9, 6}, {9, 6}, 1.4f);
    const Vector3 at = onSlope ? Vector3(1, -0.45f, 5.5f) : Vector3(1, 0.55f, -4);
    engine::BoxCollider& box = Box(at, {1, 1, 1});
    box.transform().SetRotation(engine::Quaternion::Euler(0, yaw, 0));
    Rigidbody& body = *box.gameObject().AddComponent<Rigidbody>();
    double asleepAt = -1.0;
    for (int i = 0; i < 150 && asleepAt < 0.0; ++i) {
        StepFixed(1);
        if (body.IsSleeping()) asleepAt = 0.02 * (i + 1);
    }
    EXPECT_GE(asleepAt, 0.0) << "still moving at " << body.velocity().Magnitude() << " m/s";
}

INSTANTIATE_TEST_SUITE_P(YawsFlatAndSloped, PhysicsSandBoxSleep,
                         ::testing::Combine(::testing::Values(0.0f, 10.0f, 20.0f, 30.0f, 45.0f),
                                            ::testing::Bool()));

// The path of a ball rolling through a trench of several strokes, with the strokes dug before
// the collider is first built or one by one into the built collider.
std::vector<Vector3> RollThroughStrokes(bool refit, const std::function<void(int)>& step) {
    testkit::SandGrid sand(129, 20.0f);
    const Vector2 points[] = {{-8, 1}, {-4, 0}, {0, 0.5f}, {4, -1}, {8, -1.5f}};
    if (refit) step(1);
    for (int i = 0; i + 1 < 5; ++i) {
        sand.Dig(points[i], points[i + 1], 1.4f);
        if (refit) {
            sand.Upload();
            step(1);
        }
    }
    if (!refit) sand.Upload();
    engine::GameObject& go = *engine::GameObject::Create("Ball");
    go.transform().SetPosition({-8, 0.5f, 2});
    go.AddComponent<engine::SphereCollider>()->radius = 0.5f;
    auto* ball = go.AddComponent<Rigidbody>();
    ball->constraints = kPlanar;
    step(10);
    ball->SetVelocity({5, 0, 0});
    std::vector<Vector3> path;
    for (int i = 0; i < 150; ++i) {
        step(1);
        path.push_back(ball->position());
    }
    return path;
}

TEST_F(PhysicsTest, PhysicsSandRefitAfterEachStrokeMatchesAColliderBuiltFromTheDugMesh) {
    const auto step = [this](int n) { StepFixed(n); };
    const std::vector<Vector3> refit = RollThroughStrokes(true, step);
    engine::Engine::Init(true);
    h_.EmptyScene();
    engine::Physics::Install();
    const std::vector<Vector3> built = RollThroughStrokes(false, step);
    ASSERT_EQ(refit.size(), built.size());
    EXPECT_GT(refit.back().x, 0.0f);
    for (std::size_t i = 0; i < refit.size(); ++i) {
        ASSERT_NEAR(refit[i].x, built[i].x, 1e-4f) << "step " << i;
        ASSERT_NEAR(refit[i].y, built[i].y, 1e-4f) << "step " << i;
    }
}

TEST_F(PhysicsTest, PhysicsMeshColliderOfAnyMeshCollidesAndIsRebuiltWhenReassigned) {
    // A box mesh is no grid: it becomes a triangle mesh.
    auto mesh = engine::Mesh::MakeBox({4, 1, 4});
    engine::GameObject& floor = *engine::GameObject::Create("Floor");
    auto* collider = floor.AddComponent<engine::MeshCollider>();
    collider->SetSharedMesh(mesh.get());
    Rigidbody& ball = Ball({0, 2, 0}, 0.5f, 1.0f, false);
    StepSeconds(2.0);
    EXPECT_NEAR(ball.position().y, 1.0f, 0.02f);

    std::vector<Vector3> lowered = mesh->vertices();
    for (Vector3& v : lowered)
        v.y -= 1.0f;
    mesh->SetVertices(lowered);
    collider->SetSharedMesh(mesh.get());
    StepSeconds(2.0);
    EXPECT_NEAR(ball.position().y, 0.0f, 0.02f);
}

// Where a ball comes to rest, and the normal of its first touch, must not depend on whether the
// world's own sand contacts or Bullet's general path produced them.
struct SandRestCase {
    const char* name;
    bool upright;      // the sand stands facing the camera, as in the game; else it lies flat
    Vector2 from, to;  // the stroke dug before the ball is set down
    Vector3 ball;
};

struct SandRest {
    Vector3 position;
    Vector3 firstNormal;
    bool touched = false;
};

class FirstTouch : public engine::Behaviour {
public:
    Vector3 normal;
    bool touched = false;
    void OnCollisionEnter(const engine::Collision& c) override {
        if (touched || c.contacts.empty()) return;
        touched = true;
        normal = c.contacts.front().normal;
    }
};

class PhysicsSandContactPaths : public PhysicsTest,
                                public ::testing::WithParamInterface<SandRestCase> {
protected:
    SandRest RestWith(bool own) {
        const SandRestCase& c = GetParam();
        engine::PhysicsWorld::Current()->UseOwnSandContacts(own);
        testkit::SandGrid sand(129, 20.0f);
        if (!c.upright) sand.object().transform().SetRotation(engine::Quaternion::Identity());
        sand.DigAndUpload(c.from, c.to, 1.4f);
        Rigidbody& ball = Ball(c.ball, 0.5f, 1.0f, c.upright);
        auto* touch = ball.gameObject().AddComponent<FirstTouch>();
        StepSeconds(3.0);
        SandRest rest{ball.position(), touch->normal, touch->touched};
        engine::DestroyImmediate(&ball.gameObject());
        return rest;
    }
    ~PhysicsSandContactPaths() override {
        if (auto* w = engine::PhysicsWorld::Current()) w->UseOwnSandContacts(true);
    }
};

TEST_P(PhysicsSandContactPaths, OwnSandContactsRestWhereBulletsPathRests) {
    const SandRest own = RestWith(true);
    const SandRest bullet = RestWith(false);
    ASSERT_TRUE(own.touched);
    ASSERT_TRUE(bullet.touched);
    EXPECT_LT((own.position - bullet.position).Magnitude(), 1e-3f)
        << "own (" << own.position.x << ", " << own.position.y << ", " << own.position.z
        << ") against (" << bullet.position.x << ", " << bullet.position.y << ", "
        << bullet.position.z << ")";
    const float cosine =
        Vector3::Dot(own.firstNormal.Normalized(), bullet.firstNormal.Normalized());
    EXPECT_GT(cosine, std::cos(1.0f * engine::Mathf::Deg2Rad));
}

INSTANTIATE_TEST_SUITE_P(
    Places, PhysicsSandContactPaths,
    ::testing::Values(
        // On undug sand lying flat.
        SandRestCase{"Flat", false, {-9, -9}, {-8, -9}, {2, 0.6f, 2}},
        // Dropped on the slope of a trench in flat sand: it rolls to the trench floor.
        SandRestCase{"Slope", false, {-9, 0}, {9, 0}, {1, 0.2f, 1.2f}},
        // Dropped on the rim where flat sand turns into the trench wall.
        SandRestCase{"TrenchEdge", false, {-9, 0}, {9, 0}, {-2, 0.55f, 1.45f}},
        // At play depth in a level trench of upright sand: held by the wall below.
        SandRestCase{"UprightLevel", true, {-9, 0}, {9, 0}, {0, -0.5f, 2}},
        // At play depth at the upper end of a sloped trench: it rolls down to the round end.
        SandRestCase{"UprightSlopeEnd", true, {-7, 3}, {5, -1}, {-7, 2.4f, 2}}),
    [](const ::testing::TestParamInfo<SandRestCase>& param) { return param.param.name; });

}  // namespace
}  // namespace physicstest
