#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {

template <class T>
class TypeBuilder;

// An axis-aligned rectangle in its parent's rectangle: anchors (fractions of the parent),
// a pivot (fraction of itself), the pivot's offset from the anchors and the size beyond them.
// Canvas units; the canvas's layout pass works out where it lies on the surface, and the
// object's Transform adds only its local scale (about the pivot).
class RectTransform : public Component {
public:
    // A rectangle: min corner and size, in the rect's own space (pivot at the origin).
    struct Rect {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        Vector2 min() const { return {x, y}; }
        Vector2 max() const { return {x + width, y + height}; }
        Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
        bool Contains(Vector2 p) const {
            return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
        }
    };

    RectTransform();
    ~RectTransform() override;

    // Anchors (fractions of the parent), pivot (fraction of itself), the pivot's offset from the
    // anchors and the size beyond them. Every change goes through a setter, which tells the
    // layout (Transform::InvalidateLayout) when the value differs.
    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 value) { Assign(anchorMin_, value); }
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 value) { Assign(anchorMax_, value); }
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 value) { Assign(pivot_, value); }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vector2 value) { Assign(anchoredPosition_, value); }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 value) { Assign(sizeDelta_, value); }

    // Lower-left corner's offset from the lower-left anchor, and upper-right corner's from the
    // upper-right anchor; setting them changes anchoredPosition and sizeDelta.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);
    // Sets all four anchors, the pivot and both offsets to stretch over the whole parent.
    void Stretch();

    // The rectangle as of the last layout pass, in its own space.
    Rect rect() const { return rect_; }
    // Corners on the canvas surface (screen pixels for screen-space canvases), lower-left,
    // upper-left, upper-right, lower-right, as of the last layout pass.
    void GetWorldCorners(Vector2 corners[4]) const;
    // The surface rectangle the corners span.
    Rect worldRect() const;
    // A surface point in the rect's own space (the inverse of the layout placement).
    Vector2 SurfaceToLocal(Vector2 surface) const;
    Vector2 LocalToSurface(Vector2 local) const;
    // Surface units per canvas unit along x and y, as of the last layout pass.
    Vector2 surfaceScale() const { return scale_; }

    // Layout internals: places this rect inside the parent's rect (its own space) given the
    // parent's placement on the surface.
    void Layout(const Rect& parentRect, Vector2 parentOffset, Vector2 parentScale);
    // Layout of a root: a rect of size (canvas units) with surface scale and offset.
    void LayoutRoot(Vector2 size, Vector2 surfaceOrigin, float scale);
    // Layout internals: a screen canvas's root covers the screen; the canvas sets its fields
    // while it lays out, which is no change for the layout to answer.
    void InternalCoverScreen(Vector2 size);
    Vector2 surfaceOffset() const { return offset_; }

    static void Reflect(TypeBuilder<RectTransform>& type);

private:
    void Assign(Vector2& field, Vector2 value);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100.0f, 100.0f};
    Rect rect_;
    // Surface = offset_ + scale_ * local.
    Vector2 offset_;
    Vector2 scale_{1.0f, 1.0f};
};

}  // namespace engine
