/*
 * Each physics step keeps or picks a target, bends the unit heading towards it with two noise
 * values, and normalises the result again before writing it as velocity, so the noise changes the
 * path but not the speed. Rotation follows the unbent direction to the target. The end of the
 * level is tested first, and a missing target or a missing or kinematic body ends the step early.
 */
#include "game/hazards/BeeController3D.h"

#include <algorithm>
#include <cmath>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/eating/PlayerEating.h"
#include "game/session/RecoverySession.h"

namespace game {

namespace {

constexpr float kMaxSeed = 100.0f;
constexpr float kTinyLength = 0.00001f;
// Closer than this (squared) and the creature does not turn.
constexpr float kOnTargetSqr = 0.001f;

// Vectors no longer than 0.00001 become zero, which avoids dividing by nothing when the creature
// sits on its target.
engine::Vector3 NormalizedOrZero(engine::Vector3 v) {
    const float m = v.Magnitude();
    return m > kTinyLength ? v / m : engine::Vector3::Zero();
}

}  // namespace

void BeeController3D::Awake() {
    rb_ = GetComponent<engine::Rigidbody>();
    // Separate random seeds make the two axes wander independently and give creatures differing
    // paths.
    seedX_ = engine::Random::Range(0.0f, kMaxSeed);
    seedY_ = engine::Random::Range(0.0f, kMaxSeed);
}

void BeeController3D::FixedUpdate() {
    engine::Rigidbody* body = rb_.get();
    if (RecoverySession::Failed() || RecoverySession::Complete()) {
        if (body != nullptr) body->SetVelocity(engine::Vector3::Zero());
        return;
    }
    if (body == nullptr) return;
    const engine::Vector3 here = body->position();
    // The search runs just while the reference is empty, so a ball that comes nearer later does
    // not take over the chase. Squared distances are enough to rank the balls.
    if (!target) {
        float best = engine::Mathf::Infinity;
        for (const engine::Ref<PlayerEating>& entry : RecoverySession::Players()) {
            PlayerEating* ball = entry.get();
            if (ball == nullptr) continue;
            const float d2 = (ball->transform().position() - here).SqrMagnitude();
            if (d2 < best) {
                best = d2;
                target = &ball->gameObject();
            }
        }
    }
    const engine::GameObject* chased = target.get();
    if (chased == nullptr || body->isKinematic) return;
    engine::Vector3 d = chased->transform().position() - here;
    d.z = 0.0f;
    const float t = engine::Time::time() * wanderSpeed;
    // Perlin noise lies roughly between 0 and 1, so subtracting 0.5 centres it; with randomness at
    // 0.5 each axis is bent by about 0.25 at most.
    const float nx = engine::Mathf::PerlinNoise(seedX_, t) - 0.5f;
    const float ny = engine::Mathf::PerlinNoise(seedY_, t) - 0.5f;
    const engine::Vector3 h = NormalizedOrZero(d);
    const engine::Vector3 v =
        NormalizedOrZero(engine::Vector3(h.x + nx * randomness, h.y + ny * randomness, 0.0f));
    body->SetVelocity(v * std::max(speed, 0.0f));
    // About 0.03 m from the target the direction is too short to give a steady angle, so the
    // present rotation is kept.
    if (d.SqrMagnitude() < kOnTargetSqr) return;
    // For a sprite, a target straight above gives 90 degrees plus the offset. For a model, the
    // offset is multiplied on the right and so turns it about its own axes.
    const engine::Quaternion wanted =
        isSprite
            ? engine::Quaternion::Euler(
                  0.0f, 0.0f, std::atan2(d.y, d.x) * engine::Mathf::Rad2Deg + spriteAngleOffset)
            : engine::Quaternion::LookRotation(d, engine::Vector3::Up()) *
                  engine::Quaternion::Euler(modelRotationOffset);
    // A turnSpeed of 5 at a step of 0.02 s covers a tenth of the remaining turn; the clamp
    // prevents overshooting.
    const float step = std::clamp(turnSpeed * engine::Time::fixedDeltaTime(), 0.0f, 1.0f);
    body->MoveRotation(engine::Quaternion::Slerp(body->rotation(), wanted, step));
}

void BeeController3D::Reflect(engine::TypeBuilder<BeeController3D>& t) {
    t.Field("target", &BeeController3D::target)
        .Field("speed", &BeeController3D::speed)
        .Field("randomness", &BeeController3D::randomness)
        .Field("wanderSpeed", &BeeController3D::wanderSpeed)
        .Field("turnSpeed", &BeeController3D::turnSpeed)
        .Field("isSprite", &BeeController3D::isSprite)
        .Field("spriteAngleOffset", &BeeController3D::spriteAngleOffset)
        .Field("modelRotationOffset", &BeeController3D::modelRotationOffset);
}

}  // namespace game
