// The shipped rope level: a rope holds an enemy ball over the player ball's trench until a swipe
// cuts it; then the enemy drops into the trench and rolls down to the ball.
#include <gtest/gtest.h>

#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "game/input/RopeCutter.h"
#include "game/sand/Level.h"
#include "game/session/GameManager.h"
#include "game/session/LevelController.h"
#include "game/session/RecoverySession.h"
#include "testing/Harness.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// Counts from 0, so 3 selects the level named Level4.
constexpr int kRopeLevelIndex = 3;

// Plays the shipped level with real input and physics. SetUp picks out the rope, its enemy and the
// first player ball, and the tests then only step time or swipe and watch where the balls go.
class RopeLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::RecoverySession::ResetStatics();
        game::RecoverySession::SetFailed(false);
        // Set before StartGame so that the scene starts on this level.
        engine::Prefs::SetInt("Recovery.Level", kRopeLevelIndex);
        ASSERT_TRUE(harness.StartGame("Gameplay"));
        harness.Step(2);
        const game::Level* level =
            game::GameManager::instance()->m_LevelController->GetCurrentLevel();
        ASSERT_NE(level, nullptr);
        // Stops here if the index leads to another level, before the tests misread a different
        // layout.
        ASSERT_EQ(level->gameObject().name(), "Level4");
        rope = level->GetComponentInChildren<game::RopeCutter>();
        ASSERT_NE(rope, nullptr);
        // The enemy is found by name beneath the rope's root, so the level has to keep both the
        // name and that place.
        enemy = rope->transform().Find("Enemy0");
        ASSERT_NE(enemy, nullptr);
        ASSERT_FALSE(level->playerBalls.empty());
        player = &level->playerBalls.front()->transform();
    }

    // A quick horizontal swipe at the screen height of a world point, across the whole width.
    void SwipeAcross(Vector3 world) {
        // Only the height of this pixel is used; the swipe's x positions are fixed.
        const Vector3 pixel = engine::Camera::main()->WorldToScreenPoint(world);
        engine::Input::InjectMousePosition({20.0f, pixel.y});
        engine::Input::InjectMouseButton(0, true);
        harness.Step();
        for (int i = 1; i <= 4; ++i) {
            // The samples lie at x 20, 145, 270, 395 and 520. The rope need not be under any of
            // them, as the rays cast between samples cover the 125 px gaps.
            engine::Input::InjectMousePosition({20.0f + 125.0f * static_cast<float>(i), pixel.y});
            harness.Step();
        }
        engine::Input::InjectMouseButton(0, false);
        harness.Step();
    }

    testkit::Harness harness;
    // These three point into the running scene and own nothing.
    game::RopeCutter* rope = nullptr;
    engine::Transform* enemy = nullptr;
    engine::Transform* player = nullptr;
};

TEST_F(RopeLevelTest, TheRopeHoldsTheEnemyAboveTheSand) {
    // Allows up to 0.1 m of movement, so the ball may settle or sway a little, but a fall would
    // show within the three seconds.
    const Vector3 start = enemy->position();
    harness.StepSeconds(3.0);
    EXPECT_LT(Vector3::Distance(enemy->position(), start), 0.1f);
}

TEST_F(RopeLevelTest, ASwipeAcrossTheRopeDropsTheEnemyDownTheTrenchToTheBall) {
    // Half a second lets the rope settle before the distance is measured and the chunk is aimed
    // at.
    harness.StepSeconds(0.5);
    const float startDistance = Vector3::Distance(enemy->position(), player->position());
    // Across the rope's middle chunk.
    const engine::Transform& chunk = rope->transform().GetChild(3);
    SwipeAcross(chunk.position());
    // The reference is still good after the cut, because cutting switches the chunk's parts off
    // and leaves the object in place.
    EXPECT_FALSE(chunk.gameObject().GetComponent<engine::Collider>()->enabled());
    int cutChunks = 0;
    for (std::size_t i = 0; i < rope->transform().childCount(); ++i) {
        const auto* collider =
            rope->transform().GetChild(i).gameObject().GetComponent<engine::Collider>();
        // Children without a collider are passed over, so the count covers just the ones that were
        // switched off.
        if (collider != nullptr && !collider->enabled()) ++cutChunks;
    }
    EXPECT_EQ(cutChunks, 1) << "a rope is cut once";

    harness.StepSeconds(4.0);
    // Measured between centres, so it allows for the size of both balls; startDistance serves only
    // the failure message.
    EXPECT_LT(Vector3::Distance(enemy->position(), player->position()), 1.5f)
        << "from " << startDistance << " m away";
    EXPECT_NEAR(enemy->position().z, 2.0f, 1e-3f) << "still at the play depth";
}

}  // namespace
