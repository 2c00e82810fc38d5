#pragma once

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// Drives a player ball's animator through named parameters; eating announces the start and
// the end of every meal.
class BallAnimatorController : public engine::Behaviour {
public:
    // The ball's animator; the one on this object when not set.
    engine::Ref<engine::Animator> ballAnim;

    // Takes the animator and, when it has a controller, reads its parameters.
    void Resolve();
    // Fires a trigger (trigger set and the parameter is one) or sets a bool; a name the
    // controller lacks, another type, or an animator that is off or has no controller: nothing.
    void Set(const std::string& name, bool value, bool trigger = false);
    // A meal has started: "IsEating" on, "EatenComplete" off, "EatenStart" fired, and the
    // "Eaten" state played from its start when layer 0 has it.
    void EatenStartAnimation();
    // A meal has stopped: "EatenComplete" takes value and "IsEating" its opposite.
    void EatenCompleteAnim(bool value);
    void HappilyEatenStart();
    void PlayerDead();

    void Awake() override;

    static void Reflect(engine::TypeBuilder<BallAnimatorController>& t);

private:
    bool Usable() const;

    std::vector<engine::Animator::Parameter> parameters_;
    bool parametersRead_ = false;
};

}  // namespace game
