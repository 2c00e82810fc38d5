#include "game/audio/SoundManager.h"

#include "engine/core/Destroy.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace game {

namespace {

constexpr float kSandLinger = 0.12f;

}  // namespace

engine::Ref<SoundManager> SoundManager::instance_;

void SoundManager::PlaySoundSandOnly() {
    sandUntil = engine::Time::unscaledTime() + kSandLinger;
}

void SoundManager::Awake() {
    if (SoundManager* current = instance_.get(); current != nullptr && current != this) {
        engine::Destroy(&gameObject());
        return;
    }
    instance_ = this;
    // Only a root object can persist; a service placed deeper lives with its scene.
    if (transform().parent() == nullptr) engine::DontDestroyOnLoad(gameObject());
}

void SoundManager::OnDestroy() {
    if (instance_.get() == this) instance_.Reset();
}

}  // namespace game
