/*
 * Keeps the enabled event systems in a list whose front entry is the current one. Enabling appends
 * and disabling removes, so when the front one goes the next oldest takes over. Updates on the
 * others return at once, and ray casts go straight to the graphic ray casters.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/ui/BaseInputModule.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

namespace {

// Holds plain pointers without ownership; OnDisable has to remove each one before its object dies,
// or current() would dangle.
std::vector<EventSystem*>& List() {
    static std::vector<EventSystem*> list;
    return list;
}

}  // namespace

EventSystem* EventSystem::current() {
    return List().empty() ? nullptr : List().front();
}

const std::vector<EventSystem*>& EventSystem::all() {
    return List();
}

void EventSystem::RaycastAll(const PointerEventData& eventData,
                             std::vector<RaycastResult>& results) {
    GraphicRaycaster::RaycastAll(eventData.position, results);
}

void EventSystem::OnEnable() {
    List().push_back(this);
}

void EventSystem::OnDisable() {
    auto& list = List();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void EventSystem::Update() {
    if (current() != this) return;
    for (const auto& c : gameObject().components()) {
        auto* module = ComponentCast<BaseInputModule>(c.get());
        if (module != nullptr && module->enabled()) {
            module->Process();
            // Stops after the first enabled module in component order, so two modules never handle
            // the same input in one Update.
            return;
        }
    }
}

void EventSystem::Reflect(TypeBuilder<EventSystem>& type) {
    type.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold);
}

}  // namespace engine
