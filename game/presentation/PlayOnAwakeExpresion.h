#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// Starts a named animator state from its beginning whenever its object is shown.
class PlayOnAwakeExpresion : public engine::Behaviour {
public:
    // The animator; the one on this object when not set.
    engine::Ref<engine::Animator> anim;
    // The state of layer 0 to play.
    std::string animationHashName;

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<PlayOnAwakeExpresion>& t);
};

}  // namespace game
