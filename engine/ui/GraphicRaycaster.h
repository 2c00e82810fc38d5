#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

struct PointerEventData;
template <class T>
class TypeBuilder;

// Lets the pointer hit the graphics of its canvas (and of nested canvases without a ray
// caster of their own): enabled ray-target graphics whose rect holds the point and that no
// canvas group hides from rays. Screen-space canvases only.
class GraphicRaycaster : public Behaviour {
public:
    // Appends this caster's hits at the pointer's position, front to back.
    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results);

    // Every enabled caster's hits, front to back (EventSystem::RaycastAll).
    static void RaycastAll(Vector2 position, std::vector<RaycastResult>& results,
                           const GraphicRaycaster* only = nullptr);

    static void Reflect(TypeBuilder<GraphicRaycaster>& type);
};

}  // namespace engine
