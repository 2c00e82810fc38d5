#pragma once

#include "engine/core/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// Marks a ball that tunnels may carry, and tells whether one is carrying it now.
class TunnelTraveler : public engine::Behaviour {
public:
    // From the moment a tunnel takes the ball until half a second after it is pushed out.
    bool InTransit = false;

    static void Reflect(engine::TypeBuilder<TunnelTraveler>& t);
};

}  // namespace game
