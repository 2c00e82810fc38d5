/*
 * Each physics step gathers colliders from a box query, reduces them to distinct non-kinematic
 * bodies, drops those a ray cannot reach, and accelerates the rest. The two member vectors are
 * scratch lists whose contents matter only within one step. The settings are read afresh every
 * step, so changes to them take effect at the next one.
 */
#include "game/hazards/FanController.h"

#include <algorithm>
#include <cmath>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace game {

namespace {

constexpr float kMinWidth = 0.5f;
constexpr float kMinRate = 0.1f;
// Half the box's depth along the fan's forward axis, in metres.
constexpr float kHalfDepth = 2.0f;

}  // namespace

void FanController::FixedUpdate() {
    const engine::Transform& t = transform();
    const engine::Vector3 p = t.position();
    const engine::Vector3 up = t.up();
    const engine::Vector3 right = t.right();
    // The centre lies half the length ahead, so the box starts at the fan: with maxDistance 4 it
    // spans 0 to 4 m along up.
    const engine::Vector3 centre = p + up * (maxDistance * 0.5f);
    const engine::Vector3 half(std::max(fanWidth, kMinWidth) * 0.5f, maxDistance * 0.5f,
                               kHalfDepth);
    engine::Physics::OverlapBox(centre, half, found_, t.rotation(), playerLayer.value);
    blown_.clear();
    // Computed once per step, so all bodies rock in the same direction together.
    const float sway =
        std::sin(engine::Time::time() * std::max(randomChangeTime, kMinRate)) * horizontalForce;
    for (engine::Collider* collider : found_) {
        engine::Rigidbody* body = collider->attachedRigidbody();
        if (body == nullptr || body->isKinematic) continue;
        // A body with several colliders in the box is blown once.
        if (std::find(blown_.begin(), blown_.end(), body) != blown_.end()) continue;
        // Recorded before the sight test, so a sheltered body is not tested again for its other
        // colliders.
        blown_.push_back(body);
        const engine::Vector3 towards = body->worldCenterOfMass() - p;
        if (engine::Physics::Raycast(p, towards, towards.Magnitude(), sandLayer.value,
                                     engine::QueryTriggerInteraction::Ignore)) {
            continue;
        }
        // Only the speed along the fan's axis counts, so a falling body still gets the full push;
        // the sway below applies even above the limit.
        if (engine::Vector3::Dot(body->velocity(), up) < maxUpwardSpeed)
            body->AddForce(up * upwardForce, engine::ForceMode::Acceleration);
        body->AddForce(right * sway, engine::ForceMode::Acceleration);
    }
}

void FanController::Reflect(engine::TypeBuilder<FanController>& t) {
    t.Field("maxDistance", &FanController::maxDistance)
        .Field("fanWidth", &FanController::fanWidth)
        .Field("upwardForce", &FanController::upwardForce)
        .Field("maxUpwardSpeed", &FanController::maxUpwardSpeed)
        .Field("horizontalForce", &FanController::horizontalForce)
        .Field("randomChangeTime", &FanController::randomChangeTime)
        .Field("playerLayer", &FanController::playerLayer)
        .Field("sandLayer", &FanController::sandLayer);
}

}  // namespace game
