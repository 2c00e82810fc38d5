/*
 * Works out the combined effect of the canvas groups on an object by walking from it up through
 * its parents, multiplying alphas and letting a single false switch off interaction or raycasts.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"

namespace engine {

CanvasGroup::Effect CanvasGroup::EffectOn(const GameObject& object) {
    Effect e;
    for (const GameObject* go = &object; go != nullptr; go = go->parentObject()) {
        bool stop = false;
        for (const auto& c : go->components()) {
            auto* g = ComponentCast<CanvasGroup>(c.get());
            if (g == nullptr || !g->enabled()) continue;
            // Each alpha is clamped before multiplying: 0.5 under a parent at 0.5 gives 0.25.
            e.alpha *= std::clamp(g->alpha_, 0.0f, 1.0f);
            e.interactable = e.interactable && g->interactable_;
            e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts_;
            // Only noted here, so other groups on the same object still count before the climb
            // ends.
            if (g->ignoreParentGroups_) stop = true;
        }
        if (stop) break;
    }
    return e;
}

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& type) {
    // Loading and cloning write a new group's fields; its OnEnable tells the readers.
    type.Field("alpha", &CanvasGroup::alpha_)
        .Field("interactable", &CanvasGroup::interactable_)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups_);
}

}  // namespace engine
