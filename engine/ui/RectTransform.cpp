/*
 * Computes where a rectangle lies from its anchors, pivot, anchored position and size delta.
 * Setters store a value and invalidate the layout; Layout or LayoutRoot later derives the local
 * rect plus an offset and scale to the surface. The corner and point conversions read only those
 * derived values, so they are as fresh as the last layout pass. A parent must be laid out before
 * its children, since its rect, offset and scale are their input.
 */
#include "engine/ui/RectTransform.h"

#include "engine/content/TypeRegistry.h"

namespace engine {

// A rect made or removed changes what its parent's children lay out against.
RectTransform::RectTransform() {
    Transform::InvalidateLayout();
}

RectTransform::~RectTransform() {
    Transform::InvalidateLayout();
}

// Equal values return early, so setting the same position every frame does not trigger a layout.
void RectTransform::Assign(Vector2& field, Vector2 value) {
    if (field == value) return;
    field = value;
    Transform::InvalidateLayout();
}

Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition_.x - sizeDelta_.x * pivot_.x,
            anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition_.x + sizeDelta_.x * (1.0f - pivot_.x),
            anchoredPosition_.y + sizeDelta_.y * (1.0f - pivot_.y)};
}

void RectTransform::SetOffsetMin(Vector2 value) {
    // The opposite corner is read before anything changes, because it depends on the size and
    // position set below. With pivot 0.5, size 100 and position 0 the offsets are -50 and 50;
    // setting the minimum to -20 gives size 70 and position 15, and the maximum stays 50.
    const Vector2 max = offsetMax();
    const Vector2 size{max.x - value.x, max.y - value.y};
    SetSizeDelta(size);
    SetAnchoredPosition({value.x + size.x * pivot_.x, value.y + size.y * pivot_.y});
}

void RectTransform::SetOffsetMax(Vector2 value) {
    // Mirror of SetOffsetMin: the lower-left offset is held fixed while size and position are
    // worked out again.
    const Vector2 min = offsetMin();
    const Vector2 size{value.x - min.x, value.y - min.y};
    SetSizeDelta(size);
    SetAnchoredPosition({min.x + size.x * pivot_.x, min.y + size.y * pivot_.y});
}

void RectTransform::Stretch() {
    SetAnchorMin({0.0f, 0.0f});
    SetAnchorMax({1.0f, 1.0f});
    SetPivot({0.5f, 0.5f});
    // With the anchors on the parent's corners, zero position and zero size delta make both
    // offsets zero.
    SetAnchoredPosition({0.0f, 0.0f});
    SetSizeDelta({0.0f, 0.0f});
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
    // A negative scale puts the local minimum above the maximum on the surface, so each axis is
    // sorted to keep width and height from going negative.
    const float x0 = a.x < b.x ? a.x : b.x;
    const float y0 = a.y < b.y ? a.y : b.y;
    const float x1 = a.x < b.x ? b.x : a.x;
    const float y1 = a.y < b.y ? b.y : a.y;
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::SurfaceToLocal(Vector2 surface) const {
    // An axis scaled to zero cannot be inverted; dividing by 1 there avoids infinities and NaN.
    const float sx = scale_.x != 0.0f ? scale_.x : 1.0f;
    const float sy = scale_.y != 0.0f ? scale_.y : 1.0f;
    return {(surface.x - offset_.x) / sx, (surface.y - offset_.y) / sy};
}

Vector2 RectTransform::LocalToSurface(Vector2 local) const {
    return {offset_.x + scale_.x * local.x, offset_.y + scale_.y * local.y};
}

void RectTransform::Layout(const Rect& parent, Vector2 parentOffset, Vector2 parentScale) {
    // Anchors become points in the parent's own space, and sizeDelta adds to the span between
    // them. For a parent from x -400 to 400, anchors 0 and 1 with a size delta of -20 give a width
    // of 780.
    const float ax0 = parent.x + anchorMin_.x * parent.width;
    const float ay0 = parent.y + anchorMin_.y * parent.height;
    const float ax1 = parent.x + anchorMax_.x * parent.width;
    const float ay1 = parent.y + anchorMax_.y * parent.height;
    const float w = (ax1 - ax0) + sizeDelta_.x;
    const float h = (ay1 - ay0) + sizeDelta_.y;
    rect_ = {-pivot_.x * w, -pivot_.y * h, w, h};
    // The pivot sits at the anchors' reference point plus the anchored position.
    const float px = ax0 + (ax1 - ax0) * pivot_.x + anchoredPosition_.x;
    const float py = ay0 + (ay1 - ay0) * pivot_.y + anchoredPosition_.y;
    const Vector3 s = transform().localScale();
    // The local scale is left out of the offset: the pivot is the local origin, so scaling about
    // it does not move it.
    offset_ = {parentOffset.x + parentScale.x * px, parentOffset.y + parentScale.y * py};
    scale_ = {parentScale.x * s.x, parentScale.y * s.y};
}

void RectTransform::LayoutRoot(Vector2 size, Vector2 surfaceOrigin, float scale) {
    rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    // Chosen so the rect's minimum lands on surfaceOrigin. With width 800, pivot 0.5, scale 2 and
    // origin 0 the offset is 800, and local -400 maps to 800 - 2 * 400 = 0.
    offset_ = {surfaceOrigin.x + pivot_.x * size.x * scale,
               surfaceOrigin.y + pivot_.y * size.y * scale};
    scale_ = {scale, scale};
}

void RectTransform::InternalCoverScreen(Vector2 size) {
    // Writes the members directly, because going through the setters would invalidate the layout
    // from inside a layout pass. Half the size as position puts the lower-left corner on the
    // parent's.
    anchorMin_ = {0.0f, 0.0f};
    anchorMax_ = {0.0f, 0.0f};
    pivot_ = {0.5f, 0.5f};
    sizeDelta_ = size;
    anchoredPosition_ = {size.x * 0.5f, size.y * 0.5f};
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& type) {
    // Loading and cloning write a new rect's fields before any layout reads them.
    type.Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_)
        .Field("sizeDelta", &RectTransform::sizeDelta_);
}

}  // namespace engine
