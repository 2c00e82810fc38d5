// Sand planes sized by fields: the grid they build, and digs that stay in world metres.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/sand/PlaneDeformer.h"
#include "game/sand/SandSurface.h"
#include "testing/Harness.h"

namespace {

struct Grid {
    engine::Vector2 size;
    float cellSize;
    int cellsX, cellsZ;  // expected
};

class SandSurfaceTest : public ::testing::TestWithParam<Grid> {
protected:
    testkit::Harness harness;
};

TEST_P(SandSurfaceTest, BuildsTheGridItsFieldsDescribeAndDigsInWorldMetres) {
    const Grid& g = GetParam();
    harness.EmptyScene();
    engine::GameObject* go = engine::GameObject::Create("Sand");
    go->SetActive(false);
    auto* surface = go->AddComponent<game::SandSurface>();
    surface->size = g.size;
    surface->cellSize = g.cellSize;
    go->AddComponent<engine::MeshFilter>();
    go->AddComponent<engine::MeshCollider>();
    auto* plane = go->AddComponent<game::PlaneDeformer>();
    go->SetActive(true);

    const engine::Mesh* mesh = go->GetComponent<engine::MeshFilter>()->sharedMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertices().size(), static_cast<std::size_t>((g.cellsX + 1) * (g.cellsZ + 1)));
    EXPECT_NE(go->GetComponent<engine::MeshCollider>()->sharedMesh(), nullptr);
    const float sx = std::max(g.size.x, 0.01f), sz = std::max(g.size.y, 0.01f);
    EXPECT_NEAR(mesh->bounds().size().x, sx, 1e-3f);
    EXPECT_NEAR(mesh->bounds().size().z, sz, 1e-3f);

    // A round dig of 1 m at the centre: out to two thirds of a metre at the floor, nothing
    // beyond a metre, whatever the size and cells of the plane.
    plane->DeformAlongLine({0, 0, 0}, {0, 0, 0}, 1.0f, 0.0f);
    plane->FlushDigging();
    const engine::Mesh* drawn = go->GetComponent<engine::MeshFilter>()->sharedMesh();
    int floorWrong = 0, rimWrong = 0, floorSeen = 0;
    for (const engine::Vector3& v : drawn->vertices()) {
        const float d = std::sqrt(v.x * v.x + v.z * v.z);
        if (d <= 0.66f) {
            ++floorSeen;
            floorWrong += v.y != plane->minY;
        }
        if (d >= 1.0f) rimWrong += v.y != 0.0f;
    }
    EXPECT_EQ(floorWrong, 0) << "vertices within two thirds of a metre above the floor";
    EXPECT_EQ(rimWrong, 0) << "vertices a metre or more away that were dug";
    if (g.cellSize <= 0.25f) {
        EXPECT_GT(floorSeen, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Grids, SandSurfaceTest,
    ::testing::Values(
        // The shipped plane.
        Grid{{8, 14}, 0.125f, 64, 112},
        // A wider, coarser plane: the radius is still a metre.
        Grid{{16, 28}, 0.25f, 64, 112},
        // A size that is not a whole number of cells gets one more, slightly smaller.
        Grid{{3, 2}, 0.4f, 8, 5},
        // Nonsense sizes become the least plane, not a crash.
        Grid{{0, -5}, 0.125f, 1, 1},
        // A grid beyond the budget is built coarser, both sides alike, within it.
        Grid{{100, 100}, 0.05f, 512, 512}, Grid{{2000, 10}, 0.5f, 1024, 20}));

}  // namespace
