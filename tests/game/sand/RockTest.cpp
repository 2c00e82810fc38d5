// Undiggable rock: the prism an outline builds, and a ball that a dug trench cannot take
// through it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/content/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/sand/PlaneDeformer.h"
#include "game/sand/Rock.h"
#include "testing/Harness.h"
#include "tests/game/ShippedTemplate.h"

namespace {

using engine::Vector2;

TEST(RockTest, AnOutlineBuildsAClosedPrismOrNothing) {
    const struct {
        const char* what;
        std::vector<Vector2> outline;
        int triangles;  // 0: nothing is built
    } cases[] = {
        {"a square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2 * 2 + 2 * 4},
        {"the same square clockwise", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, 2 * 2 + 2 * 4},
        // A reflex corner: the caps still cover the L exactly.
        {"an L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 2 * 4 + 2 * 6},
        {"two corners", {{0, 0}, {1, 0}}, 0},
        {"corners on one line", {{0, 0}, {1, 0}, {2, 0}}, 0},
        {"an outline that crosses itself", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 0},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<engine::Mesh> mesh = game::Rock::BuildPrism(c.outline, 2.05f, 2.0f);
        if (c.triangles == 0) {
            EXPECT_EQ(mesh, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(mesh, nullptr) << c.what;
        EXPECT_EQ(mesh->triangleCount(), c.triangles) << c.what;
        EXPECT_FLOAT_EQ(mesh->bounds().min().z, -2.05f) << c.what;
        EXPECT_FLOAT_EQ(mesh->bounds().max().z, 2.0f) << c.what;
        // Every face points away from the middle of the prism: the caps along -Z and +Z, the
        // sides out of the outline.
        const auto& v = mesh->vertices();
        const auto& n = mesh->normals();
        const engine::Vector3 mid = mesh->bounds().center;
        const std::vector<int>& t = mesh->triangles();
        for (std::size_t i = 0; i < t.size(); i += 3) {
            const engine::Vector3 w =
                engine::Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            EXPECT_GT(engine::Vector3::Dot(w, n[t[i]]), 0.0f) << c.what << " triangle " << i / 3;
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (n[i].z != 0.0f) {
                EXPECT_GT(n[i].z * (v[i].z - mid.z), 0.0f) << c.what;
            }
        }
    }
}

// An enemy above a rock at the play depth falls into the trench dug under both and comes to
// rest on the rock, not in the trench below it.
TEST(RockTest, ABallStopsOnRockInADugTrench) {
    testkit::Harness harness;
    harness.EmptyScene();
    const engine::GameObject& sandTemplate = gametest::ShippedTemplate("templates/sand/SandPlane");
    engine::GameObject* sand = engine::Instantiate(sandTemplate);
    const engine::GameObject& rockTemplate = gametest::ShippedTemplate("templates/rock/Rock");
    engine::GameObject* rock = engine::Instantiate(rockTemplate, engine::Vector3(0, -2, 2),
                                                   engine::Quaternion::Identity(), nullptr);
    ASSERT_NE(rock->GetComponent<engine::MeshFilter>()->sharedMesh(), nullptr);
    const engine::GameObject& enemy = gametest::ShippedTemplate("templates/enemies/Enemy");
    engine::GameObject* ball = engine::Instantiate(enemy, engine::Vector3(0, 2, 2),
                                                   engine::Quaternion::Identity(), nullptr);
    harness.Step();
    auto* plane = sand->GetComponent<game::PlaneDeformer>();
    plane->DeformAlongLine({0, 3, 0}, {0, -6, 0}, 1.4f, 8.0f);
    harness.StepSeconds(3.0);
    // The rock's top is at y = -1.5, and the enemy's radius is 0.4 once scaled.
    EXPECT_NEAR(ball->transform().position().y, -1.1f, 0.05f);
    EXPECT_NEAR(ball->transform().position().z, 2.0f, 1e-3f);
}

}  // namespace
