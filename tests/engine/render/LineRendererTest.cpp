/*
 * Checks the triangles that a line renderer adds to a draw list, and the points that a trail keeps
 * as its object moves. The line tests configure a LineRenderer, collect it once through a fixed
 * camera view, and compare the resulting vertices and indices with the path by plain geometry. The
 * distance helpers bound how far the strip strays from its path, while the coverage helper looks
 * for holes at a joint. The trail test depends on its order, since each count follows from the
 * steps simulated before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/LineRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "testing/EngineHarness.h"

using namespace engine;

namespace {

// A camera at negative z looking along +Z, as in the game.
CameraView GameView() {
    CameraView v;
    v.position = {0, 0, -10};
    return v;
}

// Distance from p to the segment a-b.
float DistanceToSegment(Vector3 p, Vector3 a, Vector3 b) {
    const Vector3 ab = b - a;
    // Clamping keeps the nearest point on the segment, so beyond an end the distance is to that
    // end point. For a = (0,0,0), b = (1,0,0) and p = (1.1,-0.1,0), t drops from 1.1 to 1 and the
    // result is about 0.141. The ends must differ, because the division is by the squared length.
    const float t = Mathf::Clamp01(Vector3::Dot(p - a, ab) / ab.SqrMagnitude());
    return Vector3::Distance(p, a + ab * t);
}

float DistanceToPolyline(Vector3 p, const std::vector<Vector3>& pts, bool loop) {
    float best = Mathf::Infinity;
    // Writing i + 1 < size, not i < size - 1, avoids unsigned wrap-around on an empty list.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        best = std::min(best, DistanceToSegment(p, pts[i], pts[i + 1]));
    if (loop) best = std::min(best, DistanceToSegment(p, pts.back(), pts.front()));
    return best;
}

class LineTest : public ::testing::Test {
protected:
    testkit::EngineHarness harness;
    void SetUp() override { harness.EmptyScene(); }
};

struct Shape {
    const char* name;
    std::vector<Vector3> points;
    bool loop;
    int corners;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Shape.
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name;
}

// LineTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LineShapeTest : public LineTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(LineShapeTest, TheStripKeepsHalfItsWidthFromThePathAndFacesTheCamera) {
    const Shape& s = GetParam();
    auto* line = harness.Create("Line").AddComponent<LineRenderer>();
    line->SetPositions(s.points);
    line->SetLoop(s.loop);
    line->SetNumCornerVertices(s.corners);
    line->SetWidthMultiplier(0.2f);
    line->SetStartColor(Color::Red());
    line->SetEndColor(Color::Blue());
    DrawList list;
    line->Collect(GameView(), list);
    // Fatal on purpose: items[0] is read next.
    ASSERT_EQ(list.items.size(), 1u);
    const DrawItem& d = list.items[0];
    EXPECT_TRUE(d.transparent) << "lines draw with the Sprite shader by default";
    ASSERT_GT(d.indexCount, 0u);
    float widest = 0.0f;
    for (std::uint32_t i = d.firstVertex; i < d.firstVertex + d.vertexCount; ++i) {
        const RenderVertex& v = list.vertices[i];
        EXPECT_NEAR(v.position.z, 0.0f, 1e-5f) << "in the plane the camera faces";
        const float off = DistanceToPolyline(v.position, s.points, s.loop);
        widest = std::max(widest, off);
        // Mitred corners reach further out than half the width, rounded ones do not.
        EXPECT_LE(off, s.corners > 0 ? 0.1f + 1e-4f : 0.4f + 1e-4f);
    }
    // The upper limit alone would also accept a strip collapsed onto its path, so the furthest
    // vertex must reach half of the 0.2 width.
    EXPECT_GE(widest, 0.1f - 1e-4f) << "the strip is as wide as asked";
    // Every index lies in the draw's own range.
    for (std::uint32_t k = d.firstIndex; k < d.firstIndex + d.indexCount; ++k) {
        // Indices count from the start of list.vertices, not from the draw's firstVertex.
        EXPECT_GE(list.indices[k], d.firstVertex);
        EXPECT_LT(list.indices[k], d.firstVertex + d.vertexCount);
    }
    // The colour runs from start to end.
    EXPECT_EQ(list.vertices[d.firstVertex].color, Color::Red());
    for (std::uint32_t i = d.firstVertex; i < d.firstVertex + d.vertexCount; ++i) {
        const RenderVertex& v = list.vertices[i];
        if (!s.loop && v.uv.x == 1.0f) {
            EXPECT_EQ(v.color, Color::Blue());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LineShapeTest,
    ::testing::Values(Shape{"Straight", {{-1, 0, 0}, {1, 0, 0}}, false, 0},
                      Shape{"RightAngleMitred", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false, 0},
                      Shape{"RightAngleRounded", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false, 4},
                      Shape{"SquareLoop", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true, 2}),
    [](const auto& p) { return std::string(p.param.name); });

// Counts the samples of a small disc around a point that the strip leaves uncovered.
int UncoveredSamples(const DrawList& list, Vector3 centre, float radius) {
    int uncovered = 0;
    for (int i = -10; i <= 10; ++i) {
        for (int j = -10; j <= 10; ++j) {
            const Vector2 p(centre.x + radius * i / 10.0f, centre.y + radius * j / 10.0f);
            // The 21 by 21 grid fills a square; samples in its corners lie outside the disc and
            // are skipped.
            if ((p - Vector2(centre.x, centre.y)).Magnitude() > radius) continue;
            bool covered = false;
            for (std::size_t k = 0; k + 2 < list.indices.size() && !covered; k += 3) {
                const Vector2 a = list.vertices[list.indices[k]].position.XY();
                const Vector2 b = list.vertices[list.indices[k + 1]].position.XY();
                const Vector2 c = list.vertices[list.indices[k + 2]].position.XY();
                const float d1 = Vector2::Cross(b - a, p - a);
                const float d2 = Vector2::Cross(c - b, p - b);
                const float d3 = Vector2::Cross(a - c, p - c);
                // A point is outside a triangle when the cross products have mixed signs, which
                // works for either winding. The tolerance counts points on an edge as covered, so
                // the seam between two triangles is no gap. For (0,0), (1,0), (0,1), the point
                // (0.25,0.25) gives 0.25, 0.5, 0.25 and is covered; (1,1) gives 1, -1, 1 and is
                // not.
                const bool neg = d1 < -1e-6f || d2 < -1e-6f || d3 < -1e-6f;
                const bool pos = d1 > 1e-6f || d2 > 1e-6f || d3 > 1e-6f;
                covered = !(neg && pos);
            }
            if (!covered) ++uncovered;
        }
    }
    return uncovered;
}

TEST_F(LineTest, ACornerLeavesNoGapOnItsOuterSide) {
    // The sampled disc has x above 1 and y below 0, beyond the square ends of both segments, so
    // only the joint can cover it. Its furthest point is about 0.091 from the corner, within the
    // 0.1 half width, so a rounded joint must cover it as well as a mitred one.
    for (int corners : {0, 3}) {
        auto* line = harness.Create("Corner").AddComponent<LineRenderer>();
        line->SetPositions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
        line->SetNumCornerVertices(corners);
        line->SetWidthMultiplier(0.2f);
        DrawList list;
        line->Collect(GameView(), list);
        // Just outside the joint on the outer side, within half a width of it.
        EXPECT_EQ(UncoveredSamples(list, {1.05f, -0.05f, 0}, 0.02f), 0)
            << corners << " corner vertices";
    }
}

TEST_F(LineTest, LocalSpacePointsFollowTheObject) {
    GameObject& go = harness.Create("Local");
    go.transform().SetPosition({3, 0, 0});
    auto* line = go.AddComponent<LineRenderer>();
    line->SetUseWorldSpace(false);
    line->SetPositions({{0, 0, 0}, {0, 2, 0}});
    const std::vector<Vector3> world = line->WorldPositions();
    EXPECT_EQ(world[0], Vector3(3, 0, 0));
    EXPECT_EQ(world[1], Vector3(3, 2, 0));
    EXPECT_EQ(line->bounds().center, Vector3(3, 1, 0));
}

TEST_F(LineTest, ATrailRecordsWhereItsObjectWentAndForgetsOldPoints) {
    GameObject& go = harness.Create("Ball");
    auto* trail = go.AddComponent<TrailRenderer>();
    trail->SetTime(0.5f);
    trail->SetMinVertexDistance(0.05f);
    for (int i = 0; i < 30; ++i) {
        // Each move of 0.1 exceeds the minimum vertex distance of 0.05, so no frame's move is too
        // short to record.
        go.transform().SetPosition({0.1f * i, 0, 0});
        harness.Step();
    }
    // Half a second at 60 frames per second keeps about 30 points, one per frame moved.
    EXPECT_NEAR(trail->positionCount(), 30, 1);
    for (int i = 0; i < 30; ++i)
        harness.Step();
    EXPECT_EQ(trail->positionCount(), 1) << "standing still adds nothing; old points expire";

    // Emission stops before the jump, so the move to x = 10 leaves no point, and 0.6 seconds
    // outlasts the 0.5 second lifetime of the last one.
    trail->SetEmitting(false);
    go.transform().SetPosition({10, 0, 0});
    harness.StepSeconds(0.6);
    EXPECT_EQ(trail->positionCount(), 0);
    trail->SetEmitting(true);
    // One step after emission resumes is enough to record the current position, though the object
    // has not moved since.
    harness.Step();
    EXPECT_EQ(trail->positionCount(), 1);
    EXPECT_EQ(trail->GetPosition(0), Vector3(10, 0, 0));
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
}

}  // namespace
