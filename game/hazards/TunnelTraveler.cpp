/*
 * Registers the type without fields; InTransit is purely run-time state.
 */
#include "game/hazards/TunnelTraveler.h"

#include "engine/content/TypeRegistry.h"

namespace game {

void TunnelTraveler::Reflect(engine::TypeBuilder<TunnelTraveler>& t) {
    (void)t;
}

}  // namespace game
