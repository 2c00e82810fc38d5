#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/AssetLoaders.h"
#include "engine/content/TypeRegistry.h"

namespace engine {

namespace {

// Content clips decode as they load. A file that cannot be read becomes a silent stand-in, so
// one damaged sound does not take the scene or the sound table that uses it down with it; the
// content layer says what was wrong (a warning at run time, an error for the check).
Object* LoadClip(const std::string& path, std::string& error) {
    std::unique_ptr<AudioClip> clip = AudioClip::Load(path, error);
    if (clip != nullptr) return clip.release();
    // The content layer names the file itself.
    const std::string prefix = path + ": ";
    if (error.rfind(prefix, 0) == 0) error = error.substr(prefix.size());
    error += "; it plays as silence";
    return AudioClip::StandIn(path).release();
}

}  // namespace

void RegisterAudioTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    TypeRegistry::Component<AudioSource>("AudioSource");
    AssetLoaders::Register(".wav", &LoadClip);
    AssetLoaders::Register(".ogg", &LoadClip);
}

}  // namespace engine
