/*
 * Turns a screen size in pixels into one canvas scale factor. The factor is either the fixed field
 * or a blend of the width and height ratios against the reference resolution, with non-positive
 * settings replaced by 1 so that no division by zero occurs.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/content/TypeRegistry.h"

namespace engine {

float CanvasScaler::FactorFor(float screenWidth, float screenHeight) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    const float rw = referenceResolution.x > 0.0f ? referenceResolution.x : 1.0f;
    const float rh = referenceResolution.y > 0.0f ? referenceResolution.y : 1.0f;
    // Sizes below one pixel count as 1, because log2 of zero is minus infinity and would spoil the
    // blend.
    const float w = std::max(screenWidth, 1.0f) / rw;
    const float h = std::max(screenHeight, 1.0f) / rh;
    // Blending the logarithms keeps a 2x wider screen and a 2x taller one symmetric.
    const bool landscape = screenWidth > screenHeight && landscapeMatchWidthOrHeight >= 0.0f;
    const float match =
        std::clamp(landscape ? landscapeMatchWidthOrHeight : matchWidthOrHeight, 0.0f, 1.0f);
    // With reference 1080x1920, screen 2160x1920 and match 0.5, w is 2 and h is 1: the log is 0.5
    // and the factor about 1.41.
    const float log = std::log2(w) * (1.0f - match) + std::log2(h) * match;
    return std::exp2(log);
}

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& type) {
    type.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("landscapeMatchWidthOrHeight", &CanvasScaler::landscapeMatchWidthOrHeight);
}

}  // namespace engine
