#pragma once

#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Object;
class GameObject;
class Component;

// Destroys an object, a component or (with its children) a game object at the end of the frame,
// or once delay seconds of scaled time have passed. Children go first, each with OnDisable and
// OnDestroy. A null or already destroyed target is ignored.
void Destroy(Object* target, float delay = 0.0f);
inline void Destroy(Object& target, float delay = 0.0f) {
    Destroy(&target, delay);
}
// Destroys at once, with the same hooks (engine and tests).
void DestroyImmediate(Object* target);

// The queue of deferred destroys; the engine drains it at the end of every frame.
class DestroyQueue {
public:
    static void Add(Object& target, double dueTime);
    // Destroys everything that is due at the current scaled time.
    static void ProcessDue();
    static std::size_t Pending();
    static void Reset();

    // Destroys one game object tree now: the hooks children first, then the memory.
    static void DestroyTree(GameObject& root);
    static void DestroyComponent(Component& component);

private:
    struct Entry {
        Ref<Object> target;
        double due;
    };
    static std::vector<Entry> entries_;
};

}  // namespace engine
