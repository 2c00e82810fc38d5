/*
 * Reads and writes the saved values through thin wrappers that hold no state, so each read goes
 * back to the preferences store or the booster inventory. Values pass through unchecked, which
 * leaves ranges to the callers. The volumes and the haptic value have keys of their own beside the
 * three switches, and writing one side does not update the other.
 */
#include "game/session/SaveManager.h"

#include <cassert>

#include "engine/prefs/Prefs.h"
#include "game/powerups/BoosterInventory.h"

namespace game {

using engine::Prefs;

namespace {

// A switch that was never written reads as on in both IsSwitchOn and IsSwitchNotOff.
constexpr int kSwitchDefault = 1;

}  // namespace

int SaveManager::GetCurrentLevel() {
    return Prefs::GetInt(kLevelKey, 0);
}

void SaveManager::SetCurrentLevel(int val) {
    Prefs::SetInt(kLevelKey, val);
}

int SaveManager::GetCoins() {
    return Prefs::GetInt(kCoinsKey, 0);
}

// No lower bound is applied here, so a caller that spends coins must compare the price with the
// balance first.
void SaveManager::SetCoins(int val) {
    Prefs::SetInt(kCoinsKey, val);
}

int SaveManager::GetSelectedCharacterKey() {
    return Prefs::GetInt(kSelectedCharacterKey, 0);
}

void SaveManager::SetSelectedCharacterKey(int val) {
    Prefs::SetInt(kSelectedCharacterKey, val);
}

int SaveManager::GetCharacterUnlockedKey(int key) {
    // Skin 0 is free; its key is never read, whatever it holds.
    if (key == 0) return 1;
    // Skin 3 is read from "CharacterUnlocked_3".
    return Prefs::GetInt(kCharacterUnlockedPrefix + std::to_string(key), 0);
}

void SaveManager::SetCharacterUnlockedKey(int key) {
    Prefs::SetInt(kCharacterUnlockedPrefix + std::to_string(key), 1);
}

float SaveManager::GetMusicVolume() {
    return Prefs::GetFloat(kMusicVolumeKey, 1.0f);
}

void SaveManager::SetMusicVolume(float val) {
    Prefs::SetFloat(kMusicVolumeKey, val);
}

float SaveManager::GetSFXVolume() {
    return Prefs::GetFloat(kSFXVolumeKey, 1.0f);
}

void SaveManager::SetSFXVolume(float val) {
    Prefs::SetFloat(kSFXVolumeKey, val);
}

int SaveManager::GetHapticEnabled() {
    return Prefs::GetInt(kHapticKey, 1);
}

void SaveManager::SetHapticEnabled(int val) {
    Prefs::SetInt(kHapticKey, val);
}

int SaveManager::ReturnShieldBooster() {
    return BoosterInventory::Saved().Count(PowerUpType::Shield);
}

int SaveManager::ReturnMagnetBooster() {
    return BoosterInventory::Saved().Count(PowerUpType::Magnet);
}

int SaveManager::ReturnSandBooster() {
    return BoosterInventory::Saved().Count(PowerUpType::SandBooster);
}

bool SaveManager::HasShieldBooster() {
    return ReturnShieldBooster() > 0;
}

bool SaveManager::HasMagnetBooster() {
    return ReturnMagnetBooster() > 0;
}

bool SaveManager::HasSandBooster() {
    return ReturnSandBooster() > 0;
}

// Holding 2 shields, a val of 3 leaves 5, not 3.
void SaveManager::SetShieldBooster(int val) {
    BoosterInventory::Saved().Add(PowerUpType::Shield, val);
}

void SaveManager::SetMagnetBooster(int val) {
    BoosterInventory::Saved().Add(PowerUpType::Magnet, val);
}

void SaveManager::SetSandBooster(int val) {
    BoosterInventory::Saved().Add(PowerUpType::SandBooster, val);
}

const char* SaveManager::SwitchKey(Switch which) {
    switch (which) {
        case Switch::Music:
            return kMusicEnabledKey;
        case Switch::SFX:
            return kSFXEnabledKey;
        case Switch::Haptics:
            return kHapticsEnabledKey;
    }
    // Without assertions, a value outside the enum falls back to the music key, so the caller
    // still gets a usable string.
    assert(false && "not a settings switch");
    return kMusicEnabledKey;
}

bool SaveManager::IsSwitchOn(Switch which) {
    // Differs from IsSwitchNotOff only for values other than 0 and 1: a stored 2 is not on here,
    // yet counts as not off there.
    return Prefs::GetInt(SwitchKey(which), kSwitchDefault) == 1;
}

bool SaveManager::IsSwitchNotOff(Switch which) {
    return Prefs::GetInt(SwitchKey(which), kSwitchDefault) != 0;
}

void SaveManager::SetSwitch(Switch which, bool on) {
    Prefs::SetInt(SwitchKey(which), on ? 1 : 0);
}

std::string SaveManager::BoosterUnlockedKey(PowerUpType type) {
    switch (type) {
        case PowerUpType::Shield:
            return "Shield";
        case PowerUpType::Magnet:
            return "Magnet";
        case PowerUpType::SandBooster:
            return "SandBooster";
        // Listed by name rather than under a default label, so a compiler that checks enum
        // switches can point out a type added later.
        case PowerUpType::All:
            break;
    }
    assert(false && "type: only Shield, Magnet and SandBooster have an unlock flag");
    return {};
}

bool SaveManager::IsBoosterUnlocked(PowerUpType type) {
    const std::string key = BoosterUnlockedKey(type);
    // The empty key returned for All reads as locked, without a lookup in the store.
    return !key.empty() && Prefs::GetInt(key, 0) == 1;
}

void SaveManager::SetBoosterUnlocked(PowerUpType type) {
    const std::string key = BoosterUnlockedKey(type);
    // For All the write is dropped, so no value is stored under an empty key.
    if (!key.empty()) Prefs::SetInt(key, 1);
}

}  // namespace game
