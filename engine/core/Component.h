#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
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

    // A small number naming this component's class, the same for every instance of it: the key of
    // the cast caches behind ComponentCast. Not meant for a constructor or destructor to call.
    std::uint32_t typeSerial() const { return typeSerial_ != 0 ? typeSerial_ : AssignTypeSerial(); }

    // The per-frame hooks a class has, as bits; the passes skip components of a class without
    // the hook they run.
    enum FrameHook : std::uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAllHooks = 7 };
    // Records what HooksOf<T>() says for class T (AddComponent and the type registry do).
    static void NoteHooks(const std::type_info& type, std::uint8_t hooks);
    // This component's class's hooks; all of them for a class nobody noted.
    std::uint8_t hooks() const;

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

    std::uint32_t AssignTypeSerial() const;

    GameObject* gameObject_ = nullptr;
    mutable std::uint32_t typeSerial_ = 0;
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

namespace component_detail {

// Per target type, indexed by Component::typeSerial(): the byte offset from the component to its
// T part, kNotA when the class is no T, kUnknown before the first cast of that class.
inline constexpr std::int32_t kUnknown = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kNotA = kUnknown + 1;
template <class T>
inline std::vector<std::int32_t> castOffsets;

template <class T>
T* CastSlow(Component* c, std::uint32_t serial) {
    T* t = dynamic_cast<T*>(c);
    std::vector<std::int32_t>& offsets = castOffsets<T>;
    if (offsets.size() <= serial) offsets.resize(serial + 1, kUnknown);
    offsets[serial] =
        t == nullptr
            ? kNotA
            : static_cast<std::int32_t>(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c));
    return t;
}

}  // namespace component_detail

// The per-frame hooks that class T or a base below Component declares. A hook is missing only
// when &T::Hook names Component's own empty one; anything else (an override, an overload, a
// hidden or private name) counts as present.
template <class T>
constexpr std::uint8_t HooksOf() {
    std::uint8_t hooks = Component::kAllHooks;
    if constexpr (requires {
                      { &T::FixedUpdate } -> std::same_as<void (Component::*)()>;
                  }) {
        hooks &= static_cast<std::uint8_t>(~Component::kFixedUpdate);
    }
    if constexpr (requires {
                      { &T::Update } -> std::same_as<void (Component::*)()>;
                  }) {
        hooks &= static_cast<std::uint8_t>(~Component::kUpdate);
    }
    if constexpr (requires {
                      { &T::LateUpdate } -> std::same_as<void (Component::*)()>;
                  }) {
        hooks &= static_cast<std::uint8_t>(~Component::kLateUpdate);
    }
    return hooks;
}

// Notes T's hooks once per class.
template <class T>
void NoteHooksOnce() {
    static const bool noted = (Component::NoteHooks(typeid(T), HooksOf<T>()), true);
    (void)noted;
}

// dynamic_cast<T*>(c) for a component, answered from a table per class after the first cast of
// that class, so that the hierarchy walks of GetComponent and friends cost a few loads per
// component. A class's offset to its T part is fixed, which is what makes the table sound.
template <class T>
T* ComponentCast(Component* c) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, Component>) {
        return c;
    } else {
        if (c == nullptr) return nullptr;
        const std::uint32_t serial = c->typeSerial();
        const std::vector<std::int32_t>& offsets = component_detail::castOffsets<U>;
        if (serial < offsets.size()) {
            const std::int32_t offset = offsets[serial];
            if (offset == component_detail::kNotA) return nullptr;
            if (offset != component_detail::kUnknown)
                return reinterpret_cast<U*>(reinterpret_cast<char*>(c) + offset);
        }
        return component_detail::CastSlow<U>(c, serial);
    }
}

}  // namespace engine

// Component templates are defined at the end of GameObject.h.
#include "engine/core/GameObject.h"
