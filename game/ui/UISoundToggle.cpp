/*
 * Registers the sound-effects switch's button and icon as "soundButton" and "soundImage", along
 * with its Toggle and Refresh methods.
 */
#include "game/ui/UISoundToggle.h"

#include "engine/content/TypeRegistry.h"

namespace game {

void UISoundToggle::Reflect(engine::TypeBuilder<UISoundToggle>& type) {
    type.Field("soundButton", &UISoundToggle::soundButton)
        .Field("soundImage", &UISoundToggle::soundImage)
        .Method("Toggle", &UISoundToggle::Toggle)
        .Method("Refresh", &UISoundToggle::Refresh);
}

}  // namespace game
