/*
 * Moves pupils each frame towards the closest living enemy of the level. Awake records every
 * pupil's rest position and gathers the level's eatables once; Retarget, run on a timer from
 * LateUpdate, picks the nearest usable one. LateUpdate then works in each pupil's parent space and
 * blends from the current position to a goal near the rest point. A pass that moves nothing stores
 * its inputs, so that later frames with equal inputs can leave early.
 */
#include "game/presentation/EyeLookAtNearestEnemy.h"

#include <algorithm>
#include <cmath>

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/eating/Eatable.h"
#include "game/sand/Level.h"

namespace game {

namespace {

constexpr float kMinRetarget = 0.05f;
constexpr float kMinFollowSpeed = 1.0f;

}  // namespace

void EyeLookAtNearestEnemy::Awake() {
    pupilRestPositions_.clear();
    for (const engine::Ref<engine::GameObject>& pupil : pupils) {
        // A null pupil still gets a zero entry, which keeps the rest positions index for index
        // with pupils.
        const engine::GameObject* p = pupil.get();
        pupilRestPositions_.push_back(p != nullptr ? p->transform().localPosition()
                                                   : engine::Vector3());
    }
    enemies_.clear();
    if (const Level* level = GetComponentInParent<Level>(true)) {
        // Inactive eatables are collected too, because the list is not rebuilt later; Retarget
        // skips them until they become active.
        for (Eatable* e : level->GetComponentsInChildren<Eatable>(true))
            enemies_.emplace_back(e);
    }
}

void EyeLookAtNearestEnemy::Retarget() {
    target_ = nullptr;
    const engine::Vector3 here = transform().position();
    // Distances are compared squared, which saves a square root per enemy. A limit of 3 gives 9,
    // and since the test below is strict, an enemy exactly 3 away is not chosen.
    const float limit = maxLookDistance > 0.0f ? maxLookDistance * maxLookDistance
                                               : std::numeric_limits<float>::infinity();
    float best = limit;
    for (const engine::Ref<Eatable>& ref : enemies_) {
        Eatable* e = ref.get();
        if (e == nullptr || !e->isActiveAndEnabled() || e->IsConsumed()) continue;
        const float d = (e->transform().position() - here).SqrMagnitude();
        if (d < best) {
            best = d;
            target_ = e;
        }
    }
}

void EyeLookAtNearestEnemy::LateUpdate() {
    const float dt = engine::Time::deltaTime();
    retargetTimer_ -= dt;
    if (retargetTimer_ <= 0.0f) {
        retargetTimer_ = std::max(retargetInterval, kMinRetarget);
        Retarget();
    }
    // The share of the remaining way covered this frame. At speed 8 and a step of 1/60 s it is 1 -
    // exp(-0.133), about 0.125. The exponential makes two half steps cover as much as one whole
    // step, so easing does not depend on frame rate.
    const float k =
        engine::Mathf::Clamp01(1.0f - std::exp(-std::max(followSpeed, kMinFollowSpeed) * dt));
    const Eatable* looked = target_.get();
    // The step k is compared as well, since a larger one can move a pupil that a smaller one left
    // in place through rounding.
    if (settled_ && engine::Transform::changeStamp() == settledStamp_ && looked == settledTarget_ &&
        k == settledK_ && maxPupilOffset == settledOffset_ &&
        returnToCenterWhenNoTarget == settledReturn_) {
        return;
    }
    bool wrote = false;
    for (std::size_t i = 0; i < pupils.size() && i < pupilRestPositions_.size(); ++i) {
        engine::GameObject* pupil = pupils[i].get();
        if (pupil == nullptr) continue;
        engine::Transform& t = pupil->transform();
        const engine::Transform* parent = t.parent();
        if (parent == nullptr) continue;
        const engine::Vector3 rest = pupilRestPositions_[i];
        engine::Vector3 goal = rest;
        if (looked != nullptr) {
            const engine::Vector3 local =
                parent->InverseTransformPoint(looked->transform().position());
            float dx = local.x - rest.x;
            float dy = local.y - rest.y;
            const float length = std::sqrt(dx * dx + dy * dy);
            // Only longer offsets are cut to length 1; closer targets give a proportionally
            // smaller shift. From rest (0, 0), a target at (3, 4) becomes (0.6, 0.8), and with an
            // offset of 0.1 the goal is (0.06, 0.08).
            if (length > 1.0f) {
                dx /= length;
                dy /= length;
            }
            goal =
                engine::Vector3(rest.x + dx * maxPupilOffset, rest.y + dy * maxPupilOffset, rest.z);
        } else if (!returnToCenterWhenNoTarget) {
            continue;
        }
        const engine::Vector3 now = t.localPosition();
        // A pupil that has arrived stays unwritten: every write moves the transforms' change
        // stamp and makes every cached world pose be worked out again.
        const engine::Vector3 next = now + (goal - now) * k;
        if (!(next == now)) {
            t.SetLocalPosition(next);
            wrote = true;
        }
    }
    settled_ = !wrote;
    // Read after the loop, so the stamp already includes this pass's own writes.
    settledStamp_ = engine::Transform::changeStamp();
    settledTarget_ = looked;
    settledK_ = k;
    settledOffset_ = maxPupilOffset;
    settledReturn_ = returnToCenterWhenNoTarget;
}

void EyeLookAtNearestEnemy::Reflect(engine::TypeBuilder<EyeLookAtNearestEnemy>& t) {
    t.Field("pupils", &EyeLookAtNearestEnemy::pupils)
        .Field("maxPupilOffset", &EyeLookAtNearestEnemy::maxPupilOffset)
        .Field("followSpeed", &EyeLookAtNearestEnemy::followSpeed)
        .Field("maxLookDistance", &EyeLookAtNearestEnemy::maxLookDistance)
        .Field("retargetInterval", &EyeLookAtNearestEnemy::retargetInterval)
        .Field("returnToCenterWhenNoTarget", &EyeLookAtNearestEnemy::returnToCenterWhenNoTarget);
}

}  // namespace game
