/*
 * Runs the main menu twice against one preference file to check that the settings switches work
 * and are remembered. The first run taps each switch and compares its icon colour, its stored
 * value and a second, mirrored entry. The second run opens the same file with a new harness and
 * checks that the icons start from what was stored. Each run closes the store before its harness
 * goes away, and the file is removed before the first run and after the second.
 */
#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIMainMenu.h"
#include "tests/game/ui/UiFixture.h"

namespace {

using uitest::At;

// Taps the middle of the object at path, as a finger would.
void Tap(testkit::Harness& harness, const std::string& path) {
    // A failed ASSERT_NE ends only this helper, so the calling test carries on to its next line.
    engine::GameObject* go = At(path);
    ASSERT_NE(go, nullptr) << path;
    const engine::Vector2 c = go->GetComponent<engine::RectTransform>()->worldRect().center();
    engine::Input::InjectTouch(0, engine::TouchPhase::Began, c);
    // A frame has to run between Began and Ended so that the press and the release are handled in
    // separate frames.
    harness.Step();
    engine::Input::InjectTouch(0, engine::TouchPhase::Ended, c);
    harness.Step(2);
}

engine::Color Icon(const std::string& row) {
    // The row must exist in the active scene, since the result of At is used unchecked.
    return At("Canvas/SettingsPanel/Card/" + row + "Row/Switch")
        ->GetComponent<engine::Image>()
        ->color;
}

const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kGrey{0.45f, 0.45f, 0.45f, 1};

// Ties a row in the panel to the integer preference that holds its state and to a mirror entry
// holding the same 0 or 1, stored as a float for Music and Sound and as an integer for Vibration.
struct Switch {
    const char* row;
    const char* key;
    const char* mirror;
    bool mirrorIsFloat;
};
const Switch kSwitches[] = {
    {"Music", "Recovery.Music.Enabled", "Recovery.Music", true},
    {"Sound", "Recovery.SFX.Enabled", "Recovery.SFX", true},
    {"Vibration", "Recovery.Haptics.Enabled", "Recovery.Haptics", false},
};

// Goes through the raw entries because the stored type matters as well as the value: for Music an
// integer 0 fails where a float 0 passes. A missing entry counts as false.
bool MirrorIs(const Switch& s, int on) {
    for (const engine::PrefEntry& e : engine::Prefs::All()) {
        if (e.key != s.mirror) continue;
        return s.mirrorIsFloat ? (e.isFloat && e.floatValue == static_cast<float>(on))
                               : (!e.isFloat && e.intValue == on);
    }
    return false;
}

TEST(SettingsSwitchTest, EachSwitchFlipsDimsItsIconAndIsThereOnTheNextRun) {
    const std::string prefs = uitest::TempPrefs("switches");
    uitest::RemovePrefs(prefs);
    {
        testkit::Harness harness;
        engine::Screen::SetSize(540, 960);
        // Whatever store is open is closed first, so the game started below reads and writes the
        // test's own file.
        engine::Prefs::Close();
        engine::Prefs::Open(prefs);
        ASSERT_TRUE(harness.StartGame("MainMenu"));
        harness.Step(3);
        EXPECT_FALSE(At("Canvas/SettingsPanel")->activeSelf()) << "settings start closed";
        Tap(harness, "Canvas/MainMenuPanel/SettingsButton");
        ASSERT_TRUE(At("Canvas/SettingsPanel")->activeInHierarchy());
        for (const Switch& s : kSwitches) {
            EXPECT_EQ(Icon(s.row), kWhite) << s.row << " is on in a fresh store";
            Tap(harness, std::string("Canvas/SettingsPanel/Card/") + s.row + "Row/Switch");
            // The default of -1 tells a key that was never written apart from a stored 0.
            EXPECT_EQ(engine::Prefs::GetInt(s.key, -1), 0) << s.row;
            EXPECT_TRUE(MirrorIs(s, 0)) << s.row;
            EXPECT_EQ(Icon(s.row), kGrey) << s.row;
        }
        // Music back on; the others stay off into the next run.
        Tap(harness, "Canvas/SettingsPanel/Card/MusicRow/Switch");
        EXPECT_EQ(engine::Prefs::GetInt("Recovery.Music.Enabled", -1), 1);
        EXPECT_TRUE(MirrorIs(kSwitches[0], 1));
        // Tapping the shade outside the card closes the panel.
        engine::Input::InjectTouch(0, engine::TouchPhase::Began, {270, 40});
        harness.Step();
        engine::Input::InjectTouch(0, engine::TouchPhase::Ended, {270, 40});
        harness.Step(2);
        EXPECT_FALSE(At("Canvas/SettingsPanel")->activeSelf());
        engine::Prefs::Close();
    }
    {
        testkit::Harness harness;
        engine::Screen::SetSize(540, 960);
        engine::Prefs::Close();
        engine::Prefs::Open(prefs);
        // A stored value other than 1 reads as off; the next press stores 1.
        engine::Prefs::SetInt("Recovery.SFX.Enabled", 2);
        ASSERT_TRUE(harness.StartGame("MainMenu"));
        harness.Step(3);
        Tap(harness, "Canvas/MainMenuPanel/SettingsButton");
        // Music was tapped twice in the first run, off and on again, while Vibration was tapped
        // once and stays off.
        EXPECT_EQ(Icon("Music"), kWhite);
        EXPECT_EQ(Icon("Sound"), kGrey);
        EXPECT_EQ(Icon("Vibration"), kGrey);
        EXPECT_EQ(engine::Prefs::GetInt("Recovery.Haptics.Enabled", -1), 0);
        Tap(harness, "Canvas/SettingsPanel/Card/SoundRow/Switch");
        EXPECT_EQ(engine::Prefs::GetInt("Recovery.SFX.Enabled", -1), 1);
        EXPECT_EQ(Icon("Sound"), kWhite);
        engine::Prefs::Close();
    }
    uitest::RemovePrefs(prefs);
}

}  // namespace
