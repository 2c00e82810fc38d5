#pragma once

#include <string>

#include "testing/EngineHarness.h"

namespace testkit {

// The headless harness with the game's types and start-up hooks registered (unless asked
// otherwise): what game tests, benchmarks and tools use. Engine tests use EngineHarness.
class Harness : public EngineHarness {
public:
    struct Options {
        // Content root; empty for the shipped content/.
        std::string contentRoot;
        // Whether the game's types and start-up hooks are registered.
        bool registerGame = true;
        // Seconds per frame of the fixed clock.
        double frameSeconds = engine::Engine::kHeadlessFrame;
    };

    Harness();
    explicit Harness(Options options);

    const Options& options() const { return options_; }

private:
    Options options_;
};

}  // namespace testkit
