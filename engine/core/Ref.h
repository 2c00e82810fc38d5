#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

// A weak, generation-checked handle to an Object (or to an interface an Object implements).
// It reads as null once its target is destroyed; every stored cross-object reference is one.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Assign(target); }
    Ref(T& target) { Assign(&target); }

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Assign(other.get());
    }

    // The target, or null when it was never set or has been destroyed.
    T* get() const {
        Object* o = Object::Lookup(slot_, generation_);
        if (o == nullptr) return nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<T*>(o);
        } else {
            return dynamic_cast<T*>(o);
        }
    }

    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Equal when both name the same live target or both are null.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(AsObject(get())) ==
               static_cast<const void*>(Ref<U>::AsObject(other.get()));
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

    void Reset() { slot_ = generation_ = 0; }

    static const Object* AsObject(const T* p) {
        if (p == nullptr) return nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            return p;
        } else {
            return dynamic_cast<const Object*>(p);
        }
    }

private:
    template <class U>
    friend class Ref;

    void Assign(T* target) {
        const Object* o = AsObject(target);
        if (o == nullptr) {
            Reset();
            return;
        }
        slot_ = o->slot();
        generation_ = o->generation();
    }

    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
