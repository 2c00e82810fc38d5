#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {
class Mesh;
class MeshFilter;
class Transform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// Draws a soft ball's skin: a dome through its ring bodies, rebuilt late in every frame from
// where they are, so that the ball squashes when it lands and wobbles as it rolls and eats.
// The bodies and their springs are the physics' own; the skin only follows them. Needs a
// MeshFilter (and a MeshRenderer) on its object.
class SoftBodySkin : public engine::Behaviour {
public:
    // The ring bodies in order around the core.
    std::vector<engine::Ref<engine::Transform>> nodes;
    // The core the ring surrounds; this object's parent when not set.
    engine::Ref<engine::Transform> core;
    // Metres the skin stands out beyond each ring body's centre.
    float thickness = 0.14f;
    // How much the skin exaggerates the ring's squash: a body 1 cm nearer the core than at rest
    // draws the skin squashGain cm nearer.
    float squashGain = 2.5f;
    // Metres the dome bulges towards the camera at its middle.
    float bulge = 0.5f;
    // Points around the outline (smoothed through the ring bodies).
    int segments = 32;
    // Rings from the outline to the middle of the dome.
    int rings = 6;

    void Awake() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<SoftBodySkin>& t);

private:
    void Build();

    engine::Mesh* mesh_ = nullptr;
    std::vector<engine::Vector3> outline_;
    std::vector<engine::Vector3> ringPoints_;
    // What the mesh was last built from.
    std::vector<engine::Vector3> lastRing_;
    engine::Vector3 lastCentre_;
    float lastBulge_ = 0.0f;
    // The transforms' change stamp, the fields and the live ring bodies the ring was last
    // worked out from: while all hold, it comes out the same.
    std::uint64_t ringStamp_ = ~std::uint64_t{0};
    float ringThickness_ = 0.0f;
    float ringSquashGain_ = 0.0f;
    std::size_t ringNodes_ = 0;
    std::vector<engine::Vector3> vertices_;
    // Each ring body's distance from the core at rest, in this object's space.
    std::vector<float> restDistances_;
};

}  // namespace game
