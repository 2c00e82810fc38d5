#pragma once

#include "engine/core/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// Keeps a model that its parent turns about the depth axis the right way up (LateUpdate): while
// the parent heads leftwards the model is flipped over along its length.
class UprightVisual : public engine::Behaviour {
public:
    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<UprightVisual>& t);
};

}  // namespace game
