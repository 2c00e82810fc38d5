#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "game/hazards/ZorvexAnimationMode.h"

namespace engine {
template <class T>
class TypeBuilder;
class LineRenderer;
class ParticleSystem;
}  // namespace engine

namespace game {

class HurdleDeath;

// An electric arc: a jagged line between two points, drawn by the line renderer on its object
// and rebuilt with fresh jags every Duration seconds (Update). With collision detection it is
// cut at the first collider on its way, shows an impact there and offers what it struck to its
// killing hurdle. Its texture may step through a grid of frames at each rebuild.
class ZorvexScript : public engine::Behaviour {
public:
    // The start: StartObject's world position plus StartPosition, or StartPosition in world
    // space without one. The end likewise.
    engine::Ref<engine::GameObject> StartObject;
    engine::Vector3 StartPosition;
    engine::Ref<engine::GameObject> EndObject;
    engine::Vector3 EndPosition;
    // Subdivision depth, used clamped to 0..8: the arc has 2^Generations segments.
    int Generations = 5;
    // Seconds one shape lasts; never below 0.02 where it is used.
    float Duration = 0.05f;
    // Jag size as a fraction of the arc's length, used clamped to 0..1.
    float ChaosFactor = 0.15f;
    // No automatic rebuilds: when its time runs out the arc is hidden.
    bool ManualMode = false;
    // The texture's frame grid; each used as at least 1.
    int Rows = 1;
    int Columns = 1;
    ZorvexAnimationMode AnimationMode = ZorvexAnimationMode::None;
    // Cut the arc at the first non-trigger collider on CollisionLayers between its ends.
    bool EnableCollisionDetection = false;
    engine::LayerMask CollisionLayers;
    // With collision detection: draw nothing while nothing is struck.
    bool RequireHitToFire = false;
    // The impact effect's template; none shows no impact.
    engine::Ref<engine::ParticleSystem> ImpactParticleSystem;
    // Turn the impact effect to face along the struck surface's normal.
    bool AlignParticleToSurfaceNormal = false;
    // Kills what the arc strikes; none kills nothing.
    engine::Ref<HurdleDeath> hurdleDeath;

    // The result of the last collision test.
    bool LastBoltHit = false;
    engine::Ref<engine::GameObject> LastHitObject;
    engine::Vector3 LastHitPoint;
    engine::Vector3 LastHitNormal;

    // Seconds until the next rebuild.
    float timer() const { return timer_; }
    // The current texture frame, counted left to right along a row, rows from the top.
    int animationOffsetIndex() const { return animationOffsetIndex_; }
    // One frame's share of the texture, (1 / columns, 1 / rows).
    engine::Vector2 size() const { return size_; }
    // The arc's points as last built.
    const std::vector<engine::Vector3>& points() const { return points_; }

    // Rebuilds and shows the arc now.
    void Trigger();
    // The end point after clipping the straight path from start to end (world); records the
    // Last* results, shows the impact and offers the struck object to the hurdle.
    engine::Vector3 ApplyCollisionDetection(engine::Vector3 start, engine::Vector3 end);
    // A random offset across the line from start to end in the x-y plane, at most
    // offsetAmount long.
    static engine::Vector3 RandomVector(engine::Vector3 start, engine::Vector3 end,
                                        float offsetAmount);
    // Shows the impact effect at point (world), made once and reused; target is not used.
    void SpawnImpactParticle(engine::Vector3 point, engine::Vector3 normal,
                             engine::GameObject* target);
    // Advances the texture frame by AnimationMode and hands it to the renderer.
    void SelectOffsetFromAnimationMode();
    // Finds the renderer again and re-applies the texture frame.
    void UpdateFromMaterialChange();
    // Finds the line renderer when missing and makes it draw world-space points.
    void EnsureRenderer();

    void Start() override;
    void Update() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<ZorvexScript>& t);

private:
    engine::Vector3 EndPoint(const engine::Ref<engine::GameObject>& object,
                             engine::Vector3 offset) const;
    void Hide();

    engine::Ref<engine::LineRenderer> lineRenderer_;
    engine::Ref<engine::ParticleSystem> activeImpactParticle_;
    engine::MaterialPropertyBlock frameProperties_;
    std::vector<engine::Vector3> points_;
    engine::Vector2 size_{1.0f, 1.0f};
    float timer_ = 0.0f;
    int animationOffsetIndex_ = 0;
    int animationPingPongDirection_ = 0;
};

}  // namespace game
