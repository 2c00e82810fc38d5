#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Find.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/session/RecoverySession.h"
#include "game/ui/RecoveryUI.h"
#include "testing/Harness.h"

namespace sessiontest {

// The content root of the session fixtures: a gameplay scene with five small level templates
// and a debug template, and a main menu.
inline std::string FixtureRoot() {
    return (std::filesystem::path(testkit::Harness::DefaultContentRoot()).parent_path() /
            "tests/game/session/fixtures")
        .string();
}

// A fresh harness over a content root, with the session's statics back to a first run.
class SessionTest : public ::testing::Test {
protected:
    explicit SessionTest(std::string contentRoot = FixtureRoot())
        : harness(testkit::Harness::Options{std::move(contentRoot)}) {
        // The statics outlive every harness; a real run starts them all like this.
        game::RecoverySession::ResetStatics();
        game::RecoverySession::SetFailed(false);
        game::RecoverySession::SetLevelNumber(0);
        game::RecoverySession::SetLevelCount(0);
    }

    testkit::Harness harness;
};

// Records what the interface shell is asked to do, with the frame it happened on.
class UIRecorder {
public:
    struct SetUp {
        std::string scene;
        std::int64_t frame;
    };

    UIRecorder() {
        setUpHandle_ = game::RecoveryUI::SceneSetUp.Add([this](engine::Scene& scene) {
            setUps.push_back({scene.name(), engine::Time::frameCount()});
        });
        resetHandle_ = game::RecoveryUI::LevelUIReset.Add(
            [this] { resetFrames.push_back(engine::Time::frameCount()); });
    }
    ~UIRecorder() {
        game::RecoveryUI::SceneSetUp.Remove(setUpHandle_);
        game::RecoveryUI::LevelUIReset.Remove(resetHandle_);
    }
    UIRecorder(const UIRecorder&) = delete;
    UIRecorder& operator=(const UIRecorder&) = delete;

    std::vector<SetUp> setUps;
    std::vector<std::int64_t> resetFrames;

private:
    engine::Event<engine::Scene&>::Handle setUpHandle_ = 0;
    engine::Event<>::Handle resetHandle_ = 0;
};

// Runs a queued action from its Update, the way a button handler runs inside a frame.
class FrameAction : public engine::Behaviour {
public:
    std::function<void()> action;
    void Update() override {
        if (!action) return;
        std::function<void()> run = std::move(action);
        action = nullptr;
        run();
    }
};

template <class T>
std::size_t CountLive() {
    return engine::FindObjectsOfType<T>(true).size();
}

}  // namespace sessiontest
