#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/hazards/IBombBlast.h"
#include "game/hazards/I_CanBlast.h"

namespace engine {
template <class T>
class TypeBuilder;
class Rigidbody;
}  // namespace engine

namespace game {

// A breakable wall piece: held still (kinematic) until a blast reaches it, then loose and flying
// with its own push. Its touch sets a bomb off.
class BrickWall : public engine::Behaviour, public I_CanBlast, public IBombBlast {
public:
    // Strength and radius of the piece's own push, in metres; never below 3 where it is used.
    float blastDistance = 3.0f;
    // Metres the push's origin is lowered by, tilting it upwards.
    float upwardBlast = 1.0f;
    // The piece's body; the one on its object when empty.
    engine::Ref<engine::Rigidbody> rb;

    void OnBombBlast(engine::Vector3 explosionPoint) override;

    static void Reflect(engine::TypeBuilder<BrickWall>& t);
};

}  // namespace game
