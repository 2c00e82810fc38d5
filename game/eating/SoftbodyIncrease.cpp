/*
 * Separates asking for a size from reaching it: ChangeScale moves a clamped target and raises
 * resizing_, and FixedUpdate eases the root's scale towards that target until they meet.
 * Initialize has to come before the first ChangeScale, because it reads the unit and the starting
 * target from the root.
 */
#include "game/eating/SoftbodyIncrease.h"

#include <algorithm>
#include <cmath>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"

namespace game {

namespace {

// Settings of 10 or more on a root smaller than 10 are read as hundredths of the scale.
constexpr float kHundredthsThreshold = 10.0f;
constexpr float kHundredths = 0.01f;
constexpr float kMinTargetScale = 0.01f;
constexpr float kMinStep = 0.0001f;
// Changes and distances below this count as none.
constexpr float kScaleTolerance = 0.0001f;
constexpr float kSmoothTime = 0.12f;

}  // namespace

void SoftbodyIncrease::Initialize() {
    const engine::Transform* root = softBodyRoot.get();
    // Without a root the flag stays false, so a later call can still do the set-up.
    if (initialized_ || root == nullptr) return;
    initialized_ = true;
    const float current = root->localScale().x;
    // A root at 1 with minScale 100 gives 0.01, so a maxScale of 200 means a scale of 2; a root at
    // 20 with the same settings gives 1.
    scaleUnits_ =
        current < kHundredthsThreshold && minScale >= kHundredthsThreshold ? kHundredths : 1.0f;
    targetScale_ = current;
}

void SoftbodyIncrease::ChangeScale(float amount) {
    lastChangeApplied_ = false;
    if (!softBodyRoot) return;
    const float lower = std::max(minScale * scaleUnits_, kMinTargetScale);
    // If maxScale is below minScale, both bounds become minScale and the target is pinned there.
    const float upper = std::max(minScale * scaleUnits_, maxScale * scaleUnits_);
    // The lower bound wins when the two cross, so a target never falls below 0.01.
    const float next = engine::Mathf::Clamp(targetScale_ + amount, lower, upper);
    // At an upper bound of 2, a target of 2 plus 0.1 clamps back to 2 and counts as no change.
    if (std::fabs(next - targetScale_) < kScaleTolerance) return;
    targetScale_ = next;
    resizing_ = true;
    lastChangeApplied_ = true;
}

float SoftbodyIncrease::GrowthStep() const {
    return std::max(scaleStep * scaleUnits_, kMinStep);
}

void SoftbodyIncrease::IncreaseBallSize() {
    Initialize();
    ChangeScale(GrowthStep());
}

void SoftbodyIncrease::Start() {
    Initialize();
}

void SoftbodyIncrease::FixedUpdate() {
    engine::Transform* root = softBodyRoot.get();
    if (!resizing_ || root == nullptr) return;
    // SmoothDamp reads and updates scaleVelocity_, which must therefore survive from one physics
    // step to the next.
    float scale =
        engine::Mathf::SmoothDamp(root->localScale().x, targetScale_, scaleVelocity_, kSmoothTime,
                                  engine::Mathf::Infinity, engine::Time::fixedDeltaTime());
    if (std::fabs(scale - targetScale_) <= kScaleTolerance) {
        // Landing exactly on the target ends the easing, and clearing the rate lets the next
        // growth start from rest.
        resizing_ = false;
        scaleVelocity_ = 0.0f;
        scale = targetScale_;
    }
    root->SetLocalScale(engine::Vector3(scale, scale, scale));
}

void SoftbodyIncrease::Reflect(engine::TypeBuilder<SoftbodyIncrease>& t) {
    t.Field("softBodyRoot", &SoftbodyIncrease::softBodyRoot)
        .Field("scaleStep", &SoftbodyIncrease::scaleStep)
        .Field("minScale", &SoftbodyIncrease::minScale)
        .Field("maxScale", &SoftbodyIncrease::maxScale);
}

}  // namespace game
