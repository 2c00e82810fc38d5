/*
 * Plays the stored level indices 0, 1 and 2 through the gameplay scene and checks what a player
 * would find there. The index goes into the preferences before the game starts, the level is built
 * while frames run, and each listed ball's world position is then compared with the drawn sand
 * mesh in the plane's own space. The level's counts and the session's player list must agree with
 * the same ball list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshFilter.h"
#include "game/eating/PlayerEating.h"
#include "game/sand/Level.h"
#include "game/sand/PlaneDeformer.h"
#include "game/session/RecoverySession.h"
#include "tests/game/session/SessionFixture.h"

using engine::GameObject;
using engine::Vector3;
using game::Level;
using game::PlaneDeformer;

namespace {

// The game's own level templates, each played from the gameplay scene.
class ShippedLevelsTest : public sessiontest::SessionTest,
                          public ::testing::WithParamInterface<int> {
protected:
    ShippedLevelsTest() : SessionTest(testkit::Harness::DefaultContentRoot()) {}

    // Local Y of the plane's drawn vertex nearest to a world point.
    static float SandUnder(const PlaneDeformer& plane, Vector3 world) {
        // The plane stands upright in the world, but in its own space the grid still spreads over
        // X and Z with Y as height, so the search compares x and z alone.
        const Vector3 local = plane.transform().InverseTransformPoint(world);
        const auto& vertices = plane.GetComponent<engine::MeshFilter>()->sharedMesh()->vertices();
        // Squared distances are enough to compare. On a tie the first vertex wins, and a mesh
        // without vertices gives 0, the height of undug sand.
        float best = std::numeric_limits<float>::infinity();
        float height = 0.0f;
        for (const Vector3& v : vertices) {
            const float d = (v.x - local.x) * (v.x - local.x) + (v.z - local.z) * (v.z - local.z);
            if (d < best) {
                best = d;
                height = v.y;
            }
        }
        return height;
    }
};

TEST_P(ShippedLevelsTest, StartHolesUncoverTheBallsInAnUprightPlane) {
    // Has to be stored before the first frame, when the level is built from it.
    engine::Prefs::SetInt("Recovery.Level", GetParam());
    ASSERT_TRUE(harness.StartGame("Gameplay"));
    harness.Step(3);
    GameObject* levels = GameObject::Find("Levels");
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->transform().childCount(), 1u);
    const Level* level = levels->transform().GetChild(0).gameObject().GetComponent<Level>();
    ASSERT_NE(level, nullptr);
    ASSERT_FALSE(level->sandPlanes().empty());
    const PlaneDeformer& plane = *level->sandPlanes().front();

    // The side view: the sand faces the camera and trenches run away from it.
    EXPECT_NEAR(plane.SurfacePlane().normal.z, -1.0f, 1e-5f);
    ASSERT_NE(plane.GetComponent<engine::MeshFilter>()->sharedMesh(), nullptr);
    ASSERT_FALSE(level->playerBalls.empty());
    for (const auto& list : {level->playerBalls, level->pinkBallEnemies}) {
        for (const auto& ball : list) {
            ASSERT_NE(ball.get(), nullptr);
            const Vector3 at = ball->transform().position();
            EXPECT_NEAR(SandUnder(plane, at), plane.minY, 1e-4f) << ball->name();
            // Held at the play depth, short of the trench floor.
            EXPECT_GT(at.z, 0.5f) << ball->name();
            // With a minY of -4, for example, a ball's centre has to lie between z 0.5 and 3.5.
            EXPECT_LT(at.z + 0.5f, -plane.minY) << ball->name();
        }
    }
    // The session gathers its players from active objects, so a listed ball that starts inactive
    // would make the last of these counts fall short.
    EXPECT_EQ(level->GetHungryPlayers().size(), level->playerBalls.size());
    EXPECT_EQ(level->TotalBalls(), static_cast<int>(level->playerBalls.size()));
    EXPECT_EQ(game::RecoverySession::Players().size(), level->playerBalls.size());
}

INSTANTIATE_TEST_SUITE_P(Templates, ShippedLevelsTest, ::testing::Values(0, 1, 2));

}  // namespace
