/*
 * Keeps booster counts as integers in a key-value store reached through two injected functions.
 * Nothing is cached: Count reads the store at each call, Add builds on Count and writes back, and
 * TryConsume uses both, so a value changed in the store by other means is picked up. An
 * unsupported type trips an assert and, where asserts are compiled out, counts as 0 and writes
 * nothing.
 */
#include "game/powerups/BoosterInventory.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/prefs/Prefs.h"

namespace game {

engine::Event<> BoosterInventory::Changed;

namespace {

// Only the three single boosters have a count; passing another type is a programmer error.
bool CheckType(PowerUpType type) {
    const bool single = type == PowerUpType::Shield || type == PowerUpType::Magnet ||
                        type == PowerUpType::SandBooster;
    assert(single && "type: out of range, only Shield, Magnet and SandBooster have a count");
    return single;
}

}  // namespace

BoosterInventory::BoosterInventory(ReadFunction read, WriteFunction write)
    : read_(std::move(read)), write_(std::move(write)) {}

BoosterInventory& BoosterInventory::Saved() {
    static BoosterInventory saved(
        [](const std::string& key, int fallback) { return engine::Prefs::GetInt(key, fallback); },
        [](const std::string& key, int value) { engine::Prefs::SetInt(key, value); });
    return saved;
}

std::string BoosterInventory::Key(PowerUpType type) {
    if (!CheckType(type)) return {};
    switch (type) {
        case PowerUpType::Shield:
            return "ShieldBoosterCount";
        case PowerUpType::Magnet:
            return "MagnetBoosterCount";
        case PowerUpType::SandBooster:
            return "SandBoosterCount";
        case PowerUpType::All:
            break;
    }
    return {};
}

int BoosterInventory::Count(PowerUpType type) const {
    if (!CheckType(type)) return 0;
    const int stored = read_(Key(type), 1);
    return stored < 0 ? 0 : stored;
}

void BoosterInventory::Add(PowerUpType type, int delta) {
    if (!CheckType(type)) return;
    // In 64 bits, so that an addition near the limit saturates instead of wrapping.
    std::int64_t next = std::int64_t{Count(type)} + delta;
    next = std::min<std::int64_t>(next, std::numeric_limits<std::int32_t>::max());
    // Spending more than is owned stops at zero: 2 owned and a delta of -5 gives -3, stored as 0.
    next = std::max<std::int64_t>(next, 0);
    write_(Key(type), static_cast<int>(next));
    // Compared by address, so an inventory over another storage raises no event; the write comes
    // first, so listeners can read the new count.
    if (this == &Saved()) Changed.Invoke();
}

// With the key missing, Count gives 1, so the first call writes 0 and succeeds and the second
// fails.
bool BoosterInventory::TryConsume(PowerUpType type) {
    const int owned = Count(type);
    if (owned > 0) Add(type, -1);
    return owned > 0;
}

}  // namespace game
