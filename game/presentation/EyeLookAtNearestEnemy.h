#pragma once

#include <cstdint>

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {
class GameObject;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

class Eatable;

// A character's pupils follow the nearest edible enemy of its level: LateUpdate picks a target
// every retargetInterval seconds and eases each pupil towards it, at most maxPupilOffset from
// its rest point.
class EyeLookAtNearestEnemy : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> pupils;
    // The furthest a pupil moves from its rest point, in its parent's local units.
    float maxPupilOffset = 0.1f;
    // How fast pupils follow; below 1 counts as 1.
    float followSpeed = 8.0f;
    // Metres; 0 or less: no limit.
    float maxLookDistance = 0.0f;
    // Seconds between searches; below 0.05 counts as 0.05.
    float retargetInterval = 0.2f;
    bool returnToCenterWhenNoTarget = true;

    // The enemy looked at, or null.
    Eatable* target() const { return target_.get(); }

    void Awake() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<EyeLookAtNearestEnemy>& t);

private:
    void Retarget();

    engine::Ref<Eatable> target_;
    float retargetTimer_ = 0.0f;
    std::vector<engine::Vector3> pupilRestPositions_;
    std::vector<engine::Ref<Eatable>> enemies_;
    // A pass that wrote no pupil, and what it saw: while no transform moves and the target,
    // the step and the fields stay, the next pass would write none either.
    bool settled_ = false;
    std::uint64_t settledStamp_ = 0;
    const Eatable* settledTarget_ = nullptr;
    float settledK_ = 0.0f;
    float settledOffset_ = 0.0f;
    bool settledReturn_ = false;
};

}  // namespace game
