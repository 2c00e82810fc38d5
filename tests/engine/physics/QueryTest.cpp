// Ray and overlap queries: layer masks, trigger modes, ordering, buffers and the X-Y circle.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "testing/SandGrid.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

using engine::Collider;
using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::Vector2;
using engine::Vector3;

// Colliders along +X from the origin: a trigger, solid boxes on layers 0, 8 and Ignore Raycast,
// and a body whose collider sits on a child of layer 9.
class PhysicsQuery : public PhysicsTest {
protected:
    // The unit boxes have their near faces at x 2.5, 4.5, 6.5 and 8.5, and the sphere begins at
    // 10.5; the distances and reaches in the tests below rest on these. Those tests query without
    // running a step first, so colliders must be findable as soon as they are made.
    PhysicsQuery() {
        Box({3, 0, 0}, {1, 1, 1}, 0, true, "Trigger");
        Box({5, 0, 0}, {1, 1, 1}, 0, false, "Plain");
        Box({7, 0, 0}, {1, 1, 1}, 8, false, "Layer8");
        Box({9, 0, 0}, {1, 1, 1}, 2, false, "IgnoreRaycast");
        engine::GameObject& body = *engine::GameObject::Create("Body");
        body.transform().SetPosition({11, 0, 0});
        auto* rb = body.AddComponent<engine::Rigidbody>();
        rb->isKinematic = true;
        // The collider's object differs from the body's, which lets tests tell whether a mask or a
        // result goes by the part or by the body.
        engine::GameObject& part = *engine::GameObject::Create("Part9", &body.transform());
        part.SetLayer(9);
        part.AddComponent<engine::SphereCollider>();
    }

    // Null gives an empty name, so a hit without a collider shows up as a failed comparison and
    // not as a crash.
    static std::string NameOf(const Collider* c) {
        return c != nullptr ? c->gameObject().name() : "";
    }
    // Keeps the order of the hits, since nearest first is part of what is tested.
    static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        for (const RaycastHit& h : hits)
            out.push_back(NameOf(h.collider));
        return out;
    }
    // Overlap results have no promised order here, so names are sorted before they are compared;
    // the expected lists must be sorted too.
    static std::vector<std::string> Sorted(const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (const Collider* c : found)
            out.push_back(NameOf(c));
        std::sort(out.begin(), out.end());
        return out;
    }
};

struct QueryCase {
    const char* what;
    int mask;
    QueryTriggerInteraction triggers;
    // Matters only to rows that use UseGlobal. The first two rows set it against their own mode,
    // to show that an explicit mode overrides it.
    bool globalHitsTriggers;
    const char* firstHit;                  // "" when the ray hits nothing
    std::vector<std::string> allHits;      // nearest first
    // Also the expected result of the box query, whose reach is chosen to take in the same
    // colliders.
    std::vector<std::string> sphereFinds;  // sorted, sphere of radius 3 around x = 5
};

class PhysicsQueryTable : public PhysicsQuery, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(PhysicsQueryTable, MasksAndTriggerModesChooseWhatIsFound) {
    const QueryCase& c = GetParam();
    // Set at the start of each case, so no row depends on what an earlier one left behind.
    Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
    RaycastHit hit;
    const bool any = Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 100.0f, c.mask, c.triggers);
    // The conditional yields a std::string, so the text is compared and not the pointers. On a
    // miss the hit is not read at all.
    EXPECT_EQ(any ? NameOf(hit.collider) : "", c.firstHit) << c.what;
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 100.0f, c.mask, c.triggers)),
              c.allHits)
        << c.what;
    // The sphere covers x 2 to 8: it reaches Trigger, Plain and Layer8, and ends short of the box
    // that starts at 8.5.
    EXPECT_EQ(Sorted(Physics::OverlapSphere({5, 0, 0}, 3.0f, c.mask, c.triggers)), c.sphereFinds)
        << c.what;
    // Half extents of 2.6 cover x 2.4 to 7.6, hence the same three boxes as the sphere. The thin y
    // and z extents keep it close to the axis.
    EXPECT_EQ(Sorted(Physics::OverlapBox({5, 0, 0}, {2.6f, 0.2f, 0.2f},
                                         engine::Quaternion::Identity(), c.mask, c.triggers)),
              c.sphereFinds)
        << c.what;
}

// IgnoreRaycast is found with all layers but not with the default ones, whatever the trigger mode.
// The layer 9 row finds the part although its body's object was never put on that layer, so the
// mask goes by the collider's own object.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsQueryTable,
    ::testing::Values(QueryCase{"all layers, triggers always",
                                Physics::kAllLayers,
                                QueryTriggerInteraction::Collide,
                                false,
                                "Trigger",
                                {"Trigger", "Plain", "Layer8", "IgnoreRaycast", "Part9"},
                                {"Layer8", "Plain", "Trigger"}},
                      QueryCase{"all layers, triggers never",
                                Physics::kAllLayers,
                                QueryTriggerInteraction::Ignore,
                                true,
                                "Plain",
                                {"Plain", "Layer8", "IgnoreRaycast", "Part9"},
                                {"Layer8", "Plain"}},
                      QueryCase{"default layers, global on",
                                Physics::kDefaultRaycastLayers,
                                QueryTriggerInteraction::UseGlobal,
                                true,
                                "Trigger",
                                {"Trigger", "Plain", "Layer8", "Part9"},
                                {"Layer8", "Plain", "Trigger"}},
                      QueryCase{"default layers, global off",
                                Physics::kDefaultRaycastLayers,
                                QueryTriggerInteraction::UseGlobal,
                                false,
                                "Plain",
                                {"Plain", "Layer8", "Part9"},
                                {"Layer8", "Plain"}},
                      QueryCase{"layer 8 only",
                                1 << 8,
                                QueryTriggerInteraction::Collide,
                                true,
                                "Layer8",
                                {"Layer8"},
                                {"Layer8"}},
                      QueryCase{"a body's child on layer 9",
                                1 << 9,
                                QueryTriggerInteraction::Collide,
                                true,
                                "Part9",
                                {"Part9"},
                                {}},
                      QueryCase{
                          "no layers", 0, QueryTriggerInteraction::Collide, true, "", {}, {}}));

TEST_F(PhysicsQuery, RaycastReportsPointNormalDistanceAndBody) {
    RaycastHit hit;
    // The mask lets the ray pass through the four boxes in front of the part.
    ASSERT_TRUE(Physics::Raycast(engine::Ray({0, 0.2f, 0}, {1, 0, 0}), hit, 100.0f, 1 << 9));
    EXPECT_EQ(NameOf(hit.collider), "Part9");
    // The ray runs 0.2 above the centre of a sphere of radius 0.5, so it enters sqrt(0.25 - 0.04)
    // = 0.458 before the centre, at x 10.542. The normal's y is 0.2 / 0.5 = 0.4.
    EXPECT_NEAR(hit.distance, 11.0f - std::sqrt(0.25f - 0.04f), 1e-3f);
    EXPECT_NEAR(hit.point.x, 11.0f - std::sqrt(0.25f - 0.04f), 1e-3f);
    EXPECT_NEAR(hit.normal.y, 0.4f, 1e-3f);
    ASSERT_NE(hit.rigidbody, nullptr);
    // The hit's transform is the body's, not that of the child that holds the collider.
    EXPECT_EQ(hit.transform, &hit.rigidbody->transform());
    // A reach of 2.4 ends before the first face at 2.5. A zero direction must count as a miss,
    // even with no length limit given.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 2.4f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));
}

// Five colliders lie on the ray but the buffer holds two. The count must be what was written, not
// what was met, and the slots must hold the nearest hits in order and not just the first ones
// found.
TEST_F(PhysicsQuery, RaycastNonAllocKeepsTheNearestHitsThatFit) {
    RaycastHit hits[2];
    const int n = Physics::RaycastNonAlloc(engine::Ray({0, 0, 0}, {1, 0, 0}), hits, 2, 100.0f,
                                           Physics::kAllLayers, QueryTriggerInteraction::Collide);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(NameOf(hits[0].collider), "Trigger");
    EXPECT_EQ(NameOf(hits[1].collider), "Plain");
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-4f);
    EXPECT_NEAR(hits[1].distance, 4.5f, 1e-4f);
}

// Shared by the suite of scattered shapes and the sand suite. The expected names must be in sorted
// order.
struct CircleCase {
    const char* what;
    Vector2 point;
    float radius;
    std::vector<std::string> finds;
};

class PhysicsQueryCircle : public PhysicsTest, public ::testing::WithParamInterface<CircleCase> {
protected:
    // The shapes lie at different depths, from z -5 to 10, while the circle is given only in x and
    // y. A query that tested a sphere at z 0 would miss the box, the near ball and the carried
    // one.
    PhysicsQueryCircle() {
        Box({0, 0, 10}, {1, 1, 1}, 0, false, "Deep");
        engine::GameObject& rod = *engine::GameObject::Create("Rod");
        rod.transform().SetPosition({3, 0, 0});
        auto* capsule = rod.AddComponent<engine::CapsuleCollider>();
        // Direction 2 lays the capsule along Z, so in the X-Y plane it shows as a disc around (3,
        // 0) and not as a long bar.
        capsule->direction = 2;
        capsule->height = 20.0f;
        engine::GameObject& ball = *engine::GameObject::Create("Near");
        ball.transform().SetPosition({-3, 2, -5});
        ball.AddComponent<engine::SphereCollider>();
        // A ball of a body, its sphere a part of the body's compound.
        engine::GameObject& carried = *engine::GameObject::Create("Carried");
        carried.transform().SetPosition({-6, -3, 2});
        carried.AddComponent<engine::SphereCollider>();
        carried.AddComponent<engine::Rigidbody>()->useGravity = false;
    }
};

TEST_P(PhysicsQueryCircle, OnlyTheXYProjectionCounts) {
    const CircleCase& c = GetParam();
    std::vector<std::string> names;
    for (const Collider* col : Physics::OverlapCircle2D(c.point, c.radius))
        names.push_back(col->gameObject().name());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.finds) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsQueryCircle,
    ::testing::Values(CircleCase{"a box 10 m deep", {0, 0}, 0.1f, {"Deep"}},
                      CircleCase{"beside the box's corner", {0.6f, 0.6f}, 0.1f, {}},
                      CircleCase{"a rod along Z, seen end on", {3, 0.4f}, 0.2f, {"Rod"}},
                      CircleCase{"just short of the rod", {3, 0.75f}, 0.2f, {}},
                      CircleCase{"touching a ball at z -5", {-3, 1.2f}, 0.4f, {"Near"}},
                      CircleCase{"short of the ball", {-3, 1.0f}, 0.4f, {}},
                      CircleCase{"touching a body's ball", {-6.3f, -2.3f}, 0.4f, {"Carried"}},
                      CircleCase{"short of a body's ball", {-6, -2.05f}, 0.4f, {}},
                      CircleCase{"wide enough for two", {1.5f, 0}, 1.5f, {"Deep", "Rod"}}));

// A box query of half extents (1, 0.5, 0.5) turned 30 degrees about Z, against spheres of radius
// 0.5 placed in the box's own frame, on a body (gravity off) or static. A sphere counts when it
// reaches into the box; the box's corners are rounded by its small margin, as in Bullet's own
// convex test.
struct BoxCase {
    const char* what;
    Vector3 local;  // the sphere's centre in the box's frame
    bool found;
};

class PhysicsQueryBox : public PhysicsTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(PhysicsQueryBox, ASphereCountsWhenItReachesIntoTheTurnedBox) {
    const BoxCase& c = GetParam();
    const engine::Quaternion turn = engine::Quaternion::Euler({0, 0, 30});
    const Vector3 centre(1, 2, 0);
    // Turning the local offset along with the box keeps the sphere's distance to each face as
    // given in the case, whatever the angle.
    engine::Rigidbody& body = Ball(centre + turn * c.local);
    // With gravity the step below would let the ball fall, and the cases leave only 1 cm or less
    // to spare.
    body.useGravity = false;
    engine::GameObject& still = *engine::GameObject::Create("Still");
    // The static copy sits 5 m along Z, the axis of the turn, so its place relative to its own
    // query box is the same. At that distance neither query can reach the other's sphere, which is
    // why the exact count can be checked.
    still.transform().SetPosition(centre + turn * (c.local + Vector3(0, 0, 5)));
    still.AddComponent<engine::SphereCollider>();
    StepFixed(1);
    for (const float z : {0.0f, 5.0f}) {
        const std::vector<Collider*> found =
            Physics::OverlapBox(centre + Vector3(0, 0, z), {1, 0.5f, 0.5f}, turn);
        EXPECT_EQ(found.size(), c.found ? 1u : 0u) << c.what << (z == 0 ? " (body)" : " (static)");
    }
}

// With radius 0.5 the limits are 1 + 0.5 = 1.5 at the end face and 0.5 + 0.5 = 1 at the side. At
// the corner the spheres' centres are 0.473 and 0.493 away diagonally, both within 0.5 of a sharp
// corner; only the rounding makes the second a miss, so these two rows pin down the margin.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsQueryBox,
    ::testing::Values(
        BoxCase{"inside", {0.2f, 0.1f, 0}, true},
        BoxCase{"1 cm into the end face", {1.49f, 0, 0}, true},
        BoxCase{"1 cm short of the end face", {1.51f, 0, 0}, false},
        BoxCase{"1 cm into the side face", {0, -0.99f, 0}, true},
        BoxCase{"1 cm short of the side face", {0, -1.01f, 0}, false},
        BoxCase{"into the rounded corner", {1.3348f, 0.8348f, 0}, true},
        BoxCase{"past the rounded corner, inside a sharp one", {1.3489f, 0.8489f, 0}, false}));

// Upright sand 20 m square around the origin, dug along y 0: the circle meets it wherever it
// meets the sand's rectangle, over undug and dug sand alike.
class PhysicsQueryCircleSand : public PhysicsTest,
                               public ::testing::WithParamInterface<CircleCase> {};

TEST_P(PhysicsQueryCircleSand, TheCircleFindsUprightSandWithinItsRectangle) {
    const CircleCase& c = GetParam();
    testkit::SandGrid sand(129, 20.0f);
    // The trench runs along y 0 from x -9 to 9, so the circle at (2, 0) lies over dug sand and the
    // one at (2, 5) over undug sand.
    sand.DigAndUpload({-9, 0}, {9, 0}, 1.4f);
    std::vector<std::string> names;
    for (const Collider* col : Physics::OverlapCircle2D(c.point, c.radius))
        names.push_back(col->gameObject().name());
    // Compared unsorted, as no case expects more than one name; a second entry for the same sand
    // would fail too.
    EXPECT_EQ(names, c.finds) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsQueryCircleSand,
    ::testing::Values(CircleCase{"over undug sand", {2, 5}, 0.5f, {"Sand"}},
                      CircleCase{"over the dug trench", {2, 0}, 0.5f, {"Sand"}},
                      CircleCase{"reaching over the edge", {10.3f, 0}, 0.5f, {"Sand"}},
                      CircleCase{"beyond the edge", {10.6f, 0}, 0.5f, {}},
                      CircleCase{"reaching over the corner", {10.3f, 10.3f}, 0.5f, {"Sand"}},
                      CircleCase{"beyond the corner", {10.4f, 10.4f}, 0.5f, {}}));

}  // namespace
}  // namespace physicstest
