/*
 * Spawns, restarts and stops named particle effects from cached templates. Spawn goes through
 * Lookup, which asks the loader only when the cache has no answer, then copies the template and
 * hands the copy to Play. Play and Stop share one walk over the active hierarchy to find the
 * particle systems. The cache and the replaceable loader live in a single static object.
 */
#include "game/presentation/RecoveredEffects.h"

#include <unordered_map>
#include <vector>

#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "engine/core/Destroy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"

namespace game {

namespace {

const char* const kFolder = "RecoveredFX/";

struct Entry {
    engine::Ref<engine::GameObject> original;
    // False remembers that the name has no template, so it is not asked for again.
    bool found = false;
};

struct Cache {
    std::unordered_map<std::string, Entry> templates;
    RecoveredEffects::Loader loader;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

engine::GameObject* LoadTemplate(const std::string& name) {
    Cache& c = TheCache();
    const std::string path = kFolder + name;
    // Both loaders receive the full path, such as "RecoveredFX/Shield".
    if (c.loader) return c.loader(path);
    return engine::Resources::Load<engine::GameObject>(path);
}

engine::GameObject* Lookup(const std::string& name) {
    Cache& c = TheCache();
    const auto it = c.templates.find(name);
    if (it != c.templates.end()) {
        // A known miss is answered without loading until ClearCache removes the entry.
        if (!it->second.found) return nullptr;
        // A template of an earlier engine session (tests reset the asset cache) loads again.
        if (engine::GameObject* live = it->second.original.get()) return live;
    }
    engine::GameObject* loaded = LoadTemplate(name);
    Entry& entry = c.templates[name];
    entry.original = loaded;
    entry.found = loaded != nullptr;
    return loaded;
}

// The particle systems on fx and its active descendants (fx itself counts whatever its state).
void Systems(engine::GameObject& fx, std::vector<engine::ParticleSystem*>& out) {
    for (engine::ParticleSystem* s : fx.GetComponents<engine::ParticleSystem>())
        out.push_back(s);
    for (std::size_t i = 0; i < fx.childCount(); ++i) {
        engine::GameObject& child = fx.child(i);
        // An inactive child is skipped with its whole subtree, so parts switched off in an effect
        // stay silent.
        if (child.activeSelf()) Systems(child, out);
    }
}

void StopAndClear(engine::GameObject& fx) {
    std::vector<engine::ParticleSystem*> systems;
    Systems(fx, systems);
    for (engine::ParticleSystem* s : systems) {
        // The false argument leaves children out of the call, as the list already holds each
        // active system.
        s->Stop(false, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    }
}

}  // namespace

void RecoveredEffects::Warm() {
    for (const char* name : {"Explosion", "Hit", "Shield", "Tornado"})
        Lookup(name);
}

engine::GameObject* RecoveredEffects::Spawn(const std::string& name, engine::Vector3 position,
                                            engine::Transform* parent, float lifetime) {
    engine::GameObject* original = Lookup(name);
    if (original == nullptr) return nullptr;
    engine::GameObject* fx =
        engine::Instantiate(*original, position, original->transform().rotation());
    if (fx == nullptr) return nullptr;
    // Keeping the world placement preserves the position and rotation just given, whatever the
    // parent's own transform.
    if (parent != nullptr) fx->transform().SetParent(parent, true);
    Play(fx);
    if (lifetime > 0.0f) engine::Destroy(fx, lifetime);
    return fx;
}

void RecoveredEffects::Play(engine::GameObject* fx) {
    if (fx == nullptr) return;
    fx->SetActive(true);
    std::vector<engine::ParticleSystem*> systems;
    Systems(*fx, systems);
    for (engine::ParticleSystem* s : systems) {
        // Clearing first removes particles left from an earlier run, so a reused effect starts
        // empty.
        s->Stop(false, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        s->Play(false);
    }
}

void RecoveredEffects::Stop(engine::GameObject* fx) {
    if (fx == nullptr) return;
    // Runs before the deactivation, while the systems are still active.
    StopAndClear(*fx);
    fx->SetActive(false);
}

void RecoveredEffects::SetLoaderForTesting(Loader loader) {
    TheCache().loader = std::move(loader);
    // Entries from the previous loader, remembered misses included, would otherwise keep answering
    // in place of the new one.
    ClearCache();
}

void RecoveredEffects::ClearCache() {
    TheCache().templates.clear();
}

}  // namespace game
