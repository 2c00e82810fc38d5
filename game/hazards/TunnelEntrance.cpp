#include "game/hazards/TunnelEntrance.h"

#include <algorithm>
#include <utility>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/audio/SoundManager.h"
#include "game/hazards/TunnelTraveler.h"

namespace game {

namespace {

constexpr float kMinPhase = 0.05f;
constexpr float kMinScaleFactor = 0.01f;
// Metres in front of the exit, along its up axis, where the ball comes out.
constexpr float kExitOffset = 0.5f;
// Seconds after the push before the ball may travel again.
constexpr float kSettle = 0.5f;
constexpr float kPopVolume = 0.65f;

void Pop(SoundType sound) {
    if (Service::SoundManager* service = Service::SoundManager::Instance())
        service->PlaySound(sound, kPopVolume, 0.0f, false);
}

// What a journey took from the ball, given back when the journey ends before its end, however
// it ends: the routine's frame is destroyed with this in it.
struct Carried {
    engine::Ref<engine::GameObject> object;
    engine::Ref<TunnelTraveler> traveler;
    engine::Vector3 scale;
    // Each body of the ball with its kinematic flag before the journey.
    std::vector<std::pair<engine::Ref<engine::Rigidbody>, bool>> bodies;
    bool physicsBack = false;
    bool done = false;

    Carried() = default;
    Carried(const Carried&) = delete;
    Carried& operator=(const Carried&) = delete;

    void GiveBackPhysics() {
        for (auto& [body, kinematic] : bodies) {
            if (engine::Rigidbody* b = body.get()) b->isKinematic = kinematic;
        }
        physicsBack = true;
    }

    ~Carried() {
        if (done) return;
        if (!physicsBack) {
            if (engine::GameObject* go = object.get()) go->transform().SetLocalScale(scale);
            GiveBackPhysics();
        }
        if (TunnelTraveler* t = traveler.get()) t->InTransit = false;
    }
};

}  // namespace

engine::Routine TunnelEntrance::RecoveryTravel(engine::Ref<engine::Rigidbody> rb,
                                               engine::Ref<TunnelTraveler> ball) {
    engine::Rigidbody* body = rb.get();
    TunnelTraveler* traveler = ball.get();
    if (body == nullptr || traveler == nullptr) co_return;
    Carried carried;
    carried.object = &body->gameObject();
    carried.traveler = ball;
    carried.scale = body->transform().localScale();
    traveler->InTransit = true;
    const bool wasKinematic = body->isKinematic;
    // Every body of the ball leaves the simulation, so that a soft ball travels whole.
    for (engine::Rigidbody* b :
         body->gameObject().GetComponentsInChildren<engine::Rigidbody>(true)) {
        carried.bodies.emplace_back(b, b->isKinematic);
        b->isKinematic = true;
    }
    Pop(SoundType::POP_IN);
    const engine::Vector3 full = carried.scale;
    const engine::Vector3 small = full * std::max(minScaleFactor, kMinScaleFactor);

    float duration = std::max(shrinkDuration, kMinPhase);
    float progress = 0.0f;
    do {
        engine::GameObject* go = carried.object.get();
        if (go == nullptr) co_return;
        go->transform().SetLocalScale(full + (small - full) * engine::Mathf::Clamp01(progress));
        co_await engine::NextFrame();
        progress += engine::Time::deltaTime() / duration;
    } while (progress < 1.0f);

    co_await engine::WaitSeconds(std::max(hiddenDelay, 0.0f));

    engine::GameObject* go = carried.object.get();
    const engine::GameObject* out = exit.get();
    if (go == nullptr || out == nullptr) co_return;
    go->transform().SetPosition(out->transform().position() + out->transform().up() * kExitOffset);
    duration = std::max(growDuration, kMinPhase);
    progress = 0.0f;
    do {
        go = carried.object.get();
        if (go == nullptr) co_return;
        go->transform().SetLocalScale(small + (full - small) * engine::Mathf::Clamp01(progress));
        co_await engine::NextFrame();
        progress += engine::Time::deltaTime() / duration;
    } while (progress < 1.0f);

    go = carried.object.get();
    if (go == nullptr) co_return;
    go->transform().SetLocalScale(full);
    carried.GiveBackPhysics();
    engine::Rigidbody* lead = rb.get();
    if (!wasKinematic && lead != nullptr) {
        const engine::GameObject* pushFrom = exit.get();
        const engine::Vector3 push =
            pushFrom != nullptr ? pushFrom->transform().up() * exitPushForce : engine::Vector3();
        // The ball's other bodies leave at the speed the push gives its own body.
        const engine::Vector3 launch = push / std::max(lead->mass, 0.0001f);
        for (auto& [part, kinematic] : carried.bodies) {
            engine::Rigidbody* b = part.get();
            if (b == nullptr || kinematic) continue;
            b->SetVelocity(engine::Vector3::Zero());
            if (b == lead) {
                b->AddForce(push, engine::ForceMode::Impulse);
            } else {
                b->AddForce(launch, engine::ForceMode::VelocityChange);
            }
        }
    }
    Pop(SoundType::POP_OUT);
    co_await engine::WaitSeconds(kSettle);
    if (TunnelTraveler* t = ball.get()) t->InTransit = false;
    carried.done = true;
}

void TunnelEntrance::OnTriggerEnter(engine::Collider& other) {
    if (!exit) return;
    TunnelTraveler* traveler = other.gameObject().GetComponentInParent<TunnelTraveler>();
    if (traveler == nullptr || traveler->InTransit) return;
    if (!ballTags.empty()) {
        const auto listed = [this](const std::string& tag) {
            return std::find(ballTags.begin(), ballTags.end(), tag) != ballTags.end();
        };
        if (!listed(other.gameObject().tag()) && !listed(traveler->gameObject().tag())) return;
    }
    engine::Rigidbody* rb = other.attachedRigidbody();
    if (rb == nullptr) return;
    // A part of a ball of several bodies (a soft ball's ring) brings the whole ball.
    if (engine::Rigidbody* own = traveler->GetComponent<engine::Rigidbody>()) rb = own;
    std::erase_if(journeys_, [](engine::RoutineHandle h) { return !h; });
    journeys_.push_back(StartRoutine(RecoveryTravel(rb, traveler)));
}

void TunnelEntrance::OnDisable() {
    // The journeys stop where they are and give their balls back.
    for (engine::RoutineHandle h : journeys_)
        StopRoutine(h);
    journeys_.clear();
}

void TunnelEntrance::Reflect(engine::TypeBuilder<TunnelEntrance>& t) {
    t.Field("exit", &TunnelEntrance::exit)
        .Field("ballTags", &TunnelEntrance::ballTags)
        .Field("shrinkDuration", &TunnelEntrance::shrinkDuration)
        .Field("hiddenDelay", &TunnelEntrance::hiddenDelay)
        .Field("growDuration", &TunnelEntrance::growDuration)
        .Field("minScaleFactor", &TunnelEntrance::minScaleFactor)
        .Field("exitPushForce", &TunnelEntrance::exitPushForce);
}

}  // namespace game
