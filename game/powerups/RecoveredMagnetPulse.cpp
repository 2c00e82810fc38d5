#include "game/powerups/RecoveredMagnetPulse.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/content/AssetCache.h"
#include "engine/content/Content.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"

namespace game {

namespace {

// Pulses per second; each pulse grows the ring from kMinRadius to kMinRadius + kGrowth metres.
constexpr float kPulseRate = 1.4f;
constexpr float kMinRadius = 1.2f;
constexpr float kGrowth = 0.9f;
// Metres towards the camera along the line of sight: a ball at the play depth is 2 m behind
// the sand surface, and the ring must lie in front of the undug sand to show whole.
constexpr float kTowardsCamera = 2.2f;
// The ring never comes nearer the camera than this, in metres of depth.
constexpr float kNearestDepth = 0.5f;
constexpr float kWidth = 0.07f;
constexpr int kCornerVertices = 2;

engine::Ref<engine::Material> sharedMaterial;

}  // namespace

engine::Material* RecoveredMagnetPulse::SharedMaterial() {
    if (engine::Material* material = sharedMaterial.get()) return material;
    auto material = std::make_unique<engine::Material>(engine::ShaderKind::Sprite);
    material->SetName("MagnetPulseMaterial");
    sharedMaterial =
        static_cast<engine::Material*>(engine::Content::cache().Own(std::move(material)));
    return sharedMaterial.get();
}

engine::LineRenderer* RecoveredMagnetPulse::line() const {
    return line_.get();
}

void RecoveredMagnetPulse::Play(engine::Transform* follow, float expires) {
    target_ = follow;
    until_ = expires;
    if (line_ == nullptr) {
        engine::LineRenderer* line = gameObject().AddComponent<engine::LineRenderer>();
        line->SetLoop(true);
        line->SetUseWorldSpace(true);
        line->SetPositionCount(kPoints);
        line->SetWidthMultiplier(kWidth);
        line->SetNumCornerVertices(kCornerVertices);
        line->SetSharedMaterial(SharedMaterial());
        line_ = line;
    }
    line_->SetEnabled(true);
}

void RecoveredMagnetPulse::LateUpdate() {
    engine::LineRenderer* line = line_.get();
    const engine::Transform* target = target_.get();
    const float now = engine::Time::time();
    if (target == nullptr || now >= until_) {
        if (line != nullptr) line->SetEnabled(false);
        return;
    }
    if (line == nullptr) return;
    const float pulse = now * kPulseRate;
    const float phase = engine::Mathf::Clamp01(pulse - std::floor(pulse));
    float radius = kMinRadius + kGrowth * phase;
    engine::Vector3 centre = target->position();
    if (const engine::Camera* camera = engine::Camera::main()) {
        // Slid along the line of sight and shrunk with it, the ring looks from the camera as
        // it would round the ball itself.
        const engine::Vector3 eye = camera->transform().position();
        const float depth = engine::Vector3::Dot(centre - eye, camera->forward());
        const float k =
            depth > kNearestDepth ? std::max(depth - kTowardsCamera, kNearestDepth) / depth : 1.0f;
        centre = eye + (centre - eye) * k;
        radius *= k;
    } else {
        centre.z -= kTowardsCamera;
    }
    for (int i = 0; i < kPoints; ++i) {
        const float theta = 2.0f * engine::Mathf::PI * static_cast<float>(i) / kPoints;
        line->SetPosition(
            i, centre + engine::Vector3(radius * std::cos(theta), radius * std::sin(theta), 0.0f));
    }
    const engine::Color blue(0.08f, 0.45f, 1.0f, 1.0f - phase);
    line->SetStartColor(blue);
    line->SetEndColor(blue);
}

}  // namespace game
