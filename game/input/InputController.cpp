/*
 * Digs sand and cuts ropes from one pointer sample per frame. Update takes the first touch or the
 * held left button, drops samples over the interface and passes the rest to HandlePointer, which
 * sweeps the rope rays first and then projects the pointer onto the sand to dig a hole or a line.
 * Three flags tell whether there is an earlier dug point, screen point and rope position to
 * continue from, and EndStroke clears them together. Initlize has to run first, because Update
 * does nothing until it has.
 */
#include "game/input/InputController.h"

#include <cmath>

#include "engine/content/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "game/audio/SoundManager.h"
#include "game/input/RopeCutter.h"
#include "game/powerups/RecoveredPowerUps.h"
#include "game/sand/Level.h"
#include "game/session/GameManager.h"
#include "game/session/LevelController.h"
#include "game/session/RecoverySession.h"

namespace game {

namespace {

// Screen moves below half a pixel (squared) are not a new sample.
constexpr float kScreenDeadZoneSqr = 0.25f;
constexpr float kBoosterRadius = 3.0f;
constexpr float kBoosterPower = 8.0f;
constexpr float kMinRopeStep = 4.0f;
constexpr int kMaxRopeRays = 32;
constexpr float kRopeRayLength = 200.0f;

engine::Vector3 Pixel(engine::Vector2 screenPos) {
    return {screenPos.x, screenPos.y, 0.0f};
}

}  // namespace

// Forgetting the level makes the next HandlePointer look for ropes again, even when the controller
// still returns the same level object. A camera missing here is looked up again there.
void InputController::Initlize() {
    m_CanReadInput = true;
    m_mainCamera = engine::Camera::main();
    const GameManager* manager = GameManager::instance();
    m_LevelController = manager != nullptr ? manager->m_LevelController : nullptr;
    m_CurrentLevel.Reset();
    EndStroke();
}

void InputController::ResetFreeDrawStroke() {
    EndStroke();
}

void InputController::StopSand() {
    if (engine::ParticleSystem* spray = sandParticle.get()) {
        spray->Stop(true, engine::ParticleSystemStopBehavior::StopEmitting);
    }
}

// The stored positions keep their old values; they are read only while their flag is set, so
// clearing the flags is enough.
void InputController::EndStroke() {
    StopSand();
    hasPreviousPoint = false;
    hasScreenPoint = false;
    hasLastRopeScreenPos = false;
}

bool InputController::SandBoosterRunning() {
    const RecoveredPowerUps* powerUps = RecoveredPowerUps::Active();
    return powerUps != nullptr && powerUps->SandActive();
}

void InputController::Update() {
    if (!m_CanReadInput) return;
    const bool mouseHeld = engine::Input::GetMouseButton(0);
    const engine::Vector3 mouse = engine::Input::mousePosition();
    engine::Vector2 sample;
    if (engine::Input::touchCount() == 0) {
        activeFinger = -1;
        if (!mouseHeld) {
            EndStroke();
            return;
        }
        sample = {mouse.x, mouse.y};
    } else {
        // Touches win over the mouse, and only the first finger down digs.
        const engine::Touch touch = engine::Input::GetTouch(0);
        // When the followed finger lifts while another stays down, index 0 can pass to that other
        // finger; without the reset a line would be dug from one finger to the other.
        if (touch.fingerId != activeFinger) {
            EndStroke();
            activeFinger = touch.fingerId;
        }
        if (touch.phase == engine::TouchPhase::Ended ||
            touch.phase == engine::TouchPhase::Canceled) {
            EndStroke();
            return;
        }
        sample = touch.position;
    }
    if (RecoverySession::IsPointerOverInterface(sample)) {
        EndStroke();
        return;
    }
    HandlePointer(sample);
}

void InputController::HandlePointer(engine::Vector2 screenPos) {
    const LevelController* controller = m_LevelController.get();
    if (controller == nullptr) return;
    Level* level = controller->GetCurrentLevel();
    if (level == nullptr) return;
    if (!m_mainCamera) m_mainCamera = engine::Camera::main();
    const engine::Camera* camera = m_mainCamera.get();
    if (camera == nullptr) return;

    // The dead zone is measured from the last dug sample, not the last frame, so slow moves add
    // up: at 0.3 pixels a frame the first step gives 0.09 and is dropped, the second gives 0.6
    // squared, 0.36, and passes the 0.25 limit. A new level skips the test and starts a fresh
    // stroke.
    if (level != m_CurrentLevel.get()) {
        m_CurrentLevel = level;
        levelHasRopes = level->GetComponentInChildren<RopeCutter>(true) != nullptr;
        EndStroke();
    } else if (hasScreenPoint &&
               (screenPos - lastScreenPoint).SqrMagnitude() < kScreenDeadZoneSqr) {
        return;
    }

    // The swipe is swept whether or not the pointer is over sand.
    if (levelHasRopes) TryCutRopeSwipe(screenPos);
    engine::Vector3 hit;
    // A miss leaves the stroke open, so the next hit far enough away is joined to the last dug
    // point by a line.
    if (!level->TryProjectPointer(camera->ScreenPointToRay(Pixel(screenPos)), hit)) return;

    const bool booster = SandBoosterRunning();
    if (hasPreviousPoint) {
        // The stroke's last dug point stays put until the pointer has gone far enough from it.
        if ((hit - previousHitPoint).SqrMagnitude() < minDrawDistance * minDrawDistance) return;
        if (booster) {
            level->DeformAlongLine(previousHitPoint, hit, kBoosterRadius, kBoosterPower);
        } else {
            level->DeformAlongLine(previousHitPoint, hit);
        }
    } else if (booster) {
        level->DoformMesh(hit, kBoosterRadius, kBoosterPower);
    } else {
        level->DoformMesh(hit);
    }

    if (Service::SoundManager* sound = Service::SoundManager::Instance())
        sound->PlaySoundSandOnly();
    ShowSandAt(hit);
    previousHitPoint = hit;
    hasPreviousPoint = true;
    lastScreenPoint = screenPos;
    hasScreenPoint = true;
}

void InputController::ShowSandAt(engine::Vector3 hit) {
    engine::ParticleSystem* spray = sandParticle.get();
    if (spray == nullptr) return;
    // The list is rebuilt only when sandParticle refers to another system; parts that no longer
    // resolve are skipped below.
    if (sprayPartsOf_.get() != spray) {
        sprayPartsOf_ = engine::Ref<engine::ParticleSystem>(spray);
        sprayParts_.clear();
        for (engine::ParticleSystem* system :
             spray->GetComponentsInChildren<engine::ParticleSystem>(true))
            sprayParts_.emplace_back(system);
    }
    for (const engine::Ref<engine::ParticleSystem>& part : sprayParts_) {
        if (engine::ParticleSystem* system = part.get()) system->gameObject().SetActive(true);
    }
    spray->transform().SetPosition(hit);
    if (!spray->isPlaying()) spray->Play(true);
}

bool InputController::TryCutRope(engine::Vector2 screenPos) {
    const engine::Camera* camera = m_mainCamera.get();
    if (camera == nullptr) return false;
    const int count = engine::Physics::RaycastNonAlloc(
        camera->ScreenPointToRay(Pixel(screenPos)), ropeHits.data(), kRopeHitCapacity,
        kRopeRayLength, ropeLayer.value, engine::QueryTriggerInteraction::Collide);
    bool cut = false;
    // Every hit is tried, so one ray can cut several ropes lying behind one another.
    for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& hit = ropeHits[static_cast<std::size_t>(i)];
        if (hit.collider == nullptr) continue;
        RopeCutter* rope = hit.collider->GetComponentInParent<RopeCutter>(true);
        if (rope != nullptr && rope->CutAt(hit.transform)) cut = true;
    }
    return cut;
}

bool InputController::TryCutRopeSwipe(engine::Vector2 currentPos) {
    bool cut = false;
    if (hasLastRopeScreenPos) {
        const engine::Vector2 from = lastRopeScreenPos;
        const engine::Vector2 delta = currentPos - from;
        const float step = std::fmax(ropeSampleStepPixels, kMinRopeStep);
        // Rounding up keeps the rays no farther apart than the step until the cap applies: 50
        // pixels at a step of 12 gives 4.17, so 5 rays 10 pixels apart, while 500 pixels would
        // want 42 and gets 32, about 15.6 apart.
        const float wanted = std::ceil(delta.Magnitude() / step);
        // Written so that a NaN distance still casts one ray.
        const int rays = wanted >= static_cast<float>(kMaxRopeRays)
                             ? kMaxRopeRays
                             : (wanted > 1.0f ? static_cast<int>(wanted) : 1);
        // Starts at 1 because the previous sample already cast a ray at from; the last ray takes
        // currentPos itself, free of rounding.
        for (int i = 1; i <= rays; ++i) {
            const engine::Vector2 at =
                i == rays ? currentPos
                          : from + delta * (static_cast<float>(i) / static_cast<float>(rays));
            if (TryCutRope(at)) cut = true;
        }
    } else {
        cut = TryCutRope(currentPos);
    }
    lastRopeScreenPos = currentPos;
    hasLastRopeScreenPos = true;
    return cut;
}

void InputController::OnDisable() {
    EndStroke();
}

// The release can happen while another window has the focus, so the stroke isn't left waiting for
// it.
void InputController::OnApplicationFocus(bool focused) {
    if (!focused) EndStroke();
}

void InputController::Reflect(engine::TypeBuilder<InputController>& t) {
    t.Field("sandParticle", &InputController::sandParticle)
        .Field("minDrawDistance", &InputController::minDrawDistance)
        .Field("ropeLayer", &InputController::ropeLayer)
        .Field("ropeSampleStepPixels", &InputController::ropeSampleStepPixels);
}

}  // namespace game
