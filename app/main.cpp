// The game program and its tools: the headless runner, the content checker and (later) the window.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Report.h"
#include "engine/content/Content.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/ProjectSettings.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "game/Game.h"

namespace {

constexpr long kHeadlessDefaultFrames = 600;

std::string ContentRoot(const app::Options& o) {
    if (!o.contentRoot.empty()) return o.contentRoot;
    if (const char* env = std::getenv("BURROW_CONTENT"); env != nullptr && *env != '\0') return env;
    return BURROW_CONTENT_DIR;
}

int RunCheck(const std::string& dir) {
    // Checking needs the same type table the game loads with.
    game::RegisterGame();
    const std::vector<engine::ContentError> errors = engine::CheckContent(dir);
    for (const engine::ContentError& e : errors)
        std::printf("%s\n", e.ToString().c_str());
    if (!errors.empty()) {
        std::printf("burrow check: %zu error%s in %s\n", errors.size(),
                    errors.size() == 1 ? "" : "s", dir.c_str());
        return 1;
    }
    std::printf("burrow check: %s is clean\n", dir.c_str());
    return 0;
}

void OpenPrefs(const std::string& requested) {
    const std::string path = requested.empty() ? engine::Prefs::DefaultPath() : requested;
    if (path.empty()) {
        std::fputs(
            "prefs: no data folder (HOME and XDG_DATA_HOME unset); settings will not be "
            "kept\n",
            stderr);
        engine::Prefs::OpenInMemory();
        return;
    }
    engine::Prefs::Open(path);
}

int RunHeadless(const app::Options& o, const std::string& root) {
    engine::Engine::Init(true);
    engine::Content::SetRoot(root);
    std::vector<engine::ContentError> projectErrors;
    engine::ProjectSettings::Load(root, projectErrors);
    for (const engine::ContentError& e : projectErrors) {
        std::fprintf(stderr, "%s\n", e.ToString().c_str());
    }
    if (!projectErrors.empty()) return 2;
    engine::Content::Install();
    game::RegisterGame();
    OpenPrefs(o.prefsPath);
    for (const app::Options::PrefSetting& p : o.prefSettings) {
        if (p.isFloat) {
            engine::Prefs::SetFloat(p.key, p.floatValue);
        } else {
            engine::Prefs::SetInt(p.key, p.intValue);
        }
    }

    const std::string scene = o.scene.empty() ? engine::ProjectSettings::firstScene() : o.scene;
    if (!engine::Engine::StartFirstScene(scene)) {
        std::fprintf(stderr, "burrow: scene \"%s\" failed to load; not started\n", scene.c_str());
        engine::Engine::Shutdown();
        engine::Prefs::Close();
        return 2;
    }
    const long frames = o.frames >= 0 ? o.frames : kHeadlessDefaultFrames;
    for (long f = 0; f < frames && !engine::Application::quitRequested(); ++f) {
        engine::Engine::Frame(engine::Engine::kHeadlessFrame);
    }
    int code = engine::Application::quitRequested() ? engine::Application::exitCode() : 0;
    if (!o.reportPath.empty()) {
        std::string error;
        if (!app::WriteReport(o.reportPath, code, error)) {
            std::fprintf(stderr, "burrow: %s\n", error.c_str());
            if (code == 0) code = 1;
        }
    }
    engine::Engine::Shutdown();
    engine::Prefs::Close();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::Options options;
    std::string error;
    if (!app::ParseOptions(args, options, error)) {
        std::fprintf(stderr, "burrow: %s\n%s", error.c_str(), app::UsageText());
        return 2;
    }
    if (options.mode == app::Options::Mode::Help) {
        std::fputs(app::UsageText(), stdout);
        return 0;
    }
    const std::string root = ContentRoot(options);
    if (options.mode == app::Options::Mode::Check) {
        return RunCheck(options.checkDir.empty() ? root : options.checkDir);
    }
    if (!options.headless) {
        std::fputs("burrow: only headless runs exist yet; pass --headless\n", stderr);
        return 2;
    }
    return RunHeadless(options, root);
}
