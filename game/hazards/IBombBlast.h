#pragma once

#include "engine/core/Vector3.h"

namespace game {

// Something a bomb's blast reaches: told once per explosion, with the bomb's world position.
class IBombBlast {
public:
    virtual ~IBombBlast() = default;

    virtual void OnBombBlast(engine::Vector3 explosionPoint) = 0;

protected:
    IBombBlast() = default;
    IBombBlast(const IBombBlast&) = default;
    IBombBlast& operator=(const IBombBlast&) = default;
};

}  // namespace game
