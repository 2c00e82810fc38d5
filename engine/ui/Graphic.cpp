/*
 * Shared base of the drawn elements: finds the rect transform and canvas a graphic belongs to and
 * works out its final colour.
 */
#include "engine/ui/Graphic.h"

#include "engine/content/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    RectTransform* rt = rect_.get();
    if (rt == nullptr) {
        rt = GetComponent<RectTransform>();
        // Only a found transform is remembered; while there is none, each call searches again.
        rect_ = rt;
    }
    return rt;
}

Canvas* Graphic::canvas() const {
    for (const GameObject* go = &gameObject(); go != nullptr; go = go->parentObject()) {
        // A disabled canvas is passed over and the walk goes on to the parent.
        if (auto* c = go->GetComponent<Canvas>(); c != nullptr && c->enabled()) return c;
    }
    return nullptr;
}

Color Graphic::FinalColor(Color base, float alpha) const {
    return {base.r * tint_.r, base.g * tint_.g, base.b * tint_.b, base.a * tint_.a * alpha};
}

void Graphic::Reflect(TypeBuilder<Graphic>& type) {
    type.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine
