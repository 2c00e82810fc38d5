/*
 * Checks the saved-game accessors against the preference store beneath them. Some tests write a
 * raw key through Prefs and read it back through SaveManager; others write through SaveManager and
 * look at the stored key, type and value. Both directions matter because the key names and the
 * value rules are what saved data depends on. No scene is started, so nothing but the test touches
 * the store. The first test also needs the store to be empty once the fixture is built.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/prefs/Prefs.h"
#include "game/session/SaveManager.h"
#include "tests/game/session/SessionFixture.h"

using engine::Prefs;
using game::PowerUpType;
using game::SaveManager;

namespace {

class SaveManagerTest : public sessiontest::SessionTest {};

// Calls every reader on an empty store. The defaults are not all zero: skin 0 counts as owned,
// each booster starts with one piece, the volumes are full and the switches are on, while the
// booster unlock flags start off.
TEST_F(SaveManagerTest, AFreshStoreReadsAsAFreshInstallation) {
    struct Case {
        const char* what;
        // Readers return integers, floats and booleans; double holds all of their expected values
        // exactly, so one table and a plain equality check serve them all.
        std::function<double()> read;
        double expected;
    };
    using S = SaveManager::Switch;
    const Case cases[] = {
        {"level template", [] { return SaveManager::GetCurrentLevel(); }, 0},
        {"coins", [] { return SaveManager::GetCoins(); }, 0},
        {"selected skin", [] { return SaveManager::GetSelectedCharacterKey(); }, 0},
        {"skin 0 unlocked", [] { return SaveManager::GetCharacterUnlockedKey(0); }, 1},
        {"skin 3 unlocked", [] { return SaveManager::GetCharacterUnlockedKey(3); }, 0},
        {"music volume", [] { return SaveManager::GetMusicVolume(); }, 1.0},
        {"effects volume", [] { return SaveManager::GetSFXVolume(); }, 1.0},
        {"haptics mirror", [] { return SaveManager::GetHapticEnabled(); }, 1},
        {"shield boosters", [] { return SaveManager::ReturnShieldBooster(); }, 1},
        {"magnet boosters", [] { return SaveManager::ReturnMagnetBooster(); }, 1},
        {"sand boosters", [] { return SaveManager::ReturnSandBooster(); }, 1},
        {"has shield", [] { return double(SaveManager::HasShieldBooster()); }, 1},
        {"has magnet", [] { return double(SaveManager::HasMagnetBooster()); }, 1},
        {"has sand", [] { return double(SaveManager::HasSandBooster()); }, 1},
        {"music on", [] { return double(SaveManager::IsSwitchOn(S::Music)); }, 1},
        {"effects on", [] { return double(SaveManager::IsSwitchOn(S::SFX)); }, 1},
        {"vibration on", [] { return double(SaveManager::IsSwitchOn(S::Haptics)); }, 1},
        {"music not off", [] { return double(SaveManager::IsSwitchNotOff(S::Music)); }, 1},
        {"effects not off", [] { return double(SaveManager::IsSwitchNotOff(S::SFX)); }, 1},
        {"shield unlocked",
         [] { return double(SaveManager::IsBoosterUnlocked(PowerUpType::Shield)); }, 0},
        {"magnet unlocked",
         [] { return double(SaveManager::IsBoosterUnlocked(PowerUpType::Magnet)); }, 0},
        {"sand unlocked",
         [] { return double(SaveManager::IsBoosterUnlocked(PowerUpType::SandBooster)); }, 0},
    };
    // All readers run before the store is checked, so any one that wrote its default back would
    // leave a key behind and fail the last expectation.
    for (const Case& c : cases)
        EXPECT_EQ(c.read(), c.expected) << c.what;
    // Reading a default never creates a key.
    EXPECT_TRUE(Prefs::All().empty());
}

// Each row makes one write and must leave exactly one integer key with the given name and value.
TEST_F(SaveManagerTest, AccessorsWriteTheirExactKeys) {
    struct Case {
        std::function<void()> write;
        const char* key;
        int value;
    };
    // The booster rows store a sum and not the argument: an absent count reads as 1, so 2 gives 3,
    // -1 gives 0 and 4 gives 5.
    const Case cases[] = {
        {[] { SaveManager::SetCurrentLevel(4); }, "Recovery.Level", 4},
        {[] { SaveManager::SetCoins(150); }, "Coins", 150},
        {[] { SaveManager::SetSelectedCharacterKey(2); }, "SelectedCharacter", 2},
        {[] { SaveManager::SetCharacterUnlockedKey(12); }, "CharacterUnlocked_12", 1},
        {[] { SaveManager::SetHapticEnabled(0); }, "Recovery.Haptics", 0},
        {[] { SaveManager::SetSwitch(SaveManager::Switch::Music, false); },
         "Recovery.Music.Enabled", 0},
        {[] { SaveManager::SetSwitch(SaveManager::Switch::SFX, false); }, "Recovery.SFX.Enabled",
         0},
        {[] { SaveManager::SetSwitch(SaveManager::Switch::Haptics, true); },
         "Recovery.Haptics.Enabled", 1},
        {[] { SaveManager::SetShieldBooster(2); }, "ShieldBoosterCount", 3},
        {[] { SaveManager::SetMagnetBooster(-1); }, "MagnetBoosterCount", 0},
        {[] { SaveManager::SetSandBooster(4); }, "SandBoosterCount", 5},
        {[] { SaveManager::SetBoosterUnlocked(PowerUpType::Magnet); }, "Magnet", 1},
    };
    for (const Case& c : cases) {
        // Without this the keys of earlier rows would still be there, and the count of one key
        // would fail from the second row on.
        Prefs::DeleteAll();
        c.write();
        // This must stop the test on failure, because the lines below index the first entry.
        ASSERT_EQ(Prefs::All().size(), 1u) << c.key;
        EXPECT_EQ(Prefs::All()[0].key, c.key);
        EXPECT_FALSE(Prefs::All()[0].isFloat) << c.key;
        EXPECT_EQ(Prefs::All()[0].intValue, c.value) << c.key;
    }
    // Volumes are stored as floats, so they cannot go through the integer table. The fallback of
    // -1 tells a stored 0 from a key that was never written.
    SaveManager::SetMusicVolume(0.0f);
    SaveManager::SetSFXVolume(0.0f);
    EXPECT_EQ(Prefs::GetFloat("Recovery.Music", -1.0f), 0.0f);
    EXPECT_EQ(Prefs::GetFloat("Recovery.SFX", -1.0f), 0.0f);
}

TEST_F(SaveManagerTest, SkinZeroIsUnlockedWhateverItsKeyHolds) {
    // An explicit 0 is stored, so the 1 read back can't come from a missing key's default.
    Prefs::SetInt("CharacterUnlocked_0", 0);
    EXPECT_EQ(SaveManager::GetCharacterUnlockedKey(0), 1);
    Prefs::SetInt("CharacterUnlocked_5", 1);
    EXPECT_EQ(SaveManager::GetCharacterUnlockedKey(5), 1);
    // Skin 6 has no key: the flag of skin 5 must not leak to its neighbour.
    EXPECT_EQ(SaveManager::GetCharacterUnlockedKey(6), 0);
}

// The setter takes a difference, not a new total: 2 stored plus 3 given makes 5.
TEST_F(SaveManagerTest, SettingABoosterAddsToTheStoredCount) {
    Prefs::SetInt("MagnetBoosterCount", 2);
    SaveManager::SetMagnetBooster(3);
    EXPECT_EQ(Prefs::GetInt("MagnetBoosterCount", 0), 5);
    // A negative stored count reads as 0 and as not having the booster, so callers never see -4.
    Prefs::SetInt("ShieldBoosterCount", -4);
    EXPECT_FALSE(SaveManager::HasShieldBooster());
    EXPECT_EQ(SaveManager::ReturnShieldBooster(), 0);
}

TEST_F(SaveManagerTest, SwitchReadersDifferOnValuesOtherThanZeroAndOne) {
    struct Case {
        int stored;
        bool on;      // the sound service and the toggles: exactly 1
        bool notOff;  // the interface's audio settings: anything but 0
    };
    // The readers agree on 0 and 1; only the rows with 2 and -1 tell them apart.
    const Case cases[] = {{0, false, false}, {1, true, true}, {2, false, true}, {-1, false, true}};
    for (const Case& c : cases) {
        Prefs::SetInt("Recovery.SFX.Enabled", c.stored);
        EXPECT_EQ(SaveManager::IsSwitchOn(SaveManager::Switch::SFX), c.on) << c.stored;
        EXPECT_EQ(SaveManager::IsSwitchNotOff(SaveManager::Switch::SFX), c.notOff) << c.stored;
    }
}

TEST_F(SaveManagerTest, ABoosterIsUnlockedOnlyByAFlagOfExactlyOne) {
    Prefs::SetInt("Shield", 1);
    // A check for any non-zero value would accept this 2.
    Prefs::SetInt("SandBooster", 2);
    EXPECT_TRUE(SaveManager::IsBoosterUnlocked(PowerUpType::Shield));
    EXPECT_FALSE(SaveManager::IsBoosterUnlocked(PowerUpType::SandBooster));
}

}  // namespace
