#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/EngineModule.h"

namespace app {

// The state hash of a run every 60th frame, for the report's "StateTrace": two runs that agree
// on it played the same frames.
class StateTrace final : public engine::EngineModule {
public:
    static constexpr int kEvery = 60;

    StateTrace();
    void EndOfFrame() override;
    // The hashes so far, oldest first.
    const std::vector<std::uint64_t>& hashes() const { return hashes_; }

private:
    std::vector<std::uint64_t> hashes_;
};

}  // namespace app
