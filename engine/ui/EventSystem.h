#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

struct PointerEventData;
template <class T>
class TypeBuilder;

// The scene's interface input hub: the current one (the first enabled on an active object)
// runs its enabled input module every Update and answers ray casts against the interface.
class EventSystem : public Behaviour {
public:
    // A press becomes a click only while the pointer stays this close to where it went down.
    int pixelDragThreshold = 10;

    // The event system in use, or null.
    static EventSystem* current();
    // Every enabled event system on an active object, in the order they were enabled.
    static const std::vector<EventSystem*>& all();

    // Every enabled graphic ray caster's hits at the pointer, front to back, appended to
    // results (which the caller clears).
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Reflect(TypeBuilder<EventSystem>& type);
};

}  // namespace engine
