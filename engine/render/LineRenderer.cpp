#include "engine/render/LineRenderer.h"

#include <cassert>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Transform.h"
#include "engine/render/Ribbon.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
    if (count < 0) count = 0;
    const Vector3 fill = positions_.empty() ? Vector3::Zero() : positions_.back();
    positions_.resize(static_cast<std::size_t>(count), fill);
}

Vector3 LineRenderer::GetPosition(int index) const {
    assert(index >= 0 && index < positionCount() && "line position index out of range");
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

Bounds LineRenderer::bounds() const {
    const std::vector<Vector3> pts = WorldPositions();
    if (pts.empty()) return Renderer::bounds();
    Bounds b(pts.front(), Vector3::Zero());
    for (const Vector3& p : pts)
        b.Encapsulate(p);
    return b;
}

void LineRenderer::Collect(const CameraView& view, DrawList& list) {
    if (positions_.size() < 2) return;
    const std::vector<Vector3> pts = WorldPositions();
    std::vector<Ribbon::Point> ribbon;
    ribbon.reserve(pts.size() + 1);
    const float last = static_cast<float>(pts.size() - 1);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const float t = static_cast<float>(i) / last;
        ribbon.push_back({pts[i], Mathf::Lerp(startWidth_, endWidth_, t) * widthMultiplier_,
                          Color::Lerp(startColor_, endColor_, t)});
    }
    DrawItem& d = list.BeginDynamic();
    ApplySurface(d, ShaderKind::Sprite);
    d.twoSided = true;
    d.depth = Vector3::Dot(bounds().center - view.position, view.forward);
    Ribbon::Build(ribbon, loop_, numCornerVertices_, view.forward, list);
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
