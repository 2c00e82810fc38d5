/*
 * Checks how local and world placement relate in a transform hierarchy: composition through
 * parents, conversion between spaces, reparenting, lookup by path and aiming. The tests share a
 * parent that is moved, turned and scaled, with a child one unit along its X axis, so a mistake in
 * the order of scale, rotation and translation changes the result. Comparisons of computed vectors
 * allow a small tolerance because the rotations go through float arithmetic.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "testing/EngineHarness.h"

using namespace engine;

namespace {

// The tolerance is absolute and applies to each component separately, not to the distance between
// the points.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct TransformTest : ::testing::Test {
    testkit::EngineHarness harness;
    Transform* parent = nullptr;
    Transform* child = nullptr;
    void SetUp() override {
        harness.EmptyScene();
        parent = &harness.Create("parent").transform();
        child = &harness.Create("child", parent).transform();
        parent->SetLocalPosition({1, 2, 3});
        parent->SetLocalRotation(Quaternion::Euler(0, 0, 90));
        parent->SetLocalScale({2, 2, 2});
        child->SetLocalPosition({1, 0, 0});
    }
};

TEST_F(TransformTest, WorldValuesComposeThroughTheParentChain) {
    // Rotated 90 degrees about Z and scaled by 2, local +X lands on world +Y, 2 m away.
    ExpectNear(child->position(), {1, 4, 3});
    // Directions come out with unit length: the parent's scale of 2 affects positions and
    // lossyScale but not these axes.
    ExpectNear(child->right(), {0, 1, 0});
    ExpectNear(child->up(), {-1, 0, 0});
    ExpectNear(child->forward(), {0, 0, 1});
    ExpectNear(child->lossyScale(), {2, 2, 2});
    ExpectNear(child->eulerAngles(), {0, 0, 90});

    // The offset from the parent is (0, 0, 2). A turn about Z leaves it alone and dividing by the
    // scale of 2 gives the local (0, 0, 1).
    child->SetPosition({1, 2, 5});
    ExpectNear(child->localPosition(), {0, 0, 1});
    // To cancel the parent's 90 degrees the local turn must be -90, which the Euler angles report
    // as 270.
    child->SetRotation(Quaternion::Identity());
    ExpectNear(child->localEulerAngles(), {0, 0, 270});
}

TEST_F(TransformTest, PointsDirectionsAndVectorsConvertBothWays) {
    const Vector3 samples[] = {{0, 0, 0}, {1, -2, 0.5f}, {-3, 4, 7}};
    child->SetLocalRotation(Quaternion::Euler(30, 45, 10));
    // An uneven scale keeps the three conversions apart: a vector is stretched by it, while a
    // direction must keep its length, as the magnitude check demands.
    child->SetLocalScale({1, 3, 0.5f});
    for (Vector3 p : samples) {
        ExpectNear(child->InverseTransformPoint(child->TransformPoint(p)), p);
        ExpectNear(child->InverseTransformDirection(child->TransformDirection(p)), p);
        ExpectNear(child->InverseTransformVector(child->TransformVector(p)), p);
        EXPECT_NEAR(child->TransformDirection(p).Magnitude(), p.Magnitude(), 1e-4f);
    }
    // Scaling and turning (1, 0, 0) gives (0, 2, 0). A point also gets the parent's position
    // added, a vector does not, and a direction drops the scale as well.
    ExpectNear(parent->TransformPoint({1, 0, 0}), {1, 4, 3});
    ExpectNear(parent->TransformVector({1, 0, 0}), {0, 2, 0});
    ExpectNear(parent->TransformDirection({1, 0, 0}), {0, 1, 0});
    ExpectNear(child->localToWorldMatrix().MultiplyPoint3x4({0, 0, 0}), child->position());
}

TEST_F(TransformTest, ReparentingKeepsOrDropsTheWorldPlacement) {
    Transform& other = harness.Create("other").transform();
    other.SetLocalPosition({-5, 0, 0});
    other.SetLocalScale({0.5f, 0.5f, 0.5f});
    const Vector3 world = child->position();
    const Quaternion rot = child->rotation();

    // Keeping the world placement means new local values: (1, 4, 3) seen from (-5, 0, 0) at scale
    // 0.5 becomes (12, 8, 6), and the local scale has to become 4 for the world scale to stay 2.
    child->SetParent(&other, true);
    ExpectNear(child->position(), world);
    EXPECT_NEAR(Quaternion::Angle(child->rotation(), rot), 0, 1e-2f);
    ExpectNear(child->lossyScale(), {2, 2, 2});
    EXPECT_EQ(child->parent(), &other);
    EXPECT_EQ(parent->childCount(), 0u);

    const Vector3 local = child->localPosition();
    // Here the local values stay and the world placement changes: (12, 8, 6) under the first
    // parent lands on (-15, 26, 15).
    child->SetParent(parent, false);
    ExpectNear(child->localPosition(), local);
    ExpectNear(child->position(), parent->TransformPoint(local));

    // Without a parent the object becomes a root, but it stays in the scene it was in.
    child->SetParent(nullptr, true);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->gameObject().scene(), parent->gameObject().scene());
}

TEST_F(TransformTest, ChildrenAreFoundByNameAndPathAndKeepTheirOrder) {
    Transform& a = harness.Create("a", child).transform();
    Transform& b = harness.Create("b", child).transform();
    harness.Create("deep", &b);
    EXPECT_EQ(parent->Find("child"), child);
    EXPECT_EQ(parent->Find("child/b/deep"), &b.GetChild(0));
    EXPECT_EQ(parent->Find("child/c"), nullptr);
    EXPECT_EQ(parent->Find("deep"), nullptr);  // only direct children by plain name
    EXPECT_EQ(a.GetSiblingIndex(), 0u);
    // With two siblings, moving the first to the end shifts the other down to index 0.
    a.SetAsLastSibling();
    EXPECT_EQ(&child->GetChild(0), &b);
    EXPECT_EQ(a.GetSiblingIndex(), 1u);
    // Ancestry counts through several levels: the object is three levels below parent, by way of b
    // and child.
    EXPECT_TRUE(b.GetChild(0).IsChildOf(*parent));
    EXPECT_EQ(&b.GetChild(0).root(), parent);
}

TEST_F(TransformTest, AParentCannotMoveUnderItsOwnDescendant) {
#ifdef NDEBUG
    // With NDEBUG the call is ignored and the hierarchy stays as it was. Otherwise it ends the
    // process, so the two builds need different checks.
    parent->SetParent(child);
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(child->parent(), parent);
#else
    // The statement runs in a separate process, and its error output must match "cycle".
    EXPECT_DEATH(parent->SetParent(child), "cycle");
#endif
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    Transform& t = harness.Create("eye").transform();
    t.SetPosition({0, 0, -10});
    // The target lies 10 units along world +X from the eye, so forward becomes +X while up stays
    // on world +Y.
    t.LookAt({10, 0, -10});
    ExpectNear(t.forward(), {1, 0, 0});
    ExpectNear(t.up(), {0, 1, 0});
}

}  // namespace
