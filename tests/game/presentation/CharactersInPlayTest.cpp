// The shipped characters as they act in a played level: the ball's animator follows its meals
// and its face turns scared when a bee comes for it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/prefs/Prefs.h"
#include "game/eating/PlayerEating.h"
#include "game/presentation/ExpressionController.h"
#include "game/session/RecoverySession.h"
#include "tests/game/levels/LevelList.h"
#include "tests/game/session/SessionFixture.h"

using engine::Animator;
using game::ExpressionState;

namespace {

// Plays shipped levels from input scripts and samples the ball's components after every frame.
// Start loads the script, installs it as an engine module, selects the level through a pref and
// opens the scene. Each test then steps one frame at a time, looks the ball up again through Ball,
// and gathers states until the session ends or 400 frames have passed. The checks run on what was
// gathered, so they don't depend on the exact frame of a change.
class CharactersInPlayTest : public sessiontest::SessionTest {
protected:
    CharactersInPlayTest() : SessionTest(testkit::Harness::DefaultContentRoot()) {}

    // Starts a shipped level with an input script; false (and a failure) when it cannot.
    bool Start(const std::string& level, const std::string& script) {
        const int index = leveltest::ShippedLevelIndex(level);
        EXPECT_GE(index, 0) << level << " is not listed";
        std::string error;
        std::optional<engine::InputScript> input =
            engine::InputScript::Load(testkit::Harness::DefaultContentRoot() + "/" + script, error);
        EXPECT_TRUE(input.has_value()) << error;
        // The EXPECT checks above only record a failure and carry on, so this return is what keeps
        // an empty input from being dereferenced below.
        if (index < 0 || !input) return false;
        engine::Engine::AddModule(std::make_unique<engine::InputScriptPlayer>(std::move(*input)));
        engine::Prefs::SetInt("Recovery.Level", index);
        return harness.StartGame("Gameplay");
    }

    // Takes the first live entry, since the list may hold empty ones; null means there is no ball
    // in this frame, and the loops skip it.
    static game::PlayerEating* Ball() {
        for (const auto& p : game::RecoverySession::Players()) {
            if (p) return p.get();
        }
        return nullptr;
    }
};

TEST_F(CharactersInPlayTest, TheBallsAnimatorFollowsItsMealsInPlay) {
    ASSERT_TRUE(Start("Level1", "input/level1_win.json"));
    std::vector<int> states;  // each state the animator entered, in order
    bool faceMoved = false;
    for (int frame = 0; frame < 400 && !game::RecoverySession::Complete(); ++frame) {
        harness.Step(1);
        game::PlayerEating* ball = Ball();
        if (ball == nullptr) continue;
        auto* anim = ball->GetComponent<Animator>();
        ASSERT_NE(anim, nullptr) << "the ball has no animator";
        ASSERT_TRUE(anim->hasController());
        const int state = anim->currentStateHash(0);
        // Adds a state only when it differs from the last one, so a long idle is one entry, while
        // a later return to Idle is a new one.
        if (states.empty() || states.back() != state) states.push_back(state);
        const engine::Transform* face = ball->transform().Find("Face");
        ASSERT_NE(face, nullptr);
        // Chewing shows as a change of the face's x scale during Eaten: 1.33 counts as movement,
        // 1.31 is within the tolerance.
        if (state == Animator::StringToHash("Eaten") &&
            std::abs(face->localScale().x - 1.3f) > 0.02f) {
            faceMoved = true;
        }
    }
    ASSERT_TRUE(game::RecoverySession::Complete());
    // The loop stops on the completing frame, perhaps in the middle of the meal, so the animator
    // gets another second to settle before its last state is read.
    harness.StepSeconds(1.0);
    states.push_back(Ball()->GetComponent<Animator>()->currentStateHash(0));
    const std::vector<int> meal = {Animator::StringToHash("Idle"), Animator::StringToHash("Eaten"),
                                   Animator::StringToHash("Gulp"), Animator::StringToHash("Idle")};
    // The meal's states in order, each entered once, and nothing else.
    std::vector<int> distinct;
    // The last state was added without a comparison, so Idle, Eaten, Gulp, Idle, Idle has to
    // shrink to the four expected entries.
    for (int s : states) {
        if (distinct.empty() || distinct.back() != s) distinct.push_back(s);
    }
    EXPECT_EQ(distinct, meal);
    EXPECT_TRUE(faceMoved) << "the face did not chew";
}

TEST_F(CharactersInPlayTest, TheBallIsScaredOfABeeComingForIt) {
    ASSERT_TRUE(Start("Level12", "input/level12_lose.json"));
    // A set is enough here: the scare may come at any frame and last for any time.
    std::set<ExpressionState> seen;
    for (int frame = 0; frame < 400 && !game::RecoverySession::Failed(); ++frame) {
        harness.Step(1);
        game::PlayerEating* ball = Ball();
        if (ball == nullptr) continue;
        auto* face = ball->GetComponentInChildren<game::ExpressionController>();
        ASSERT_NE(face, nullptr);
        seen.insert(face->CurrentState());
    }
    EXPECT_TRUE(seen.count(ExpressionState::Scare)) << "the bee never scared the ball";
}

}  // namespace
