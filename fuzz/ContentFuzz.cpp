// libFuzzer target: a scene file as content would hold it, loaded the way `burrow check` loads
// one, against a copy of the shipped templates and resources.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/EngineSetup.h"
#include "engine/content/AssetCache.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Scene.h"
#include "game/Game.h"

namespace {

namespace fs = std::filesystem;

fs::path g_root;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_root = fs::temp_directory_path() / ("burrow-fuzz-content-" + std::to_string(::getpid()));
    fs::remove_all(g_root);
    fs::copy(BURROW_CONTENT_DIR, g_root, fs::copy_options::recursive);
    engine::BootOptions boot;
    boot.contentRoot = g_root.string();
    boot.registerTypes = &game::RegisterGame;
    std::vector<engine::ContentError> errors;
    engine::Boot(boot, errors);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(g_root / "scenes" / "Fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<engine::ContentError> errors;
    // One cache for every run, as in the game: the shipped templates, clips and textures the
    // scene refers to load once, and what fuzzing finds is the scene's own doing.
    // Never destroyed, like the game's: at exit the objects it would destroy are gone already.
    static engine::AssetCache* cache = new engine::AssetCache();
    engine::ContentLoader loader(g_root, *cache, errors);
    loader.SetWarningsAreErrors(true);
    // A scene that is never live: its objects are made and destroyed without hooks.
    engine::Scene scene("Fuzz", false);
    loader.LoadSceneFile("scenes/Fuzz.json", scene);
    return 0;
}
