/*
 * Runs particle effects on the CPU. Update feeds the frame's delta to Simulate, which turns rate
 * and bursts into Emit calls and then lets Step age, move and collide what is alive; Collect
 * writes the survivors as quads. The collision hook and the registry of enabled systems are shared
 * by the whole program, while each system owns its particles and random stream. Collision messages
 * wait until the particle list is settled, because receivers may change it. OnEnable registers a
 * system and OnDisable takes it out, and Active reports from that registry.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ContentBudget.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/FloatRangeCodec.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;

std::vector<Ref<ParticleSystem>>& Registry() {
    static std::vector<Ref<ParticleSystem>> registry;
    return registry;
}

ParticleSystem::CollisionHook& Hook() {
    static ParticleSystem::CollisionHook hook;
    return hook;
}

// Same name, same particles: a system's stream is seeded from its object's name.
std::uint32_t SeedOf(const std::string& name) {
    std::uint32_t h = 2166136261u;
    // Reading bytes as unsigned keeps characters above 127 from being sign-extended into the hash.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

void SendCollision(GameObject& receiver, GameObject& other) {
    // One list reused from message to message; a message sent from inside one gets its own.
    static std::vector<Ref<Component>> shared;
    static bool busy = false;
    std::vector<Ref<Component>> own;
    // Only the outermost call may use the shared list. A handler that triggers another collision
    // message would otherwise clear the list its caller is still walking.
    const bool outer = !busy;
    std::vector<Ref<Component>>& targets = outer ? shared : own;
    busy = true;
    targets.clear();
    for (const auto& c : receiver.components())
        targets.emplace_back(c.get());
    // Walks references and not the receiver's own component list, since a handler may add or
    // destroy components; one that is gone by its turn tests false and is skipped.
    for (const Ref<Component>& c : targets) {
        if (!c || !c->isActiveAndEnabled()) continue;
        c->OnParticleCollision(other);
    }
    targets.clear();
    if (outer) busy = false;
}

}  // namespace

GameObject* ParticleSystem::collisionSource_ = nullptr;

void ParticleSystem::SetCollisionHook(CollisionHook hook) {
    Hook() = std::move(hook);
}

std::vector<ParticleSystem*> ParticleSystem::Active() {
    std::vector<ParticleSystem*> out;
    Active(out);
    return out;
}

void ParticleSystem::Active(std::vector<ParticleSystem*>& out) {
    auto& r = Registry();
    // Drops references whose system no longer exists, so the pointers handed out below are not
    // null.
    r.erase(std::remove_if(r.begin(), r.end(), [](const Ref<ParticleSystem>& p) { return !p; }),
            r.end());
    out.clear();
    out.reserve(r.size());
    for (const Ref<ParticleSystem>& p : r)
        out.push_back(p.get());
}

namespace {

template <class F>
void VisitSystems(const GameObject& go, F& f) {
    for (const auto& c : go.components()) {
        if (auto* ps = ComponentCast<ParticleSystem>(c.get())) f(*ps);
    }
    const Transform& t = go.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i)
        VisitSystems(t.GetChild(i).gameObject(), f);
}

}  // namespace

template <class F>
void ParticleSystem::ForFamily(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    // Inactive children too: a parent played before its children are shown still leads them.
    VisitSystems(gameObject(), f);
}

void ParticleSystem::Play(bool withChildren) {
    ForFamily(withChildren, [](ParticleSystem& ps) {
        // Returning here keeps the clock and emission debt of a running system. After Stop,
        // playing_ is false, so Play starts a new cycle even while old particles are still flying.
        if (ps.playing_) return;
        ps.playing_ = true;
        ps.emitting_ = true;
        ps.time_ = 0.0f;
        ps.emitDebt_ = 0.0f;
        ps.cycleStart_ = true;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForFamily(withChildren, [behavior](ParticleSystem& ps) {
        ps.playing_ = false;
        ps.emitting_ = false;
        // With StopEmitting the particles stay, and IsAlive keeps Update stepping them until the
        // last one expires.
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps.particles_.clear();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForFamily(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

void ParticleSystem::Emit(int count) {
    // Beyond what may be alive the rest would be refused one by one.
    const int room = std::max(0, maxParticles_ - static_cast<int>(particles_.size()));
    count = std::min(count, room);
    for (int i = 0; i < count; ++i)
        EmitOne();
}

namespace {

// A count within 0..ContentBudget::kMaxParticles, reported when it was not.
int ClampCount(int value, const std::string& pointer) {
    const int clamped = std::clamp(value, 0, ContentBudget::kMaxParticles);
    if (clamped != value) {
        ContentBudget::Clamped(pointer, std::to_string(value) + " is beyond 0.." +
                                            std::to_string(ContentBudget::kMaxParticles) +
                                            "; clamped to " + std::to_string(clamped));
    }
    return clamped;
}

}  // namespace

void ParticleSystem::ClampToBudget() {
    // The paths passed for reporting repeat field names registered in Reflect, so a renamed field
    // has to change in both places.
    maxParticles_ = ClampCount(maxParticles_, "/maxParticles");
    const float rate = rateOverTime_;
    // The negated comparison also catches NaN, which then fails rate > 0 and becomes 0; an
    // infinite rate becomes the maximum.
    if (!(rate >= 0.0f) || rate > ContentBudget::kMaxEmissionRate) {
        rateOverTime_ = rate > 0.0f ? ContentBudget::kMaxEmissionRate : 0.0f;
        ContentBudget::Clamped("/rateOverTime",
                               ContentBudget::Number(rate) + " per second is beyond 0.." +
                                   ContentBudget::Number(ContentBudget::kMaxEmissionRate) +
                                   "; clamped to " + ContentBudget::Number(rateOverTime_));
    }
    for (std::size_t i = 0; i < bursts_.size(); ++i) {
        bursts_[i].count = ClampCount(bursts_[i].count, "/bursts/" + std::to_string(i) + "/count");
    }
}

Matrix4x4 ParticleSystem::SimulationToWorld() const {
    // Shapes and local particles follow the object's placement but not its scale.
    return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::One());
}

void ParticleSystem::EmitOne() {
    if (static_cast<int>(particles_.size()) >= maxParticles_) return;
    Vector3 pos, dir;
    RandomStream& r = random_;
    switch (shape_.type) {
        case ParticleShapeType::Sphere: {
            pos = r.insideUnitSphere() * shape_.radius;
            dir = pos.Normalized();
            // A position at the exact centre, as with radius 0, has no outward direction, so a
            // random one is drawn.
            if (dir == Vector3::Zero()) dir = r.onUnitSphere();
            break;
        }
        case ParticleShapeType::Cone: {
            const Vector2 disc = r.insideUnitCircle();
            pos = Vector3(disc.x, disc.y, 0.0f) * shape_.radius;
            // Particles at the rim lean out by the full angle, those at the centre fly straight.
            const float spread = Mathf::Clamp(shape_.angle, 0.0f, 90.0f) * Mathf::Deg2Rad;
            const float s = std::sin(spread), c = std::cos(spread);
            dir = Vector3(disc.x * s, disc.y * s, c).Normalized();
            if (shape_.radius <= 0.0f) {
                // A point cone sprays over the whole angle.
                const Vector2 d = r.insideUnitCircle();
                dir = Vector3(d.x * s, d.y * s, c).Normalized();
            }
            break;
        }
        case ParticleShapeType::Box:
            pos = Vector3((r.value() - 0.5f) * shape_.boxSize.x,
                          (r.value() - 0.5f) * shape_.boxSize.y,
                          (r.value() - 0.5f) * shape_.boxSize.z);
            dir = Vector3::Forward();
            break;
        case ParticleShapeType::Circle: {
            const Vector2 disc = r.insideUnitCircle();
            pos = Vector3(disc.x, disc.y, 0.0f) * shape_.radius;
            dir = Vector3(disc.x, disc.y, 0.0f).Normalized();
            if (dir == Vector3::Zero()) {
                const float a = r.value() * 2.0f * Mathf::PI;
                dir = Vector3(std::cos(a), std::sin(a), 0.0f);
            }
            break;
        }
    }
    Particle p;
    p.velocity = dir * startSpeed_.Sample(r);
    // The floor keeps a sampled lifetime of zero or less from reaching the particle; it still
    // expires in the first step longer than that.
    p.lifetime = Mathf::Max(startLifetime_.Sample(r), 1e-4f);
    p.size = startSize_.Sample(r);
    p.color = startColor_;
    p.position = pos;
    // World-space particles are converted once, at birth, and no longer follow the object. Local
    // ones stay in the object's frame and are converted whenever a world position is needed.
    if (simulationSpace_ == ParticleSimulationSpace::World) {
        const Matrix4x4 m = SimulationToWorld();
        p.position = m.MultiplyPoint3x4(pos);
        p.velocity = m.MultiplyVector(p.velocity);
    }
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(seconds > 0.0f)) return;
    if (playing_ && emitting_) {
        const float from = time_;
        const float to = time_ + seconds;
        const float cycle = duration_ > 0.0f ? duration_ : 0.0f;
        // Continuous emission over the part of the step inside the emission time.
        const float emitTo = looping_ ? to : Mathf::Min(to, cycle);
        // Rates set in code are not clamped at load: keep the debt a count that fits an int.
        const float rate =
            rateOverTime_ >= 0.0f ? std::min(rateOverTime_, ContentBudget::kMaxEmissionRate) : 0.0f;
        // Fractions carry over between steps. At rate 10 and steps of 0.016 s each adds 0.16, so
        // the seventh reaches 1.12, emits one particle and leaves 0.12.
        emitDebt_ += rate * Mathf::Max(0.0f, emitTo - from);
        emitDebt_ = std::min(emitDebt_, static_cast<float>(ContentBudget::kMaxParticles));
        const int n = static_cast<int>(std::floor(emitDebt_));
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
        // Bursts due in (from, to], or [from, to] on the first step of a cycle.
        for (const ParticleBurst& b : bursts_) {
            // There is no period to repeat over, or the burst lies past the cycle's end, so it is
            // tested only against this step's own span.
            if (cycle <= 0.0f || b.time > cycle) {
                if (b.time >= from && b.time <= to && (cycleStart_ || b.time > from)) {
                    Emit(b.count);
                }
                continue;
            }
            // Occurrence k of a burst falls at b.time + k * cycle, and lo and hi are the step's
            // ends in units of k. With cycle 5 and a burst at 1, a step from 4.9 to 6.1 gives 0.78
            // and 1.02, so only k = 1 fires.
            const double lo = (static_cast<double>(from) - b.time) / cycle;
            const double hi = (static_cast<double>(to) - b.time) / cycle;
            // Floor plus one is strictly above lo, so a burst exactly at from, already fired by
            // the previous step, does not fire twice.
            auto kMin = static_cast<std::int64_t>(std::floor(lo)) + 1;
            // The first step after Play has no predecessor, so a burst at time 0 must be let in
            // here; the line above would have started at k = 1.
            if (cycleStart_ && from <= b.time) kMin = 0;
            kMin = std::max<std::int64_t>(kMin, 0);
            std::int64_t kMax = static_cast<std::int64_t>(std::floor(hi));
            // Without looping only the first occurrence exists.
            if (!looping_) kMax = std::min<std::int64_t>(kMax, 0);
            // A step of many cycles (a long pause) fills the system at most once over.
            kMax = std::min<std::int64_t>(kMax, kMin + ContentBudget::kMaxParticles);
            for (std::int64_t k = kMin; k <= kMax; ++k)
                Emit(b.count);
        }
        cycleStart_ = false;
        time_ = to;
        if (!looping_ && time_ >= cycle) emitting_ = false;
        // Wrapping comes after the bursts, which need the unwrapped end of the step to see
        // occurrences in the next cycle. A step ending at 5.1 with duration 5 leaves 0.1.
        if (looping_ && cycle > 0.0f && time_ >= cycle) time_ = std::fmod(time_, cycle);
    }
    // Runs even when nothing is emitted, so leftovers finish after Stop. Particles emitted just
    // above take the full step too.
    Step(seconds);
    // Tested after Step, which may have removed the last particle. A looping system stays playing
    // because its emitting_ is not cleared by the clock.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Step(float dt) {
    const bool world = simulationSpace_ == ParticleSimulationSpace::World;
    const Matrix4x4 toWorld = SimulationToWorld();
    Vector3 gravity(0.0f, -kGravity * gravityModifier_, 0.0f);
    // Gravity points down in the world, so local particles need it in the object's axes: a system
    // turned 180 degrees about X gets it along its own +Y.
    if (!world) gravity = Quaternion::Inverse(transform().rotation()) * gravity;
    // Calling an empty std::function throws, so an uninstalled hook has to switch collisions off
    // here.
    const bool collide = collision_.enabled && static_cast<bool>(Hook());
    // The scratch list moves out while messages go, since a receiver may destroy this system.
    std::vector<Ref<GameObject>> hits;
    hits.swap(hitScratch_);
    hits.clear();

    std::size_t kept = 0;
    // Survivors are packed to the front in place. kept never exceeds i, so a write cannot
    // overwrite a particle not yet read, and their order is preserved.
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        // Velocity is updated before position, so this step's gravity already shapes this step's
        // move and the segment sent to the collision query.
        p.velocity += gravity * dt;
        const Vector3 before = p.position;
        p.position += p.velocity * dt;
        if (collide) {
            CollisionQuery q;
            q.from = world ? before : toWorld.MultiplyPoint3x4(before);
            q.to = world ? p.position : toWorld.MultiplyPoint3x4(p.position);
            q.radius = Mathf::Max(0.0f, p.size * 0.5f * collision_.radiusScale);
            q.mask = collision_.collidesWith;
            q.system = &gameObject();
            CollisionHit hit;
            if (Hook()(q, hit) && hit.object != nullptr) {
                const Vector3 n = hit.normal.Normalized();
                Vector3 v = world ? p.velocity : toWorld.MultiplyVector(p.velocity);
                // bounce scales the whole reflected velocity, not just the part along the normal:
                // 1 keeps the speed and 0 stops the particle.
                v = Vector3::Reflect(v, n) * collision_.bounce;
                // The particle ends the step one radius off the surface; whatever travel remained
                // after the contact is dropped.
                const Vector3 rest = hit.point + n * q.radius;
                const Matrix4x4 fromWorld = toWorld.Inverse();
                p.position = world ? rest : fromWorld.MultiplyPoint3x4(rest);
                p.velocity = world ? v : fromWorld.MultiplyVector(v);
                // The loss is a share of the current total lifetime, not of the time left. With
                // loss 0.25 a lifetime of 4 becomes 3, so a particle aged 3.2 dies at once; a
                // second hit would make it 2.25.
                p.lifetime -= collision_.lifetimeLoss * p.lifetime;
                if (collision_.sendCollisionMessages) {
                    // However many particles strike an object in one step, it is listed once and
                    // gets one exchange of messages.
                    const bool seen = std::any_of(hits.begin(), hits.end(), [&](const auto& h) {
                        return h.get() == hit.object;
                    });
                    if (!seen) hits.emplace_back(hit.object);
                }
                // Comes after the object is recorded, so a particle killed by its hit still causes
                // a message.
                if (p.age >= p.lifetime) continue;
            }
        }
        particles_[kept++] = p;
    }
    particles_.resize(kept);

    // Messages go out after the step, so that a receiver may stop or destroy this system.
    const Ref<ParticleSystem> alive(this);
    if (!hits.empty()) {
        const Ref<GameObject> self(&gameObject());
        for (const Ref<GameObject>& h : hits) {
            // Both ends are tested again for each hit, because a handler for an earlier one may
            // have destroyed either object.
            if (!h || !self) continue;
            // Covers both directions, so each receiver sees the same source; the previous value
            // returns at the end of the iteration, which keeps nested messages correct.
            const CollisionSourceScope source(self.get());
            SendCollision(*self, *h);
            if (h && self) SendCollision(*h, *self);
        }
    }
    // Hands the list back for its capacity, and only if this system outlived the messages, since
    // hitScratch_ is its member.
    if (alive) hitScratch_.swap(hits);
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (simulationSpace_ == ParticleSimulationSpace::World) return p.position;
    return SimulationToWorld().MultiplyPoint3x4(p.position);
}

Bounds ParticleSystem::bounds() const {
    // Starts as a point at the object, so a system without particles still has a box, and the box
    // contains the object's position in every case.
    Bounds b(transform().position(), Vector3::Zero());
    for (const Particle& p : particles_)
        b.Encapsulate(WorldPosition(p));
    return b;
}

void ParticleSystem::Collect(const CameraView& view, DrawList& list) const {
    if (particles_.empty()) return;
    DrawItem& d = list.BeginDynamic();
    const Material* m = material_.get();
    d.shader = m != nullptr ? m->shader() : ShaderKind::Sprite;
    d.color = m != nullptr ? m->color() : Color::White();
    d.texture = m != nullptr ? m->mainTexture() : nullptr;
    d.vector = m != nullptr ? m->vector() : Vector4(1.0f, 1.0f, 0.0f, 0.0f);
    d.transparent = true;
    d.twoSided = true;
    // The whole system sorts as one item by its object's position, however far its particles have
    // spread.
    d.depth = Vector3::Dot(transform().position() - view.position, view.forward);
    const Vector3 n = -view.forward;
    const Matrix4x4 toWorld = SimulationToWorld();
    const bool world = simulationSpace_ == ParticleSimulationSpace::World;
    for (const Particle& p : particles_) {
        const Vector3 c = world ? p.position : toWorld.MultiplyPoint3x4(p.position);
        const Vector3 r = view.right * (p.size * 0.5f);
        const Vector3 u = view.up * (p.size * 0.5f);
        // Indices count from the start of the shared vertex list, so each quad needs its own base:
        // with 8 vertices present the triangles are 8, 11, 10 and 8, 10, 9.
        const auto base = static_cast<std::uint32_t>(list.vertices.size());
        list.vertices.push_back({c - r - u, n, {0.0f, 0.0f}, p.color});
        list.vertices.push_back({c + r - u, n, {1.0f, 0.0f}, p.color});
        list.vertices.push_back({c + r + u, n, {1.0f, 1.0f}, p.color});
        list.vertices.push_back({c - r + u, n, {0.0f, 1.0f}, p.color});
        list.indices.insert(list.indices.end(),
                            {base, base + 3, base + 2, base, base + 2, base + 1});
    }
    list.EndDynamic();
}

void ParticleSystem::Awake() {
    // Play does not reseed, so a replay continues the random stream and does not repeat the first
    // run.
    random_.InitState(SeedOf(gameObject().name()));
}

void ParticleSystem::OnEnable() {
    Registry().emplace_back(this);
    // Children are left out because each one enabled makes its own choice from its own
    // playOnAwake_.
    if (playOnAwake_) Play(false);
}

void ParticleSystem::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(),
                           [this](const Ref<ParticleSystem>& p) { return !p || p == this; }),
            r.end());
    // Clearing playing_ matters for the next OnEnable, where Play would otherwise return early.
    Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
}

void ParticleSystem::Update() {
    // Tests IsAlive and not playing_, so a stopped system keeps moving the particles it has left.
    if (!IsAlive()) return;
    Simulate(Time::deltaTime());
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& type) {
    type.Field("duration", &ParticleSystem::duration_)
        .Field("looping", &ParticleSystem::looping_)
        .Field("playOnAwake", &ParticleSystem::playOnAwake_)
        .Field("startLifetime", &ParticleSystem::startLifetime_)
        .Field("startSpeed", &ParticleSystem::startSpeed_)
        .Field("startSize", &ParticleSystem::startSize_)
        .Field("startColor", &ParticleSystem::startColor_)
        .Field("gravityModifier", &ParticleSystem::gravityModifier_)
        .Field("simulationSpace", &ParticleSystem::simulationSpace_)
        .Field("maxParticles", &ParticleSystem::maxParticles_)
        .Field("rateOverTime", &ParticleSystem::rateOverTime_)
        .Field("bursts", &ParticleSystem::bursts_)
        .Field("shape", &ParticleSystem::shape_)
        .Field("collision", &ParticleSystem::collision_)
        .Field("material", &ParticleSystem::material_)
        .AfterRead(&ParticleSystem::ClampToBudget);
}

}  // namespace engine
