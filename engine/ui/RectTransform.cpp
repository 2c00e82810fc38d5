#include "engine/ui/RectTransform.h"

#include "engine/content/TypeRegistry.h"

namespace engine {

Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1.0f - pivot.x),
            anchoredPosition.y + sizeDelta.y * (1.0f - pivot.y)};
}

void RectTransform::SetOffsetMin(Vector2 value) {
    const Vector2 max = offsetMax();
    sizeDelta = {max.x - value.x, max.y - value.y};
    anchoredPosition = {value.x + sizeDelta.x * pivot.x, value.y + sizeDelta.y * pivot.y};
}

void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 min = offsetMin();
    sizeDelta = {value.x - min.x, value.y - min.y};
    anchoredPosition = {min.x + sizeDelta.x * pivot.x, min.y + sizeDelta.y * pivot.y};
}

void RectTransform::Stretch() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {0.0f, 0.0f};
    sizeDelta = {0.0f, 0.0f};
}

void RectTransform::GetWorldCorners(Vector2 corners[4]) const {
    const Vector2 lo = LocalToSurface(rect_.min());
    const Vector2 hi = LocalToSurface(rect_.max());
    corners[0] = {lo.x, lo.y};
    corners[1] = {lo.x, hi.y};
    corners[2] = {hi.x, hi.y};
    corners[3] = {hi.x, lo.y};
}

RectTransform::Rect RectTransform::worldRect() const {
    const Vector2 a = LocalToSurface(rect_.min());
    const Vector2 b = LocalToSurface(rect_.max());
    const float x0 = a.x < b.x ? a.x : b.x;
    const float y0 = a.y < b.y ? a.y : b.y;
    const float x1 = a.x < b.x ? b.x : a.x;
    const float y1 = a.y < b.y ? b.y : a.y;
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::SurfaceToLocal(Vector2 surface) const {
    const float sx = scale_.x != 0.0f ? scale_.x : 1.0f;
    const float sy = scale_.y != 0.0f ? scale_.y : 1.0f;
    return {(surface.x - offset_.x) / sx, (surface.y - offset_.y) / sy};
}

Vector2 RectTransform::LocalToSurface(Vector2 local) const {
    return {offset_.x + scale_.x * local.x, offset_.y + scale_.y * local.y};
}

void RectTransform::Layout(const Rect& parent, Vector2 parentOffset, Vector2 parentScale) {
    const float ax0 = parent.x + anchorMin.x * parent.width;
    const float ay0 = parent.y + anchorMin.y * parent.height;
    const float ax1 = parent.x + anchorMax.x * parent.width;
    const float ay1 = parent.y + anchorMax.y * parent.height;
    const float w = (ax1 - ax0) + sizeDelta.x;
    const float h = (ay1 - ay0) + sizeDelta.y;
    rect_ = {-pivot.x * w, -pivot.y * h, w, h};
    // The pivot sits at the anchors' reference point plus the anchored position.
    const float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    const float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    const Vector3 s = transform().localScale();
    offset_ = {parentOffset.x + parentScale.x * px, parentOffset.y + parentScale.y * py};
    scale_ = {parentScale.x * s.x, parentScale.y * s.y};
}

void RectTransform::LayoutRoot(Vector2 size, Vector2 surfaceOrigin, float scale) {
    rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    offset_ = {surfaceOrigin.x + pivot.x * size.x * scale,
               surfaceOrigin.y + pivot.y * size.y * scale};
    scale_ = {scale, scale};
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& type) {
    type.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace engine
