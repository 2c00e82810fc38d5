// The side walls of a sand plane's block: which edges get one, that each stands from the
// surface to below the floor and faces the middle (so that back-face culling keeps it from
// inside and drops it from outside), and that flat sand reaches on past it, facing the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Mesh.h"
#include "game/sand/SandWalls.h"

using engine::Vector3;

namespace {

struct EdgesCase {
    bool edges[4];  // left, right, bottom, top
    int walls;
};

TEST(SandWalls, EachChosenEdgeGetsOneInwardWallFromTheSurfaceToBelowTheFloor) {
    const EdgesCase cases[] = {
        {{true, true, true, true}, 4},
        {{true, true, true, false}, 3},  // the top left open, as over a sky
        {{false, true, false, false}, 1},
    };
    for (const EdgesCase& c : cases) {
        const std::unique_ptr<engine::Mesh> mesh = game::SandWalls::Build({8, 14}, -4.0f, c.edges);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->triangleCount(), 4 * c.walls);
        const auto& v = mesh->vertices();
        const auto& n = mesh->normals();
        const auto& t = mesh->triangles();
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (n[i].y > 0.99f) {
                // The flat sand past an edge: at the surface, outside the plane.
                EXPECT_EQ(v[i].y, 0.0f);
                EXPECT_TRUE(std::abs(v[i].x) >= 4.0f - 1e-5f || std::abs(v[i].z) >= 7.0f - 1e-5f);
                continue;
            }
            // A wall: on an edge of the 8 x 14 plane, at the surface or below the floor.
            EXPECT_TRUE(std::abs(std::abs(v[i].x) - 4.0f) < 1e-5f ||
                        std::abs(std::abs(v[i].z) - 7.0f) < 1e-5f);
            EXPECT_TRUE(v[i].y == 0.0f || v[i].y < -4.0f);
            // Facing the middle of the plane.
            EXPECT_GT(Vector3::Dot(n[i], Vector3(-v[i].x, 0.0f, -v[i].z)), 0.0f);
        }
        for (std::size_t k = 0; k < t.size(); k += 3) {
            const Vector3 a = v[t[k]], b = v[t[k + 1]], c3 = v[t[k + 2]];
            EXPECT_GT(Vector3::Dot(Vector3::Cross(b - a, c3 - a), n[t[k]]), 0.0f)
                << "a face turns away from the camera's side";
        }
        // Only the chosen edges: a wall's four corners share its inward normal.
        const Vector3 inward[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
        for (int e = 0; e < 4; ++e) {
            int corners = 0;
            for (const Vector3& d : n)
                corners += Vector3::Dot(d, inward[e]) > 0.99f ? 1 : 0;
            EXPECT_EQ(corners, c.edges[e] ? 4 : 0) << "edge " << e;
        }
    }
}

TEST(SandWalls, BuildsNothingWithoutAnEdgeASizeOrADepth) {
    const bool all[4] = {true, true, true, true};
    const bool none[4] = {false, false, false, false};
    EXPECT_EQ(game::SandWalls::Build({8, 14}, -4.0f, none), nullptr);
    EXPECT_EQ(game::SandWalls::Build({0, 14}, -4.0f, all), nullptr);
    EXPECT_EQ(game::SandWalls::Build({8, 14}, 0.0f, all), nullptr);
}

}  // namespace
