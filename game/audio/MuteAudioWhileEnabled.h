#pragma once

#include "engine/core/Component.h"

namespace game {

// Carried by interface templates; its enable and disable hooks do nothing.
class MuteAudioWhileEnabled : public engine::Behaviour {};

}  // namespace game
