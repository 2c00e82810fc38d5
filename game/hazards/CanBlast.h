#pragma once

#include "engine/core/Component.h"
#include "game/hazards/IBombBlast.h"
#include "game/hazards/I_CanBlast.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// A generic blastable object: a blast sets it flying, or, on a bomb, sets that bomb off at
// once. Its touch sets a bomb off.
class CanBlast : public engine::Behaviour, public I_CanBlast, public IBombBlast {
public:
    void OnBombBlast(engine::Vector3 point) override;

    static void Reflect(engine::TypeBuilder<CanBlast>& t);
};

}  // namespace game
