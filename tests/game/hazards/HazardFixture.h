#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/content/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "game/sand/Level.h"
#include "game/session/RecoverySession.h"
#include "testing/Harness.h"
#include "tests/game/ShippedTemplate.h"

namespace hazardtest {

// The play depth of the shipped levels: behind the sand's surface (z 0), in front of the floor.
constexpr float kDepth = 2.0f;

// A level built in code from shipped parts: a Level root holding the shipped sand plane (8 m x
// 14 m, undug, centred on the origin), with balls, enemies and props added under it before
// Begin. Digging goes through the level as the player's strokes do.
class HazardTest : public ::testing::Test {
protected:
    HazardTest() {
        harness.EmptyScene("Hazards");
        game::RecoverySession::ResetStatics();
        root = engine::GameObject::Create("Level");
        root->SetActive(false);
        level = root->AddComponent<game::Level>();
        level->totalEnemieToEat = 100;
        Add("templates/sand/SandPlane");
    }

    // A copy of a shipped template under the level, where the template places it.
    engine::GameObject& Add(const std::string& path) {
        return *engine::Instantiate(gametest::ShippedTemplate(path), &root->transform());
    }
    // The same at (x, y) on the play depth.
    engine::GameObject& Add(const std::string& path, float x, float y) {
        engine::GameObject& go = Add(path);
        go.transform().SetPosition(engine::Vector3(x, y, kDepth));
        return go;
    }
    engine::GameObject& Ball(float x, float y) { return Add("templates/balls/PlayerBall", x, y); }
    engine::GameObject& Enemy(float x, float y) { return Add("templates/enemies/Enemy", x, y); }

    // An object built in code under the level, at (x, y) on the play depth.
    engine::GameObject& Make(const std::string& name, float x, float y) {
        engine::GameObject* go = engine::GameObject::Create(name, &root->transform());
        go->transform().SetPosition(engine::Vector3(x, y, kDepth));
        return *go;
    }

    // Activates the level and begins the session for it, as the level controller does.
    void Begin() {
        root->SetActive(true);
        game::RecoverySession::BeginLevel(level, 0, 1);
    }

    // Digs every plane along the segment between two points of the surface, as a stroke does.
    void Dig(float x0, float y0, float x1, float y1, float radius = 1.4f) {
        level->DeformAlongLine(engine::Vector3(x0, y0, 0.0f), engine::Vector3(x1, y1, 0.0f), radius,
                               8.0f);
    }
    void Pit(float x, float y, float radius = 1.5f) { Dig(x, y, x, y, radius); }

    static int SandMask() { return engine::LayerMask::GetMask({"Sand"}); }

    testkit::Harness harness;
    engine::GameObject* root = nullptr;
    game::Level* level = nullptr;
};

}  // namespace hazardtest
