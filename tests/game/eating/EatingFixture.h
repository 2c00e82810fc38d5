#pragma once

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/eating/Eatable.h"
#include "game/eating/PlayerBall.h"
#include "game/eating/PlayerEating.h"
#include "game/presentation/ExpressionController.h"
#include "game/presentation/PlayerEffects.h"
#include "game/session/RecoverySession.h"
#include "testing/EatingRig.h"
#include "testing/Harness.h"

namespace eatingtest {

// One frame of the fixed clock, in seconds.
constexpr float kFrame = 1.0f / 60.0f;

using Ball = testkit::EatingBall;
using Enemy = testkit::EatingEnemy;

// A headless harness with an empty scene and the session's counters as in a level under way:
// not failed, nothing eaten, a target far away.
class EatingTest : public ::testing::Test {
protected:
    EatingTest() {
        harness.EmptyScene("Eating");
        game::RecoverySession::ResetStatics();
        game::RecoverySession::SetFailed(false);
        game::RecoverySession::SetTarget(100);
        game::RecoverySession::SetEaten(0);
    }

    static Ball MakeBall(engine::Vector3 position, engine::Transform* parent = nullptr,
                         float eatStartDelay = 0.0f) {
        return testkit::MakeEatingBall(position, parent, eatStartDelay);
    }
    static Enemy MakeEnemy(engine::Vector3 position, engine::Transform* parent = nullptr) {
        return testkit::MakeEatingEnemy(position, parent);
    }

    // Whether the enemy is the ball's current meal or waits in its queue.
    static bool Holds(const game::PlayerEating& eating, const game::Eatable* enemy) {
        if (eating.currentTarget() == enemy) return true;
        for (const engine::Ref<game::Eatable>& queued : eating.targets()) {
            if (queued.get() == enemy) return true;
        }
        return false;
    }

    // Steps frames until pred holds, at most maxFrames; the number of frames stepped, or -1.
    template <class Pred>
    int StepUntil(Pred pred, int maxFrames = 600) {
        for (int i = 1; i <= maxFrames; ++i) {
            harness.Step(1);
            if (pred()) return i;
        }
        return -1;
    }

    testkit::Harness harness;
};

}  // namespace eatingtest
