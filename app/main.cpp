// The game program and its tools: the window, the headless runner and the content checker.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <memory>
#include <optional>
#include "app/LevelLint.h"
#include "app/Options.h"
#include "app/Report.h"
#include "app/RewardedProvider.h"
#include "app/StateTrace.h"

#include "engine/EngineSetup.h"
#include "engine/content/Content.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/ProjectSettings.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/RunReport.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/input/InputScriptRecorder.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Platform.h"
#include "engine/platform/WindowLoop.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screenshot.h"
#include "game/Game.h"
#include "game/session/StateHash.h"

namespace {

constexpr long kHeadlessDefaultFrames = 600;

std::string ContentRoot(const app::Options& o) {
    if (!o.contentRoot.empty()) return o.contentRoot;
    if (const char* env = std::getenv("BURROW_CONTENT"); env != nullptr && *env != '\0') return env;
    return BURROW_CONTENT_DIR;
}

// Why dir cannot be a content folder, or empty when it can: it must be a folder holding
// project.json and scenes/.
std::string ContentFolderProblem(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(dir, ec);
    if (!fs::exists(status)) return "no folder " + dir;
    if (!fs::is_directory(status)) return dir + " is not a folder";
    if (!fs::is_regular_file(fs::path(dir) / "project.json", ec)) {
        return dir + " is not a content folder: it has no project.json";
    }
    if (!fs::is_directory(fs::path(dir) / "scenes", ec)) {
        return dir + " is not a content folder: it has no scenes/ folder";
    }
    return {};
}

int RunCheck(const std::string& dir) {
    if (const std::string problem = ContentFolderProblem(dir); !problem.empty()) {
        std::fprintf(stderr, "burrow check: %s\n", problem.c_str());
        return 2;
    }
    std::vector<engine::ContentError> errors = engine::CheckContent(dir);
    for (engine::ContentError& e : app::LintLevels(dir))
        errors.push_back(std::move(e));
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

// The preferences file of this run; empty (after one line on stderr) when there is no data
// folder, and preferences are then kept in memory only.
std::string PrefsPath(const std::string& requested) {
    const std::string path = requested.empty() ? engine::Prefs::DefaultPath() : requested;
    if (path.empty()) {
        std::fputs(
            "prefs: no data folder (HOME and XDG_DATA_HOME unset); settings will not be "
            "kept\n",
            stderr);
    }
    return path;
}

// Boots the engine and the game the way every run does, then applies --pref settings.
// False (with the errors printed) when the project settings are broken.
bool SetUpRun(const app::Options& o, const std::string& root) {
    engine::BootOptions boot;
    boot.contentRoot = root;
    boot.headless = o.headless;
    boot.mute = o.mute;
    boot.prefsPath = PrefsPath(o.prefsPath);
    boot.registerTypes = &game::RegisterGame;
    std::vector<engine::ContentError> projectErrors;
    const bool ok = engine::Boot(boot, projectErrors);
    for (const engine::ContentError& e : projectErrors) {
        std::fprintf(stderr, "%s\n", e.ToString().c_str());
    }
    if (!ok) return false;
    for (const app::Options::PrefSetting& p : o.prefSettings) {
        if (p.isFloat) {
            engine::Prefs::SetFloat(p.key, p.floatValue);
        } else {
            engine::Prefs::SetInt(p.key, p.intValue);
        }
    }
    return true;
}

// Adds the input script player; false (with the reason printed) when the script is refused.
bool AddInputScript(const std::string& path) {
    if (path.empty()) return true;
    std::string error;
    std::optional<engine::InputScript> script = engine::InputScript::Load(path, error);
    if (!script) {
        std::fprintf(stderr, "burrow: %s\n", error.c_str());
        return false;
    }
    engine::Engine::AddModule(std::make_unique<engine::InputScriptPlayer>(std::move(*script)));
    return true;
}

bool AddRenderer() {
    std::string error;
    std::unique_ptr<engine::RenderModule> renderer = engine::RenderModule::Create(error);
    if (!renderer) {
        std::fprintf(stderr, "burrow: %s\n", error.c_str());
        return false;
    }
    engine::Engine::AddModule(std::move(renderer));
    return true;
}

// The end of every run: the screenshot's and the report's outcome, then the shutdown.
int FinishRun(const app::Options& o, int code) {
    std::string error;
    if (!o.screenshot.empty() && !engine::Screenshot::Succeeded(error)) {
        std::fprintf(stderr, "burrow: %s\n", error.c_str());
        if (code == 0) code = 1;
    }
    if (const auto* recorder = engine::Engine::GetModule<engine::InputScriptRecorder>();
        recorder != nullptr && !recorder->Write(o.recordPath, error)) {
        std::fprintf(stderr, "burrow: %s\n", error.c_str());
        if (code == 0) code = 1;
    }
    if (!o.reportPath.empty() && !app::WriteReport(o.reportPath, code, error)) {
        std::fprintf(stderr, "burrow: %s\n", error.c_str());
        if (code == 0) code = 1;
    }
    engine::EndRun();
    return code;
}

int Run(const app::Options& o, const std::string& root) {
    if (const std::string problem = ContentFolderProblem(root); !problem.empty()) {
        std::fprintf(stderr, "burrow: content: %s\n", problem.c_str());
        return 2;
    }
    const bool headless = o.headless;
    if (!headless && !engine::Platform::HasDisplay()) {
        std::fputs("burrow: no display to open a window on; pass --headless\n", stderr);
        return 2;
    }
    if (!SetUpRun(o, root)) return FinishRun(o, 2);
    if (!AddInputScript(o.inputScript)) return FinishRun(o, 2);
    app::InstallRewardedProvider(o.rewarded);
    if (!o.recordPath.empty()) {
        engine::Engine::AddModule(std::make_unique<engine::InputScriptRecorder>());
        if (!headless) engine::WindowLoop::SetFixedDelta(engine::Engine::kHeadlessFrame);
    }
    if (!o.reportPath.empty()) engine::Engine::AddModule(std::make_unique<app::StateTrace>());

    std::string error;
    if (headless) engine::Screen::SetSize(o.width, o.height);
    if (!headless) {
        engine::Platform::WindowOptions window;
        window.width = o.width;
        window.height = o.height;
        if (!engine::Platform::OpenWindow(window, error)) {
            std::fprintf(stderr, "burrow: %s\n", error.c_str());
            return FinishRun(o, 2);
        }
        engine::Engine::AddModule(std::make_unique<engine::EventPump>());
        if (!AddRenderer()) return FinishRun(o, 2);
    } else if (!o.screenshot.empty()) {
        // Pixels without a display: Mesa draws into an offscreen framebuffer.
        if (!engine::Platform::OpenOffscreen(engine::Screen::width(), engine::Screen::height(),
                                             error)) {
            std::fprintf(stderr, "burrow: %s\n", error.c_str());
            return FinishRun(o, 2);
        }
        if (!AddRenderer()) return FinishRun(o, 2);
    }

    const long frames = o.frames >= 0 ? o.frames : (headless ? kHeadlessDefaultFrames : -1);
    if (!o.screenshot.empty()) {
        engine::Screenshot::Request(o.screenshot, frames >= 0 ? frames : 1);
    }

    const std::string scene = o.scene.empty() ? engine::ProjectSettings::firstScene() : o.scene;
    if (!engine::Engine::StartFirstScene(scene)) {
        std::fprintf(stderr, "burrow: scene \"%s\" failed to load; not started\n", scene.c_str());
        return FinishRun(o, 2);
    }
    if (!headless) {
        // The browser runs the loop from the page and finishes the run after its last frame.
        return engine::WindowLoop::Run(frames, [o](int code) { return FinishRun(o, code); });
    }
    for (long f = 0; f < frames && !engine::Application::quitRequested(); ++f) {
        engine::Engine::Frame(engine::Engine::kHeadlessFrame);
    }
    const int code = engine::Application::quitRequested() ? engine::Application::exitCode() : 0;
    return FinishRun(o, code);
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
    engine::RunReport::AddField("StateTrace", [] {
        std::string trace;
        if (const auto* t = engine::Engine::GetModule<app::StateTrace>(); t != nullptr) {
            for (std::uint64_t h : t->hashes())
                trace += (trace.empty() ? "" : " ") + game::StateHash::Hex(h);
        }
        return engine::RunReport::Value(trace);
    });
    if (options.mode == app::Options::Mode::Check) {
        // Checking uses the same type table as loading.
        engine::RegisterEngineTypes();
        game::RegisterGame();
        return RunCheck(options.checkDir.empty() ? root : options.checkDir);
    }
    return Run(options, root);
}
