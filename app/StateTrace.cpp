#include "app/StateTrace.h"

#include "engine/core/Time.h"
#include "game/session/StateHash.h"

namespace app {

StateTrace::StateTrace() {
    hashes_.reserve(1024);
}

void StateTrace::EndOfFrame() {
    if (engine::Time::frameCount() % kEvery == 0) hashes_.push_back(game::StateHash::Compute());
}

}  // namespace app
