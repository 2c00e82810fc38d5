/*
 * Digs holes and trenches into a sand plane and checks the resulting heights, the count of changed
 * vertices, the uploads and the normals. A dig changes a working copy of the vertices, and
 * FlushDigging or the late part of a frame carries it to the drawn mesh. Tests therefore flush or
 * step before they read heights, and compare mesh versions to tell whether an upload took place.
 * The planes start from the fixture's shared grid, which digging must leave unchanged, so it also
 * serves as the reference for the sand before a dig.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/Destroy.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/sand/PlaneDeformer.h"
#include "tests/game/sand/SandFixture.h"

using engine::Vector3;
using game::PlaneDeformer;
using testkit::AddSandPlane;
using testkit::DrawnMesh;
using testkit::HeightAt;
using testkit::SandPlaneSetup;

namespace {

class PlaneDeformerTest : public sandtest::SandTest {};

// Finds a vertex by exact comparison of X and Z. This works because the grid lines are multiples
// of 0.25, which a float holds exactly; a coordinate such as 0.3 would find nothing.
int IndexAt(const engine::Mesh& mesh, float x, float z) {
    const std::vector<Vector3>& v = mesh.vertices();
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i].x == x && v[i].z == z) return static_cast<int>(i);
    }
    // A fatal assertion cannot be used in a function that returns a value. The failure is recorded
    // and index 0 returned, so the caller goes on with a usable index.
    ADD_FAILURE() << "no vertex at " << x << ", " << z;
    return 0;
}

// Counts the vertices that differ between two states of the same grid. A difference in size is
// reported, and the loop then stops at the shorter list instead of reading past its end.
int CountDifferences(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    EXPECT_EQ(a.size(), b.size());
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] == b[i] ? 0 : 1;
    return n;
}

// One vertex after one dig on the flat test grid (minY -4, radius 1.5).
struct ProfileCase {
    const char* name;
    // Equal start and end points make a round hole, different ones a trench.
    Vector3 start, end;
    float x, z;
    float expectedY;
};

void PrintTo(const ProfileCase& c, std::ostream* os) {
    *os << c.name;
}

class DigProfileTest : public PlaneDeformerTest,
                       public ::testing::WithParamInterface<ProfileCase> {};

// The height depends on the distance to the segment alone: minY up to 1 m, then a smooth rise that
// reaches 0 at 1.5 m. Flushing brings the dig to the drawn mesh without running a frame.
TEST_P(DigProfileTest, FlatFloorOutToTwoThirdsThenARimRisingToZeroAtTheRadius) {
    const ProfileCase c = GetParam();
    PlaneDeformer& plane = AddSandPlane(grid.get());
    plane.DeformAlongLine(c.start, c.end, 1.5f, 8.0f);
    plane.FlushDigging();
    EXPECT_NEAR(HeightAt(plane, c.x, c.z), c.expectedY, 1e-4f);
}

// The end cap case lies at X 4.25, which is 1.25 past the trench's end at 3 and so half-way up the
// rim, at -2. The diagonal case lies on the line but about 2.8 m from either end, so measuring to
// the ends would leave it untouched.
INSTANTIATE_TEST_SUITE_P(
    Profiles, DigProfileTest,
    ::testing::Values(ProfileCase{"HoleCentre", {0, 0, 0}, {0, 0, 0}, 0.0f, 0.0f, -4.0f},
                      ProfileCase{"HoleFloor", {0, 0, 0}, {0, 0, 0}, 0.5f, 0.0f, -4.0f},
                      // Two thirds of the radius: the last vertex of the flat floor.
                      ProfileCase{"HoleFloorEdge", {0, 0, 0}, {0, 0, 0}, 0.0f, -1.0f, -4.0f},
                      // Five sixths of the radius: the smooth rim is half-way up.
                      ProfileCase{"HoleRimMiddle", {0, 0, 0}, {0, 0, 0}, 1.25f, 0.0f, -2.0f},
                      // Exactly at the radius: outside, the test is strict.
                      ProfileCase{"HoleAtRadius", {0, 0, 0}, {0, 0, 0}, 1.5f, 0.0f, 0.0f},
                      ProfileCase{"HoleOutside", {0, 0, 0}, {0, 0, 0}, 0.0f, 2.0f, 0.0f},
                      // The height of the points above the plane plays no part.
                      ProfileCase{"HoleFromHigh", {0, 30, 0}, {0, 30, 0}, 1.25f, 0.0f, -2.0f},
                      // Across a trench the same profile holds.
                      ProfileCase{"TrenchFloor", {-3, 0, 0}, {3, 0, 0}, 2.0f, 1.0f, -4.0f},
                      ProfileCase{"TrenchRimMiddle", {-3, 0, 0}, {3, 0, 0}, -1.0f, -1.25f, -2.0f},
                      ProfileCase{"TrenchSideAtRadius", {-3, 0, 0}, {3, 0, 0}, 0.0f, 1.5f, 0.0f},
                      // Beyond an end the trench is rounded like a hole.
                      ProfileCase{"TrenchEndCap", {-3, 0, 0}, {3, 0, 0}, 4.25f, 0.0f, -2.0f},
                      ProfileCase{"TrenchBeyondEnd", {-3, 0, 0}, {3, 0, 0}, 4.5f, 0.0f, 0.0f},
                      // Distance is to the segment, not to its ends.
                      ProfileCase{"DiagonalTrench", {-4, 0, -4}, {4, 0, 4}, 2.0f, 2.0f, -4.0f}));

// A dig takes the lower of the present height and the profile, and counts a vertex only if it
// moves. The prepared heights test both sides of that rule.
TEST_F(PlaneDeformerTest, OnlyLowersAndCountsEveryVertexItWrites) {
    // Around the hole: sand above the surface, sand already deeper than the profile, and sand
    // at and below the floor.
    std::vector<Vector3> v = grid->vertices();
    // The profile at 1.25 m is -2, so this raised sand is cut down to -2, while the sand at -3 on
    // the opposite side is already deeper and stays.
    v[static_cast<std::size_t>(IndexAt(*grid, 1.25f, 0.0f))].y = 1.0f;
    v[static_cast<std::size_t>(IndexAt(*grid, -1.25f, 0.0f))].y = -3.0f;
    v[static_cast<std::size_t>(IndexAt(*grid, 0.0f, 0.0f))].y = -4.0f;
    v[static_cast<std::size_t>(IndexAt(*grid, 0.25f, 0.0f))].y = -5.0f;
    // Exactly at the radius, above the rim height: outside, so not cut down.
    v[static_cast<std::size_t>(IndexAt(*grid, 0.0f, 1.5f))].y = 1.0f;
    // The grid has to be changed before the plane is added, because the plane digs in its own copy
    // of it.
    grid->SetVertices(v);
    grid->RecalculateBounds();
    PlaneDeformer& plane = AddSandPlane(grid.get());

    plane.DeformMesh(Vector3(0, 0, 0), 1.5f, 8.0f);
    plane.FlushDigging();

    EXPECT_NEAR(HeightAt(plane, 1.25f, 0.0f), -2.0f, 1e-4f);
    EXPECT_EQ(HeightAt(plane, -1.25f, 0.0f), -3.0f);
    EXPECT_EQ(HeightAt(plane, 0.0f, 0.0f), -4.0f);
    EXPECT_EQ(HeightAt(plane, 0.25f, 0.0f), -5.0f);
    EXPECT_EQ(HeightAt(plane, 0.0f, 1.5f), 1.0f);
    // The list v holds the heights before the dig, so the reported count is checked against an
    // independent comparison.
    EXPECT_EQ(plane.RecoveryChangedVertices(), CountDifferences(v, DrawnMesh(plane)->vertices()));
    // Strictly inside 1.5 m there are 109 vertices. Three of the prepared ones are already deep
    // enough, which leaves 106 changes; the bound only makes sure the hole is a real one.
    EXPECT_GT(plane.RecoveryChangedVertices(), 20);
}

// The second dig finds each vertex already at or below the profile. The count must stay as it was,
// and the mesh version shows that an unchanged plane is not uploaded again.
TEST_F(PlaneDeformerTest, DiggingTheSamePlaceTwiceChangesNothingTheSecondTime) {
    PlaneDeformer& plane = AddSandPlane(grid.get());
    plane.DeformAlongLine(Vector3(-2, 0, 1), Vector3(3, 0, -1), 1.4f, 8.0f);
    harness.Step();
    const int changed = plane.RecoveryChangedVertices();
    const std::vector<Vector3> once = DrawnMesh(plane)->vertices();
    const auto version = DrawnMesh(plane)->version();

    plane.DeformAlongLine(Vector3(-2, 0, 1), Vector3(3, 0, -1), 1.4f, 8.0f);
    harness.Step();

    EXPECT_GT(changed, 0);
    EXPECT_EQ(plane.RecoveryChangedVertices(), changed);
    EXPECT_EQ(DrawnMesh(plane)->vertices(), once);
    EXPECT_EQ(DrawnMesh(plane)->version(), version) << "nothing changed, nothing is uploaded";
}

// NaN belongs with zero and negative radii because it fails every ordered comparison. A guard that
// only asked whether the radius is at most zero would let it through.
class NonPositiveRadiusTest : public PlaneDeformerTest,
                              public ::testing::WithParamInterface<float> {};

TEST_P(NonPositiveRadiusTest, ChangesMarksAndUploadsNothing) {
    PlaneDeformer& plane = AddSandPlane(grid.get());
    const auto version = DrawnMesh(plane)->version();
    plane.DeformAlongLine(Vector3(-2, 0, 0), Vector3(2, 0, 0), GetParam(), 8.0f);
    plane.DeformMesh(Vector3(0, 0, 0), GetParam(), 8.0f);
    // A whole frame runs here, so an upload wrongly marked by either dig would have its chance to
    // happen and raise the version.
    harness.Step();
    EXPECT_EQ(plane.RecoveryChangedVertices(), 0);
    EXPECT_EQ(DrawnMesh(plane)->version(), version);
    EXPECT_EQ(DrawnMesh(plane)->vertices(), grid->vertices());
}

INSTANTIATE_TEST_SUITE_P(Radii, NonPositiveRadiusTest,
                         ::testing::Values(0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()));

// A dig near the edge of the 20 m test grid (x and z from -10 to 10), radius 1.5.
struct EdgeCase {
    const char* name;
    Vector3 start, end;
    bool digs;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

class DigAtTheEdgeTest : public PlaneDeformerTest,
                         public ::testing::WithParamInterface<EdgeCase> {};

// Digs beyond the border must neither fail nor change sand they do not reach. The count is also
// compared with the actual differences, since clipping at the border could upset one without the
// other.
TEST_P(DigAtTheEdgeTest, DigsOnlyWhereTheCapsuleReachesThePlane) {
    const EdgeCase c = GetParam();
    PlaneDeformer& plane = AddSandPlane(grid.get());
    plane.DeformAlongLine(c.start, c.end, 1.5f, 8.0f);
    plane.FlushDigging();
    EXPECT_EQ(plane.RecoveryChangedVertices() > 0, c.digs);
    EXPECT_EQ(CountDifferences(grid->vertices(), DrawnMesh(plane)->vertices()),
              plane.RecoveryChangedVertices());
}

// The grid ends at 10. A centre at 12 reaches back to 10.5 and one at -11.6 only to -10.1, so both
// fall short. A centre at 11 reaches 9.5 and touches the sand, and the last line begins far
// outside but ends within the grid.
INSTANTIATE_TEST_SUITE_P(
    Edges, DigAtTheEdgeTest,
    ::testing::Values(EdgeCase{"FarBeyondPlusX", {12, 0, 0}, {12, 0, 0}, false},
                      EdgeCase{"FarBeyondMinusZ", {0, 0, -11.6f}, {0, 0, -11.6f}, false},
                      EdgeCase{"LineAlongTheOutside", {-12, 0, 11.75f}, {12, 0, 11.75f}, false},
                      // The rim overlaps the last row of vertices.
                      EdgeCase{"JustBeyondPlusX", {11, 0, 0}, {11, 0, 0}, true},
                      EdgeCase{"LineFromOutsideIn", {30, 0, 0}, {5, 0, 0}, true}));

// Distances are measured in world metres, so with an X scale of 2 a round hole covers half as much
// local X as local Z. At 0.75 of the radius a quarter of the rim is behind, where the smooth curve
// has risen by 0.15625 of the depth, giving -4 * 0.84375 = -3.375.
TEST_F(PlaneDeformerTest, AScaledPlaneDigsInWorldMetresAlongItsOwnAxes) {
    SandPlaneSetup setup;
    setup.scale = Vector3(2.0f, 0.5f, 1.0f);
    PlaneDeformer& plane = AddSandPlane(grid.get(), setup);
    plane.DeformMesh(Vector3(0, 0, 0), 1.0f, 8.0f);
    plane.FlushDigging();

    // Local X 0.5 is world 1.0 away: exactly at the radius.
    EXPECT_EQ(HeightAt(plane, 0.5f, 0.0f), 0.0f);
    // Local X 0.25 is 0.5 m in the world, inside the flat floor that reaches to two thirds of a
    // metre.
    EXPECT_EQ(HeightAt(plane, 0.25f, 0.0f), -4.0f);
    // Along Z local and world distances agree: 0.75 of a radius of 1 is on the rim.
    EXPECT_NEAR(HeightAt(plane, 0.0f, 0.75f), -3.375f, 1e-4f);
    EXPECT_EQ(HeightAt(plane, 0.0f, 1.0f), 0.0f);
    // Depth is in local Y, so the world floor follows the Y scale.
    const Vector3 floor = plane.transform().TransformPoint(Vector3(0.25f, -4.0f, 0.0f));
    // The local depth of -4 times the Y scale of 0.5 gives -2 in the world.
    EXPECT_FLOAT_EQ(floor.y, -2.0f);
}

// Digging follows the plane's own up direction and not the world's, so the sand here moves along
// world Z.
TEST_F(PlaneDeformerTest, AnUprightPlaneDigsAwayFromTheCamera) {
    // The side view: the plane's up is world -Z, its local Z runs up the screen.
    SandPlaneSetup setup;
    setup.rotation = engine::Quaternion::Euler(-90.0f, 0.0f, 0.0f);
    PlaneDeformer& plane = AddSandPlane(grid.get(), setup);
    const game::Plane surface = plane.SurfacePlane();
    EXPECT_NEAR(surface.normal.z, -1.0f, 1e-5f);
    EXPECT_NEAR(surface.distance, 0.0f, 1e-5f);

    // World Z -7 is 7 m above this surface along its normal. That height drops out and leaves
    // local X 2 and local Z 3 as the centre.
    plane.DeformMesh(Vector3(2.0f, 3.0f, -7.0f), 1.0f, 8.0f);
    plane.FlushDigging();

    // The index is looked up in the shared grid and used on the drawn copy, which keeps the same
    // vertex order. A floor at local Y -4 ends up at world Z 4, because up is -Z.
    const Vector3 dug = plane.transform().TransformPoint(
        DrawnMesh(plane)->vertices()[static_cast<std::size_t>(IndexAt(*grid, 2.0f, 3.0f))]);
    EXPECT_NEAR(dug.x, 2.0f, 1e-4f);
    EXPECT_NEAR(dug.y, 3.0f, 1e-4f);
    EXPECT_NEAR(dug.z, 4.0f, 1e-4f);
}

// A convenience form against the dig it stands for, or a dig with another power or spacing.
struct FormCase {
    const char* name;
    // The call under test. The function below it makes the plain dig that must leave the same
    // sand.
    std::function<void(PlaneDeformer&)> dig;
    std::function<void(PlaneDeformer&)> same;
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

class DigFormTest : public PlaneDeformerTest, public ::testing::WithParamInterface<FormCase> {};

// Both planes are set up alike from the same grid, so any difference comes from the calls. The
// check for changed vertices keeps a pair of untouched planes from passing as equal.
TEST_P(DigFormTest, GivesTheSameSand) {
    PlaneDeformer& a = AddSandPlane(grid.get());
    PlaneDeformer& b = AddSandPlane(grid.get());
    GetParam().dig(a);
    GetParam().same(b);
    harness.Step();
    EXPECT_GT(a.RecoveryChangedVertices(), 0);
    EXPECT_EQ(DrawnMesh(a)->vertices(), DrawnMesh(b)->vertices());
}

const Vector3 kP(1.0f, 0.0f, -2.0f);
const Vector3 kQ(-3.0f, 0.0f, 4.0f);

// The cases show that the power and the spacing have no influence on the shape, whatever their
// value, that the default radius is 1.4, and that a hole is a trench whose two ends coincide.
INSTANTIATE_TEST_SUITE_P(
    Forms, DigFormTest,
    ::testing::Values(
        FormCase{"PowerZero", [](PlaneDeformer& p) { p.DeformAlongLine(kP, kQ, 1.5f, 0.0f); },
                 [](PlaneDeformer& p) { p.DeformAlongLine(kP, kQ, 1.5f, 8.0f); }},
        FormCase{"PowerNegative", [](PlaneDeformer& p) { p.DeformAlongLine(kP, kQ, 1.5f, -50.0f); },
                 [](PlaneDeformer& p) { p.DeformAlongLine(kP, kQ, 1.5f, 8.0f); }},
        FormCase{"PowerNaN",
                 [](PlaneDeformer& p) {
                     p.DeformAlongLine(kP, kQ, 1.5f, std::numeric_limits<float>::quiet_NaN());
                 },
                 [](PlaneDeformer& p) { p.DeformAlongLine(kP, kQ, 1.5f, 8.0f); }},
        FormCase{"HoleLineSpacing", [](PlaneDeformer& p) { p.CreateHoleLine(kP, kQ, 1.5f, 7.0f); },
                 [](PlaneDeformer& p) { p.DeformAlongLine(kP, kQ, 1.5f, 8.0f); }},
        FormCase{"HoleLineNegativeSpacing",
                 [](PlaneDeformer& p) { p.CreateHoleLine(kP, kQ, 1.5f, -1.0f); },
                 [](PlaneDeformer& p) { p.DeformAlongLine(kP, kQ, 1.5f, 8.0f); }},
        FormCase{"DefaultLine", [](PlaneDeformer& p) { p.DeformAlongLine(kP, kQ); },
                 [](PlaneDeformer& p) { p.DeformAlongLine(kP, kQ, 1.4f, 8.0f); }},
        FormCase{"DefaultHole", [](PlaneDeformer& p) { p.DeformMesh(kP); },
                 [](PlaneDeformer& p) { p.DeformAlongLine(kP, kP, 1.4f, 8.0f); }},
        FormCase{"Hole", [](PlaneDeformer& p) { p.DeformMesh(kP, 2.0f, 3.0f); },
                 [](PlaneDeformer& p) { p.DeformAlongLine(kP, kP, 2.0f, 8.0f); }},
        FormCase{"RecoveryDig", [](PlaneDeformer& p) { p.RecoveryDig(kP, 2.0f, 0.0f); },
                 [](PlaneDeformer& p) { p.DeformAlongLine(kP, kP, 2.0f, 8.0f); }},
        FormCase{"CreateHole", [](PlaneDeformer& p) { p.CreateHole(kP, 2.0f); },
                 [](PlaneDeformer& p) { p.DeformAlongLine(kP, kP, 2.0f, 8.0f); }}));

// A local coordinate of the 20 m grid (cells 0.625 m wide) against its cell.
struct CellCase {
    // The same value is tried on both axes, since the grid is square and centred on the origin.
    float value;
    int cell;
};

void PrintTo(const CellCase& c, std::ostream* os) {
    *os << c.value << " in cell " << c.cell;
}

class GridCellTest : public PlaneDeformerTest, public ::testing::WithParamInterface<CellCase> {};

// Cells divide each axis into 32 parts numbered 0 to 31. Values outside the grid are clamped to
// the border cells, so the result can be used as an index without a further check.
TEST_P(GridCellTest, MapsCoordinatesToCellsClampedToTheGrid) {
    PlaneDeformer& plane = AddSandPlane(grid.get());
    EXPECT_EQ(plane.CellX(GetParam().value), GetParam().cell);
    EXPECT_EQ(plane.CellZ(GetParam().value), GetParam().cell);
}

// The value -9.375 is exactly one cell width above -10 and so opens cell 1. For 9.3 the division
// gives 19.3 / 0.625 = 30.88, cell 30, and for 10 it gives 32, which is clamped to 31.
INSTANTIATE_TEST_SUITE_P(Cells, GridCellTest,
                         ::testing::Values(CellCase{-10.0f, 0},    // minimum bound
                                           CellCase{-9.5f, 0},     // inside the first cell
                                           CellCase{-9.375f, 1},   // start of the second
                                           CellCase{9.3f, 30},     //
                                           CellCase{10.0f, 31},    // maximum bound: last cell
                                           CellCase{-50.0f, 0},    // outside: border cell
                                           CellCase{50.0f, 31}));  // outside: border cell

// Vertices at X or Z 10 lie on the far border, where the plain division gives cell 32. Without the
// clamp to 31 they would belong to no cell, and digs at the border would pass them by.
TEST_F(PlaneDeformerTest, VerticesOnTheMaximumBoundAreDug) {
    PlaneDeformer& plane = AddSandPlane(grid.get());
    plane.DeformMesh(Vector3(10, 0, 10), 0.3f, 8.0f);
    plane.DeformMesh(Vector3(10, 0, -10), 0.3f, 8.0f);
    plane.FlushDigging();
    EXPECT_EQ(HeightAt(plane, 10.0f, 10.0f), -4.0f);
    EXPECT_EQ(HeightAt(plane, 10.0f, -10.0f), -4.0f);
}

// The bounds of the drawn copy reach down to minY before anything is dug. They already hold the
// deepest possible sand, so an upload does not have to compute them again.
TEST_F(PlaneDeformerTest, DrawsItsOwnDynamicCopyWithBoundsDownToTheFloor) {
    SandPlaneSetup setup;
    // A floor other than the usual -4 shows that the bounds follow this setting.
    setup.minY = -6.0f;
    PlaneDeformer& plane = AddSandPlane(grid.get(), setup);
    const engine::Mesh* copy = DrawnMesh(plane);
    ASSERT_NE(copy, grid.get());
    EXPECT_EQ(copy->name(), "Exact grid (Runtime Digging)");
    EXPECT_TRUE(copy->isDynamic());
    EXPECT_EQ(copy->bounds().min(), Vector3(-10.0f, -6.0f, -10.0f));
    EXPECT_EQ(copy->bounds().max(), Vector3(10.0f, 0.0f, 10.0f));

    plane.DeformAlongLine(Vector3(-5, 0, 0), Vector3(5, 0, 0), 2.0f, 8.0f);
    harness.Step();
    EXPECT_EQ(copy->bounds().min(), Vector3(-10.0f, -6.0f, -10.0f)) << "uploads keep the bounds";
    EXPECT_EQ(copy->vertices().size(), grid->vertices().size());
    for (const Vector3& v : grid->vertices())
        ASSERT_EQ(v.y, 0.0f) << "the shared mesh is never dug";

    // A Ref turns null when its object is destroyed, so it can be checked after the plane is gone,
    // when a raw pointer could not.
    const engine::Ref<engine::Mesh> copyRef(DrawnMesh(plane));
    engine::DestroyImmediate(&plane);
    EXPECT_EQ(copyRef.get(), nullptr) << "the copy dies with the component";
}

// With no mesh to copy, digs and frames must pass without effect, and no drawn mesh is made.
TEST_F(PlaneDeformerTest, APlaneWithoutAMeshStaysInert) {
    PlaneDeformer& plane = AddSandPlane(nullptr);
    plane.DeformMesh(Vector3(0, 0, 0), 3.0f, 8.0f);
    harness.Step();
    EXPECT_EQ(plane.RecoveryChangedVertices(), 0);
    EXPECT_EQ(DrawnMesh(plane), nullptr);
}

// Several digs in one frame share a single upload. The five holes are 4 m apart with a radius of
// 1, so each can be checked on its own and none may be lost by the sharing.
TEST_F(PlaneDeformerTest, AFrameOfDigsIsUploadedOnceLateInTheFrame) {
    PlaneDeformer& plane = AddSandPlane(grid.get());
    engine::Mesh& mesh = *DrawnMesh(plane);
    const auto version = mesh.version();
    for (int i = 0; i < 5; ++i)
        plane.DeformMesh(Vector3(-8.0f + 4.0f * i, 0.0f, 0.0f), 1.0f, 8.0f);
    // Before the frame runs, the drawn mesh must still show the untouched sand.
    EXPECT_EQ(mesh.vertices(), grid->vertices()) << "a dig writes only the working copy";

    harness.Step();

    // Exactly one step of the version means one upload for all five digs.
    EXPECT_EQ(mesh.version(), version + 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(HeightAt(plane, -8.0f + 4.0f * i, 0.0f), -4.0f) << "hole " << i;
}

// Normals while digging every frame of 4 ms of real time.
struct NormalsCase {
    const char* name;
    float interval;
    // At 0 the game is paused, yet the refresh must go on because it is timed in real time.
    float timeScale;
    // Least and most real time between two recomputations.
    float minGap, maxGap;
};

void PrintTo(const NormalsCase& c, std::ostream* os) {
    *os << c.name;
}

class NormalsRefreshTest : public sandtest::SandTest,
                           public ::testing::WithParamInterface<NormalsCase> {
protected:
    // Frames of 4 ms are short against the intervals, so a refresh can be placed to within one
    // frame.
    NormalsRefreshTest() : SandTest(0.004) {}
};

// Recomputing normals is limited to once per interval while the vertices change on every frame.
// The test notes the times at which the normals change and checks the gaps between them.
TEST_P(NormalsRefreshTest, FollowTheVerticesAtMostOncePerIntervalOfRealTime) {
    const NormalsCase c = GetParam();
    SandPlaneSetup setup;
    setup.normalsRefreshInterval = c.interval;
    PlaneDeformer& plane = AddSandPlane(grid.get(), setup);
    engine::Time::SetTimeScale(c.timeScale);
    const engine::Mesh& mesh = *DrawnMesh(plane);

    std::vector<double> refreshes;
    std::vector<Vector3> normals = mesh.normals();
    for (int frame = 0; frame < 60; ++frame) {
        // Each frame moves the hole 0.3 m along X, from -9 to 8.7 over the 60 frames. There is
        // fresh sand to lower each time, so a recomputation shows as changed normals.
        plane.DeformMesh(Vector3(-9.0f + 0.3f * frame, 0.0f, 0.0f), 1.0f, 8.0f);
        harness.Step();
        if (mesh.normals() != normals) {
            // Real time is read here, since scaled time stands still in the paused cases.
            refreshes.push_back(engine::Time::realtimeAsDouble());
            normals = mesh.normals();
        }
    }

    // The loop below needs two refreshes to have a gap to measure. With fewer it would check
    // nothing and still pass.
    ASSERT_GE(refreshes.size(), 2u);
    for (std::size_t i = 1; i < refreshes.size(); ++i) {
        const double gap = refreshes[i] - refreshes[i - 1];
        // The small tolerance absorbs rounding, as the limits are floats and the times are
        // doubles.
        EXPECT_GE(gap, c.minGap - 1e-5) << "refresh " << i;
        EXPECT_LE(gap, c.maxGap + 1e-5) << "refresh " << i;
    }
    // The last recomputation matches the vertices of its frame: the normals are real ones.
    engine::Mesh fresh;
    fresh.SetVertices(mesh.vertices());
    fresh.SetTriangles(mesh.triangles());
    fresh.RecalculateNormals();
    // The digging has stopped, so the vertices stay as they are while this wait gives a refresh
    // that is still due the time to run. The normals then have to equal those computed from
    // scratch for the same vertices.
    harness.StepSeconds(c.maxGap);
    EXPECT_EQ(mesh.normals(), fresh.normals());
}

// Intervals of 0 and 0.01 are both raised to 0.016. Refreshes happen on frames, so the upper limit
// is one frame more than the interval: 0.016 + 0.004 = 0.020. An interval of 0.05 is 12.5 frames,
// so the refresh falls on the 13th, at 0.052, within the limit of 0.054.
INSTANTIATE_TEST_SUITE_P(
    Intervals, NormalsRefreshTest,
    ::testing::Values(NormalsCase{"ZeroReadsAsSixteenMs", 0.0f, 1.0f, 0.016f, 0.020f},
                      NormalsCase{"WhilePaused", 0.0f, 0.0f, 0.016f, 0.020f},
                      NormalsCase{"BelowTheLeast", 0.01f, 1.0f, 0.016f, 0.020f},
                      NormalsCase{"Default", 0.05f, 1.0f, 0.05f, 0.054f},
                      NormalsCase{"DefaultWhilePaused", 0.05f, 0.0f, 0.05f, 0.054f}));

}  // namespace
