// Rope cutting: where the rays of a swipe go, what one ray cuts, and what a cut does to a chunk.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Destroy.h"
#include "engine/core/Find.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/game/input/InputFixture.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace inputtest {
namespace {

// Begin runs in the constructor, so the level is already built when a test body starts. Ropes
// added by the tests therefore stand outside the level, and the tests call the input's cutting
// methods directly. A test that must change the level template first derives from InputTest
// instead, as RopeStrokeTest does.
class RopeCutTest : public InputTest {
public:
    RopeCutTest() { Begin(); }

    // The world point depth metres in front of the camera under a pixel.
    Vector3 Under(Vector2 pixel, float depth = 12.0f) const {
        // The fixture's camera stands at z -10 looking along +Z, so the default depth of 12 gives
        // world z 2, which is 2 m behind the sand plane at z 0.
        return camera->ScreenToWorldPoint({pixel.x, pixel.y, depth});
    }
    // The chunk keeps AddRope's default box of 0.02 m. It has to stay this small, because some
    // cases place ropes only 2 px apart and expect a ray to hit one and miss the next.
    TestRope RopeUnder(Vector2 pixel, float depth = 12.0f) { return AddRope(Under(pixel, depth)); }
};

// One swipe between two samples: step goes into ropeSampleStepPixels, move is the pixel offset
// from the first sample to the second, and rays is the number of rays expected for it.
struct SwipeCase {
    const char* what;
    float step;
    Vector2 move;
    int rays;
};

// GoogleTest finds this overload through the type's namespace and uses it to show the parameter by
// its description; otherwise it would print the struct's raw bytes.
void PrintTo(const SwipeCase& c, std::ostream* os) {
    *os << c.what;
}

// InputTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class RopeSwipeTest : public RopeCutTest, public ::testing::WithParamInterface<SwipeCase> {};

// Thin ropes stand under the pixels where the rays must go and halfway between them, where no
// ray may go; a rope is cut exactly when a ray passes it.
TEST_P(RopeSwipeTest, ASampleCastsEvenlySpacedRaysEndingAtTheNewPosition) {
    const SwipeCase& c = GetParam();
    input->ropeSampleStepPixels = c.step;
    const Vector2 from(100.0f, 400.0f);
    // This call leaves the swipe's previous sample at from. It comes before any rope is placed, so
    // its own ray has nothing to cut and the ropes below are judged by the second sample alone.
    EXPECT_FALSE(input->TryCutRopeSwipe(from)) << "nothing under the first sample";

    const TestRope atFrom = RopeUnder(from);
    // One ray spacing before the start, which catches rays that are laid out in the wrong
    // direction.
    const TestRope behind = RopeUnder(from - c.move / static_cast<float>(c.rays));
    std::vector<TestRope> onRays;
    std::vector<TestRope> between;
    for (int i = 1; i <= c.rays; ++i) {
        // With 100 px and 10 rays, the ropes in onRays stand at x 110, 120 up to 200 and those in
        // between at 105, 115 up to 195. The last ray falls exactly on the new position.
        const float t = static_cast<float>(i) / static_cast<float>(c.rays);
        const float half = (static_cast<float>(i) - 0.5f) / static_cast<float>(c.rays);
        onRays.push_back(RopeUnder(from + c.move * t));
        between.push_back(RopeUnder(from + c.move * half));
    }
    // One more step's worth past the end.
    const TestRope beyond = RopeUnder(from + c.move * (1.0f + 1.0f / static_cast<float>(c.rays)));

    // The return value only tells that something was cut, so the ropes are counted one by one
    // below.
    EXPECT_TRUE(input->TryCutRopeSwipe(from + c.move));
    int cut = 0;
    for (const TestRope& rope : onRays)
        cut += rope.Cut() ? 1 : 0;
    EXPECT_EQ(cut, c.rays);
    for (std::size_t i = 0; i < between.size(); ++i)
        EXPECT_FALSE(between[i].Cut()) << "halfway before ray " << i + 1;
    EXPECT_FALSE(atFrom.Cut()) << "the previous sample is not cast again";
    EXPECT_FALSE(behind.Cut());
    EXPECT_FALSE(beyond.Cut());
}

// The expected count is the length divided by the step, rounded up, with the step raised to at
// least 4 and the count held to 32. So 95 / 10 = 9.5 gives 10 rays 9.5 px apart, and 3200 / 4 =
// 800 is held to 32 rays 100 px apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, RopeSwipeTest,
    ::testing::Values(
        SwipeCase{"100 px at a step of 10", 10.0f, {100.0f, 0.0f}, 10},
        SwipeCase{"a step of 0 acts as 4", 0.0f, {100.0f, 0.0f}, 25},
        SwipeCase{"a step of 2 acts as 4", 2.0f, {0.0f, 100.0f}, 25},
        SwipeCase{"a partial last step rounds the count up", 10.0f, {95.0f, 0.0f}, 10},
        SwipeCase{"a jump of 3200 px takes the most rays, 32", 4.0f, {3200.0f, 0.0f}, 32}));

TEST_F(RopeCutTest, TheFirstSampleOfASwipeCastsOneRayAtItsPosition) {
    const Vector2 at(200.0f, 500.0f);
    const TestRope hit = RopeUnder(at);
    // The fixture sets the step to 4 px, so these two ropes stand one step to either side, where
    // rays would go if a first sample were spread out like a later one.
    const TestRope left = RopeUnder(at - Vector2(4.0f, 0.0f));
    const TestRope right = RopeUnder(at + Vector2(4.0f, 0.0f));
    EXPECT_TRUE(input->TryCutRopeSwipe(at));
    EXPECT_TRUE(hit.Cut());
    EXPECT_FALSE(left.Cut());
    EXPECT_FALSE(right.Cut());
}

TEST_F(RopeCutTest, AnEndedStrokeStartsANewSwipe) {
    EXPECT_FALSE(input->TryCutRopeSwipe({100.0f, 400.0f}));
    // Under a ray of a swipe from the first sample to the second, 4 px apart.
    const TestRope between = RopeUnder({152.0f, 400.0f});
    // Without this reset the next sample would continue from x 100 to x 200 with 25 rays, and the
    // thirteenth, at 100 + 13 * 4 = 152, would cut the rope. After it, the sample at 200 counts as
    // a first one and casts a single ray.
    input->ResetFreeDrawStroke();
    EXPECT_FALSE(input->TryCutRopeSwipe({200.0f, 400.0f}));
    EXPECT_FALSE(between.Cut());
}

// One chunk in the path of a single ray: depth is in metres in front of the camera, and cut is
// both the expected return value and the expected state of the chunk.
struct RayCase {
    const char* what;
    float depth;
    int layer;
    bool trigger;
    bool cut;
};

void PrintTo(const RayCase& c, std::ostream* os) {
    *os << c.what;
}

class RopeRayTest : public RopeCutTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RopeRayTest, ARayCutsChunksOnTheRopeLayerWithin200Metres) {
    const RayCase& c = GetParam();
    // Turned off globally so that the trigger case proves something: the cutting ray has to ask
    // for triggers itself, whatever the global setting says.
    engine::Physics::SetQueriesHitTriggers(false);
    const Vector2 at(270.0f, 480.0f);
    TestRope rope = RopeUnder(at, c.depth);
    rope.chunk->SetLayer(c.layer);
    rope.chunk->GetComponent<engine::BoxCollider>()->isTrigger = c.trigger;
    EXPECT_EQ(input->TryCutRope(at), c.cut);
    EXPECT_EQ(rope.Cut(), c.cut);
}

// The depths 190 and 210 lie on either side of the 200 m reach. The other cases stay at 12 m, so
// only the layer or the trigger flag decides them.
INSTANTIATE_TEST_SUITE_P(
    Cases, RopeRayTest,
    ::testing::Values(RayCase{"a chunk on the rope layer", 12.0f, kRopeLayer, false, true},
                      RayCase{"a chunk on another layer", 12.0f, 0, false, false},
                      RayCase{"a trigger chunk, though queries skip triggers", 12.0f, kRopeLayer,
                              true, true},
                      RayCase{"a chunk 190 m away", 190.0f, kRopeLayer, false, true},
                      RayCase{"a chunk 210 m away", 210.0f, kRopeLayer, false, false}));

TEST_F(RopeCutTest, OneRayCutsTwoRopesButEachRopeOnlyOnce) {
    const Vector2 at(270.0f, 480.0f);
    // Two chunks of one rope, one behind the other, and a second rope behind both.
    TestRope first = RopeUnder(at, 12.0f);
    // Parented to the first rope's root, so both chunks find the same RopeCutter above them.
    GameObject* secondChunk = GameObject::Create("Chunk2", &first.cutter->transform());
    secondChunk->SetLayer(kRopeLayer);
    secondChunk->transform().SetPosition(Under(at, 13.0f));
    auto* secondCollider = secondChunk->AddComponent<engine::BoxCollider>();
    secondCollider->size = {0.02f, 0.02f, 0.02f};
    const TestRope other = RopeUnder(at, 14.0f);

    EXPECT_TRUE(input->TryCutRope(at));
    EXPECT_TRUE(first.Cut()) << "the nearer chunk is processed first";
    EXPECT_TRUE(secondCollider->enabled()) << "the rope was already cut";
    EXPECT_TRUE(other.Cut());

    // A rope that has been cut refuses further cuts, even at a chunk whose collider is still
    // enabled. That is also why the next ray, which still passes this chunk, returns false.
    EXPECT_FALSE(first.cutter->CutAt(&secondChunk->transform()));
    EXPECT_FALSE(input->TryCutRope(at)) << "nothing left to cut";
}

TEST_F(RopeCutTest, ARayLooksAtTheNearestSixteenHitsOnly) {
    const Vector2 at(270.0f, 480.0f);
    std::vector<TestRope> ropes;
    // The chunks stand 1 m apart from 12 m to 28 m, well within reach, and each belongs to its own
    // rope. Neither the distance nor the one cut per rope can then explain why the last stays
    // whole.
    for (int i = 0; i < 17; ++i)
        ropes.push_back(RopeUnder(at, 12.0f + static_cast<float>(i)));
    EXPECT_TRUE(input->TryCutRope(at));
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(ropes[static_cast<std::size_t>(i)].Cut()) << i;
    EXPECT_FALSE(ropes[16].Cut()) << "the seventeenth hit is not seen";
}

TEST_F(RopeCutTest, AChunkWithNoRopeAboveItIsSkipped) {
    const Vector2 at(270.0f, 480.0f);
    // The chunk is on the rope layer and under the ray, but it has no RopeCutter above it, so the
    // hit is passed over and its collider stays on.
    GameObject* loose = GameObject::Create("Loose");
    loose->SetLayer(kRopeLayer);
    loose->transform().SetPosition(Under(at));
    auto* collider = loose->AddComponent<engine::BoxCollider>();
    collider->size = {0.02f, 0.02f, 0.02f};
    EXPECT_FALSE(input->TryCutRope(at));
    EXPECT_TRUE(collider->enabled());
}

TEST_F(RopeCutTest, TheHitObjectIsTheChunksBodyNotTheColliderUnderIt) {
    const Vector2 at(270.0f, 480.0f);
    GameObject* root = GameObject::Create("Rope");
    auto* cutter = root->AddComponent<game::RopeCutter>();
    GameObject* chunk = GameObject::Create("Chunk", &root->transform());
    chunk->transform().SetPosition(Under(at));
    // The collider sits on a child, while the body and the renderer sit on the chunk, and only the
    // child is on the rope layer. The cut must therefore go from the collider that was hit up to
    // the object that carries its body.
    auto* body = chunk->AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    auto* chunkRenderer = chunk->AddComponent<engine::MeshRenderer>();
    GameObject* shape = GameObject::Create("Shape", &chunk->transform());
    shape->SetLayer(kRopeLayer);
    shape->AddComponent<engine::BoxCollider>()->size = {0.02f, 0.02f, 0.02f};
    (void)cutter;

    EXPECT_TRUE(input->TryCutRope(at));
    EXPECT_FALSE(chunkRenderer->enabled()) << "the body's object is the chunk that is cut";
}

struct ChildrenCase {
    const char* what;
    // When true, a cut moves the chunk's children up to the rope's root; when false, they stay
    // under the cut chunk.
    bool keepChunkChildren;
    // The cut chunk has a renderer and a collider of its own.
    bool chunkHasParts;
};

void PrintTo(const ChildrenCase& c, std::ostream* os) {
    *os << c.what;
}

class RopeChildrenTest : public RopeCutTest, public ::testing::WithParamInterface<ChildrenCase> {};

TEST_P(RopeChildrenTest, ACutDisablesOnlyTheChunksOwnPartsAndFreesItsLinks) {
    const ChildrenCase& c = GetParam();
    GameObject* root = GameObject::Create("Rope");
    // The root stands away from the origin, so a mix-up of local and world positions shows in the
    // checks.
    root->transform().SetPosition({0.5f, 1.0f, 2.0f});
    auto* cutter = root->AddComponent<game::RopeCutter>();
    cutter->keepChunkChildren = c.keepChunkChildren;

    // Builds one link of the rope and returns its body, which the joints need. The body is
    // kinematic, so neither gravity nor the joints move it during the frame that is stepped.
    auto chunkOf = [root](const char* name, Vector3 local, bool parts) {
        GameObject* go = GameObject::Create(name, &root->transform());
        go->transform().SetLocalPosition(local);
        if (parts) {
            go->AddComponent<engine::BoxCollider>();
            go->AddComponent<engine::MeshRenderer>();
        }
        auto* body = go->AddComponent<engine::Rigidbody>();
        body->isKinematic = true;
        return body;
    };
    engine::Rigidbody* above = chunkOf("Above", {0.0f, 1.0f, 0.0f}, true);
    engine::Rigidbody* chunkBody = chunkOf("Chunk", {0.0f, 0.0f, 0.0f}, c.chunkHasParts);
    GameObject& chunk = chunkBody->gameObject();
    // The turn and the scale make a move between parents visible. The ball's world position is
    // about (1.43, 0.38, 2); if its local values were simply carried over to the root, it would
    // jump to (0.75, 0.5, 2), lose 30 degrees of turn and shrink to half its size.
    chunk.transform().SetLocalRotation(engine::Quaternion::Euler(0.0f, 0.0f, 30.0f));
    chunk.transform().SetLocalScale({2.0f, 2.0f, 2.0f});
    chunk.AddComponent<engine::HingeJoint>()->connectedBody = above;

    // A ball hung from the chunk, linked to it by its own joint.
    GameObject* ball = GameObject::Create("Ball", &chunk.transform());
    ball->transform().SetLocalPosition({0.25f, -0.5f, 0.0f});
    ball->transform().SetLocalRotation(engine::Quaternion::Euler(0.0f, 0.0f, 10.0f));
    auto* ballCollider = ball->AddComponent<engine::SphereCollider>();
    auto* ballRenderer = ball->AddComponent<engine::MeshRenderer>();
    auto* ballBody = ball->AddComponent<engine::Rigidbody>();
    ballBody->isKinematic = true;
    // This joint belongs to the ball and merely points at the chunk's body, so freeing the chunk's
    // own links must not remove it.
    ball->AddComponent<engine::HingeJoint>()->connectedBody = chunkBody;
    const Vector3 position = ball->transform().position();
    const engine::Quaternion rotation = ball->transform().rotation();
    const Vector3 scale = ball->transform().lossyScale();

    ASSERT_TRUE(cutter->CutAt(&chunk.transform()));
    // A whole frame runs after the cut, so the checks describe what lasts and not just the state
    // on return from CutAt.
    harness.Step();

    EXPECT_EQ(chunk.GetComponent<engine::Joint>(), nullptr) << "the chunk's link is destroyed";
    EXPECT_NE(ball->GetComponent<engine::Joint>(), nullptr) << "the ball's own link stays";
    if (c.chunkHasParts) {
        EXPECT_FALSE(chunk.GetComponent<engine::Renderer>()->enabled());
        EXPECT_FALSE(chunk.GetComponent<engine::Collider>()->enabled());
    }
    // The chunk's object has to stay active: children kept under it would otherwise go inactive
    // with it, and the ball could no longer draw or collide.
    EXPECT_TRUE(chunk.activeSelf());
    EXPECT_TRUE(ballRenderer->enabled());
    EXPECT_TRUE(ballCollider->enabled());
    EXPECT_TRUE(ball->activeInHierarchy());
    EXPECT_TRUE(above->GetComponent<engine::Collider>()->enabled()) << "other chunks are whole";

    if (c.keepChunkChildren) {
        EXPECT_EQ(ball->transform().parent(), &root->transform());
        EXPECT_EQ(chunk.transform().childCount(), 0u);
    } else {
        EXPECT_EQ(ball->transform().parent(), &chunk.transform());
    }
    EXPECT_LT(Vector3::Distance(ball->transform().position(), position), 1e-5f);
    // The absolute value is needed because a quaternion and its negative stand for the same
    // rotation.
    EXPECT_GT(std::abs(engine::Quaternion::Dot(ball->transform().rotation(), rotation)),
              1.0f - 1e-6f);
    EXPECT_LT(Vector3::Distance(ball->transform().lossyScale(), scale), 1e-5f);
}

// In the last case the chunk has no renderer or collider to switch off; CutAt must still succeed
// and destroy its joint.
INSTANTIATE_TEST_SUITE_P(Cases, RopeChildrenTest,
                         ::testing::Values(ChildrenCase{"children moved out", true, true},
                                           ChildrenCase{"children kept", false, true},
                                           ChildrenCase{"a chunk that draws and collides with "
                                                        "nothing, its children kept",
                                                        false, false}));

// Where the rope stands and whether there is sand, against whether the stroke should cut. The
// sandToDig flag also serves as the expected answer to whether the stroke dug.
struct WiringCase {
    const char* what;
    bool ropeInLevel;
    bool sandToDig;
    bool cut;
};

void PrintTo(const WiringCase& c, std::ostream* os) {
    *os << c.what;
}

// Derives from InputTest, not RopeCutTest, because the rope and the sand must be set up on the
// level template before Begin builds the level from it.
class RopeStrokeTest : public InputTest, public ::testing::WithParamInterface<WiringCase> {};

// A dig stroke whose two samples lie either side of a rope: only the swipe's rays in between
// can cut it.
TEST_P(RopeStrokeTest, TheSamplesOfAStrokeSweepTheLevelsRopes) {
    const WiringCase& c = GetParam();
    engine::Transform* parent = c.ropeInLevel ? &levelTemplate->transform() : nullptr;
    // At the play depth, under the pixels of the stroke's line on the sand surface.
    AddRope({0.0f, 1.2f, 2.0f}, parent, 0.3f);
    // The fixture added the sand plane to the template first, so it is child 0 even when the rope
    // has been added after it.
    if (!c.sandToDig) levelTemplate->transform().GetChild(0).gameObject().SetActive(false);
    Begin();
    // A rope on the template is not the one in play: the level is built from the template, so its
    // rope has to be looked up again after Begin.
    const game::RopeCutter* rope =
        c.ropeInLevel ? controller->GetCurrentLevel()->GetComponentInChildren<game::RopeCutter>()
                      : engine::FindObjectOfType<game::RopeCutter>();
    ASSERT_NE(rope, nullptr);
    const auto* chunkCollider = rope->GetComponentInChildren<engine::BoxCollider>();

    // The sand is 10 m from the camera and the rope 12 m, so the point (-2, 1) on the sand lines
    // up with (-2.4, 1.2) at the rope's depth. The 0.3 m chunk at x 0 is clear of both samples, at
    // -2.4 and 2.4.
    MouseDown({-2.0f, 1.0f});
    EXPECT_TRUE(chunkCollider->enabled());
    MouseTo({2.0f, 1.0f});
    EXPECT_EQ(!chunkCollider->enabled(), c.cut);
    // First asked here, so the answer covers both the press frame and the move frame.
    EXPECT_EQ(DugSinceLastAsked(), c.sandToDig);
}

// The rope outside the level stays whole although the stroke passes over it, while the tests above
// cut such ropes by calling the input directly. The limit to the level's ropes thus lies in the
// stroke's handling, not in the ray.
INSTANTIATE_TEST_SUITE_P(
    Cases, RopeStrokeTest,
    ::testing::Values(WiringCase{"a rope of the level, over sand", true, true, true},
                      WiringCase{"a rope of the level with no sand to dig", true, false, true},
                      WiringCase{"a rope outside the level", false, true, false}));

TEST_F(RopeCutTest, AMissingChunkCutsNothingAndLeavesTheRopeWhole) {
    const TestRope rope = RopeUnder({270.0f, 480.0f});
    // A call without a chunk must not mark the rope as cut, or the valid call after it would be
    // refused.
    EXPECT_FALSE(rope.cutter->CutAt(nullptr));
    EXPECT_TRUE(rope.cutter->CutAt(&rope.chunk->transform()));
}

}  // namespace
}  // namespace inputtest
