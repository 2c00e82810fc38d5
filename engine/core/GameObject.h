#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Scene;
class Transform;

// A node of the scene graph: a name, tag, layer and active flag, one Transform and an ordered
// list of components. A scene owns its root objects; a transform owns its children.
class GameObject final : public Object {
public:
    // A new root object in the active scene (or under parent), active, with Awake and OnEnable
    // of components added later running at once.
    static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);
    // A new root object in the given scene, which may be the asset scene (for loaders).
    static GameObject* CreateIn(Scene& scene, const std::string& name);

    ~GameObject() override;

    Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating runs Awake (once) and OnEnable on components that become active in the
    // hierarchy; deactivating runs OnDisable and stops the routines they own.
    void SetActive(bool active);

    template <class T>
    T* AddComponent();
    // Adds a component made elsewhere (the content loader); returns it.
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Hierarchy shortcuts that read the transform.
    std::size_t childCount() const;
    GameObject& child(std::size_t index) const;
    GameObject* parentObject() const;

    // The first active object with this name in the loaded scenes; a name with '/' is a path
    // from a root. Null when none.
    static GameObject* Find(const std::string& nameOrPath);

    // Engine internals.
    void InternalSetScene(Scene* scene) { scene_ = scene; }
    // Re-derives activeInHierarchy for this subtree after a change of flag, parent or scene,
    // running the hooks for every component whose state changes.
    void RefreshActivation();
    std::unique_ptr<Component> InternalRemoveComponent(Component* component);

private:
    struct Key {};

public:
    GameObject(Key, std::string name);

private:
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
};

// Engine-side lifecycle of components: the hooks that activation, adding and destruction run.
class Lifecycle {
public:
    // Runs Awake and then OnEnable where due, for a component whose object is active.
    static void Activate(Component& c);
    // Runs OnDisable where OnEnable ran.
    static void Deactivate(Component& c);
    static void RunOnDestroy(Component& c);
    static bool Started(const Component& c) { return c.started_; }
    static void MarkStarted(Component& c) { c.started_ = true; }
    static bool Awoken(const Component& c) { return c.awoken_; }
    static bool Destroying(const Component& c) { return c.destroying_; }
    static void SetDestroying(Component& c) { c.destroying_ = true; }
    static void Attach(Component& c, GameObject& go) { c.gameObject_ = &go; }
};

template <class T>
T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a component type");
    static_assert(!std::is_same_v<T, Transform>, "every object already has a Transform");
    NoteHooksOnce<T>();
    return static_cast<T*>(AddComponent(std::make_unique<T>()));
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (auto* t = ComponentCast<T>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive,
                                   bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
        if (auto* t = ComponentCast<T>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (std::size_t i = 0; i < childCount(); ++i) {
        child(i).CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const GameObject* go = this; go != nullptr; go = go->parentObject()) {
        if (!includeInactive && !go->activeInHierarchy()) continue;
        if (T* found = go->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInParent(bool includeInactive) const {
    std::vector<T*> out;
    for (const GameObject* go = this; go != nullptr; go = go->parentObject()) {
        if (!includeInactive && !go->activeInHierarchy()) continue;
        for (T* found : go->GetComponents<T>())
            out.push_back(found);
    }
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInParent(bool includeInactive) const {
    return gameObject_->GetComponentsInParent<T>(includeInactive);
}

}  // namespace engine

// Most users of GameObject also reach its transform.
#include "engine/core/Transform.h"
