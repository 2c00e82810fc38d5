/*
 * Checks how the in-level interface follows the session: panels shown and hidden, coins paid, time
 * stopped, sources muted, pointer and Escape handled. The fixture builds a small scene, a test may
 * add or alter objects, and most tests then call Wire so that SetupScene works on the finished
 * scene. After that they drive RecoverySession and RecoveryUI through static calls, advance frames
 * with harness.Step and read the outcome off the same objects. Session, time, preference and input
 * state is also reached through static calls, so it is set explicitly before it is relied on.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Destroy.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "game/session/SaveManager.h"
#include "game/ui/RecoveredButtonAudio.h"
#include "game/ui/RecoveryUI.h"
#include "testing/UiBuilder.h"
#include "tests/game/ui/UiFixture.h"

namespace {

using game::RecoverySession;
using game::RecoveryUI;

// A gameplay-like scene built in code: an interface canvas with a HUD, win, lose and skins
// panels, set up by the wiring as the session would a frame after the scene loads.
class RecoveryUITest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so the harness is ready when EmptyScene is
    // called on it. SetupScene is not run here, which leaves a test free to add buttons or change
    // the canvas first.
    RecoveryUITest() {
        // Session state is static and would otherwise carry over from a test that ran earlier in
        // the same process.
        RecoverySession::ResetStatics();
        RecoverySession::SetFailed(false);
        engine::Screen::SetSize(1080, 1920);
        scene_ = &harness.EmptyScene("Gameplay");
        canvas = &testkit::MakeCanvas("Canvas", 5);
        engine::GameObject& root = canvas->gameObject();
        hud = &testkit::AddRect(root, "HUDPanel").gameObject();
        win = &testkit::AddRect(root, "LevelCompletePanel").gameObject();
        lose = &testkit::AddRect(root, "LevelFailedPanel").gameObject();
        custom = &testkit::AddRect(root, "CustomizationPanel").gameObject();
        // The three texts differ in what the win test needs: one has a coin name, one holds a bare
        // number and one holds words. After a win of 50 the first two must read "50" and the third
        // must keep its text.
        coinLabel = &testkit::AddText(*win, "CoinLabel", "+0", 40);
        numberLabel = &testkit::AddText(*win, "Amount", "150", 40);
        wordsLabel = &testkit::AddText(*win, "Title", "Well done", 40);
    }
    void SetUp() override {}
    // Call this after the scene is complete: the tests add their buttons, popups and event systems
    // before it, and expect the results straight afterwards.
    void Wire() { RecoveryUI::SetupScene(*scene_); }

    testkit::Harness harness;
    // Non-owning pointers to objects made through the harness and the builder, null until the
    // constructor body fills them.
    engine::Scene* scene_ = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::GameObject* hud = nullptr;
    engine::GameObject* win = nullptr;
    engine::GameObject* lose = nullptr;
    engine::GameObject* custom = nullptr;
    engine::Text* coinLabel = nullptr;
    engine::Text* numberLabel = nullptr;
    engine::Text* wordsLabel = nullptr;
};

TEST_F(RecoveryUITest, OpeningTheSkinsPanelTwiceStillRestoresTheTimeScaleOnClose) {
    Wire();
    engine::Time::SetTimeScale(0.5f);
    RecoveryUI::SetCustomization(true);
    // This second open arrives when the time scale is already 0. If it saved the current scale
    // again, closing would restore 0 and leave time stopped instead of returning to 0.5.
    RecoveryUI::SetCustomization(true);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(RecoveryUI::BlocksPointer({10, 10})) << "every position blocks while it is open";
    RecoveryUI::SetCustomization(false);
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_FALSE(custom->activeSelf());
    EXPECT_FALSE(RecoveryUI::BlocksPointer({10, 10}));
    // The scale is set through a static call, so it is put back to 1 rather than left at 0.5.
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(RecoveryUITest, AWinIsShownSoundedAndPaidOnceAndAgainAfterAReset) {
    Wire();
    harness.Step();
    // With these arguments a single EnemyEaten is enough to win.
    RecoverySession::BeginLevel(nullptr, 0, 1);
    harness.Step();
    EXPECT_TRUE(hud->activeSelf());
    RecoverySession::EnemyEaten();
    // Several frames pass after the win, so a payout made on each frame would push the total above
    // 50.
    harness.Step(5);
    EXPECT_EQ(game::SaveManager::GetCoins(), 50);
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_TRUE(win->GetComponent<game::RecoveredResultPanel>()->visible);
    EXPECT_FALSE(lose->GetComponent<game::RecoveredResultPanel>()->visible);
    EXPECT_EQ(coinLabel->text, "50") << "named for coins";
    EXPECT_EQ(numberLabel->text, "50") << "a number";
    EXPECT_EQ(wordsLabel->text, "Well done");
    // A retry rebuilds the level and a second win pays again.
    RecoverySession::BeginLevel(nullptr, 0, 1);
    RecoveryUI::ResetLevelUI();
    harness.Step();
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_FALSE(win->GetComponent<game::RecoveredResultPanel>()->visible);
    // The second win must add another 50 to the 50 already saved, giving 100. A paid-once guard
    // that survived the reset would leave the total at 50.
    RecoverySession::EnemyEaten();
    harness.Step(3);
    EXPECT_EQ(game::SaveManager::GetCoins(), 100);
}

TEST_F(RecoveryUITest, ResultPanelsDrawAboveTheirCanvasAndStayHiddenUntilShown) {
    Wire();
    auto* panel = win->GetComponent<game::RecoveredResultPanel>();
    ASSERT_NE(panel, nullptr);
    // The fixture made its canvas with 5, and the panel's own surface is expected 20 higher, at
    // 25.
    EXPECT_EQ(panel->surface.get()->sortingOrder, 25);
    EXPECT_TRUE(win->activeSelf()) << "visibility is carried by the canvas, not the object";
    EXPECT_FALSE(panel->surface.get()->enabled());
    EXPECT_EQ(panel->group.get()->alpha(), 0.0f);
    panel->Show(true);
    // Showing a panel that is already visible must leave it visible and catching the pointer, so
    // Show cannot act as a toggle.
    panel->Show(true);
    EXPECT_TRUE(panel->surface.get()->enabled());
    EXPECT_TRUE(panel->group.get()->blocksRaycasts());
    // A panel never prepared prepares itself on a hide, and stays hidden.
    engine::GameObject& other = testkit::AddRect(canvas->gameObject(), "Other").gameObject();
    auto* fresh = other.AddComponent<game::RecoveredResultPanel>();
    fresh->Show(false);
    EXPECT_NE(fresh->surface.get(), nullptr);
    EXPECT_FALSE(fresh->visible);
    EXPECT_FALSE(fresh->surface.get()->enabled());
}

TEST_F(RecoveryUITest, ButtonsOfUnavailableActionsAndAdvertLeftoversAreHidden) {
    engine::Button& triple = testkit::AddButton(*hud, "Triple");
    // TripleCoinBtn is added second, behind a different method, so a check of the first listener
    // alone would not meet that name. The Plain button has no listeners and must stay.
    triple.onClick.AddPersistentListener(hud, "UIController", "SetLevelText");
    triple.onClick.AddPersistentListener(hud, "UIController", "TripleCoinBtn");
    engine::Button& plain = testkit::AddButton(*hud, "Plain");
    engine::Image& deco = testkit::AddImage(*hud, "Deco");
    engine::GameObject& popup = testkit::AddRect(canvas->gameObject(), "RewardPopUp").gameObject();
    engine::GameObject& noAds = testkit::AddRect(canvas->gameObject(), "NoAdPanel").gameObject();
    Wire();
    EXPECT_FALSE(triple.gameObject().activeSelf());
    EXPECT_TRUE(plain.gameObject().activeSelf());
    EXPECT_NE(plain.GetComponent<game::RecoveredButtonAudio>(), nullptr);
    EXPECT_TRUE(plain.targetGraphic.get()->raycastTarget);
    EXPECT_FALSE(deco.raycastTarget) << "only controls catch the pointer";
    EXPECT_FALSE(popup.activeSelf());
    EXPECT_FALSE(noAds.activeSelf());
    EXPECT_FALSE(custom->activeSelf());
    // One event system came with the wiring.
    ASSERT_EQ(engine::EventSystem::all().size(), 1u);
    EXPECT_EQ(engine::EventSystem::current()->gameObject().name(), "EventSystem");
    // The pointer is blocked over the button and nowhere else.
    harness.Step();
    const engine::Vector2 centre =
        plain.GetComponent<engine::RectTransform>()->worldRect().center();
    EXPECT_TRUE(RecoveryUI::BlocksPointer(centre));
    EXPECT_FALSE(RecoveryUI::BlocksPointer({5, 5}));
}

TEST_F(RecoveryUITest, CanvasesThatAreNotTheInterfaceGetNoWiring) {
    // The mode has to change before Wire, because SetupScene is where the canvas is accepted or
    // passed over. With no other canvas in the scene, no instance is created.
    canvas->renderMode = engine::Canvas::RenderMode::WorldSpace;
    Wire();
    EXPECT_FALSE(RecoveryUI::Available());
    EXPECT_EQ(RecoveryUI::instance(), nullptr);
}

TEST_F(RecoveryUITest, TheSecondEventSystemIsSwitchedOff) {
    engine::EventSystem& first = testkit::MakeEventSystem();
    engine::EventSystem& second = testkit::MakeEventSystem();
    Wire();
    // The system made first is kept and stays current. Only the later one has its object
    // deactivated.
    EXPECT_TRUE(first.gameObject().activeSelf());
    EXPECT_FALSE(second.gameObject().activeSelf());
    EXPECT_EQ(engine::EventSystem::current(), &first);
}

TEST_F(RecoveryUITest, TheMusicSwitchMutesLoopingSourcesAndTheSoundSwitchTheRest) {
    engine::GameObject& speakers = harness.Create("Speakers");
    // Both sources sit on one object and differ only in looping, so muting has to be decided per
    // source. Wire is not called in this test, so ApplyAudioSettings must work without a wired
    // interface.
    auto* music = speakers.AddComponent<engine::AudioSource>();
    music->SetLoop(true);
    auto* effect = speakers.AddComponent<engine::AudioSource>();
    struct Case {
        int music, sfx;
        bool musicMuted, effectMuted;
    };
    const Case cases[] = {
        {1, 1, false, false}, {0, 1, true, false}, {1, 0, false, true}, {0, 0, true, true}};
    for (const Case& c : cases) {
        // Written straight to the preferences, so ApplyAudioSettings has to carry the values to
        // the sources. For {0, 1} the looping source is muted and the other stays audible.
        engine::Prefs::SetInt("Recovery.Music.Enabled", c.music);
        engine::Prefs::SetInt("Recovery.SFX.Enabled", c.sfx);
        RecoveryUI::ApplyAudioSettings();
        EXPECT_EQ(music->mute(), c.musicMuted);
        EXPECT_EQ(effect->mute(), c.effectMuted);
    }
}

TEST_F(RecoveryUITest, EscapeClosesTheSkinsPanelThenLeavesTheLevelButNeverHidesAResult) {
    Wire();
    RecoverySession::BeginLevel(nullptr, 0, 1);
    RecoveryUI::SetCustomization(true);
    harness.Step();
    // One press is held for a frame and then released. It must close the skins panel and set the
    // time scale back to 1, the value before the panel opened.
    engine::Input::InjectKey(engine::KeyCode::Escape, true);
    harness.Step();
    engine::Input::InjectKey(engine::KeyCode::Escape, false);
    harness.Step();
    EXPECT_FALSE(custom->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    RecoverySession::FailLevel();
    harness.Step(2);
    ASSERT_TRUE(lose->GetComponent<game::RecoveredResultPanel>()->visible);
    // Called directly instead of through the key. No Step follows, so the load is still pending
    // and the lose panel can be checked in the scene being left.
    RecoveryUI::Back();
    EXPECT_TRUE(lose->GetComponent<game::RecoveredResultPanel>()->visible);
    EXPECT_TRUE(engine::SceneManager::HasPendingLoad()) << "back to the main menu";
}

}  // namespace
