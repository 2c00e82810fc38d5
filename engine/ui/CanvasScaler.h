#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {

template <class T>
class TypeBuilder;

// Sets its canvas's scale factor from the screen size before each layout: constant (the
// scale factor field) or scaling with the screen against a reference resolution, matching
// width (0), height (1) or a blend between them in log space. A screen wider than tall may
// match differently (landscapeMatchWidthOrHeight, when not negative): a layout made for a tall
// reference then keeps its whole height on a phone turned sideways.
class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;
    Vector2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.0f;
    float landscapeMatchWidthOrHeight = -1.0f;

    // The factor for a screen of this size in pixels.
    float FactorFor(float screenWidth, float screenHeight) const;

    static void Reflect(TypeBuilder<CanvasScaler>& type);
};

}  // namespace engine
