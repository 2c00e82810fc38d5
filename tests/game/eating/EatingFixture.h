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
#include "testing/Harness.h"

namespace eatingtest {

// One frame of the fixed clock, in seconds.
constexpr float kFrame = 1.0f / 60.0f;

// A player ball built as a character template has it: a kinematic body with a trigger volume
// of radius 1, its effects, references and eating queue, a mouth point half a metre to its
// right and a face controller on a child.
struct Ball {
    engine::GameObject* go = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::SphereCollider* trigger = nullptr;
    game::PlayerBall* ball = nullptr;
    game::PlayerEating* eating = nullptr;
    engine::Transform* mouth = nullptr;
    game::ExpressionController* face = nullptr;
};

// An enemy: a dynamic body without gravity, a solid sphere of radius 0.3 and its edible part,
// all on one root object.
struct Enemy {
    engine::GameObject* root = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::SphereCollider* collider = nullptr;
    game::Eatable* eatable = nullptr;
};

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
        Ball b;
        b.go = engine::GameObject::Create("Ball", parent);
        // Built inactive, so that Awake sees the whole ball as a loaded template would.
        b.go->SetActive(false);
        b.go->transform().SetPosition(position);
        b.body = b.go->AddComponent<engine::Rigidbody>();
        b.body->isKinematic = true;
        b.trigger = b.go->AddComponent<engine::SphereCollider>();
        b.trigger->radius = 1.0f;
        b.trigger->isTrigger = true;
        b.go->AddComponent<game::PlayerEffects>();
        b.ball = b.go->AddComponent<game::PlayerBall>();
        b.eating = b.go->AddComponent<game::PlayerEating>();
        b.eating->eatStartDelay = eatStartDelay;
        b.mouth = &engine::GameObject::Create("Mouth", &b.go->transform())->transform();
        b.mouth->SetLocalPosition(engine::Vector3(0.5f, 0.0f, 0.0f));
        b.face = engine::GameObject::Create("Face", &b.go->transform())
                     ->AddComponent<game::ExpressionController>();
        b.ball->SetEatPosition(b.mouth);
        b.go->SetActive(true);
        return b;
    }

    static Enemy MakeEnemy(engine::Vector3 position, engine::Transform* parent = nullptr) {
        Enemy e;
        e.root = engine::GameObject::Create("Enemy", parent);
        e.root->transform().SetPosition(position);
        e.body = e.root->AddComponent<engine::Rigidbody>();
        e.body->useGravity = false;
        e.collider = e.root->AddComponent<engine::SphereCollider>();
        e.collider->radius = 0.3f;
        e.eatable = e.root->AddComponent<game::Eatable>();
        return e;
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
