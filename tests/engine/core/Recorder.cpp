#include "tests/engine/core/Recorder.h"

#include <memory>

namespace enginetest {

std::vector<std::string>& HookLog() {
    static std::vector<std::string> log;
    return log;
}

std::string TakeLog() {
    std::string out;
    for (const std::string& line : HookLog()) {
        if (!out.empty()) out += ' ';
        out += line;
    }
    HookLog().clear();
    return out;
}

Recorder& AddRecorder(engine::GameObject& go, const std::string& label, bool logUpdates) {
    // Labelled before it is added, since Awake and OnEnable may run inside AddComponent.
    auto r = std::make_unique<Recorder>();
    r->label = label;
    r->logUpdates = logUpdates;
    return *static_cast<Recorder*>(go.AddComponent(std::move(r)));
}

}  // namespace enginetest
