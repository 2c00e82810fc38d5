#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace enginetest {

// The log every Recorder writes to, as "name.Hook" lines.
std::vector<std::string>& HookLog();
// The log joined with spaces, then cleared.
std::string TakeLog();

// A behaviour that writes each hook it receives to the shared log, tagged with a label.
class Recorder : public engine::Behaviour {
public:
    std::string label = "R";
    bool logUpdates = true;

    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override {
        if (logUpdates) Log("FixedUpdate");
    }
    void Update() override {
        if (logUpdates) Log("Update");
    }
    void LateUpdate() override {
        if (logUpdates) Log("LateUpdate");
    }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void OnApplicationFocus(bool focused) override { Log(focused ? "Focus" : "Blur"); }

    void Log(const std::string& hook) const { HookLog().push_back(label + "." + hook); }
};

// Adds a Recorder with the given label.
Recorder& AddRecorder(engine::GameObject& go, const std::string& label, bool logUpdates = false);

}  // namespace enginetest
