#pragma once

#include "engine/core/Component.h"

namespace engine {

// An input module of an event system: turns the platform's pointer into interface events when
// its event system runs it, once per frame in Update.
class BaseInputModule : public Behaviour {
public:
    virtual void Process() = 0;
};

}  // namespace engine
