// The booster bar in a level: what each button shows, what a press spends or asks for, the
// messages, and how the bar locks after a magnet or a sand booster.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/powerups/BoosterInventory.h"
#include "game/powerups/PowerUpPopUps.h"
#include "game/powerups/PowerUpUI.h"
#include "game/powerups/RecoveredPowerUps.h"
#include "game/powerups/RecoveredRewardAds.h"
#include "game/session/RecoverySession.h"
#include "game/session/SaveManager.h"
#include "tests/game/session/SessionFixture.h"

using engine::GameObject;
using game::BoosterInventory;
using game::PowerUpType;
using game::PowerUpUI;
using game::RecoveredPowerUps;
using game::RecoveredRewardAds;
using game::RewardedTypes;

namespace {

// The order is shared by unlockAt, slots and the pop-up's holders: index 1 is the magnet in each
// of them.
constexpr PowerUpType kTypes[] = {PowerUpType::Shield, PowerUpType::Magnet,
                                  PowerUpType::SandBooster};

// One button of the bar with its icons and count label.
struct Slot {
    GameObject* lockIcon = nullptr;
    GameObject* adIcon = nullptr;
    engine::Button* button = nullptr;
    engine::Text* count = nullptr;
};

// The bar over shipped level 1 (stored level index `level`), with a button per booster that
// unlocks at the given level index.
class PowerUpBarTest : public sessiontest::SessionTest {
protected:
    PowerUpBarTest() : SessionTest(testkit::Harness::DefaultContentRoot()) {}
    // Show is static, and one provider below captures a reference to a test's local variable, so
    // it must not stay installed for the next test.
    ~PowerUpBarTest() override { RecoveredRewardAds::Show = nullptr; }

    // The scene is started at index 0 and the stored index changed only afterwards, so the bar
    // sees storedLevel while the level being played stays the first. An unlockAt entry of 0 means
    // unlocked from the beginning.
    void Start(int storedLevel, std::vector<int> unlockAt = {0, 0, 0}, float sandDelay = 2.0f) {
        engine::Prefs::SetInt("Recovery.Level", 0);
        ASSERT_TRUE(harness.StartGame("Gameplay"));
        harness.Step(2);
        engine::Prefs::SetInt("Recovery.Level", storedLevel);
        GameObject& go = *GameObject::Create("Power_UP");
        // Kept inactive while it is put together, so that the bar is switched on only once its
        // fields and identities are complete.
        go.SetActive(false);
        bar = go.AddComponent<PowerUpUI>();
        bar->sandDelay = sandDelay;
        GameObject& popUp = *GameObject::Create("LockedPopUp", &go.transform());
        bar->powerUpLockedPopUp = &popUp;
        bar->textOfLockPowerUp = popUp.AddComponent<engine::Text>();
        for (std::size_t i = 0; i < 3; ++i) {
            Slot s;
            GameObject& b = *GameObject::Create("Button", &go.transform());
            s.button = b.AddComponent<engine::Button>();
            s.lockIcon = GameObject::Create("Lock", &b.transform());
            s.adIcon = GameObject::Create("Ad", &b.transform());
            s.count = GameObject::Create("Count", &b.transform())->AddComponent<engine::Text>();
            game::PowerUpIdentity id;
            id.type = kTypes[i];
            id.lockIcon = s.lockIcon;
            id.adIcon = s.adIcon;
            id.btn = s.button;
            id.levelIndex = unlockAt[i];
            id.typeCount = s.count;
            bar->powerUpIdentities.push_back(id);
            slots.push_back(s);
        }
        go.SetActive(true);
        harness.Step(1);
    }

    // The search stops at the last slot, so a type not in kTypes yields the sand booster's. Start
    // must have filled the slots first.
    Slot& SlotOf(PowerUpType type) {
        std::size_t i = 0;
        while (i + 1 < slots.size() && kTypes[i] != type)
            ++i;
        return slots[i];
    }

    // The bar's press of a booster's button, as a click delivers it.
    void Press(PowerUpType type) { SlotOf(type).button->onClick.Invoke(); }

    bool Running(PowerUpType type) const {
        const RecoveredPowerUps* p = RecoveredPowerUps::Active();
        // No active instance means no booster has been started, which counts as not running.
        if (p == nullptr) return false;
        switch (type) {
            case PowerUpType::Shield:
                return p->ShieldActive();
            case PowerUpType::Magnet:
                return p->MagnetActive();
            default:
                return p->SandActive();
        }
    }

    // Text left over in a hidden pop-up counts as no message.
    std::string Message() const {
        return bar->powerUpLockedPopUp->activeSelf() ? bar->textOfLockPowerUp->text : "";
    }

    // One locked button is enough for false, so a false result does not show that the whole bar is
    // locked.
    bool AllInteractable() const {
        for (const Slot& s : slots) {
            if (!s.button->interactable) return false;
        }
        return true;
    }

    PowerUpUI* bar = nullptr;
    std::vector<Slot> slots;
};

TEST_F(PowerUpBarTest, AFreshStoreOffersOneOfEachAndAPressSpendsIt) {
    Start(0);
    for (const Slot& s : slots) {
        EXPECT_FALSE(s.lockIcon->activeSelf());
        EXPECT_FALSE(s.adIcon->activeSelf());
        EXPECT_TRUE(s.count->gameObject().activeSelf());
        EXPECT_EQ(s.count->text, "1");
        EXPECT_TRUE(s.button->interactable);
    }
    Press(PowerUpType::Shield);
    EXPECT_TRUE(Running(PowerUpType::Shield));
    EXPECT_EQ(engine::Prefs::GetInt(BoosterInventory::Key(PowerUpType::Shield), -1), 0)
        << "the spent booster is stored";
    // With 1 - 1 = 0 left, the advert icon takes the place of the count.
    const Slot& shield = SlotOf(PowerUpType::Shield);
    EXPECT_TRUE(shield.adIcon->activeSelf());
    EXPECT_FALSE(shield.count->gameObject().activeSelf());
    EXPECT_TRUE(AllInteractable()) << "the shield locks nothing";
    for (PowerUpType type : kTypes)
        EXPECT_TRUE(game::SaveManager::IsBoosterUnlocked(type));
}

TEST_F(PowerUpBarTest, ALockedBoosterShowsWhereItUnlocksForTwoAndAHalfSeconds) {
    // Stored index 2 is below the magnet's 4, so it is locked. Indices start at 0 and the message
    // counts from 1, hence level 5.
    Start(2, {0, 4, 0});
    const Slot& magnet = SlotOf(PowerUpType::Magnet);
    EXPECT_TRUE(magnet.lockIcon->activeSelf());
    EXPECT_FALSE(magnet.count->gameObject().activeSelf());
    EXPECT_TRUE(magnet.button->interactable) << "pressable, to show the message";
    Press(PowerUpType::Magnet);
    EXPECT_EQ(Message(), "Unlocks at level 5");
    EXPECT_FALSE(Running(PowerUpType::Magnet));
    EXPECT_EQ(BoosterInventory::Saved().Count(PowerUpType::Magnet), 1);
    // The two steps fall either side of the 2.5 s limit: at 2.4 s the message still shows, at 2.6
    // s it is gone.
    harness.StepSeconds(2.4);
    EXPECT_EQ(Message(), "Unlocks at level 5");
    harness.StepSeconds(0.2);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(bar->ReturnUnlockedPopUps(),
              (std::vector<PowerUpType>{PowerUpType::Shield, PowerUpType::SandBooster}));
}

TEST_F(PowerUpBarTest, AnUnlockStaysOnceTheLevelIndexWrapsToZero) {
    // Index 5 is past the magnet's 4, so the bar unlocks it here. Compared with index 0 alone it
    // would lock again, so the unlock has to be remembered apart from the stored level.
    Start(5, {0, 4, 0});
    EXPECT_TRUE(bar->IsUnlocked(PowerUpType::Magnet));
    engine::Prefs::SetInt("Recovery.Level", 0);
    bar->ResetForLevel();
    EXPECT_TRUE(bar->IsUnlocked(PowerUpType::Magnet));
    EXPECT_FALSE(SlotOf(PowerUpType::Magnet).lockIcon->activeSelf());
}

// With none owned a press asks for an advert; what comes back decides.
struct AdvertCase {
    const char* name;
    // Installs the provider; null: none.
    void (*install)(RecoveredRewardAds::Answer& kept);
    // Whether the shield should be running once the provider has answered or refused.
    bool started;
};

class PowerUpAdvertTest : public PowerUpBarTest,
                          public ::testing::WithParamInterface<AdvertCase> {};

TEST_P(PowerUpAdvertTest, APressWithNoneOwnedStartsTheBoosterOnlyForAWatchedAdvert) {
    Start(0);
    // Written after Start and directly to Prefs, so the press has to go by the stored count to
    // find that none is owned.
    engine::Prefs::SetInt(BoosterInventory::Key(PowerUpType::Shield), 0);
    RecoveredRewardAds::Answer kept;
    if (GetParam().install != nullptr) GetParam().install(kept);
    Press(PowerUpType::Shield);
    // Filled only by the provider that answers later; the others have finished by the time Press
    // returns.
    if (kept) {
        EXPECT_FALSE(AllInteractable()) << "waiting for the advert";
        kept(true);
        // A repeated answer must leave the checks below unchanged: the shield runs, the count
        // stays 0 and the bar is unlocked.
        kept(true);
    }
    EXPECT_EQ(Running(PowerUpType::Shield), GetParam().started);
    // A watched advert starts the shield directly instead of adding one to the store and spending
    // it.
    EXPECT_EQ(BoosterInventory::Saved().Count(PowerUpType::Shield), 0) << "nothing is spent";
    EXPECT_EQ(Message(), GetParam().started ? "" : PowerUpUI::kNoAdvertMessage);
    EXPECT_TRUE(AllInteractable());
    if (!GetParam().started) {
        harness.StepSeconds(2.6);
        EXPECT_EQ(Message(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Providers, PowerUpAdvertTest,
    ::testing::Values(
        AdvertCase{"None", nullptr, false},
        AdvertCase{"Grant",
                   [](RecoveredRewardAds::Answer&) {
                       // The answer arrives inside the call, before Show has returned true, so the
                       // bar must cope with that order.
                       RecoveredRewardAds::Show = [](RewardedTypes, RecoveredRewardAds::Answer a) {
                           a(true);
                           return true;
                       };
                   },
                   true},
        AdvertCase{"Decline",
                   [](RecoveredRewardAds::Answer&) {
                       // Show returning true says only that the advert was accepted; the false
                       // answer is what denies the booster.
                       RecoveredRewardAds::Show = [](RewardedTypes, RecoveredRewardAds::Answer a) {
                           a(false);
                           return true;
                       };
                   },
                   false},
        AdvertCase{"CannotShow",
                   [](RecoveredRewardAds::Answer&) {
                       // No answer ever comes, so the return value alone must bring the message
                       // and leave the bar unlocked.
                       RecoveredRewardAds::Show = [](RewardedTypes, RecoveredRewardAds::Answer) {
                           return false;
                       };
                   },
                   false},
        AdvertCase{"AnswersLaterTwice",
                   [](RecoveredRewardAds::Answer& kept) {
                       // Keeps the answer past the end of the call, which leaves the bar waiting
                       // until the test calls it. The reference is to the test's own variable.
                       RecoveredRewardAds::Show = [&kept](RewardedTypes,
                                                          RecoveredRewardAds::Answer a) {
                           kept = a;
                           return true;
                       };
                   },
                   true}),
    [](const ::testing::TestParamInfo<AdvertCase>& p) { return std::string(p.param.name); });

TEST_F(PowerUpBarTest, AMagnetLocksTheBarUntilTheNextLevel) {
    Start(0);
    Press(PowerUpType::Magnet);
    EXPECT_TRUE(bar->magnetUsed());
    EXPECT_FALSE(AllInteractable());
    // Press invokes onClick without looking at interactable, so the press handler itself must
    // refuse while the bar is locked.
    Press(PowerUpType::Shield);
    EXPECT_FALSE(Running(PowerUpType::Shield));
    bar->ResetForLevel();
    EXPECT_TRUE(AllInteractable());
}

// A sand booster runs for the bar's sandDelay (at least 0.1 s) and locks the bar as long.
TEST_F(PowerUpBarTest, ASandBoosterLocksTheBarForItsDelay) {
    struct Case {
        float sandDelay;
        double runs;
        bool locks;
    };
    // A delay of 2 s runs and locks for 2 s. A delay of 0 is raised to a run of 0.1 s, yet the bar
    // stays unlocked throughout.
    for (const Case c : {Case{2.0f, 2.0, true}, Case{0.0f, 0.1, false}}) {
        SCOPED_TRACE(c.sandDelay);
        // Start appends to slots, so without clearing them SlotOf would return the buttons of the
        // previous pass. The session's static state is reset for the same fresh start.
        bar = nullptr;
        slots.clear();
        game::RecoverySession::ResetStatics();
        Start(0, {0, 0, 0}, c.sandDelay);
        // The first pass spends the stored booster; without a new one the second press would ask
        // for an advert.
        engine::Prefs::SetInt(BoosterInventory::Key(PowerUpType::SandBooster), 1);
        Press(PowerUpType::SandBooster);
        EXPECT_TRUE(Running(PowerUpType::SandBooster));
        EXPECT_EQ(AllInteractable(), !c.locks);
        // The extra 0.05 s carries the clock just past the end of the run, to 2.05 s and 0.15 s.
        harness.StepSeconds(c.runs + 0.05);
        EXPECT_FALSE(Running(PowerUpType::SandBooster));
        EXPECT_TRUE(AllInteractable());
    }
}

TEST_F(PowerUpBarTest, AfterTheOutcomeNoButtonCanBePressed) {
    Start(0);
    game::RecoverySession::SetFailed(true);
    // Has the bar take in the failed outcome without waiting for a frame.
    bar->RefreshInventory();
    EXPECT_FALSE(AllInteractable());
    // Delivered despite the disabled button; the unchanged count of 1 shows that the press spent
    // nothing.
    Press(PowerUpType::Shield);
    EXPECT_EQ(BoosterInventory::Saved().Count(PowerUpType::Shield), 1);
}

// Reward pop-ups: a watched advert adds to the stored counts and closes the pop-up.
TEST_F(PowerUpBarTest, ARewardPopUpGrantsOnlyForAWatchedAdvert) {
    Start(0);
    // Starting from 0 makes the final count of 1 equal to exactly one granted booster.
    for (PowerUpType type : kTypes)
        engine::Prefs::SetInt(BoosterInventory::Key(type), 0);
    GameObject& go = *GameObject::Create("PowerUpPopUp");
    auto* popUp = go.AddComponent<game::PowerUpPopUps>();
    for (PowerUpType type : kTypes) {
        game::PowerUpObjectsHolder h;
        h.PowerUpPopUpTypes = type;
        h.panel = GameObject::Create("Panel", &go.transform());
        popUp->powerUpObjectsHolders.push_back(h);
    }
    // Hidden first, so that being active afterwards can only come from SpawnSpecific; an empty
    // list must leave it hidden.
    go.SetActive(false);
    popUp->SpawnSpecific({});
    EXPECT_FALSE(go.activeSelf()) << "nothing to offer";
    popUp->SpawnSpecific({PowerUpType::Magnet});
    ASSERT_TRUE(go.activeSelf());
    EXPECT_TRUE(popUp->powerUpObjectsHolders[1].panel->activeSelf());
    EXPECT_FALSE(popUp->powerUpObjectsHolders[0].panel->activeSelf());

    // Without a provider nothing is granted and the pop-up stays open, so the button can be
    // pressed again below.
    popUp->ThreeInOneRewardBtn();  // no provider
    EXPECT_TRUE(go.activeSelf());
    for (PowerUpType type : kTypes)
        EXPECT_EQ(BoosterInventory::Saved().Count(type), 0);

    int changes = 0;
    const auto handle = BoosterInventory::Changed.Add([&changes] { ++changes; });
    RecoveredRewardAds::Show = [](RewardedTypes kind, RecoveredRewardAds::Answer a) {
        // Grants only for the three-in-one kind, so a request made with another kind would fail
        // the counts below.
        a(kind == RewardedTypes::PowerUpPopUp_ThreeInOne);
        return true;
    };
    popUp->ThreeInOneRewardBtn();
    // Removed before the local counter goes out of scope, because Changed would keep the reference
    // to it.
    BoosterInventory::Changed.Remove(handle);
    // One announcement for each of the three boosters added.
    EXPECT_EQ(changes, 3);
    for (PowerUpType type : kTypes)
        EXPECT_EQ(BoosterInventory::Saved().Count(type), 1);
    EXPECT_FALSE(go.activeSelf());
    EXPECT_EQ(SlotOf(PowerUpType::Magnet).count->text, "1") << "the bar redraws";
}

}  // namespace
