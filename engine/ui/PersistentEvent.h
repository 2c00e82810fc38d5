#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

// One listener kept as data: a method registered as click-bindable on a component type, called
// on the first component of that type on the target object, with an optional argument.
struct PersistentListener {
    enum class ArgumentKind { None, Int, Float, Bool, String };

    Ref<GameObject> target;
    // The registered component type name ("UIController").
    std::string component;
    std::string method;
    ArgumentKind argumentKind = ArgumentKind::None;
    int intArgument = 0;
    float floatArgument = 0.0f;
    bool boolArgument = false;
    std::string stringArgument;
};

// An interface event (a button's click) whose persistent listeners are content and whose
// run-time listeners are added in code. Invoke calls the persistent listeners in order, then
// the run-time ones. A persistent listener whose target is gone does nothing; one whose
// method cannot be called (unknown type or method, wrong argument) is skipped with one warning
// on standard error. Copying an event (instantiating a template) copies only the persistent
// listeners; replacing the whole event (assigning a fresh one) drops both kinds.
class PersistentEvent {
public:
    using Handle = std::uint64_t;

    PersistentEvent() = default;
    PersistentEvent(const PersistentEvent& other) : listeners(other.listeners) {}
    PersistentEvent& operator=(const PersistentEvent& other);
    PersistentEvent(PersistentEvent&&) = default;
    PersistentEvent& operator=(PersistentEvent&&) = default;

    std::vector<PersistentListener> listeners;

    std::size_t GetPersistentEventCount() const { return listeners.size(); }
    // The method name of persistent listener index; empty when out of range.
    const std::string& GetPersistentMethodName(std::size_t index) const;
    // Adds a persistent listener calling component.method() on target.
    void AddPersistentListener(GameObject* target, std::string component, std::string method);

    // A run-time listener; kept until removed or the event is replaced.
    Handle AddListener(std::function<void()> listener);
    void RemoveListener(Handle handle);
    // Drops the run-time listeners; the persistent ones stay.
    void RemoveAllListeners();
    std::size_t runtimeListenerCount() const { return runtime_.size(); }

    void Invoke();

private:
    std::vector<std::pair<Handle, std::function<void()>>> runtime_;
    std::vector<std::uint8_t> warned_;
    Handle nextHandle_ = 1;
};

}  // namespace engine
