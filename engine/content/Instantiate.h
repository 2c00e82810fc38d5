#pragma once

#include <type_traits>

#include "engine/content/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

class Scene;

// Copies of object trees: names, tags, layers, active flags, local transforms, and components
// in order with their registered fields and Behaviour enabled flags. References to objects of
// the copied tree point into the copy; references outside it stay. Unregistered runtime state
// is not copied: a copied component starts from its default and takes the registered fields.
// The copy is built in the asset scene, then moved to its place; Awake and OnEnable run at once
// on copies that end up active.

// A copy at the root of the active scene, at the original's world position and rotation.
GameObject* Instantiate(const GameObject& original);
// A copy under parent (null: the root of the active scene) with the original's local values,
// or with its world placement when worldPositionStays.
GameObject* Instantiate(const GameObject& original, Transform* parent,
                        bool worldPositionStays = false);
// A copy at a world position and rotation, under parent when one is given.
GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);

// The overloads above for a component: copies its object's tree and returns the copy's
// matching component.
Component* InstantiateComponent(const Component& original);
Component* InstantiateComponent(const Component& original, Transform* parent,
                                bool worldPositionStays);
Component* InstantiateComponent(const Component& original, Vector3 position, Quaternion rotation,
                                Transform* parent);

template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T* Instantiate(const T& component) {
    return static_cast<T*>(InstantiateComponent(component));
}
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T* Instantiate(const T& component, Transform* parent, bool worldPositionStays = false) {
    return static_cast<T*>(InstantiateComponent(component, parent, worldPositionStays));
}
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T* Instantiate(const T& component, Vector3 position, Quaternion rotation,
               Transform* parent = nullptr) {
    return static_cast<T*>(InstantiateComponent(component, position, rotation, parent));
}

// Engine: copies a tree as a new root of scene, which must not be live (no hook runs), with
// the original's local transform values; map receives original -> copy for every object,
// transform and component of the tree.
GameObject* CloneTree(const GameObject& original, Scene& scene, CloneMap& map);

}  // namespace engine
