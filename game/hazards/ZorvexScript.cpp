/*
 * Draws a jagged arc between two points and rebuilds it whenever its timer runs out. Trigger does
 * the work: it resolves the ends, lets a ray shorten the arc to what it strikes, fills points_ by
 * midpoint displacement, passes them to the line renderer, picks a texture frame and restarts the
 * timer. A strike also places the impact effect and passes the struck object to the linked hurdle.
 * In ManualMode Update only hides the arc once its time is over, and new arcs come from outside
 * calls to Trigger.
 */
#include "game/hazards/ZorvexScript.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Instantiate.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector4.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/hazards/HurdleDeath.h"

namespace game {

namespace {

// Bounds the shift in Trigger: 8 generations give 256 segments and 257 points.
constexpr int kMaxGenerations = 8;
constexpr float kMinDuration = 0.02f;
constexpr float kTinyLength = 0.00001f;
constexpr float kMinCastSqr = 0.00001f;
// Below this squared length the cross with the depth axis counts as none.
constexpr float kAlongDepthSqr = 0.001f;

// Very short vectors give zero instead of a division by almost nothing; RandomVector relies on
// that zero to choose its fallback.
engine::Vector3 NormalizedOrZero(engine::Vector3 v) {
    const float m = v.Magnitude();
    return m > kTinyLength ? v / m : engine::Vector3::Zero();
}

}  // namespace

void ZorvexScript::Start() {
    EnsureRenderer();
    UpdateFromMaterialChange();
    if (!ManualMode) Trigger();
}

void ZorvexScript::Update() {
    timer_ -= engine::Time::deltaTime();
    if (timer_ > 0.0f) return;
    if (ManualMode) {
        Hide();
        return;
    }
    Trigger();
}

// Update no longer runs while disabled, so the impact effect has to be ended here, its living
// particles included.
void ZorvexScript::OnDisable() {
    if (engine::ParticleSystem* fx = activeImpactParticle_.get())
        fx->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
}

void ZorvexScript::EnsureRenderer() {
    if (!lineRenderer_) lineRenderer_ = GetComponent<engine::LineRenderer>();
    // points_ holds world positions, so the line must not apply this object's transform to them
    // again.
    if (engine::LineRenderer* line = lineRenderer_.get()) line->SetUseWorldSpace(true);
}

// Looks the renderer up again even when one is held, then writes the current frame's properties to
// it.
void ZorvexScript::UpdateFromMaterialChange() {
    lineRenderer_ = GetComponent<engine::LineRenderer>();
    SelectOffsetFromAnimationMode();
}

void ZorvexScript::Hide() {
    if (engine::LineRenderer* line = lineRenderer_.get()) line->SetEnabled(false);
}

engine::Vector3 ZorvexScript::EndPoint(const engine::Ref<engine::GameObject>& object,
                                       engine::Vector3 offset) const {
    const engine::GameObject* go = object.get();
    // The offset is added along the world axes, unturned by the object's rotation; without an
    // object it is itself the world position.
    return go != nullptr ? go->transform().position() + offset : offset;
}

void ZorvexScript::Trigger() {
    EnsureRenderer();
    const engine::Vector3 start = EndPoint(StartObject, StartPosition);
    // The end may come back as the hit point, so the arc's length and jaggedness follow the
    // shortened path.
    const engine::Vector3 end = ApplyCollisionDetection(start, EndPoint(EndObject, EndPosition));
    if (EnableCollisionDetection && RequireHitToFire && !LastBoltHit) {
        // The timer stays run out, so the test repeats every frame until something is struck.
        Hide();
        return;
    }
    const int g = std::clamp(Generations, 0, kMaxGenerations);
    const int n = 1 << g;
    // Resized only when the segment count changes; old inner points need no clearing, since each
    // is overwritten below.
    if (static_cast<int>(points_.size()) != n + 1)
        points_.assign(static_cast<std::size_t>(n + 1), {});
    points_.front() = start;
    points_.back() = end;
    if (g >= 1) {
        float offset = (end - start).Magnitude() * engine::Mathf::Clamp01(ChaosFactor);
        // Each pass sets the midpoint of every span, then halves the span and the offset. With 4
        // segments, length 8 and ChaosFactor 0.25, point 2 moves by up to 2, then points 1 and 3
        // by up to 1. Coarse passes must come first, because finer ones read their points; the two
        // ends never move.
        for (int step = n; step >= 2; step /= 2) {
            for (int i = 0; i < n; i += step) {
                const engine::Vector3 a = points_[static_cast<std::size_t>(i)];
                const engine::Vector3 b = points_[static_cast<std::size_t>(i + step)];
                points_[static_cast<std::size_t>(i + step / 2)] =
                    (a + b) * 0.5f + RandomVector(a, b, offset);
            }
            offset *= 0.5f;
        }
    }
    if (engine::LineRenderer* line = lineRenderer_.get()) {
        line->SetPositionCount(n + 1);
        for (int i = 0; i <= n; ++i)
            line->SetPosition(i, points_[static_cast<std::size_t>(i)]);
        line->SetEnabled(true);
    }
    SelectOffsetFromAnimationMode();
    // The minimum keeps a zero or negative Duration from leaving the timer run out.
    timer_ = std::max(Duration, kMinDuration);
}

engine::Vector3 ZorvexScript::RandomVector(engine::Vector3 start, engine::Vector3 end,
                                           float offsetAmount) {
    // The cross with the depth axis gives a direction square to the segment within the x-y plane,
    // which keeps a flat arc flat. Coinciding points give zero and take the x fallback too.
    const engine::Vector3 dir = NormalizedOrZero(end - start);
    engine::Vector3 side =
        NormalizedOrZero(engine::Vector3::Cross(dir, engine::Vector3::Forward()));
    // An arc along the depth axis jags along x.
    if (side.SqrMagnitude() < kAlongDepthSqr) side = engine::Vector3::Right();
    return side * engine::Random::Range(-offsetAmount, offsetAmount);
}

engine::Vector3 ZorvexScript::ApplyCollisionDetection(engine::Vector3 start, engine::Vector3 end) {
    // Cleared first so that a miss leaves no stale hit. LastHitPoint and LastHitNormal keep their
    // old values, so read them only while LastBoltHit is true.
    LastBoltHit = false;
    LastHitObject.Reset();
    const engine::Vector3 path = end - start;
    engine::RaycastHit hit;
    // A path shorter than about 3 mm casts no ray and counts as a miss.
    if (EnableCollisionDetection && path.SqrMagnitude() > kMinCastSqr &&
        engine::Physics::Raycast(start, path, hit, path.Magnitude(), CollisionLayers.value,
                                 engine::QueryTriggerInteraction::Ignore)) {
        engine::GameObject& struck = hit.collider->gameObject();
        LastBoltHit = true;
        LastHitObject = &struck;
        LastHitPoint = hit.point;
        LastHitNormal = hit.normal;
        SpawnImpactParticle(hit.point, hit.normal, &struck);
        // Runs at every rebuild that strikes something, so a victim staying in the arc is passed
        // on repeatedly; dead receivers ignore that.
        if (HurdleDeath* hurdle = hurdleDeath.get()) hurdle->TryKill(struck);
        return hit.point;
    }
    // Reached on a miss and also with detection switched off, so an effect left from an earlier
    // strike ends.
    engine::ParticleSystem* fx = activeImpactParticle_.get();
    if (fx != nullptr && fx->isPlaying()) fx->Stop(true);
    return end;
}

void ZorvexScript::SpawnImpactParticle(engine::Vector3 point, engine::Vector3 normal,
                                       engine::GameObject* target) {
    (void)target;
    const engine::ParticleSystem* original = ImpactParticleSystem.get();
    if (original == nullptr) return;
    // One instance is kept and moved from hit to hit instead of a new one being made for each
    // strike.
    if (!activeImpactParticle_) {
        activeImpactParticle_ =
            engine::Instantiate(*original, point, engine::Quaternion::Identity(), &transform());
    }
    engine::ParticleSystem* fx = activeImpactParticle_.get();
    if (fx == nullptr) return;
    fx->transform().SetPosition(point);
    if (AlignParticleToSurfaceNormal && normal.SqrMagnitude() > kTinyLength)
        fx->transform().SetRotation(engine::Quaternion::LookRotation(normal));
    // An effect already playing is not restarted, so rapid rebuilds show one continuous impact.
    if (!fx->isPlaying()) fx->Play(true);
}

void ZorvexScript::SelectOffsetFromAnimationMode() {
    const int cols = std::max(Columns, 1);
    const int rows = std::max(Rows, 1);
    const int frames = cols * rows;
    switch (AnimationMode) {
        case ZorvexAnimationMode::Random:
            animationOffsetIndex_ = engine::Random::Range(0, frames);
            break;
        case ZorvexAnimationMode::Loop:
            animationOffsetIndex_ = (animationOffsetIndex_ + 1) % frames;
            break;
        // Turns round at both ends without repeating them: four frames starting at 0 run 1, 2, 3,
        // 2, 1, 0, 1. A single frame has nowhere to go and is skipped.
        case ZorvexAnimationMode::PingPong:
            if (frames < 2) break;
            if (animationPingPongDirection_ == 0) animationPingPongDirection_ = 1;
            animationOffsetIndex_ += animationPingPongDirection_;
            if (animationOffsetIndex_ >= frames - 1 || animationOffsetIndex_ <= 0)
                animationPingPongDirection_ = -animationPingPongDirection_;
            // Pulls the index back into range when Rows or Columns were lowered while running.
            animationOffsetIndex_ = std::clamp(animationOffsetIndex_, 0, frames - 1);
            break;
        case ZorvexAnimationMode::None:
            break;
    }
    size_ = engine::Vector2(1.0f / static_cast<float>(cols), 1.0f / static_cast<float>(rows));
    engine::LineRenderer* line = lineRenderer_.get();
    if (line == nullptr) return;
    // The existing block is read first, so other properties set on the renderer survive the write.
    line->GetPropertyBlock(frameProperties_);
    const int col = animationOffsetIndex_ % cols;
    const int row = animationOffsetIndex_ / cols;
    // Holds the frame's size, then its corner, with row 0 at the top of the v range. With 4
    // columns and 2 rows, index 5 is column 1, row 1: size 0.25 by 0.5, corner 0.25, 0.
    frameProperties_.SetVector("_FrameUV",
                               engine::Vector4(size_.x, size_.y, static_cast<float>(col) * size_.x,
                                               1.0f - static_cast<float>(row + 1) * size_.y));
    line->SetPropertyBlock(frameProperties_);
}

// Only settings are registered; the timer, the frame index and the last hit are produced at run
// time.
void ZorvexScript::Reflect(engine::TypeBuilder<ZorvexScript>& t) {
    t.Field("StartObject", &ZorvexScript::StartObject)
        .Field("StartPosition", &ZorvexScript::StartPosition)
        .Field("EndObject", &ZorvexScript::EndObject)
        .Field("EndPosition", &ZorvexScript::EndPosition)
        .Field("Generations", &ZorvexScript::Generations)
        .Field("Duration", &ZorvexScript::Duration)
        .Field("ChaosFactor", &ZorvexScript::ChaosFactor)
        .Field("ManualMode", &ZorvexScript::ManualMode)
        .Field("Rows", &ZorvexScript::Rows)
        .Field("Columns", &ZorvexScript::Columns)
        .Field("AnimationMode", &ZorvexScript::AnimationMode)
        .Field("EnableCollisionDetection", &ZorvexScript::EnableCollisionDetection)
        .Field("CollisionLayers", &ZorvexScript::CollisionLayers)
        .Field("RequireHitToFire", &ZorvexScript::RequireHitToFire)
        .Field("ImpactParticleSystem", &ZorvexScript::ImpactParticleSystem)
        .Field("AlignParticleToSurfaceNormal", &ZorvexScript::AlignParticleToSurfaceNormal)
        .Field("hurdleDeath", &ZorvexScript::hurdleDeath);
}

}  // namespace game
