#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace engine {

class GameObject;
template <class T>
class TypeBuilder;

// Fades, disables and hides from the pointer everything under its object at once. Groups
// multiply with the groups above them unless ignoreParentGroups is set.
class CanvasGroup : public Behaviour {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float value) { Assign(alpha_, value); }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool value) { Assign(interactable_, value); }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool value) { Assign(blocksRaycasts_, value); }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool value) { Assign(ignoreParentGroups_, value); }

    // Grows with every change of any group: a field set to a new value, a group enabled,
    // disabled or destroyed. With Transform::hierarchyStamp it tells a reader of EffectOn that
    // its last answer still holds.
    static std::uint64_t changeStamp() { return changeStamp_; }

    // What the enabled groups on an object and its parents add up to.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectOn(const GameObject& object);

    void OnEnable() override { ++changeStamp_; }
    void OnDisable() override { ++changeStamp_; }
    void OnDestroy() override { ++changeStamp_; }

    static void Reflect(TypeBuilder<CanvasGroup>& type);

private:
    template <class T>
    void Assign(T& field, T value) {
        if (field == value) return;
        field = value;
        ++changeStamp_;
    }

    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
    static inline std::uint64_t changeStamp_ = 0;
};

}  // namespace engine
