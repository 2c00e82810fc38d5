/*
 * Records where an object has been and draws that path as a ribbon. LateUpdate ages and extends
 * the queue of world positions, and Collect turns the queue into ribbon points whose width and
 * colour depend on age. Points are appended with the current time, so the queue runs from oldest
 * to newest, and both expiry and drawing rely on that order.
 */
#include "engine/render/TrailRenderer.h"

#include <cassert>
#include <vector>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Ribbon.h"

namespace engine {

Vector3 TrailRenderer::GetPosition(int index) const {
    assert(index >= 0 && index < positionCount() && "trail position index out of range");
    if (index < 0 || index >= positionCount()) return Vector3::Zero();
    return points_[static_cast<std::size_t>(index)].position;
}

void TrailRenderer::LateUpdate() {
    const double now = Time::timeAsDouble();
    // The oldest point is at the front, so the loop can stop at the first one still young enough.
    // This runs before the emitting check so that a stopped trail still fades out.
    while (!points_.empty() && now - points_.front().time > static_cast<double>(time_)) {
        points_.pop_front();
    }
    if (!emitting_) return;
    const Vector3 here = transform().position();
    // An empty trail takes the current position at once, since there is no last point to measure
    // from.
    if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance_) {
        points_.push_back({here, now});
    }
}

void TrailRenderer::OnDisable() {
    // A trail re-enabled elsewhere must not draw a streak from where it was disabled.
    points_.clear();
    Renderer::OnDisable();
}

Bounds TrailRenderer::bounds() const {
    Bounds b(transform().position(), Vector3::Zero());
    for (const Point& p : points_)
        b.Encapsulate(p.position);
    return b;
}

void TrailRenderer::Collect(const CameraView& view, DrawList& list) {
    // A zero lifetime must leave here, because the age below divides by it.
    if (points_.empty() || time_ <= 0.0f) return;
    const double now = Time::timeAsDouble();
    std::vector<Ribbon::Point>& ribbon = ribbon_;
    ribbon.clear();
    ribbon.reserve(points_.size() + 1);
    auto add = [&](Vector3 position, double born) {
        // 0 at the object, 1 for a point about to expire.
        const float age = Mathf::Clamp01(static_cast<float>((now - born) / time_));
        // With a lifetime of 5, a point born 2 seconds ago has age 0.4; widths 1 to 0 then give
        // 0.6 before the multiplier.
        ribbon.push_back({position, Mathf::Lerp(startWidth_, endWidth_, age) * widthMultiplier_,
                          Color::Lerp(startColor_, endColor_, age)});
    };
    for (const Point& p : points_)
        add(p.position, p.time);
    const Vector3 here = transform().position();
    // Recorded points lag behind by up to minVertexDistance, so the object's present position
    // closes the gap. The tiny threshold avoids a segment of no length. Once emitting stops, the
    // strip is no longer tied to the object.
    if (emitting_ && Vector3::Distance(points_.back().position, here) > 1e-5f) add(here, now);
    DrawItem& d = list.BeginDynamic();
    ApplySurface(d, ShaderKind::Sprite);
    d.twoSided = true;
    // The whole strip sorts as one item, by the centre of its bounds.
    d.depth = Vector3::Dot(bounds().center - view.position, view.forward);
    Ribbon::Build(ribbon, false, 0, view.forward, list, scratch_);
    list.EndDynamic();
}

void TrailRenderer::Reflect(TypeBuilder<TrailRenderer>& type) {
    type.Base<Renderer>()
        .Field("time", &TrailRenderer::time_)
        .Field("startWidth", &TrailRenderer::startWidth_)
        .Field("endWidth", &TrailRenderer::endWidth_)
        .Field("widthMultiplier", &TrailRenderer::widthMultiplier_)
        .Field("startColor", &TrailRenderer::startColor_)
        .Field("endColor", &TrailRenderer::endColor_)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance_)
        .Field("emitting", &TrailRenderer::emitting_);
}

}  // namespace engine
