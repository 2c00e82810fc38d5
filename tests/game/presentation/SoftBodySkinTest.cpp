// The skin keeps its mesh while nothing moves and follows its ring again as soon as something
// does: a ring body moved or destroyed after still frames, or the skin's own fields changed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Destroy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/presentation/SoftBodySkin.h"
#include "testing/Harness.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// A core with eight plain ring bodies 1 m around it and a skin over them, with no physics.
struct Ring {
    testkit::Harness harness;
    GameObject* core = nullptr;
    std::vector<GameObject*> bodies;
    game::SoftBodySkin* skin = nullptr;
    engine::Mesh* mesh = nullptr;

    Ring() {
        harness.EmptyScene("Skin");
        core = &harness.Create("Core");
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * 0.785398f;
            GameObject& body = harness.Create("Body", &core->transform());
            body.transform().SetLocalPosition({std::cos(a), std::sin(a), 0.0f});
            bodies.push_back(&body);
        }
        GameObject& skinObject = harness.Create("Skin", &core->transform());
        skinObject.SetActive(false);
        skinObject.AddComponent<engine::MeshFilter>();
        skin = skinObject.AddComponent<game::SoftBodySkin>();
        for (GameObject* b : bodies)
            skin->nodes.emplace_back(&b->transform());
        skinObject.SetActive(true);
        mesh = skinObject.GetComponent<engine::MeshFilter>()->mesh();
        harness.Step(3);
    }
    // The skin's vertices, in its own space.
    std::vector<Vector3> Skin() const { return mesh->vertices(); }
};

TEST(SoftBodySkinTest, AMoveAfterStillFramesShowsOnTheNextFrame) {
    struct Case {
        const char* what;
        std::function<void(Ring&)> change;
    };
    const Case cases[] = {
        {"a ring body pushed out",
         [](Ring& r) {
             r.bodies[0]->transform().SetLocalPosition({1.5f, 0.0f, 0.0f});
         }},
        {"a ring body destroyed", [](Ring& r) { engine::DestroyImmediate(r.bodies[7]); }},
        {"the skin thickened", [](Ring& r) { r.skin->thickness = 0.3f; }},
    };
    for (const Case& c : cases) {
        Ring ring;
        const std::vector<Vector3> still = ring.Skin();
        ring.harness.Step(2);
        EXPECT_EQ(ring.Skin(), still) << "still frames changed the skin";
        c.change(ring);
        ring.harness.Step(1);
        EXPECT_NE(ring.Skin(), still) << c.what;
    }
}

}  // namespace
