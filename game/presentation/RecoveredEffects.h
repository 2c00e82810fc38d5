#pragma once

#include <functional>
#include <string>

#include "engine/core/Vector3.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

// The named visual effects: templates under the resource folder "RecoveredFX/", loaded once per
// name and run (a missing one too), copied where something happens, restarted and stopped.
class RecoveredEffects {
public:
    // Loads the four known effects into the cache (at every scene set-up).
    static void Warm();
    // A copy of the effect at a world position with the template's rotation, under parent (world
    // placement kept) when one is given, active and playing from empty; destroyed lifetime
    // seconds later when lifetime > 0. Null when the template is missing.
    static engine::GameObject* Spawn(const std::string& name, engine::Vector3 position,
                                     engine::Transform* parent, float lifetime);
    // Activates fx and restarts every particle system on it and its active descendants from
    // empty. Null does nothing.
    static void Play(engine::GameObject* fx);
    // Stops and clears those particle systems, then deactivates fx. Null does nothing.
    static void Stop(engine::GameObject* fx);

    // Tests: replaces the resource loader (an empty one restores it) and empties the cache.
    using Loader = std::function<engine::GameObject*(const std::string& path)>;
    static void SetLoaderForTesting(Loader loader);
    // Empties the cache (templates of a run stay loaded in the asset cache).
    static void ClearCache();
};

}  // namespace game
