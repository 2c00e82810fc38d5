#pragma once

namespace game {

// Marks a component whose object sets a bomb off by touching it.
class I_CanBlast {
public:
    virtual ~I_CanBlast() = default;

protected:
    I_CanBlast() = default;
    I_CanBlast(const I_CanBlast&) = default;
    I_CanBlast& operator=(const I_CanBlast&) = default;
};

}  // namespace game
