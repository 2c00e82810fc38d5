#pragma once

#include <functional>

#include "engine/core/Color.h"

namespace engine {

class Component;
class GameObject;

// How tweens colour interface graphics without the animation layer knowing the interface
// types: the interface layer installs the three functions at start-up.
class TweenColorTargets {
public:
    struct Hooks {
        // Is this component an interface graphic (or a kind of one)?
        std::function<bool(const Component&)> isGraphic;
        std::function<Color(const Component&)> getColor;
        std::function<void(Component&, Color)> setColor;
    };
    static void Install(Hooks hooks);

    static bool IsGraphic(const Component* component);
    // The first interface graphic on an object, or null.
    static Component* GraphicOn(const GameObject& object);
    static Color GetColor(const Component& graphic);
    static void SetColor(Component& graphic, Color c);
};

}  // namespace engine
