#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Destroy.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"

namespace game {

// Base of scene singletons (T is the derived component): on Awake the first instance of T
// wins, and a later one destroys its own object.
template <class T>
class GenericSingleton : public engine::Behaviour {
public:
    // Keeps the singleton's object across scene loads (it must be a root object).
    bool dontDestroyOnLoad = false;

    // The live singleton of T, or null.
    static T* instance() { return instance_.get(); }

    void Awake() override {
        if (T* current = instance_.get(); current != nullptr && current != this) {
            engine::Destroy(&gameObject());
            return;
        }
        instance_ = static_cast<T*>(this);
        if (dontDestroyOnLoad) engine::DontDestroyOnLoad(gameObject());
    }

protected:
    // False for a duplicate that is waiting to be destroyed.
    bool IsInstance() const { return instance_.get() == this; }

    // Declares the base's editor-set fields; T::Reflect calls it first.
    static void ReflectSingleton(engine::TypeBuilder<T>& t) {
        t.Field("dontDestroyOnLoad", &GenericSingleton::dontDestroyOnLoad);
    }

private:
    static inline engine::Ref<T> instance_;
};

}  // namespace game
