#pragma once

#include <string>
#include <vector>

#include "engine/content/ContentError.h"

namespace engine {

// How a run boots the engine: the program, the tools and the test harness all go through Boot.
struct BootOptions {
    // The content folder every content path resolves in.
    std::string contentRoot;
    // No window and no sound device: the fixed clock, and modules that need no device.
    bool headless = true;
    // No sound device even with a window (--mute): the null device mixes unheard.
    bool mute = false;
    // The preferences store file; empty keeps preferences in memory for this run.
    std::string prefsPath;
    // Registers the types and start-up hooks of what runs on the engine (the game); may be null.
    void (*registerTypes)() = nullptr;
};

// Registers every engine component type, asset loader and built-in asset with the content
// layer. Boot calls it; the checker calls it alone. Later calls do nothing.
void RegisterEngineTypes();

// Boots the engine in one fixed order: engine types and then options.registerTypes, the
// engine's state, the content root and project.json, scene loading from content, the engine
// modules, the preferences store. Everything is set up even when project.json has errors; then
// it returns false with them appended to errors, and the caller should not start a scene.
bool Boot(const BootOptions& options, std::vector<ContentError>& errors);

// Ends what Boot started: every object and module, then the window or offscreen context, then
// the preferences store. Safe to call when nothing was booted.
void EndRun();

}  // namespace engine
