#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector3.h"
#include "game/hazards/I_CanBlast.h"

namespace engine {
template <class T>
class TypeBuilder;
class Collision;
}  // namespace engine

namespace game {

// A bomb that explodes the moment something blastable touches it (OnCollisionEnter): it tells
// every blast receiver in its radius once, pushes every dynamic body there once, shows the
// explosion and leaves play.
class Bomb : public engine::Behaviour, public I_CanBlast {
public:
    // Blast radius in metres; never below 1 where it is used.
    float sphereRadius = 2.0f;

    bool exploded() const { return exploded_; }

    // Explodes the bomb now; a bomb that has exploded ignores the call.
    void ExternalBlastImpact();
    // Shows the explosion effect at explosionPoint (world); direction is ignored.
    void VisualImpact(engine::Vector3 explosionPoint, engine::Vector3 direction);

    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Reflect(engine::TypeBuilder<Bomb>& t);

private:
    bool exploded_ = false;
};

}  // namespace game
