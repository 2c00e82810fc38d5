#pragma once

#include <vector>

#include "engine/content/DataAsset.h"
#include "game/audio/SoundClips.h"

namespace game {

// The sound table, a data asset ("RecoveredSounds"): rows of clips by identifier. Several rows
// may carry one identifier; the first of them with a clip is the one used.
class SoundTable : public engine::DataAsset {
public:
    std::vector<SoundClips> audioList;
};

}  // namespace game
