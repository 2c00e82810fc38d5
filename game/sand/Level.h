#pragma once

#include "engine/core/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// The root component of a level template. So far it carries the number of meals that complete
// the level; the sand planes, start shapes and digging come with the sand terrain.
class Level : public engine::Behaviour {
public:
    // Enemies to eat to complete the level; the session never asks for fewer than 1.
    int totalEnemieToEat = 0;

    static void Reflect(engine::TypeBuilder<Level>& t);
};

}  // namespace game
