/*
 * Keeps the score of the level in play in static counters and derives the outcome from them.
 * BeginLevel resets the counters and hands the new level's bodies to the live component;
 * EnemyEaten and FailLevel then move the counters, and Complete works out the win on each call.
 * The component is not told of an outcome: its Update polls for one. Boot has to come before
 * BeginLevel for the bodies to be recorded, since without a component only the counters are set.
 */
#include "game/session/RecoverySession.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/physics/Rigidbody.h"
#include "game/eating/PlayerEating.h"
#include "game/sand/Level.h"
#include "game/session/TargetFPS.h"
#include "game/ui/RecoveryUI.h"

namespace game {

engine::Ref<RecoverySession> RecoverySession::instance_;
std::vector<engine::Ref<PlayerEating>> RecoverySession::players_;
bool RecoverySession::failed_ = false;
int RecoverySession::eaten_ = 0;
int RecoverySession::target_ = 0;
int RecoverySession::levelNumber_ = 0;
int RecoverySession::levelCount_ = 0;

namespace {

// Reference screen of the fallback bands, and the band heights in reference pixels.
constexpr float kReferenceWidth = 480.0f;
constexpr float kReferenceHeight = 800.0f;
constexpr float kMinInterfaceScale = 0.65f;
constexpr float kTopBand = 80.0f;
constexpr float kBottomBand = 75.0f;

// Looks a scene up again by handle, so one unloaded in the meantime gives null instead of a
// dangling reference.
engine::Scene* LoadedScene(std::uint64_t handle) {
    for (engine::Scene* s : engine::SceneManager::loadedScenes()) {
        if (s->handle() == handle) return s;
    }
    return nullptr;
}

}  // namespace

void RecoverySession::ResetStatics() {
    instance_.Reset();
    players_.clear();
    eaten_ = 0;
    // With a target of 0, Progress reads 0 and Complete reads false until a target is set.
    target_ = 0;
}

void RecoverySession::Boot() {
    // Keeps a second call from adding another component and subscribing to sceneLoaded twice.
    if (instance_) return;
    engine::GameObject* go = engine::GameObject::Create(kSessionObject);
    RecoverySession* session = go->AddComponent<RecoverySession>();
    instance_ = session;
    engine::DontDestroyOnLoad(*go);
    TargetFPS::ApplyFrameRate(TargetFPS::kDefaultFrameRate);
    engine::SceneManager::sceneLoaded.Add(session, &RecoverySession::SceneLoaded);
    // The first scene announced its load before the session existed.
    session->StartRoutine(session->ConfigureScene(engine::SceneManager::GetActiveScene()));
}

void RecoverySession::BeginLevel(Level* level, int index, int count) {
    failed_ = false;
    eaten_ = 0;
    // At least 1, so a level that lists no enemies starts at 0 of 1 instead of being complete at
    // once.
    target_ = level != nullptr ? std::max(1, level->totalEnemieToEat) : 1;
    levelNumber_ = index + 1;
    levelCount_ = count;
    players_.clear();
    if (level != nullptr) {
        for (PlayerEating* p : level->GetComponentsInChildren<PlayerEating>(false))
            players_.emplace_back(p);
    }
    std::vector<engine::Rigidbody*> bodies;
    if (level != nullptr) bodies = level->GetComponentsInChildren<engine::Rigidbody>(true);
    if (RecoverySession* session = instance_.get()) {
        // Arms the freeze in Update again; left true from the last outcome, it would keep the new
        // level's bodies from being stopped.
        session->settled_ = false;
        session->levelBodies_.assign(bodies.begin(), bodies.end());
    }
    for (engine::Rigidbody* body : bodies) {
        if (!body->isKinematic) body->interpolation = engine::RigidbodyInterpolation::Interpolate;
    }
}

void RecoverySession::EnemyEaten() {
    // With a target of 3, a fourth meal gives min(4, 3) = 3, so Progress stays at 1.
    eaten_ = std::min(eaten_ + 1, target_);
}

void RecoverySession::FailLevel() {
    // The first outcome stands: a failure after the win is dropped here, and a meal after a
    // failure cannot win because Complete requires failed_ to be false.
    if (!Complete()) failed_ = true;
}

float RecoverySession::Progress() {
    if (target_ <= 0) return 0.0f;
    return static_cast<float>(eaten_) / static_cast<float>(target_);
}

bool RecoverySession::Complete() {
    return !failed_ && target_ > 0 && eaten_ >= target_;
}

float RecoverySession::InterfaceScale() {
    const float w = static_cast<float>(engine::Screen::width()) / kReferenceWidth;
    const float h = static_cast<float>(engine::Screen::height()) / kReferenceHeight;
    // A 1080 x 1920 screen gives ratios 2.25 and 2.4, so 2.25; a 240 x 400 screen gives 0.5 twice
    // and is raised to 0.65.
    return std::max(kMinInterfaceScale, std::min(w, h));
}

bool RecoverySession::IsPointerOverInterface(engine::Vector2 screenPosition) {
    if (failed_ || Complete()) return true;
    // A session that has not yet configured a gameplay scene blocks the pointer; with no session
    // at all this test is skipped.
    if (const RecoverySession* session = instance_.get(); session && !session->gameplay_)
        return true;
    if (RecoveryUI::Available()) return RecoveryUI::BlocksPointer(screenPosition);
    const float s = InterfaceScale();
    const float height = static_cast<float>(engine::Screen::height());
    // At scale 1 on an 800 pixel high screen, this blocks y above 720 and y below 75.
    return screenPosition.y > height - kTopBand * s || screenPosition.y < kBottomBand * s;
}

void RecoverySession::SceneLoaded(engine::Scene& scene) {
    StartRoutine(ConfigureScene(scene));
}

engine::Routine RecoverySession::ConfigureScene(engine::Scene& scene) {
    // The scene may be gone by the next frame: keep its handle, not the reference.
    const std::uint64_t handle = scene.handle();
    co_await engine::NextFrame();
    engine::Scene* target = LoadedScene(handle);
    if (target == nullptr) co_return;
    gameplay_ = target->name() == kGameplayScene;
    RecoveryUI::SetupScene(*target);
    engine::Application::SetRunInBackground(true);
}

void RecoverySession::Update() {
    // Runs once per outcome: settled_ stays true until the next BeginLevel.
    if (!gameplay_ || settled_ || !(failed_ || Complete())) return;
    settled_ = true;
    for (const engine::Ref<engine::Rigidbody>& ref : levelBodies_) {
        engine::Rigidbody* body = ref.get();
        if (body == nullptr || body->isKinematic) continue;
        // Motion is cleared before the body sleeps, so that one woken later starts from rest.
        body->SetVelocity(engine::Vector3());
        body->SetAngularVelocity(engine::Vector3());
        body->Sleep();
    }
}

void RecoverySession::OnDestroy() {
    // The event must not keep a handler on a destroyed component.
    engine::SceneManager::sceneLoaded.Remove(*this);
}

}  // namespace game
