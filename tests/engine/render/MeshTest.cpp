#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "engine/render/Mesh.h"

using namespace engine;

namespace {

struct GridCase {
    int cellsX, cellsZ;
    int vertices, triangles;
};

void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.cellsX << "x" << c.cellsZ;
}

class MeshGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(MeshGridTest, HasOneVertexPerCornerAndTwoTrianglesPerCell) {
    const GridCase c = GetParam();
    const auto grid = Mesh::MakeGrid(4.0f, 2.0f, c.cellsX, c.cellsZ);
    EXPECT_EQ(grid->vertexCount(), c.vertices);
    EXPECT_EQ(grid->triangleCount(), c.triangles);
    EXPECT_EQ(grid->uv().size(), grid->vertices().size());
    // Every vertex is used: no degenerate padding rows.
    std::set<int> used(grid->triangles().begin(), grid->triangles().end());
    EXPECT_EQ(static_cast<int>(used.size()), c.vertices);
    EXPECT_EQ(*used.rbegin(), c.vertices - 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MeshGridTest,
                         ::testing::Values(GridCase{1, 1, 4, 2},          // one cell
                                           GridCase{3, 2, 12, 12},        // uneven sides
                                           GridCase{64, 32, 2145, 4096},  // sand-plane sized
                                           GridCase{0, -2, 4, 2}));       // below 1 reads as 1

TEST(MeshTest, GridSpansItsSizeInXAndZAtYZero) {
    const auto grid = Mesh::MakeGrid(4.0f, 2.0f, 8, 4);
    const Bounds b = grid->bounds();
    EXPECT_FLOAT_EQ(b.min().x, -2.0f);
    EXPECT_FLOAT_EQ(b.max().x, 2.0f);
    EXPECT_FLOAT_EQ(b.min().z, -1.0f);
    EXPECT_FLOAT_EQ(b.max().z, 1.0f);
    EXPECT_FLOAT_EQ(b.size().y, 0.0f);
}

TEST(MeshTest, RecalculatedNormalsOfAGridPointUpEvenAfterTheStoredOnesWereWrong) {
    auto grid = Mesh::MakeGrid(3.0f, 3.0f, 5, 7);
    grid->SetNormals(std::vector<Vector3>(grid->vertices().size(), Vector3::Down()));
    grid->RecalculateNormals();
    ASSERT_EQ(grid->normals().size(), grid->vertices().size());
    for (const Vector3& n : grid->normals()) {
        EXPECT_NEAR(n.x, 0.0f, 1e-6f);
        EXPECT_NEAR(n.y, 1.0f, 1e-6f);
        EXPECT_NEAR(n.z, 0.0f, 1e-6f);
    }
}

TEST(MeshTest, RecalculatedNormalsOfBuiltInShapesPointOutwards) {
    const std::unique_ptr<Mesh> shapes[] = {Mesh::MakeSphere(0.5f, 16), Mesh::MakeBox(),
                                            Mesh::MakeQuad()};
    for (const auto& shape : shapes) {
        auto copy = shape->Clone();
        copy->RecalculateNormals();
        const std::set<int> used(shape->triangles().begin(), shape->triangles().end());
        for (int i : used) {
            // Winding and stored normals agree: the faces are wound clockwise from the front.
            EXPECT_GT(Vector3::Dot(copy->normals()[i], shape->normals()[i]), 0.5f)
                << shape->name() << " vertex " << i;
        }
    }
}

// Moves the vertices inside box (up by their distance from the box's centre, so that faces
// tilt) and checks that recomputing the normals around the box gives exactly the normals of a
// whole recomputation, while those far from it are left as they were.
void ExpectPartialNormalsMatchWhole(Mesh& mesh, const Bounds& box) {
    std::vector<Vector3> v = mesh.vertices();
    for (Vector3& p : v) {
        if (box.Contains(p)) p.y += 0.5f + 0.3f * Vector3::Distance(p, box.center);
    }
    mesh.SetVertices(v);
    Mesh whole;
    whole.SetVertices(v);
    whole.SetTriangles(mesh.triangles());
    whole.RecalculateNormals();
    const std::vector<Vector3> before = mesh.normals();
    mesh.RecalculateNormals(Bounds(box.center, box.size() + Vector3(0, 2, 0)));
    EXPECT_EQ(mesh.normals(), whole.normals());
    EXPECT_NE(mesh.normals(), before) << "the box moved nothing";
}

TEST(MeshTest, NormalsRecomputedAroundWhatMovedEqualAWholeRecomputation) {
    auto grid = Mesh::MakeGrid(10.0f, 10.0f, 40, 40);
    grid->RecalculateNormals();
    ExpectPartialNormalsMatchWhole(*grid, Bounds({1, 0, -2}, {3, 1, 2}));
    // Again on the already bent grid, elsewhere.
    ExpectPartialNormalsMatchWhole(*grid, Bounds({-3, 0, 3}, {2, 2, 1.5f}));

    auto sphere = Mesh::MakeSphere(1.0f, 24);
    sphere->RecalculateNormals();
    ExpectPartialNormalsMatchWhole(*sphere, Bounds({0, 0.8f, 0}, {1, 0.6f, 1}));

    // New triangles: the table of triangles around each vertex is built again.
    auto flipped = Mesh::MakeGrid(4.0f, 4.0f, 8, 8);
    flipped->RecalculateNormals();
    ExpectPartialNormalsMatchWhole(*flipped, Bounds({0, 0, 0}, {1, 1, 1}));
    std::vector<int> tris = flipped->triangles();
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3)
        std::swap(tris[t + 1], tris[t + 2]);
    flipped->SetTriangles(tris);
    flipped->RecalculateNormals();
    ExpectPartialNormalsMatchWhole(*flipped, Bounds({1, 0, 1}, {1, 1, 1}));
}

// The box a caller builds from the exact range of what it moved (as the sand does) loses its
// last bits in Bounds' centre and extents: vertices on its faces still count as moved.
TEST(MeshTest, NormalsRecomputedAroundABoxOfTheMovedRangeReachItsFaces) {
    auto grid = Mesh::MakeGrid(8.0f, 14.0f, 64, 112);
    grid->RecalculateNormals();
    int mismatched = 0;
    for (int k = 0; k < 40; ++k) {
        // Columns and rows chosen to give many different, unround ranges.
        const int x0 = 3 + (k * 7) % 50, x1 = x0 + 2 + k % 9;
        const int z0 = 5 + (k * 11) % 90, z1 = z0 + 1 + k % 13;
        std::vector<Vector3> v = grid->vertices();
        Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                Vector3& p = v[static_cast<std::size_t>(z * 65 + x)];
                p.y -= 0.05f * static_cast<float>(1 + (x + z) % 3);
                lo = Vector3::Min(lo, p);
                hi = Vector3::Max(hi, p);
            }
        }
        grid->SetVertices(v);
        Bounds moved;
        moved.SetMinMax(lo, hi);
        grid->RecalculateNormals(moved);
        Mesh whole;
        whole.SetVertices(v);
        whole.SetTriangles(grid->triangles());
        whole.RecalculateNormals();
        if (grid->normals() != whole.normals()) ++mismatched;
        // Start the next case from the true normals.
        grid->RecalculateNormals();
    }
    EXPECT_EQ(mismatched, 0) << "of 40 boxes";
}

TEST(MeshTest, NormalsRecomputedAroundAMoveWithoutNormalsYetAreAllComputed) {
    Mesh mesh;
    const auto grid = Mesh::MakeGrid(2.0f, 2.0f, 4, 4);
    mesh.SetVertices(grid->vertices());
    mesh.SetTriangles(grid->triangles());
    mesh.RecalculateNormals(Bounds({50, 50, 50}, {1, 1, 1}));
    ASSERT_EQ(mesh.normals().size(), mesh.vertices().size());
    for (const Vector3& n : mesh.normals())
        EXPECT_NEAR(n.y, 1.0f, 1e-6f);
}

TEST(MeshTest, SetVerticesKeepsTheBoundsUntilRecalculated) {
    auto grid = Mesh::MakeGrid(2.0f, 2.0f, 2, 2);
    const Bounds before = grid->bounds();
    std::vector<Vector3> dug = grid->vertices();
    dug[4].y = -4.0f;
    grid->SetVertices(dug);
    EXPECT_EQ(grid->bounds(), before);
    grid->RecalculateBounds();
    EXPECT_FLOAT_EQ(grid->bounds().min().y, -4.0f);
    EXPECT_FLOAT_EQ(grid->bounds().max().y, 0.0f);
}

TEST(MeshTest, VersionRisesOnEveryGeometryWriteButNotOnBounds) {
    auto mesh = Mesh::MakeQuad();
    auto v = mesh->version();
    mesh->SetBounds(Bounds(Vector3::Zero(), Vector3(10, 10, 10)));
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->version(), v);
    mesh->SetVertices(mesh->vertices());
    EXPECT_GT(mesh->version(), v);
    v = mesh->version();
    mesh->SetTriangles(mesh->triangles());
    EXPECT_GT(mesh->version(), v);
}

// What a reader that last saw version `since` is told changed: the union of the writes after it,
// the whole mesh for writes of whole arrays, and nothing known once too many writes went by.
TEST(MeshTest, ChangedVerticesAreTheUnionOfTheWritesSinceAVersion) {
    const auto grid = Mesh::MakeGrid(4.0f, 4.0f, 9, 9);  // 100 vertices, rows of 10
    const std::vector<Vector3> v = grid->vertices();
    std::size_t first = 0, end = 0;
    const std::uint64_t start = grid->version();
    const std::uint64_t triangles = grid->trianglesVersion();

    EXPECT_TRUE(grid->ChangedVertices(start, first, end));
    EXPECT_EQ(end - first, 0u) << "nothing since the current version";
    grid->UpdateVertices(30, v.data() + 30, 5);
    ASSERT_TRUE(grid->ChangedVertices(start, first, end));
    EXPECT_EQ(std::make_pair(first, end), std::make_pair(std::size_t{30}, std::size_t{35}));
    const std::uint64_t afterFirst = grid->version();
    grid->UpdateVertices(52, v.data() + 52, 2);
    ASSERT_TRUE(grid->ChangedVertices(start, first, end));
    EXPECT_EQ(std::make_pair(first, end), std::make_pair(std::size_t{30}, std::size_t{54}));
    ASSERT_TRUE(grid->ChangedVertices(afterFirst, first, end));
    EXPECT_EQ(std::make_pair(first, end), std::make_pair(std::size_t{52}, std::size_t{54}));
    // Positions and uvs of a range written together are one write of those vertices.
    const std::uint64_t beforeUv = grid->version();
    const std::vector<Vector2> uv(3, Vector2(0.25f, -1.0f));
    grid->UpdateVertices(70, v.data() + 70, uv.data(), uv.size());
    EXPECT_EQ(grid->version(), beforeUv + 1);
    ASSERT_TRUE(grid->ChangedVertices(beforeUv, first, end));
    EXPECT_EQ(std::make_pair(first, end), std::make_pair(std::size_t{70}, std::size_t{73}));
    EXPECT_EQ(grid->uv()[72].x, 0.25f);
    // Normals recomputed around a move touch the vertices sharing a triangle with it.
    Bounds moved;
    moved.SetMinMax(v[55] - Vector3(0.01f, 0.01f, 0.01f), v[55] + Vector3(0.01f, 0.01f, 0.01f));
    const std::uint64_t beforeNormals = grid->version();
    grid->RecalculateNormals(moved);
    ASSERT_TRUE(grid->ChangedVertices(beforeNormals, first, end));
    EXPECT_EQ(std::make_pair(first, end), std::make_pair(std::size_t{44}, std::size_t{67}));
    EXPECT_EQ(grid->trianglesVersion(), triangles) << "no write so far replaced the triangles";

    const std::uint64_t beforeWhole = grid->version();
    grid->SetColors(std::vector<Color>(v.size(), Color::White()));
    ASSERT_TRUE(grid->ChangedVertices(beforeWhole, first, end));
    EXPECT_EQ(std::make_pair(first, end), std::make_pair(std::size_t{0}, std::size_t{100}));
    for (int i = 0; i < 8; ++i)
        grid->UpdateVertices(0, v.data(), 1);
    EXPECT_FALSE(grid->ChangedVertices(beforeWhole, first, end)) << "too many writes back";
    EXPECT_FALSE(grid->ChangedVertices(grid->version() + 1, first, end)) << "a version to come";
    grid->SetTriangles(grid->triangles());
    EXPECT_GT(grid->trianglesVersion(), triangles);
}

TEST(MeshTest, CloneIsIndependentOfTheOriginal) {
    auto original = Mesh::MakeGrid(1.0f, 1.0f, 1, 1);
    original->MarkDynamic();
    auto copy = original->Clone();
    std::vector<Vector3> moved = copy->vertices();
    moved[0].y = -2.0f;
    copy->SetVertices(moved);
    EXPECT_EQ(original->vertices()[0].y, 0.0f);
    EXPECT_EQ(copy->triangles(), original->triangles());
    EXPECT_EQ(copy->bounds(), original->bounds());
    EXPECT_TRUE(copy->isDynamic());
}

TEST(BoundsTest, EncapsulateGrowsJustEnough) {
    Bounds b(Vector3::Zero(), Vector3::Zero());
    b.Encapsulate(Vector3(1, -2, 3));
    EXPECT_EQ(b.min(), Vector3(0, -2, 0));
    EXPECT_EQ(b.max(), Vector3(1, 0, 3));
    EXPECT_TRUE(b.Contains(Vector3(0.5f, -1, 3)));
    EXPECT_FALSE(b.Contains(Vector3(0.5f, -1, 3.01f)));
}

}  // namespace
