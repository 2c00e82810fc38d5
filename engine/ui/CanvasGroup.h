#pragma once

#include "engine/core/Component.h"

namespace engine {

class GameObject;
template <class T>
class TypeBuilder;

// Fades, disables and hides from the pointer everything under its object at once. Groups
// multiply with the groups above them unless ignoreParentGroups is set.
class CanvasGroup : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // What the enabled groups on an object and its parents add up to.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectOn(const GameObject& object);

    static void Reflect(TypeBuilder<CanvasGroup>& type);
};

}  // namespace engine
