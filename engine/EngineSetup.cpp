#include "engine/EngineSetup.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"

namespace engine {

void RegisterEngineTypes() {
    RegisterRenderTypes();
    RegisterPhysicsTypes();
}

void InstallCoreModules() {
    if (Engine::GetModule<InputModule>() == nullptr) {
        Engine::AddModule(std::make_unique<InputModule>());
    }
    Physics::Install();
}

}  // namespace engine
