#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "game/powerups/PowerUpType.h"

namespace game {

// The owned count of each booster over an injected key-value storage; Saved is the one bound
// to the preferences store, and only its changes are announced through Changed.
class BoosterInventory {
public:
    // The stored value of key, or fallback when key is missing.
    using ReadFunction = std::function<int(const std::string& key, int fallback)>;
    // Stores value under key.
    using WriteFunction = std::function<void(const std::string& key, int value)>;

    BoosterInventory(ReadFunction read, WriteFunction write);

    // The shared inventory over the preferences store, made on first use and never replaced.
    static BoosterInventory& Saved();
    // Raised after Saved has written a count.
    static engine::Event<> Changed;

    // The storage key of a single booster; All (or any other value) is a programmer error and
    // gives an empty key in release builds.
    static std::string Key(PowerUpType type);

    // The owned count: a missing key reads as 1, a negative stored value as 0.
    int Count(PowerUpType type) const;
    // Changes the count by delta (negative to spend) and always writes the result, kept within
    // 0 .. 2147483647.
    void Add(PowerUpType type, int delta);
    // Spends one booster when one is owned; false, with nothing written, when none is.
    bool TryConsume(PowerUpType type);

private:
    ReadFunction read_;
    WriteFunction write_;
};

}  // namespace game
