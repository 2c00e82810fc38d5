#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Collision;

// Base of every component. The engine calls the hooks in the fixed order of a frame; each is
// empty by default. Components are created only through GameObject::AddComponent.
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    // Enabled flag that gates the hooks; a plain component is always enabled.
    virtual bool enabledForHooks() const { return true; }
    // True when the object is active in the hierarchy and the component is enabled.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

    // Starts a routine owned by this component; it runs at once up to its first wait. It ends
    // when the component is destroyed or its object is deactivated, not when disabled.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnParticleCollision(GameObject& other) { (void)other; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Lifecycle;

    GameObject* gameObject_ = nullptr;
    bool awoken_ = false;
    bool enableCalled_ = false;
    bool started_ = false;
    bool destroying_ = false;
};

// A component with an enabled flag; disabling runs OnDisable and stops the per-frame hooks.
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool enabledForHooks() const override { return enabled_; }

private:
    bool enabled_ = true;
};

}  // namespace engine

// Component templates are defined at the end of GameObject.h.
#include "engine/core/GameObject.h"
