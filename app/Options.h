#pragma once

#include <string>
#include <vector>

#include "app/RewardedProvider.h"

namespace app {

// What the command line asked for.
struct Options {
    enum class Mode { Play, Check, Help };
    Mode mode = Mode::Play;
    bool headless = false;
    bool mute = false;        // no sound device, even with a window
    std::string scene;        // empty: the project's first scene
    long frames = -1;         // -1: until the game quits (window) or the headless default
    std::string prefsPath;    // empty: the user's data folder
    std::string reportPath;   // empty: no report
    std::string inputScript;  // empty: no scripted input
    std::string recordPath;   // empty: the pointer is not recorded
    std::string screenshot;   // empty: no screenshot
    std::string contentRoot;  // empty: the built-in content folder
    std::string checkDir;     // for check: the content folder to check
    int width = 540;          // --size: window points, or headless screen pixels
    int height = 960;
    // Preferences to store before the first scene loads (tools and tests set up a run this way).
    struct PrefSetting {
        std::string key;
        bool isFloat = false;
        int intValue = 0;
        float floatValue = 0;
    };
    std::vector<PrefSetting> prefSettings;
    // The stand-in advert provider to install; none by default.
    RewardedProviderSetting rewarded;
};

// Parses argv; false with a message in error when the command line is not valid.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

// The usage text.
const char* UsageText();

}  // namespace app
