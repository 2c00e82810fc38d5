#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Component;

// The per-frame passes over every component of the loaded scenes, in hierarchy order and then
// component order. The order is cached and rebuilt after the hierarchy changes, with a list per
// hook of the components whose class has it (Component::hooks); a pass walks
// the order it started with and skips components destroyed or deactivated on the way.
class Passes {
public:
    // The hierarchy or a component list changed: rebuild the order before the next pass.
    static void MarkDirty() { dirty_ = true; }

    // A component was enabled and has not started: it starts before the next Update pass.
    static void QueueStart(Component& c);

    static void FixedUpdate();
    // Start of every enabled component that has not started, then Update of all started ones.
    static void StartAndUpdate();
    static void LateUpdate();
    // Calls fn for every active, enabled, awoken component (for broadcast hooks).
    static void ForEachActive(const std::function<void(Component&)>& fn);
    // Number of components with per-frame hooks in the current order (tests and benchmarks).
    static std::size_t OrderSize();
    static void Reset();

    struct Entry {
        Component* component;
        std::uint32_t slot;
        std::uint32_t generation;
    };

private:
    static const std::vector<Entry>& Order();

    static bool dirty_;
};

}  // namespace engine
