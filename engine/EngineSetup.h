#pragma once

namespace engine {

// Registers every engine component type, asset loader and built-in asset with the content
// layer. Call once at program start, before any content loads; later calls do nothing.
void RegisterEngineTypes();

// Adds the modules every run has, windowed or headless: input and physics.
void InstallCoreModules();

}  // namespace engine
