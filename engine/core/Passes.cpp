/*
 * Runs components' per-frame hooks from cached flat lists. A dirty flag marks the lists stale, and
 * the next pass or size query rebuilds them by walking the loaded scenes depth first, parents
 * before children. Each pass holds on to the lists it began with and looks up every entry's slot
 * and generation before using its pointer, so hooks can destroy components or change the hierarchy
 * midway. First starts wait in a separate queue, drained just before Update.
 */
#include "engine/core/Passes.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

namespace engine {

bool Passes::dirty_ = true;

namespace {

// Every component in order, and the ones of classes with each per-frame hook.
struct Orders {
    std::vector<Passes::Entry> all;
    std::vector<Passes::Entry> fixedUpdate;
    std::vector<Passes::Entry> update;
    std::vector<Passes::Entry> lateUpdate;
};

// Shared so that a pass keeps its own order alive while a hook forces a rebuild.
std::shared_ptr<Orders>& Current() {
    static std::shared_ptr<Orders> orders = std::make_shared<Orders>();
    return orders;
}

std::vector<Passes::Entry>& PendingStarts() {
    static std::vector<Passes::Entry> pending;
    return pending;
}

void Collect(const GameObject& go, Orders& out) {
    // The transform (always first) has no per-frame hooks.
    const auto& comps = go.components();
    for (std::size_t i = 1; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        // Slot and generation are copied now because they can't be read through the pointer once
        // the component is destroyed.
        const Passes::Entry e{c, c->slot(), c->generation()};
        out.all.push_back(e);
        const std::uint8_t hooks = c->hooks();
        if ((hooks & Component::kFixedUpdate) != 0) out.fixedUpdate.push_back(e);
        if ((hooks & Component::kUpdate) != 0) out.update.push_back(e);
        if ((hooks & Component::kLateUpdate) != 0) out.lateUpdate.push_back(e);
    }
    const Transform& t = go.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i)
        Collect(t.GetChild(i).gameObject(), out);
}

// Evaluated at each component's turn, so a hook that disables a later component stops its call in
// the same pass.
bool Runnable(const Component& c) {
    return Lifecycle::Started(c) && !Lifecycle::Destroying(c) && c.enabledForHooks() &&
           c.gameObject().activeInHierarchy();
}

template <class Fn>
void RunPass(const std::vector<Passes::Entry>& order, Fn&& fn) {
    for (const Passes::Entry& e : order) {
        Object* o = Object::Lookup(e.slot, e.generation);
        if (o == nullptr) continue;
        fn(*e.component);
    }
}

}  // namespace

const std::vector<Passes::Entry>& Passes::Order() {
    if (dirty_) {
        auto fresh = std::make_shared<Orders>();
        const Orders& old = *Current();
        fresh->all.reserve(old.all.size());
        fresh->fixedUpdate.reserve(old.fixedUpdate.size());
        fresh->update.reserve(old.update.size());
        fresh->lateUpdate.reserve(old.lateUpdate.size());
        for (Scene* scene : SceneManager::loadedScenes()) {
            for (const auto& root : scene->roots())
                Collect(*root, *fresh);
        }
        // Swaps in new lists instead of refilling the old ones, which an outer pass may still be
        // iterating.
        Current() = std::move(fresh);
        dirty_ = false;
    }
    return Current()->all;
}

void Passes::FixedUpdate() {
    Order();
    auto orders = Current();
    RunPass(orders->fixedUpdate, [](Component& c) {
        if (Runnable(c)) c.FixedUpdate();
    });
}

void Passes::QueueStart(Component& c) {
    PendingStarts().push_back({&c, c.slot(), c.generation()});
}

void Passes::StartAndUpdate() {
    // Only components enabled since the last pass wait for Start; a component disabled or
    // deactivated before its turn is queued again by its next OnEnable.
    std::vector<Entry> pending;
    // Emptying the queue first lets Start enable further components without disturbing this loop;
    // those wait for the next call.
    pending.swap(PendingStarts());
    for (const Entry& e : pending) {
        if (Object::Lookup(e.slot, e.generation) == nullptr) continue;
        Component& c = *e.component;
        if (!Lifecycle::Started(c) && Lifecycle::Awoken(c) && !Lifecycle::Destroying(c) &&
            c.enabledForHooks() && c.gameObject().activeInHierarchy()) {
            // Marked before the call, so a component queued twice, say by enable, disable, enable,
            // starts once.
            Lifecycle::MarkStarted(c);
            c.Start();
        }
    }
    // Fetched after the starts to include components they added, though Runnable skips those still
    // unstarted.
    Order();
    auto orders = Current();
    RunPass(orders->update, [](Component& c) {
        if (Runnable(c)) c.Update();
    });
}

void Passes::LateUpdate() {
    Order();
    auto orders = Current();
    RunPass(orders->lateUpdate, [](Component& c) {
        if (Runnable(c)) c.LateUpdate();
    });
}

void Passes::ForEachActive(const std::function<void(Component&)>& fn) {
    Order();
    auto orders = Current();
    RunPass(orders->all, [&fn](Component& c) {
        // Tests Awoken, not Started as Runnable does, so components still waiting for Start are
        // reached too.
        if (Lifecycle::Awoken(c) && !Lifecycle::Destroying(c) && c.enabledForHooks() &&
            c.gameObject().activeInHierarchy()) {
            fn(c);
        }
    });
}

// Counts components without hooks as well, but no transforms.
std::size_t Passes::OrderSize() {
    return Order().size();
}

void Passes::Reset() {
    Current() = std::make_shared<Orders>();
    PendingStarts().clear();
    dirty_ = true;
}

}  // namespace engine
