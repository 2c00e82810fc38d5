/*
 * Deferred destruction in two stages: Destroy only records a target with its due time, and
 * ProcessDue later hands due targets to DestroyImmediate, which picks a path by dynamic type. Game
 * objects and components run their hooks while still attached to their owner. Only then does the
 * owner release them into a local unique_ptr, whose scope end frees the memory. Since hooks can
 * destroy almost anything, targets are held by Ref and looked up again after user code has run.
 */
#include "engine/core/Destroy.h"

#include <cassert>

#include "engine/core/GameObject.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

std::vector<DestroyQueue::Entry> DestroyQueue::entries_;

namespace {

// Hooks of a whole tree, deepest children first, each object's components in order.
void RunDestroyHooks(GameObject& go) {
    // Counts down and checks the index again, since a child's hook may remove siblings: if three
    // children shrink to one while i is 2, index 1 is skipped and 0 still runs.
    for (std::size_t i = go.transform().childCount(); i-- > 0;) {
        if (i < go.transform().childCount())
            RunDestroyHooks(go.transform().GetChild(i).gameObject());
    }
    RoutineScheduler::StopOnObject(go);
    std::vector<Ref<Component>> comps;
    for (const auto& c : go.components())
        comps.emplace_back(c.get());
    // A component destroyed by an earlier one's hook reads as null here and is skipped.
    for (const Ref<Component>& r : comps) {
        if (Component* c = r.get()) {
            Lifecycle::SetDestroying(*c);
            RoutineScheduler::StopOwnedBy(*c);
            Lifecycle::RunOnDestroy(*c);
        }
    }
}

bool AlreadyDestroying(const GameObject& go) {
    return Lifecycle::Destroying(go.transform());
}

}  // namespace

void Destroy(Object* target, float delay) {
    if (target == nullptr) return;
    // At time 10, a delay of 2.5 is due at 12.5; a negative delay is due at 10.
    DestroyQueue::Add(*target, Time::timeAsDouble() + (delay > 0 ? delay : 0.0));
}

void DestroyImmediate(Object* target) {
    if (target == nullptr) return;
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        DestroyQueue::DestroyTree(*go);
    } else if (auto* c = dynamic_cast<Component*>(target)) {
        DestroyQueue::DestroyComponent(*c);
    } else {
        delete target;
    }
}

void DestroyQueue::Add(Object& target, double dueTime) {
    entries_.push_back(Entry{Ref<Object>(target), dueTime});
}

void DestroyQueue::ProcessDue() {
    const double now = Time::timeAsDouble();
    // Hooks may queue more destroys; those due now run in the same drain.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].due > now + 1e-9) continue;
        // Copied and cleared before any hook runs: a hook may call Add and move the vector, and
        // the empty entry is what the erase below drops.
        Ref<Object> target = entries_[i].target;
        entries_[i].target.Reset();
        if (Object* o = target.get()) DestroyImmediate(o);
    }
    std::erase_if(entries_, [](const Entry& e) { return !e.target; });
}

std::size_t DestroyQueue::Pending() {
    std::size_t n = 0;
    for (const Entry& e : entries_)
        n += e.target ? 1 : 0;
    return n;
}

void DestroyQueue::Reset() {
    entries_.clear();
}

void DestroyQueue::DestroyTree(GameObject& root) {
    if (AlreadyDestroying(root)) return;
    Ref<GameObject> self(root);
    // The hooks may free root, so from here on only self is used.
    RunDestroyHooks(root);
    GameObject* go = self.get();
    if (go == nullptr) return;
    std::unique_ptr<GameObject> owned;
    if (Transform* parent = go->transform().parent()) {
        owned = parent->InternalReleaseChild(*go);
    } else if (Scene* scene = go->scene()) {
        owned = scene->ReleaseRoot(*go);
    }
    assert(owned != nullptr);
}

void DestroyQueue::DestroyComponent(Component& component) {
    if (dynamic_cast<Transform*>(&component) != nullptr) {
        assert(false && "destroy the game object, not its transform");
        return;
    }
    if (Lifecycle::Destroying(component)) return;
    Ref<Component> self(component);
    // Set before the hooks, so that a hook destroying this same component returns at the check
    // above.
    Lifecycle::SetDestroying(component);
    RoutineScheduler::StopOwnedBy(component);
    Lifecycle::RunOnDestroy(component);
    if (Component* c = self.get()) {
        std::unique_ptr<Component> owned = c->gameObject().InternalRemoveComponent(c);
    }
}

}  // namespace engine
