#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// Owns the size of a player ball's soft body: the uniform scale of its root, which FixedUpdate
// eases towards a target scale that growth raises step by step within bounds.
class SoftbodyIncrease : public engine::Behaviour {
public:
    // The object whose uniform scale is the ball's size.
    engine::Ref<engine::Transform> softBodyRoot;
    // Scale added per growth step, in configured units (see scaleUnits()).
    float scaleStep = 0.1f;
    // Bounds of the target scale, in configured units.
    float minScale = 1.0f;
    float maxScale = 2.0f;

    // Set-up from the root's current scale; once only, and not before the root exists. Also
    // runs on the first frame.
    void Initialize();
    // Adds amount (scale) to the target within the bounds; LastChangeApplied() tells whether
    // the target moved. Nothing without a root.
    void ChangeScale(float amount);
    // Initialize, then one growth step.
    void IncreaseBallSize();

    // Whether the last ChangeScale moved the target.
    bool LastChangeApplied() const { return lastChangeApplied_; }
    void SetLastChangeApplied(bool applied) { lastChangeApplied_ = applied; }
    // The uniform scale the root is moving to.
    float targetScale() const { return targetScale_; }
    // Scale per configured unit: 0.01 when the settings are hundredths of the scale, else 1.
    float scaleUnits() const { return scaleUnits_; }
    // One growth step in scale: scaleStep in scale units, never below 0.0001.
    float GrowthStep() const;

    void Start() override;
    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<SoftbodyIncrease>& t);

private:
    float scaleUnits_ = 1.0f;
    float targetScale_ = 1.0f;
    // Rate state of the smoothing, in scale per second.
    float scaleVelocity_ = 0.0f;
    bool initialized_ = false;
    bool resizing_ = false;
    bool lastChangeApplied_ = false;
};

}  // namespace game
