#pragma once

#include <deque>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/render/Renderer.h"
#include "engine/render/Ribbon.h"

namespace engine {

// Leaves a fading camera-facing strip behind its moving object: LateUpdate records the world
// position whenever it moved minVertexDistance from the last point (while emitting) and drops
// points older than time seconds; the strip runs from the object (startWidth, startColor) to
// the oldest point (endWidth, endColor).
class TrailRenderer : public Renderer {
public:
    // Seconds a point lives.
    float time() const { return time_; }
    void SetTime(float seconds) { time_ = seconds; }
    float startWidth() const { return startWidth_; }
    void SetStartWidth(float w) { startWidth_ = w; }
    float endWidth() const { return endWidth_; }
    void SetEndWidth(float w) { endWidth_ = w; }
    float widthMultiplier() const { return widthMultiplier_; }
    void SetWidthMultiplier(float m) { widthMultiplier_ = m; }
    Color startColor() const { return startColor_; }
    void SetStartColor(Color c) { startColor_ = c; }
    Color endColor() const { return endColor_; }
    void SetEndColor(Color c) { endColor_ = c; }
    float minVertexDistance() const { return minVertexDistance_; }
    void SetMinVertexDistance(float d) { minVertexDistance_ = d; }
    // While false no points are added; the existing ones still age away.
    bool emitting() const { return emitting_; }
    void SetEmitting(bool emitting) { emitting_ = emitting; }

    // Removes every point: the trail starts again from where the object is.
    void Clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }
    // Index 0 is the oldest point; out of range is a programmer error and reads the origin.
    Vector3 GetPosition(int index) const;

    void LateUpdate() override;
    void OnDisable() override;
    Bounds bounds() const override;
    void Collect(const CameraView& view, DrawList& list) override;

    static void Reflect(TypeBuilder<TrailRenderer>& type);

private:
    struct Point {
        Vector3 position;
        double time = 0.0;
    };

    std::deque<Point> points_;
    // Working lists of Collect, kept from frame to frame.
    std::vector<Ribbon::Point> ribbon_;
    Ribbon::Scratch scratch_;
    float time_ = 5.0f;
    float startWidth_ = 1.0f;
    float endWidth_ = 0.0f;
    float widthMultiplier_ = 1.0f;
    Color startColor_ = Color::White();
    Color endColor_{1.0f, 1.0f, 1.0f, 0.0f};
    float minVertexDistance_ = 0.1f;
    bool emitting_ = true;
};

}  // namespace engine
