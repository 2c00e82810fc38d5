#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class Eatable;

// Reports an enemy to every player ball of the level that comes near it. Update checks the
// distances once per detection interval of scaled time.
class PlayerSphereDetector : public engine::Behaviour {
public:
    // Metres; never above 1.5 where it is used.
    float detectionRadius = 1.0f;
    // Seconds between two checks; never below 0.05 where it is used.
    float detectionInterval = 0.1f;
    // The enemy reported to the balls.
    engine::Ref<Eatable> eatableEnemy;

    void Update() override;

    static void Reflect(engine::TypeBuilder<PlayerSphereDetector>& t);

private:
    // Scaled seconds since the last check.
    float detectionTimer_ = 0.0f;
};

}  // namespace game
