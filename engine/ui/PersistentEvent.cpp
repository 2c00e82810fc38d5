/*
 * Stores and fires the listeners of an interface event. Persistent ones are resolved by name
 * through the type registry at each Invoke, so a listener may name a type or method that does not
 * exist and is then reported once. Run-time ones are plain functions found again by handle. Invoke
 * iterates over copies, since a listener may change the event while it runs.
 */
#include "engine/ui/PersistentEvent.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/content/TypeRegistry.h"

namespace engine {

namespace {

// Only the field chosen by argumentKind is read; with None the method receives a JSON null.
nlohmann::json ArgumentOf(const PersistentListener& l) {
    switch (l.argumentKind) {
        case PersistentListener::ArgumentKind::Int:
            return l.intArgument;
        case PersistentListener::ArgumentKind::Float:
            return l.floatArgument;
        case PersistentListener::ArgumentKind::Bool:
            return l.boolArgument;
        case PersistentListener::ArgumentKind::String:
            return l.stringArgument;
        case PersistentListener::ArgumentKind::None:
            break;
    }
    return nullptr;
}

// Calls the listener; false when the method cannot be called at all.
bool Call(const PersistentListener& l) {
    GameObject* target = l.target.get();
    // A missing target counts as success and stays silent, and it is tested before the names, so a
    // bad name on a dead target gives no warning.
    if (target == nullptr) return true;
    const TypeInfo* type = TypeRegistry::Find(l.component);
    if (type == nullptr || !type->HasMethod(l.method)) return false;
    for (const auto& c : target->components()) {
        if (!type->IsInstance(*c)) continue;
        // Only the first matching component is called, and a refused call, for instance over a
        // wrong argument, is passed on as false.
        return type->InvokeMethod(*c, l.method, ArgumentOf(l));
    }
    // No such component on the target: nothing to call, as with a destroyed target.
    return true;
}

// A static string, so that GetPersistentMethodName can return a reference that outlives the call.
const std::string& Empty() {
    static const std::string empty;
    return empty;
}

}  // namespace

PersistentEvent& PersistentEvent::operator=(const PersistentEvent& other) {
    if (this == &other) return *this;
    listeners = other.listeners;
    // The handle counter is left alone, so a handle from before the assignment cannot remove a
    // listener added after it.
    runtime_.clear();
    // The flags belong to listener positions, which now hold other listeners.
    warned_.clear();
    return *this;
}

const std::string& PersistentEvent::GetPersistentMethodName(std::size_t index) const {
    return index < listeners.size() ? listeners[index].method : Empty();
}

void PersistentEvent::AddPersistentListener(GameObject* target, std::string component,
                                            std::string method) {
    PersistentListener l;
    l.target = target;
    l.component = std::move(component);
    l.method = std::move(method);
    listeners.push_back(std::move(l));
}

PersistentEvent::Handle PersistentEvent::AddListener(std::function<void()> listener) {
    const Handle h = nextHandle_++;
    runtime_.emplace_back(h, std::move(listener));
    return h;
}

void PersistentEvent::RemoveListener(Handle handle) {
    std::erase_if(runtime_, [handle](const auto& e) { return e.first == handle; });
}

void PersistentEvent::RemoveAllListeners() {
    runtime_.clear();
}

void PersistentEvent::Invoke() {
    // A listener may replace this very event (a panel rewiring its buttons): work on copies.
    const std::vector<PersistentListener> persistent = listeners;
    const auto runtime = runtime_;
    // One flag per listener position: resizing keeps the earlier flags and starts new ones at 0.
    warned_.resize(persistent.size(), 0);
    for (std::size_t i = 0; i < persistent.size(); ++i) {
        if (Call(persistent[i])) continue;
        // The size is checked again because the call just made may have assigned to this event and
        // emptied the flags. The warning is then still printed, but not remembered.
        if (i < warned_.size() && warned_[i] != 0) continue;
        if (i < warned_.size()) warned_[i] = 1;
        std::fprintf(stderr, "interface: listener %s.%s is not a click-bindable method; ignored\n",
                     persistent[i].component.c_str(), persistent[i].method.c_str());
    }
    // A listener removed during this Invoke is still called from the copy, and one added now waits
    // for the next Invoke.
    for (const auto& [handle, fn] : runtime) {
        // Calling an empty std::function would throw, so such entries are skipped.
        if (fn) fn();
    }
}

}  // namespace engine
