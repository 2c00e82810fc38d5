#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;
class RectTransform;
class Texture;
class UiGeometry;
template <class T>
class TypeBuilder;

// Something drawn on a canvas inside its object's RectTransform; a pointer-ray target unless
// raycastTarget is off. The canvas's draw pass calls Populate in hierarchy order.
class Graphic : public Behaviour {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    // The multiplier a selectable puts on its target graphic (its tint); white by default.
    Color tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }

    RectTransform* rectTransform() const;
    // The nearest enabled canvas on this object or above; null outside any canvas.
    Canvas* canvas() const;

    // Appends this graphic's quads, in surface pixels, with alpha multiplied by alpha.
    virtual void Populate(UiGeometry& out, float alpha) = 0;

    static void Reflect(TypeBuilder<Graphic>& type);

protected:
    // The colour with the tint and alpha applied.
    Color FinalColor(Color base, float alpha) const;

private:
    Color tint_ = Color::White();
    // The object's rect transform, found once.
    mutable Ref<RectTransform> rect_;
};

}  // namespace engine
