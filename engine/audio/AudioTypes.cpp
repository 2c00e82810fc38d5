#include "engine/audio/AudioTypes.h"

#include <cstdio>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/AssetLoaders.h"
#include "engine/content/TypeRegistry.h"

namespace engine {

namespace {

// Content clips decode as they load. A bad file is a content error for whoever refers to it,
// and said once on stderr here, since a game that loads quietly would otherwise just be mute.
Object* LoadClip(const std::string& path, std::string& error) {
    std::unique_ptr<AudioClip> clip = AudioClip::Load(path, error);
    if (clip == nullptr) {
        std::fprintf(stderr, "audio: cannot load %s; it plays as silence\n", error.c_str());
        // The content error names the file already.
        const std::size_t colon = error.find(": ");
        if (colon != std::string::npos) error = error.substr(colon + 2);
    }
    return clip.release();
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
