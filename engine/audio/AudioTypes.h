#pragma once

namespace engine {

// Registers the audio components and the WAV and Ogg Vorbis loaders with the content layer.
void RegisterAudioTypes();

}  // namespace engine
