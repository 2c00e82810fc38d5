#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Canvas;
class CanvasGroup;
class GraphicRaycaster;
class ParticleSystem;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// Shows and hides a win or lose panel at once and as often as asked without re-activating
// scene objects: the panel gets its own canvas 20 above its parent's, a canvas group and a ray
// caster, and Show toggles those, its animators and its particle systems.
class RecoveredResultPanel : public engine::Behaviour {
public:
    engine::Ref<engine::Canvas> surface;
    engine::Ref<engine::CanvasGroup> group;
    engine::Ref<engine::GraphicRaycaster> raycaster;
    std::vector<engine::Ref<engine::Animator>> animators;
    std::vector<engine::Ref<engine::ParticleSystem>> particles;
    bool visible = false;

    // Sets the panel up, hidden; nothing when it is already set up.
    void Prepare();
    // Shows or hides the panel; a call that changes nothing does nothing.
    void Show(bool value);

    static void Reflect(engine::TypeBuilder<RecoveredResultPanel>& type);
};

}  // namespace game
