#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class LineRenderer;
class Material;
class Transform;
}  // namespace engine

namespace game {

// The pulsing blue ring drawn around one ball while the magnet runs, on an object named
// "MagnetPulse" under the level. LateUpdate moves the ring's 48 points around the ball and
// fades it through each pulse.
class RecoveredMagnetPulse : public engine::Behaviour {
public:
    static constexpr int kPoints = 48;

    // Shows the ring around follow until scaled game time expires.
    void Play(engine::Transform* follow, float expires);

    // The line renderer that draws the ring; null before the first Play.
    engine::LineRenderer* line() const;

    void LateUpdate() override;

private:
    // One material shared by every ring, made the first time a ring needs it.
    static engine::Material* SharedMaterial();

    engine::Ref<engine::LineRenderer> line_;
    engine::Ref<engine::Transform> target_;
    float until_ = 0.0f;
};

}  // namespace game
