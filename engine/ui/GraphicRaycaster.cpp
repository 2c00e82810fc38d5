/*
 * Finds the graphics under a point by walking the interface's draw order backwards, so what is
 * drawn last is hit first. Both entry points share one loop; the instance method merely restricts
 * it to its own entries.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/content/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawOrder.h"

namespace engine {

void GraphicRaycaster::Raycast(const PointerEventData& eventData,
                               std::vector<RaycastResult>& results) {
    RaycastAll(eventData.position, results, this);
}

void GraphicRaycaster::RaycastAll(Vector2 position, std::vector<RaycastResult>& results,
                                  const GraphicRaycaster* only) {
    // Static so that its storage is reused between casts; the function must therefore not run on
    // two threads at once.
    static std::vector<UiDrawOrder::Entry> order;
    UiDrawOrder::Collect(order);
    // Testing before decrementing suits the unsigned index: three entries visit 2, 1, 0, and an
    // empty list visits none.
    for (std::size_t i = order.size(); i-- > 0;) {
        const UiDrawOrder::Entry& e = order[i];
        GraphicRaycaster* rc = e.raycaster;
        if (rc == nullptr || !rc->isActiveAndEnabled()) continue;
        if (only != nullptr && rc != only) continue;
        if (!e.graphic->raycastTarget || !e.blocksRaycasts) continue;
        if (e.root->renderMode == Canvas::RenderMode::WorldSpace) continue;
        const RectTransform* rt = e.graphic->rectTransform();
        // The pointer is compared with the rect in surface pixels, which is why world-space
        // canvases were skipped above.
        if (rt == nullptr || !rt->worldRect().Contains(position)) continue;
        RaycastResult r;
        r.gameObject = &e.graphic->gameObject();
        r.module = rc;
        r.sortingOrder = e.sortingOrder;
        r.depth = e.depth;
        results.push_back(r);
    }
}

void GraphicRaycaster::Reflect(TypeBuilder<GraphicRaycaster>&) {}

}  // namespace engine
