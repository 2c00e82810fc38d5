#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/eating/Eatable.h"
#include "game/eating/PlayerBall.h"
#include "game/eating/PlayerEating.h"
#include "game/presentation/ExpressionController.h"

namespace testkit {

// A player ball built as a character template has it: a kinematic body with a trigger volume
// of radius 1, its effects, references and eating queue, a mouth point half a metre to its
// right and a face controller on a child.
struct EatingBall {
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
struct EatingEnemy {
    engine::GameObject* root = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::SphereCollider* collider = nullptr;
    game::Eatable* eatable = nullptr;
};

// Built inactive and then activated, so that Awake sees the whole ball as a loaded template
// would.
EatingBall MakeEatingBall(engine::Vector3 position, engine::Transform* parent = nullptr,
                          float eatStartDelay = 0.0f);
EatingEnemy MakeEatingEnemy(engine::Vector3 position, engine::Transform* parent = nullptr);

}  // namespace testkit
