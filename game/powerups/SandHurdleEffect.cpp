/*
 * Draws a hurdle into a centre transform while shrinking it, then destroys it. OnSandBooster hands
 * the Sweep routine to the active RecoveredPowerUps instance, which runs it. Sweep marks the
 * hurdle as swept before it notifies listeners, so a second sweep ends at once, and only then
 * disables physics and starts the movement.
 */
#include "game/powerups/SandHurdleEffect.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Destroy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/PersistentEventCodec.h"
#include "game/powerups/RecoveredPowerUps.h"

namespace game {

namespace {

// The shortest sweep the progress is measured against, in seconds.
constexpr float kMinSweepSeconds = 0.1f;
// The share of its size a hurdle loses on the way into the tornado.
constexpr float kShrink = 0.98f;

}  // namespace

engine::Routine SandHurdleEffect::Sweep(engine::Transform* center, float duration) {
    if (swept_ || center == nullptr) co_return;
    swept_ = true;
    const engine::Ref<engine::GameObject> hurdle(&gameObject());
    SandAction.Invoke();
    // A listener may have destroyed the hurdle.
    if (hurdle == nullptr) co_return;
    const engine::Ref<engine::Transform> centre(center);
    // Kinematic bodies are not driven by forces, so the simulation does not work against the
    // positions written below.
    for (engine::Rigidbody* body : gameObject().GetComponentsInChildren<engine::Rigidbody>(false))
        body->isKinematic = true;
    for (engine::Collider* collider : gameObject().GetComponentsInChildren<engine::Collider>(false))
        collider->SetEnabled(false);
    engine::Transform& t = gameObject().transform();
    // As a child of center the hurdle has its offset as local position, so shrinking that to zero
    // reaches center even if center moves meanwhile.
    t.SetParent(center, true);
    const engine::Vector3 start = t.localPosition();
    const engine::Vector3 scale0 = t.localScale();
    float elapsed = 0.0f;
    // With a duration of zero or less the loop is skipped and the hurdle is destroyed without any
    // movement.
    while (elapsed < duration) {
        if (hurdle == nullptr || centre == nullptr) co_return;
        elapsed += engine::Time::deltaTime();
        const float k = engine::Mathf::Clamp01(elapsed / std::max(duration, kMinSweepSeconds));
        engine::Transform& moving = hurdle->transform();
        // The square makes the pull start slowly and speed up: at k = 0.5 the hurdle still has 75
        // % of its offset, but only 51 % of its size.
        moving.SetLocalPosition(start * (1.0f - k * k));
        moving.SetLocalScale(scale0 * (1.0f - kShrink * k));
        co_await engine::NextFrame();
    }
    if (engine::GameObject* gone = hurdle.get()) engine::Destroy(gone);
}

void SandHurdleEffect::OnSandBooster(float time, engine::Transform* pos) {
    if (RecoveredPowerUps* active = RecoveredPowerUps::Active())
        active->StartRoutine(Sweep(pos, time));
}

void SandHurdleEffect::Reflect(engine::TypeBuilder<SandHurdleEffect>& t) {
    t.Field("SandAction", &SandHurdleEffect::SandAction);
}

}  // namespace game
