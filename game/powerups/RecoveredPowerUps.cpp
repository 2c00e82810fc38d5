/*
 * Carries out the boosters of one level: it stores an end time for each and creates, moves and
 * removes what is seen of them. ForLevel finds or adds the component on the current level, Awake
 * gathers players and targets once, and Activate sets an end time before starting the effects that
 * depend on it. ShieldActive, SandActive and MagnetActive compare those times with scaled game
 * time on demand, while Update brings the shield and tornado in line. The first outcome seen by
 * Update leads to Finish, after which Activate does nothing.
 */
#include "game/powerups/RecoveredPowerUps.h"

#include "engine/core/Destroy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "game/audio/SoundManager.h"
#include "game/eating/Eatable.h"
#include "game/eating/EnemyMagnet.h"
#include "game/eating/PlayerEating.h"
#include "game/powerups/RecoveredMagnetPulse.h"
#include "game/powerups/SandHurdleEffect.h"
#include "game/presentation/KeepParticleUpright.h"
#include "game/presentation/PlayerEffects.h"
#include "game/presentation/RecoveredEffects.h"
#include "game/sand/Level.h"
#include "game/session/GameManager.h"
#include "game/session/LevelController.h"
#include "game/session/RecoverySession.h"

namespace game {

namespace {

constexpr float kShieldSeconds = 15.0f;
constexpr float kMagnetSeconds = 8.0f;
constexpr float kSandSeconds = 3.0f;
// How long each enemy's flight to its ball lasts.
constexpr float kMagnetFlightSeconds = 0.7f;
constexpr float kMagnetVolume = 0.55f;
// How far in front of its origin, along the camera's view, the tornado stands.
constexpr float kTornadoAhead = 0.6f;

bool Outcome() {
    return RecoverySession::Failed() || RecoverySession::Complete();
}

// At time 20, Until(5, 8) gives 25 and Until(-1, 8) gives 28. The end counts from now, so
// activating a running booster again replaces the time left and does not add to it.
float Until(float duration, float fallback) {
    return engine::Time::time() + (duration > 0.0f ? duration : fallback);
}

}  // namespace

engine::Ref<RecoveredPowerUps> RecoveredPowerUps::active_;

RecoveredPowerUps* RecoveredPowerUps::ForLevel() {
    const GameManager* manager = GameManager::instance();
    if (manager == nullptr) return nullptr;
    const LevelController* controller = manager->m_LevelController.get();
    if (controller == nullptr) return nullptr;
    Level* level = controller->GetCurrentLevel();
    if (level == nullptr) return nullptr;
    // Reusing the component keeps its end times and effects across presses in the same level; a
    // second one would start with its own empty state.
    if (RecoveredPowerUps* existing = level->GetComponent<RecoveredPowerUps>()) return existing;
    return level->gameObject().AddComponent<RecoveredPowerUps>();
}

// The outcome is tested here as well as in Update, so the shield stops counting as soon as the
// level ends, even before Finish has run.
bool RecoveredPowerUps::ShieldActive() const {
    return engine::Time::time() < shieldUntil && !Outcome();
}

bool RecoveredPowerUps::SandActive() const {
    return engine::Time::time() < sandUntil && !Outcome();
}

bool RecoveredPowerUps::MagnetActive() const {
    return engine::Time::time() < magnetUntil && !Outcome();
}

void RecoveredPowerUps::Awake() {
    active_ = this;
    // The lists are filled once, so players and targets added to the level later are not included.
    // Entries can become null as objects are destroyed, which is why later loops test each one.
    if (const Level* level = GetComponent<Level>()) players_ = level->GetHungryPlayers();
    for (const engine::Ref<PlayerEating>& player : players_) {
        if (player == nullptr) continue;
        if (PlayerEffects* fx = player->GetComponent<PlayerEffects>()) effects_.emplace_back(fx);
    }
    for (Eatable* target : GetComponentsInChildren<Eatable>(false))
        targets_.emplace_back(target);
    // Kept at the length of players_, because ActivateMagnet uses one index for both.
    pulses_.assign(players_.size(), {});
}

void RecoveredPowerUps::Activate(PowerUpType type, float duration) {
    // The test for an empty list also protects the use of players_[0] in ActivateSand and Update,
    // as a tornado can exist only after this point.
    if (finished_ || players_.empty()) return;
    switch (type) {
        case PowerUpType::Shield:
            // In each case the end time is written first: RefreshShield, ActivateMagnet and
            // ActivateSand read it.
            shieldUntil = Until(duration, kShieldSeconds);
            RefreshShield();
            break;
        case PowerUpType::Magnet:
            magnetUntil = Until(duration, kMagnetSeconds);
            ActivateMagnet();
            break;
        case PowerUpType::SandBooster:
            sandUntil = Until(duration, kSandSeconds);
            ActivateSand();
            break;
        default:
            break;
    }
}

PlayerEating* RecoveredPowerUps::NearestPlayer(engine::Vector3 point) const {
    PlayerEating* nearest = nullptr;
    float best = 0.0f;
    for (const engine::Ref<PlayerEating>& ref : players_) {
        PlayerEating* player = ref.get();
        if (player == nullptr || !player->isActiveAndEnabled()) continue;
        // Squared distances keep the same order without a square root: 3 m and 4 m compare as 9
        // and 16. The strict comparison leaves a tie with the earlier player.
        const float d = (player->transform().position() - point).SqrMagnitude();
        if (nearest == nullptr || d < best) {
            nearest = player;
            best = d;
        }
    }
    return nearest;
}

void RecoveredPowerUps::ActivateMagnet() {
    for (const engine::Ref<Eatable>& ref : targets_) {
        Eatable* target = ref.get();
        if (target == nullptr || !target->isActiveAndEnabled() || target->IsConsumed()) continue;
        engine::GameObject& root = target->MotionRoot();
        PlayerEating* player = NearestPlayer(root.transform().position());
        if (player == nullptr) continue;
        // An EnemyMagnet already on the root is used again, so repeated activations do not pile up
        // components on it.
        EnemyMagnet* magnet = root.GetComponent<EnemyMagnet>();
        if (magnet == nullptr) magnet = root.AddComponent<EnemyMagnet>();
        magnet->Collect(player, kMagnetFlightSeconds);
    }
    for (std::size_t i = 0; i < players_.size(); ++i) {
        PlayerEating* player = players_[i].get();
        if (player == nullptr) continue;
        if (pulses_[i] == nullptr) {
            engine::GameObject* ring = engine::GameObject::Create("MagnetPulse");
            ring->transform().SetParent(&transform(), false);
            pulses_[i] = ring->AddComponent<RecoveredMagnetPulse>();
        }
        // The ring gets the end time itself, not a duration, so it stops together with
        // MagnetActive. For an existing ring this call moves its end to the new time.
        pulses_[i]->Play(&player->transform(), magnetUntil);
    }
    if (Service::SoundManager* sound = Service::SoundManager::Instance()) {
        sound->PlaySound(sound->m_SFXAudioSource.get(), SoundType::POWER_MAGNET, 0.0f, false, 0,
                         false, kMagnetVolume);
    }
}

void RecoveredPowerUps::ActivateSand() {
    const Level* level = GetComponent<Level>();
    const engine::GameObject* anchor = level != nullptr ? level->sandEffectLevel.get() : nullptr;
    const engine::Transform* origin = anchor != nullptr ? &anchor->transform() : nullptr;
    // The level's anchor comes first, then the first player. With neither, sandOrigin_ keeps its
    // previous value.
    if (origin == nullptr && players_[0] != nullptr) origin = &players_[0]->transform();
    if (origin != nullptr) sandOrigin_ = origin->position();

    // A tornado still present from an earlier activation is played again, so there is at most one
    // at a time.
    if (tornado_ != nullptr) {
        RecoveredEffects::Play(tornado_.get());
    } else {
        tornado_ = RecoveredEffects::Spawn("Tornado", sandOrigin_, &transform(), 0.0f);
        // Where Update keeps it, before the hurdles attach: they would otherwise sink with it
        // on the next frame, behind the sand in front of them.
        if (engine::GameObject* spawned = tornado_.get()) PlaceTornado(*spawned);
    }
    engine::GameObject* tornado = tornado_.get();
    // Without a tornado the sweeps are skipped, but sandUntil is already set, so SandActive still
    // holds for its time.
    if (tornado == nullptr) return;
    if (tornado->GetComponent<KeepParticleUpright>() == nullptr)
        tornado->AddComponent<KeepParticleUpright>();
    // Taken from sandUntil because the default is already worked in: a requested duration of 0
    // gives the sweeps 3 s.
    const float remaining = sandUntil - engine::Time::time();
    for (SandHurdleEffect* hurdle : GetComponentsInChildren<SandHurdleEffect>(false))
        StartRoutine(hurdle->Sweep(&tornado->transform(), remaining));
}

void RecoveredPowerUps::RefreshShield() {
    const bool shown = ShieldActive();
    // Only a change is passed on, so Update can call this every frame, and renewing a visible
    // shield does not trigger its effect again.
    if (shown == shieldVisible_) return;
    shieldVisible_ = shown;
    for (const engine::Ref<PlayerEffects>& fx : effects_) {
        if (PlayerEffects* effects = fx.get()) effects->ShieldEffect(shown);
    }
}

// Called once, guarded by finished_ in Update. It leaves the shield effects showing; the
// RefreshShield that follows it there hides them.
void RecoveredPowerUps::Finish() {
    finished_ = true;
    const float now = engine::Time::time();
    // An end time equal to now already counts as over, since the tests use a strict less-than.
    sandUntil = now;
    magnetUntil = now;
    shieldUntil = now;
    for (EnemyMagnet* magnet : GetComponentsInChildren<EnemyMagnet>(false))
        magnet->Cancel();
    if (tornado_ != nullptr) engine::Destroy(tornado_.get());
    tornado_.Reset();
    for (const engine::Ref<RecoveredMagnetPulse>& pulse : pulses_) {
        if (pulse != nullptr) engine::Destroy(&pulse->gameObject());
    }
}

void RecoveredPowerUps::Update() {
    if (Outcome()) {
        if (!finished_) Finish();
        RefreshShield();
        return;
    }
    RefreshShield();
    if (tornado_ != nullptr && !SandActive()) {
        // The hurdles still attached to the tornado go with it.
        engine::Destroy(tornado_.get());
        // Cleared at once, so tornado() returns null and a later activation spawns a new one.
        tornado_.Reset();
    }
    if (engine::GameObject* tornado = tornado_.get(); tornado != nullptr && players_[0] != nullptr)
        PlaceTornado(*tornado);
}

// Without a main camera the view is taken as +z: an origin of (1, 2, 5) puts the tornado at (1, 2,
// 5.6). Update repeats this each frame, so the tornado follows a turning camera.
void RecoveredPowerUps::PlaceTornado(engine::GameObject& tornado) const {
    const engine::Camera* camera = engine::Camera::main();
    const engine::Vector3 view =
        camera != nullptr ? camera->forward() : engine::Vector3(0.0f, 0.0f, 1.0f);
    tornado.transform().SetPosition(sandOrigin_ + view * kTornadoAhead);
}

void RecoveredPowerUps::OnDisable() {
    // With all three times at 0 no booster counts as active, and RefreshShield hides the shields
    // now, since a disabled component gets no further Update.
    magnetUntil = 0.0f;
    shieldUntil = 0.0f;
    sandUntil = 0.0f;
    RefreshShield();
    // The comparison keeps an old level's instance from clearing active_ after a newer instance
    // has taken it in Awake.
    if (active_.get() == this) active_.Reset();
}

void RecoveredPowerUps::OnDestroy() {
    if (active_.get() == this) active_.Reset();
}

}  // namespace game
