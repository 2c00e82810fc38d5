/*
 * Checks booster counts kept in two kinds of storage: the shared inventory, which lives in Prefs
 * and announces changes through the static Changed event, and an inventory built on a caller's own
 * read and write functions. The shared tests change counts through Add and TryConsume, then read
 * the stored value back by key and compare the number of announcements. A map takes the place of
 * Prefs for the separate inventory, which shows that it touches neither Prefs nor Changed. Several
 * tests rely on Prefs being empty when they begin, because an unwritten key reads as one owned
 * booster.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"
#include "game/powerups/BoosterInventory.h"
#include "testing/Harness.h"

using engine::Prefs;
using game::BoosterInventory;
using game::PowerUpType;

namespace {

// Counts the announcements of the shared inventory while it lives.
class ChangedCounter {
public:
    ChangedCounter() : handle_(BoosterInventory::Changed.Add([this] { ++count; })) {}
    // Changed is static and outlives the counter, while the registered lambda holds this; left
    // registered, it would write to a dead object.
    ~ChangedCounter() { BoosterInventory::Changed.Remove(handle_); }
    // A copy would remove the same handle a second time, and the lambda would still count into the
    // original.
    ChangedCounter(const ChangedCounter&) = delete;
    ChangedCounter& operator=(const ChangedCounter&) = delete;
    // Declared before handle_, so it is already 0 when the constructor registers the lambda.
    int count = 0;

private:
    engine::Event<>::Handle handle_;
};

// Storage in a map, with every write recorded.
struct MapStorage {
    std::map<std::string, int> values;
    std::vector<std::string> writes;

    // Both functions capture this, so the storage must outlive the inventory and stay at the same
    // address.
    BoosterInventory Inventory() {
        return BoosterInventory(
            [this](const std::string& key, int fallback) {
                // A lookup with find leaves a missing key missing; the inventory's own fallback
                // then decides the count.
                const auto it = values.find(key);
                return it == values.end() ? fallback : it->second;
            },
            [this](const std::string& key, int value) {
                values[key] = value;
                writes.push_back(key);
            });
    }
};

class BoosterInventoryTest : public ::testing::Test {
protected:
    testkit::Harness harness;
    // Fetched after the harness is constructed, since members initialise in declaration order.
    BoosterInventory& saved = BoosterInventory::Saved();
};

TEST_F(BoosterInventoryTest, AFreshStoreOwnsOneOfEachAndSpendsItOnce) {
    ChangedCounter changed;
    EXPECT_EQ(saved.Count(PowerUpType::Shield), 1);
    EXPECT_EQ(saved.Count(PowerUpType::Magnet), 1);
    EXPECT_EQ(saved.Count(PowerUpType::SandBooster), 1);

    EXPECT_TRUE(saved.TryConsume(PowerUpType::Shield));
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(Prefs::GetInt("ShieldBoosterCount", -1), 0);
    EXPECT_EQ(changed.count, 1);

    EXPECT_FALSE(saved.TryConsume(PowerUpType::Shield));
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(Prefs::All().size(), 1u);  // only the spent booster's key was written
}

TEST_F(BoosterInventoryTest, AddAlwaysWritesAndAnnounces) {
    ChangedCounter changed;
    // Adding 0 still turns the implied count into a stored one: 1 + 0 = 1.
    saved.Add(PowerUpType::Magnet, 0);
    EXPECT_TRUE(Prefs::HasKey("MagnetBoosterCount"));
    EXPECT_EQ(Prefs::GetInt("MagnetBoosterCount", -1), 1);
    EXPECT_EQ(changed.count, 1);
}

TEST_F(BoosterInventoryTest, StoredCountsStayWithinZeroAndTheIntMaximum) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int stored;
        int delta;
        int count;   // what Count reads before the change
        int result;  // what Add stores
    };
    // Clamping happens on the read as well as on the sum: -5 reads as 0, so adding 2 stores 2,
    // whereas -5 + 2 = -3 would have stored 0.
    const Case cases[] = {
        {kMax, 1, kMax, kMax},  // no wrap to a negative number
        {kMax - 1, kMax, kMax - 1, kMax},
        {-5, 2, 0, 2},   // a negative stored count counts as 0
        {3, -10, 3, 0},  // spending below 0 stores 0
        {2, std::numeric_limits<int>::min(), 2, 0},
        {4, 3, 4, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs::SetInt("SandBoosterCount", c.stored);
        EXPECT_EQ(saved.Count(PowerUpType::SandBooster), c.count);
        saved.Add(PowerUpType::SandBooster, c.delta);
        EXPECT_EQ(Prefs::GetInt("SandBoosterCount", -1), c.result);
    }
}

TEST_F(BoosterInventoryTest, AnotherInventoryUsesItsOwnStorageAndNeverAnnounces) {
    ChangedCounter changed;
    MapStorage storage;
    BoosterInventory other = storage.Inventory();
    EXPECT_TRUE(other.TryConsume(PowerUpType::Magnet));
    other.Add(PowerUpType::Shield, 4);
    // The refused spend writes nothing, so only two writes are recorded: magnet 1 - 1 = 0 and
    // shield 1 + 4 = 5.
    EXPECT_FALSE(other.TryConsume(PowerUpType::Magnet));
    EXPECT_EQ(storage.values["MagnetBoosterCount"], 0);
    EXPECT_EQ(storage.values["ShieldBoosterCount"], 5);
    EXPECT_EQ(storage.writes.size(), 2u);
    EXPECT_EQ(changed.count, 0);
    EXPECT_TRUE(Prefs::All().empty());
}

TEST_F(BoosterInventoryTest, KeysNameEachBooster) {
    // Counts are stored under these exact strings, so a renamed key would read as a fresh store.
    EXPECT_EQ(BoosterInventory::Key(PowerUpType::Shield), "ShieldBoosterCount");
    EXPECT_EQ(BoosterInventory::Key(PowerUpType::Magnet), "MagnetBoosterCount");
    EXPECT_EQ(BoosterInventory::Key(PowerUpType::SandBooster), "SandBoosterCount");
}

#ifndef NDEBUG
TEST_F(BoosterInventoryTest, AllIsNoSingleBoosterAndIsRefused) {
    // The threadsafe style runs each death test in a re-executed child process; "type" is a
    // pattern the child's error output must match.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(saved.Count(PowerUpType::All), "type");
    EXPECT_DEATH(saved.Add(PowerUpType::All, 1), "type");
    EXPECT_DEATH(BoosterInventory::Key(PowerUpType::All), "type");
}
#else
// With NDEBUG the calls return instead of dying, so each must fall back to a harmless result: 0,
// false or an empty key, with no write and no announcement.
TEST_F(BoosterInventoryTest, AllIsNoSingleBoosterAndChangesNothing) {
    ChangedCounter changed;
    EXPECT_EQ(saved.Count(PowerUpType::All), 0);
    saved.Add(PowerUpType::All, 1);
    EXPECT_FALSE(saved.TryConsume(PowerUpType::All));
    EXPECT_TRUE(BoosterInventory::Key(PowerUpType::All).empty());
    EXPECT_TRUE(Prefs::All().empty());
    EXPECT_EQ(changed.count, 0);
}
#endif

}  // namespace
