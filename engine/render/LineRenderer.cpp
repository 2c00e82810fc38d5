/*
 * Stores a polyline and turns it into a camera-facing strip each time it is collected. Collect
 * converts the points to world space, gives each one a width and colour, and lets Ribbon::Build
 * append the triangles to the draw list between BeginDynamic and EndDynamic.
 */
#include "engine/render/LineRenderer.h"

#include <cassert>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Transform.h"
#include "engine/render/Ribbon.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
    if (count < 0) count = 0;
    // New points repeat the last one: growing from 2 to 4 adds two copies of the second. Shrinking
    // cuts from the end.
    const Vector3 fill = positions_.empty() ? Vector3::Zero() : positions_.back();
    positions_.resize(static_cast<std::size_t>(count), fill);
}

Vector3 LineRenderer::GetPosition(int index) const {
    assert(index >= 0 && index < positionCount() && "line position index out of range");
    // Release builds drop the assert, so a bad index still returns zero there.
    if (index < 0 || index >= positionCount()) return Vector3::Zero();
    return positions_[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    assert(index >= 0 && index < positionCount() && "line position index out of range");
    if (index < 0 || index >= positionCount()) return;
    positions_[static_cast<std::size_t>(index)] = position;
}

std::vector<Vector3> LineRenderer::WorldPositions() const {
    if (useWorldSpace_) return positions_;
    std::vector<Vector3> out;
    out.reserve(positions_.size());
    for (const Vector3& p : positions_)
        out.push_back(transform().TransformPoint(p));
    return out;
}

Vector3 LineRenderer::WorldPosition(std::size_t index) const {
    const Vector3& p = positions_[index];
    return useWorldSpace_ ? p : transform().TransformPoint(p);
}

Bounds LineRenderer::bounds() const {
    if (positions_.empty()) return Renderer::bounds();
    // Starts from the first point, so the origin is not included by accident.
    Bounds b(WorldPosition(0), Vector3::Zero());
    for (std::size_t i = 1; i < positions_.size(); ++i)
        b.Encapsulate(WorldPosition(i));
    return b;
}

void LineRenderer::Collect(const CameraView& view, DrawList& list) {
    // Also keeps the divisor below from being 0.
    if (positions_.size() < 2) return;
    ribbon_.clear();
    ribbon_.reserve(positions_.size() + 1);
    Bounds box(WorldPosition(0), Vector3::Zero());
    const float last = static_cast<float>(positions_.size() - 1);
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        // By index, not length: three points get 0, 0.5 and 1, so widths 1 to 3 become 1, 2 and 3
        // before the multiplier.
        const float t = static_cast<float>(i) / last;
        const Vector3 p = WorldPosition(i);
        box.Encapsulate(p);
        ribbon_.push_back({p, Mathf::Lerp(startWidth_, endWidth_, t) * widthMultiplier_,
                           Color::Lerp(startColor_, endColor_, t)});
    }
    // Refers into list.items, so no other item may be added before EndDynamic.
    DrawItem& d = list.BeginDynamic();
    ApplySurface(d, ShaderKind::Sprite);
    d.twoSided = true;
    // The whole line sorts by the centre of its box.
    d.depth = Vector3::Dot(box.center - view.position, view.forward);
    Ribbon::Build(ribbon_, loop_, numCornerVertices_, view.forward, list, scratch_);
    list.EndDynamic();
}

void LineRenderer::Reflect(TypeBuilder<LineRenderer>& type) {
    type.Base<Renderer>()
        .Field("positions", &LineRenderer::positions_)
        .Field("loop", &LineRenderer::loop_)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace_)
        .Field("startWidth", &LineRenderer::startWidth_)
        .Field("endWidth", &LineRenderer::endWidth_)
        .Field("widthMultiplier", &LineRenderer::widthMultiplier_)
        .Field("startColor", &LineRenderer::startColor_)
        .Field("endColor", &LineRenderer::endColor_)
        .Field("numCornerVertices", &LineRenderer::numCornerVertices_);
}

}  // namespace engine
