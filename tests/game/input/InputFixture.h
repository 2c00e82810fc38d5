#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/audio/SoundManager.h"
#include "game/input/InputController.h"
#include "game/input/RopeCutter.h"
#include "game/sand/Level.h"
#include "game/sand/PlaneDeformer.h"
#include "game/session/GameManager.h"
#include "game/session/LevelController.h"
#include "game/session/RecoverySession.h"
#include "testing/Harness.h"
#include "testing/SandPlane.h"

namespace inputtest {

// The layer the test ropes' chunks lie on.
constexpr int kRopeLayer = 8;

// A side-view camera as the game has it: at negative z, looking along +Z at the sand.
inline engine::Camera& AddCamera() {
    engine::GameObject* go = engine::GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform().SetPosition({0.0f, 0.0f, -10.0f});
    return *go->AddComponent<engine::Camera>();
}

// A rope of one static chunk (a small box on the rope layer, with a renderer) under a root with
// a RopeCutter, placed at a world point.
struct TestRope {
    game::RopeCutter* cutter = nullptr;
    engine::GameObject* chunk = nullptr;

    bool Cut() const { return !chunk->GetComponent<engine::BoxCollider>()->enabled(); }
};

inline TestRope AddRope(engine::Vector3 world, engine::Transform* parent = nullptr,
                        float size = 0.02f) {
    engine::GameObject* root = engine::GameObject::Create("Rope", parent);
    TestRope rope;
    rope.cutter = root->AddComponent<game::RopeCutter>();
    rope.chunk = engine::GameObject::Create("Chunk", &root->transform());
    rope.chunk->SetLayer(kRopeLayer);
    rope.chunk->transform().SetPosition(world);
    rope.chunk->AddComponent<engine::BoxCollider>()->size = {size, size, size};
    rope.chunk->AddComponent<engine::MeshRenderer>();
    return rope;
}

// The gameplay scene built in code: a camera, a sound service, a sand spray, a game manager
// with a level controller whose one template is an upright sand plane at world z 0 (grid points
// every 0.25 m, floor at local Y -4), and the pointer input. The session's statics start as in
// a first run. Tests adjust the template and the settings, then call Begin.
class InputTest : public ::testing::Test {
public:
    InputTest() {
        game::RecoverySession::ResetStatics();
        game::RecoverySession::SetFailed(false);
        harness.EmptyScene("Gameplay");
        camera = &AddCamera();
        sound = harness.Create("AudioManager").AddComponent<game::Service::SoundManager>();

        engine::GameObject& sprayObject = harness.Create("SandSpray");
        spray = sprayObject.AddComponent<engine::ParticleSystem>();
        spray->SetPlayOnAwake(false);
        spray->SetRateOverTime(600.0f);
        sprayObject.SetActive(false);

        // The templates' holder stays inactive, so the template itself never comes alive.
        engine::GameObject& templates = harness.Create("Templates");
        templates.SetActive(false);
        levelTemplate = &harness.Create("Level", &templates.transform());
        levelTemplate->AddComponent<game::Level>();
        testkit::SandPlaneSetup setup;
        setup.rotation = engine::Quaternion::Euler(-90.0f, 0.0f, 0.0f);
        setup.parent = &levelTemplate->transform();
        testkit::AddSandPlane(grid.get(), setup);

        engine::GameObject& managerObject = harness.Create("GameManager");
        manager = managerObject.AddComponent<game::GameManager>();
        controller = managerObject.AddComponent<game::LevelController>();
        controller->levels.emplace_back(levelTemplate);
        manager->m_LevelController = controller;
        manager->radiusOfDeformation = 1.0f;

        input = harness.Create("InputController").AddComponent<game::InputController>();
        input->sandParticle = spray;
        input->ropeLayer.value = 1 << kRopeLayer;
        input->ropeSampleStepPixels = 4.0f;
        manager->m_InputManager = input;
    }

    // Runs the first frame: the manager builds the level and initialises the input.
    void Begin() {
        harness.Step();
        ASSERT_NE(controller->GetCurrentLevel(), nullptr);
    }

    // The sand plane of the level in play.
    const game::PlaneDeformer& Plane() const {
        return *controller->GetCurrentLevel()->sandPlanes().front();
    }
    // Local Y of the sand at a grid point (world x, y on the surface): 0 undug, -4 fully dug.
    float Sand(engine::Vector2 world) const { return testkit::HeightAt(Plane(), world.x, world.y); }
    bool Dug(engine::Vector2 world) const { return Sand(world) <= -4.0f + 1e-3f; }
    bool Undug(engine::Vector2 world) const { return Sand(world) >= -1e-4f; }

    // The pixel (y up) over a world point of the sand surface.
    engine::Vector2 Pixel(engine::Vector2 world) const {
        const engine::Vector3 p = camera->WorldToScreenPoint({world.x, world.y, 0.0f});
        return {p.x, p.y};
    }

    // One frame with the mouse moved (and pressed or released) first.
    void MouseDown(engine::Vector2 world) { MouseAtPixel(Pixel(world), true); }
    void MouseTo(engine::Vector2 world) { MouseAtPixel(Pixel(world)); }
    void MouseAtPixel(engine::Vector2 pixel, bool press = false) {
        engine::Input::InjectMousePosition(pixel);
        if (press) engine::Input::InjectMouseButton(0, true);
        harness.Step();
    }
    void MouseUp() {
        engine::Input::InjectMouseButton(0, false);
        harness.Step();
    }
    void TouchEvent(int finger, engine::TouchPhase phase, engine::Vector2 world) {
        engine::Input::InjectTouch(finger, phase, Pixel(world));
    }

    // Whether the frames run since the last call dug (every dig asks for the sand sound).
    bool DugSinceLastAsked() {
        const bool dug = sound->sandUntil != lastSandUntil;
        lastSandUntil = sound->sandUntil;
        return dug;
    }

    testkit::Harness harness;
    std::unique_ptr<engine::Mesh> grid = testkit::MakeExactGrid();
    engine::Camera* camera = nullptr;
    game::Service::SoundManager* sound = nullptr;
    engine::ParticleSystem* spray = nullptr;
    engine::GameObject* levelTemplate = nullptr;
    game::GameManager* manager = nullptr;
    game::LevelController* controller = nullptr;
    game::InputController* input = nullptr;

private:
    float lastSandUntil = 0.0f;
};

}  // namespace inputtest
