#pragma once

#include <string>

#include "game/powerups/PowerUpType.h"

namespace game {

// Named accessors for the game's saved state in the preferences store. Every key the game
// keeps is listed here with its type and the value a missing key reads as; every write goes
// straight to the store.
class SaveManager {
public:
    SaveManager() = delete;

    // int, default 0: 0-based index of the current level template (clamped where it is read).
    static constexpr const char* kLevelKey = "Recovery.Level";
    // int, default 0: the coin balance.
    static constexpr const char* kCoinsKey = "Coins";
    // int, default 0: index of the skin the player wears.
    static constexpr const char* kSelectedCharacterKey = "SelectedCharacter";
    // int, default 0, followed by the skin index in decimal: 1 once that skin is bought.
    static constexpr const char* kCharacterUnlockedPrefix = "CharacterUnlocked_";
    // int, default 1: the music, sound-effects and vibration switches (1 on, 0 off).
    static constexpr const char* kMusicEnabledKey = "Recovery.Music.Enabled";
    static constexpr const char* kSFXEnabledKey = "Recovery.SFX.Enabled";
    static constexpr const char* kHapticsEnabledKey = "Recovery.Haptics.Enabled";
    // float, default 1.0: mirrors of the music and sound-effects switches as volumes.
    static constexpr const char* kMusicVolumeKey = "Recovery.Music";
    static constexpr const char* kSFXVolumeKey = "Recovery.SFX";
    // int, default 1: mirror of the vibration switch.
    static constexpr const char* kHapticKey = "Recovery.Haptics";
    // The booster counts live under BoosterInventory::Key; the booster unlock flags under
    // BoosterUnlockedKey.

    static int GetCurrentLevel();
    static void SetCurrentLevel(int val);
    static int GetCoins();
    static void SetCoins(int val);
    static int GetSelectedCharacterKey();
    static void SetSelectedCharacterKey(int val);
    // 1 for skin 0, which is always unlocked; otherwise the stored unlock flag of that skin.
    static int GetCharacterUnlockedKey(int key);
    // Marks a skin as bought (writes 1).
    static void SetCharacterUnlockedKey(int key);
    static float GetMusicVolume();
    static void SetMusicVolume(float val);
    static float GetSFXVolume();
    static void SetSFXVolume(float val);
    static int GetHapticEnabled();
    static void SetHapticEnabled(int val);

    // The booster inventory's counts.
    static int ReturnShieldBooster();
    static int ReturnMagnetBooster();
    static int ReturnSandBooster();
    static bool HasShieldBooster();
    static bool HasMagnetBooster();
    static bool HasSandBooster();
    // Adds val to the count (despite the name); the inventory keeps it within 0 .. 2147483647.
    static void SetShieldBooster(int val);
    static void SetMagnetBooster(int val);
    static void SetSandBooster(int val);

    // The three settings switches.
    enum class Switch { Music, SFX, Haptics };
    static const char* SwitchKey(Switch which);
    // True exactly when the switch holds 1: how the sound service and the toggles read it.
    static bool IsSwitchOn(Switch which);
    // True unless the switch holds 0: how the interface's audio settings and the full form of
    // playing a sound read it.
    static bool IsSwitchNotOff(Switch which);
    // Writes 1 for on, 0 for off.
    static void SetSwitch(Switch which, bool on);

    // The unlock flag of a booster on the power-up bar: its type's name ("Shield", "Magnet",
    // "SandBooster"), int, default 0. All is a programmer error (empty key in release builds).
    static std::string BoosterUnlockedKey(PowerUpType type);
    // True exactly when the flag holds 1.
    static bool IsBoosterUnlocked(PowerUpType type);
    // Writes 1 to the flag.
    static void SetBoosterUnlocked(PowerUpType type);
};

}  // namespace game
