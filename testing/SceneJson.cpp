/*
 * Generates scene text of any size for loading, along with the component types that the text
 * names. MakeSceneJson registers the types first, then builds the objects in one array and prints
 * it. The field names in each Reflect have to match the keys written there.
 */
#include "testing/SceneJson.h"

#include <nlohmann/json.hpp>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace testkit {

namespace {

// Data of a moving object, as a level's props carry it.
class SceneJsonMover final : public engine::Behaviour {
public:
    float speed = 1.0f;
    engine::Vector3 axis{0.0f, 1.0f, 0.0f};
    engine::Color tint = engine::Color::White();

    static void Reflect(engine::TypeBuilder<SceneJsonMover>& t) {
        t.Field("speed", &SceneJsonMover::speed)
            .Field("axis", &SceneJsonMover::axis)
            .Field("tint", &SceneJsonMover::tint);
    }
};

// A link to another object of the scene.
class SceneJsonLink final : public engine::Component {
public:
    engine::Ref<engine::GameObject> previous;
    int order = 0;

    static void Reflect(engine::TypeBuilder<SceneJsonLink>& t) {
        t.Field("previous", &SceneJsonLink::previous).Field("order", &SceneJsonLink::order);
    }
};

}  // namespace

void RegisterSceneJsonTypes() {
    // Both types are registered together, so finding the first one means the second is there too.
    if (engine::TypeRegistry::Find("SceneJsonMover") != nullptr) return;
    engine::TypeRegistry::Component<SceneJsonMover>("SceneJsonMover");
    engine::TypeRegistry::Component<SceneJsonLink>("SceneJsonLink");
}

std::string MakeSceneJson(int objects) {
    RegisterSceneJsonTypes();
    nlohmann::json roots = nlohmann::json::array();
    for (int i = 0; i < objects; ++i) {
        // The index drives the values, so objects differ but every run gives the same text: object
        // 4 sits at (2, 1, 0), turned by 4 about Z, with speed 1.04.
        const float f = static_cast<float>(i);
        nlohmann::json previous = nullptr;
        // The objects are all roots, so the name alone is the path; object 4 refers to "Object3".
        if (i > 0) previous = {{"ref", "Object" + std::to_string(i - 1)}};
        roots.push_back({
            {"name", "Object" + std::to_string(i)},
            {"transform",
             {{"position", {f * 0.5f, f * 0.25f, 0.0f}}, {"rotation", {0.0f, 0.0f, f}}}},
            {"components",
             {{{"type", "SceneJsonMover"},
               {"fields",
                {{"speed", 1.0f + f * 0.01f},
                 {"axis", {0.0f, 0.0f, 1.0f}},
                 {"tint", {1.0f, 0.5f, 0.25f, 1.0f}}}}},
              {{"type", "SceneJsonLink"}, {"fields", {{"previous", previous}, {"order", i}}}}}},
        });
    }
    // Indented by one space per level, so the text has line breaks as a hand-edited file would.
    return nlohmann::json{{"objects", roots}}.dump(1);
}

}  // namespace testkit
