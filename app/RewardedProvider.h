#pragma once

#include <string>

namespace app {

// A stand-in advert provider for trying rewarded requests by hand and in tests, installed from
// the command line (--rewarded); release runs install none, so every request fails at once.
struct RewardedProviderSetting {
    enum class Kind { None, Grant, Decline, After };
    Kind kind = Kind::None;
    // For After: unscaled seconds after the request at which it answers true.
    double seconds = 0.0;
};

// Parses "grant", "decline" or "after=SECONDS"; false with a message otherwise.
bool ParseRewardedProvider(const std::string& text, RewardedProviderSetting& setting,
                           std::string& error);

// Installs the provider into the game's rewarded hook (and, for After, the engine module that
// answers when the time has come). Kind None installs nothing.
void InstallRewardedProvider(const RewardedProviderSetting& setting);

}  // namespace app
