#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/render/Renderer.h"
#include "engine/render/Ribbon.h"

namespace engine {

// Draws a camera-facing strip through a list of points (world space, or the object's local
// space with useWorldSpace off), optionally closed into a loop, coloured from startColor at the
// first point to endColor at the last; Sprite shader unless a material says otherwise.
class LineRenderer : public Renderer {
public:
    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with copies of the last point (the origin when empty) or drops points from the end.
    void SetPositionCount(int count);
    // An index out of range is a programmer error: reads the origin, writes nothing.
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, Vector3 position);
    const std::vector<Vector3>& positions() const { return positions_; }
    void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }

    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool useWorldSpace() const { return useWorldSpace_; }
    void SetUseWorldSpace(bool world) { useWorldSpace_ = world; }
    // Width in metres at the start and the end, both scaled by widthMultiplier.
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
    // Extra vertices rounding each join; 0 mitres them.
    int numCornerVertices() const { return numCornerVertices_; }
    void SetNumCornerVertices(int n) { numCornerVertices_ = n < 0 ? 0 : n; }

    // The points in world space.
    std::vector<Vector3> WorldPositions() const;

    Bounds bounds() const override;
    void Collect(const CameraView& view, DrawList& list) override;

    static void Reflect(TypeBuilder<LineRenderer>& type);

private:
    std::vector<Vector3> positions_;
    bool loop_ = false;
    bool useWorldSpace_ = true;
    float startWidth_ = 1.0f;
    float endWidth_ = 1.0f;
    float widthMultiplier_ = 1.0f;
    Color startColor_ = Color::White();
    Color endColor_ = Color::White();
    int numCornerVertices_ = 0;
    // Working lists of Collect, kept from frame to frame.
    std::vector<Ribbon::Point> ribbon_;
    Ribbon::Scratch scratch_;

    Vector3 WorldPosition(std::size_t index) const;
};

}  // namespace engine
