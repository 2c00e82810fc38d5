#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class Component;
class GameObject;

// Owns the running routines and resumes each once per frame, after Update.
class RoutineScheduler {
public:
    // Runs the routine up to its first wait; returns no handle when it finished at once or the
    // owner is not active and enabled.
    static RoutineHandle Start(Component& owner, Routine routine);
    static void Stop(RoutineHandle handle);
    static void StopOwnedBy(const Component& owner);
    static void StopOnObject(const GameObject& object);
    static void ResumeAll();
    static std::size_t Count();
    static void Reset();

private:
    struct Entry {
        std::uint64_t id;
        Ref<Component> owner;
        const Component* ownerRaw;
        Routine::Handle handle;
        bool stopped;
    };
    static void Compact();

    static std::vector<Entry> entries_;
    static std::uint64_t nextId_;
    static int resuming_;
};

}  // namespace engine
