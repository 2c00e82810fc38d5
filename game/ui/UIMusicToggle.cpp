/*
 * Registers the music switch's button and icon as "musicBtn" and "musicImage", along with its
 * Toggle and Refresh methods.
 */
#include "game/ui/UIMusicToggle.h"

#include "engine/content/TypeRegistry.h"

namespace game {

void UIMusicToggle::Reflect(engine::TypeBuilder<UIMusicToggle>& type) {
    type.Field("musicBtn", &UIMusicToggle::musicBtn)
        .Field("musicImage", &UIMusicToggle::musicImage)
        .Method("Toggle", &UIMusicToggle::Toggle)
        .Method("Refresh", &UIMusicToggle::Refresh);
}

}  // namespace game
