#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/render/DrawList.h"
#include "engine/render/FloatRange.h"
#include "engine/render/Material.h"

namespace engine {

template <class T>
class TypeBuilder;

enum class ParticleShapeType { Sphere, Cone, Box, Circle };
enum class ParticleSimulationSpace { Local, World };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

// A number of particles emitted at once, time seconds into each cycle.
struct ParticleBurst {
    float time = 0.0f;
    int count = 30;
};

// Where particles start and which way they fly, in the system's local space: Sphere (inside a
// ball, outwards), Cone (from a disc of radius in X-Y, spreading by angle degrees around +Z),
// Box (inside boxSize, along +Z), Circle (inside a disc in X-Y, outwards in that plane).
struct ParticleShape {
    ParticleShapeType type = ParticleShapeType::Cone;
    float radius = 1.0f;
    float angle = 25.0f;
    Vector3 boxSize{1.0f, 1.0f, 1.0f};
};

// Particles meeting colliders: the physics layer answers the query (SetCollisionHook). A hit
// particle loses lifetimeLoss of its lifetime (1 kills it) and rebounds with bounce.
struct ParticleCollision {
    bool enabled = false;
    float bounce = 1.0f;
    float lifetimeLoss = 0.0f;
    // Scales the particle's half size into the radius of its query.
    float radiusScale = 1.0f;
    LayerMask collidesWith{-1};
    // Calls OnParticleCollision on both objects' components.
    bool sendCollisionMessages = true;
};

// A CPU-simulated particle effect, advanced in Update by the frame's scaled delta and drawn as
// camera-facing quads (Sprite shader unless its material says otherwise). Emission runs for
// duration seconds per cycle (repeating when looping) at rateOverTime plus bursts. Play, Stop and
// Clear act on the child systems too unless told not to. The headless run simulates it the same.
class ParticleSystem : public Component {
public:
    struct Particle {
        Vector3 position;  // in the simulation space
        Vector3 velocity;  // metres per second, same space
        float size = 1.0f;
        Color color = Color::White();
        float age = 0.0f;
        float lifetime = 1.0f;
    };

    struct CollisionQuery {
        // World-space move of one particle during a step.
        Vector3 from;
        Vector3 to;
        float radius = 0.0f;
        LayerMask mask;
        // The particle system's object (its own colliders are usually to be ignored).
        GameObject* system = nullptr;
    };
    struct CollisionHit {
        GameObject* object = nullptr;
        Vector3 point;
        Vector3 normal;
    };
    // Answers whether a particle's move hits a collider; true fills the hit.
    using CollisionHook = std::function<bool(const CollisionQuery&, CollisionHit&)>;

    // Installs the collider query every system with collision enabled uses; an empty hook turns
    // particle collisions off. The physics layer installs it at start-up.
    static void SetCollisionHook(CollisionHook hook);
    // While OnParticleCollision runs: the object whose system's particle made the hit (the
    // receiver itself, or the other object); null at any other time. A component that acts on
    // its own particles' hits only compares it with its object.
    static GameObject* collisionSource() { return collisionSource_; }
    // Sets collisionSource() for the messages of one hit.
    class CollisionSourceScope {
    public:
        explicit CollisionSourceScope(GameObject* source) : outer_(collisionSource_) {
            collisionSource_ = source;
        }
        ~CollisionSourceScope() { collisionSource_ = outer_; }
        CollisionSourceScope(const CollisionSourceScope&) = delete;
        CollisionSourceScope& operator=(const CollisionSourceScope&) = delete;

    private:
        GameObject* outer_;
    };

    // Systems on active objects, in the order they became active.
    static std::vector<ParticleSystem*> Active();
    // The same into a list the caller keeps (cleared first).
    static void Active(std::vector<ParticleSystem*>& out);

    // Starts emitting from the beginning of a cycle; a system already playing is left alone.
    void Play(bool withChildren = true);
    // Ends emission; StopEmitting lets live particles finish, StopEmittingAndClear removes them.
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    // Removes the live particles; emission goes on as it was.
    void Clear(bool withChildren = true);
    // Emits count particles now, playing or not.
    void Emit(int count);
    // Advances the simulation by seconds as Update would.
    void Simulate(float seconds);

    // Between Play and Stop (a non-looping system also stops once its cycle is done and its
    // last particle died).
    bool isPlaying() const { return playing_; }
    // Playing and still inside its emission time.
    bool isEmitting() const { return playing_ && emitting_; }
    // Playing, or with particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Seconds into the current cycle.
    float time() const { return time_; }

    float duration() const { return duration_; }
    void SetDuration(float seconds) { duration_ = seconds; }
    bool loop() const { return looping_; }
    void SetLoop(bool looping) { looping_ = looping; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    FloatRange startLifetime() const { return startLifetime_; }
    void SetStartLifetime(FloatRange seconds) { startLifetime_ = seconds; }
    FloatRange startSpeed() const { return startSpeed_; }
    void SetStartSpeed(FloatRange metresPerSecond) { startSpeed_ = metresPerSecond; }
    FloatRange startSize() const { return startSize_; }
    void SetStartSize(FloatRange metres) { startSize_ = metres; }
    Color startColor() const { return startColor_; }
    void SetStartColor(Color c) { startColor_ = c; }
    // Multiplies the world's gravity (9.81 m/s^2 down).
    float gravityModifier() const { return gravityModifier_; }
    void SetGravityModifier(float m) { gravityModifier_ = m; }
    ParticleSimulationSpace simulationSpace() const { return simulationSpace_; }
    void SetSimulationSpace(ParticleSimulationSpace space) { simulationSpace_ = space; }
    int maxParticles() const { return maxParticles_; }
    void SetMaxParticles(int n) { maxParticles_ = n < 0 ? 0 : n; }
    // Particles per second while emitting.
    float rateOverTime() const { return rateOverTime_; }
    void SetRateOverTime(float rate) { rateOverTime_ = rate; }
    const std::vector<ParticleBurst>& bursts() const { return bursts_; }
    void SetBursts(std::vector<ParticleBurst> bursts) { bursts_ = std::move(bursts); }
    const ParticleShape& shape() const { return shape_; }
    void SetShape(const ParticleShape& shape) { shape_ = shape; }
    const ParticleCollision& collision() const { return collision_; }
    void SetCollision(const ParticleCollision& collision) { collision_ = collision; }
    Material* material() const { return material_.get(); }
    void SetMaterial(Material* material) { material_ = material; }

    // World position of a particle.
    Vector3 WorldPosition(const Particle& p) const;
    Bounds bounds() const;
    // Appends this frame's quads for a camera.
    void Collect(const CameraView& view, DrawList& list) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Reflect(TypeBuilder<ParticleSystem>& type);
    // Content: counts and rates within ContentBudget (negative ones to 0), each clamp reported.
    void ClampToBudget();

private:
    // Calls f on this system and, withChildren, on every system below it (inactive ones too),
    // in hierarchy order, without building a list.
    template <class F>
    void ForFamily(bool withChildren, F&& f);
    // The objects hit during the last step, kept for its capacity.
    std::vector<Ref<GameObject>> hitScratch_;
    void EmitOne();
    void Step(float dt);
    Matrix4x4 SimulationToWorld() const;

    std::vector<Particle> particles_;
    RandomStream random_;
    float time_ = 0.0f;
    float emitDebt_ = 0.0f;
    bool playing_ = false;
    bool emitting_ = false;
    bool cycleStart_ = false;

    float duration_ = 5.0f;
    bool looping_ = true;
    bool playOnAwake_ = true;
    FloatRange startLifetime_{5.0f};
    FloatRange startSpeed_{5.0f};
    FloatRange startSize_{1.0f};
    Color startColor_ = Color::White();
    float gravityModifier_ = 0.0f;
    ParticleSimulationSpace simulationSpace_ = ParticleSimulationSpace::Local;
    int maxParticles_ = 1000;
    float rateOverTime_ = 10.0f;
    std::vector<ParticleBurst> bursts_;
    ParticleShape shape_;
    ParticleCollision collision_;
    static GameObject* collisionSource_;
    Ref<Material> material_;
};

}  // namespace engine
