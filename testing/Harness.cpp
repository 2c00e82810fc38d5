/*
 * Extends the engine harness with the game's types by translating its options before the base
 * constructor boots the engine.
 */
#include "testing/Harness.h"

#include <utility>

#include "game/Game.h"

namespace testkit {

namespace {

EngineHarness::Options ForEngine(const Harness::Options& options) {
    EngineHarness::Options o;
    o.contentRoot = options.contentRoot;
    o.frameSeconds = options.frameSeconds;
    o.registerTypes = options.registerGame ? &game::RegisterGame : nullptr;
    return o;
}

}  // namespace

Harness::Harness() : Harness(Options{}) {}

Harness::Harness(Options options)
    : EngineHarness(ForEngine(options)), options_(std::move(options)) {
    // The base has already replaced an empty root, so the stored options show the real one.
    if (options_.contentRoot.empty()) options_.contentRoot = contentRoot();
}

}  // namespace testkit
