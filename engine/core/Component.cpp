/*
 * Implements the parts of a component that rely on its game object, the routine scheduler or
 * per-class data. A class gets a small serial when first needed, and that serial indexes the hook
 * table that NoteHooks fills and hooks() reads. SetEnabled turns a change of flag into lifecycle
 * calls.
 */
#include "engine/core/Component.h"

#include <typeindex>
#include <unordered_map>

#include "engine/core/RoutineScheduler.h"

namespace engine {

Component::~Component() = default;

namespace {

// Serial 0 means "not assigned yet"; classes count from 1.
std::uint32_t SerialOf(const std::type_info& type) {
    static std::unordered_map<std::type_index, std::uint32_t> serials;
    // The size is read before the insertion, so the first class gets 1 and the second 2; for a
    // known type emplace adds nothing and the old serial is returned.
    const auto [it, added] =
        serials.emplace(std::type_index(type), static_cast<std::uint32_t>(serials.size() + 1));
    (void)added;
    return it->second;
}

// Hooks by class serial; a class never noted has all of them.
std::vector<std::uint8_t>& HooksBySerial() {
    static std::vector<std::uint8_t> hooks;
    return hooks;
}

}  // namespace

std::uint32_t Component::AssignTypeSerial() const {
    // Inside a constructor typeid still names the base under construction, and caching that serial
    // would make it stick.
    typeSerial_ = SerialOf(typeid(*this));
    return typeSerial_;
}

void Component::NoteHooks(const std::type_info& type, std::uint8_t hooks) {
    const std::uint32_t serial = SerialOf(type);
    std::vector<std::uint8_t>& table = HooksBySerial();
    // Noting serial 3 in an empty table makes four entries; 0 to 2 read as all hooks until noted.
    if (table.size() <= serial) table.resize(serial + 1, kAllHooks);
    table[serial] = hooks;
}

std::uint8_t Component::hooks() const {
    const std::uint32_t serial = typeSerial();
    const std::vector<std::uint8_t>& table = HooksBySerial();
    return serial < table.size() ? table[serial] : static_cast<std::uint8_t>(kAllHooks);
}

Transform& Component::transform() const {
    return gameObject_->transform();
}

const std::string& Component::tag() const {
    return gameObject_->tag();
}

bool Component::CompareTag(const std::string& tag) const {
    return gameObject_->CompareTag(tag);
}

bool Component::isActiveAndEnabled() const {
    return enabledForHooks() && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return RoutineScheduler::Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    RoutineScheduler::Stop(handle);
}

void Component::StopAllRoutines() {
    RoutineScheduler::StopOwnedBy(*this);
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The new flag is kept even when no lifecycle call follows, as before Awake or on an inactive
    // object.
    if (!awoken_ || destroying_ || !gameObject().activeInHierarchy()) return;
    if (enabled) {
        Lifecycle::Activate(*this);
    } else {
        Lifecycle::Deactivate(*this);
    }
}

}  // namespace engine
