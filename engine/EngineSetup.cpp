#include "engine/EngineSetup.h"

#include "engine/core/Random.h"

#include <memory>

#include "engine/anim/AnimTypes.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioTypes.h"
#include "engine/content/Content.h"
#include "engine/content/ProjectSettings.h"
#include "engine/core/Engine.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiTypes.h"

namespace engine {

namespace {

// The modules every run has, windowed or headless, in the order the frame runs them. A new
// engine module (audio, ui) is added here; options.headless says whether a device may be opened.
// The renderer and the event pump are the program's: they need a window or an offscreen target.
void InstallEngineModules(const BootOptions& options) {
    Engine::AddModule(std::make_unique<InputModule>());
    Physics::Install();
    // Without a device the null device mixes the same samples, unheard.
    AudioModule::Install(options.headless || options.mute);
    // The interface lays out every frame; it draws only where the renderer gives it pixels.
    Engine::AddModule(std::make_unique<UiModule>());
}

}  // namespace

void RegisterEngineTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterAnimTypes();
    RegisterAudioTypes();
    RegisterUiTypes();
}

bool Boot(const BootOptions& options, std::vector<ContentError>& errors) {
    RegisterEngineTypes();
    if (options.registerTypes != nullptr) options.registerTypes();
    Engine::Init(options.headless);
    // Every run draws the same numbers from the shared stream, however many ran before it in
    // this process.
    Random::InitState(RandomStream::kDefaultSeed);
    Content::SetRoot(options.contentRoot);
    const std::size_t before = errors.size();
    ProjectSettings::Load(options.contentRoot, errors);
    Content::Install();
    InstallEngineModules(options);
    if (options.prefsPath.empty()) {
        Prefs::OpenInMemory();
    } else {
        Prefs::Open(options.prefsPath);
    }
    return errors.size() == before;
}

void EndRun() {
    // The engine's objects go before the GL context they may hold resources of.
    Engine::Shutdown();
    Platform::Close();
    Prefs::Close();
}

}  // namespace engine
