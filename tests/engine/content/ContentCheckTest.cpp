#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/ContentCheck.h"
#include "engine/content/ProjectSettings.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "tests/engine/content/ContentFixture.h"

namespace contenttest {
namespace {

using namespace engine;

using ContentCheckTest = ContentTest;

TEST_F(ContentCheckTest, ReportsEveryErrorOfEveryFileOnceSortedAndLeavesNothingBehind) {
    Write("project.json", R"({"firstScene": "Menu", "layers": {"8": "Player"}, "tags": ["Player"],
                              "collisionMatrix": {"ignore": [["Player", "Lava"]]}})");
    Write("scenes/A.json", R"({"objects": [
      {"name": "X", "tag": "Boss", "components": [{"type": "Probe"}]},
      {"template": "templates/Broken"}]})");
    Write("scenes/B.json", R"({"objects": [{"template": "templates/Broken"},
      {"name": "Y", "components": [{"type": "Probe", "fields": {"blob": {"asset": "pic.png"}}}]}]})");
    Write("scenes/Good.json", R"({"objects": [{"template": "templates/Fine"}]})");
    Write("scenes/notes.txt", "not content");
    Write("templates/Broken.json", R"({"name": "Broken", "layer": "Lava"})");
    Write("templates/Fine.json", R"({"name": "Fine", "components": [{"type": "Mover"}]})");
    Write("templates/deep/Typo.json", R"({"name": "T", "components": [{"type": "Movr"}]})");
    Write("resources/Bank.json", R"({"assetType": "SoundBank", "fields": {"volume": "loud"}})");
    Write("pic.png", "PNG");
    const std::size_t objectsBefore = Object::LiveCount();

    const std::vector<ContentError> errors = CheckContent(root().string());

    std::vector<std::string> lines;
    for (const ContentError& e : errors)
        lines.push_back(e.ToString());
    EXPECT_THAT(lines,
                ::testing::ElementsAre(
                    "project.json: /collisionMatrix/ignore/0/1: unknown layer \"Lava\"",
                    "project.json: /firstScene: no scene \"Menu\" in scenes/",
                    "resources/Bank.json: /fields/volume: expected a number, got a string",
                    "scenes/A.json: /objects/0/tag: unknown tag \"Boss\" (tags are listed in "
                    "project.json)",
                    "scenes/A.json: /objects/1/template: template \"templates/Broken\" failed to "
                    "load",
                    "scenes/B.json: /objects/0/template: template \"templates/Broken\" failed to "
                    "load",
                    "scenes/B.json: /objects/1/components/0/fields/blob: no loader for .png",
                    "templates/Broken.json: /layer: unknown layer \"Lava\" (layers are named in "
                    "project.json)",
                    "templates/deep/Typo.json: /components/0/type: unknown component type "
                    "\"Movr\""));
    // Everything it built is gone again, and nothing woke up.
    EXPECT_EQ(Object::LiveCount(), objectsBefore);
    EXPECT_EQ(SceneManager::assetScene().rootCount(), 0u);
    EXPECT_TRUE(HookLog().empty());
}

TEST_F(ContentCheckTest, CleanContentHasNoErrors) {
    Write("scenes/Main.json", R"({"objects": [{"template": "templates/Fine", "name": "F"},
      {"name": "P", "components": [{"type": "Probe", "fields": {"bank": {"asset": "resources/Bank"},
                                                             "target": {"ref": "F/Child"}}}]}]})");
    Write("templates/Fine.json", R"({"name": "Fine", "children": [{"name": "Child"}]})");
    Write("resources/Bank.json", R"({"assetType": "SoundBank"})");
    const std::vector<ContentError> errors = CheckContent(root().string());
    EXPECT_TRUE(errors.empty()) << Lines(errors);
}

TEST_F(ContentCheckTest, ProjectSettingsNameLayersTagsAndTheCollisionMatrix) {
    UseProject(R"({"firstScene": "MainMenu", "layers": {"8": "Player", "9": "Rope", "31": "Last"},
                   "tags": ["Player", "Enemy"],
                   "collisionMatrix": {"ignore": [["Player", "Rope"], ["Rope", "Rope"]]}})");
    EXPECT_EQ(ProjectSettings::firstScene(), "MainMenu");
    EXPECT_EQ(LayerMask::NameToLayer("Player"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
    EXPECT_EQ(LayerMask::NameToLayer("Lava"), -1);
    EXPECT_EQ(LayerMask::LayerToName(31), "Last");
    EXPECT_EQ(LayerMask::GetMask({"Player", "Rope", "Lava"}), (1 << 8) | (1 << 9));
    EXPECT_TRUE(ProjectSettings::HasTag("Enemy"));
    EXPECT_TRUE(ProjectSettings::HasTag("Untagged"));
    EXPECT_FALSE(ProjectSettings::HasTag("Boss"));

    struct Pair {
        int a;
        int b;
        bool collide;
    };
    const Pair pairs[] = {{8, 9, false}, {9, 8, false}, {9, 9, false},
                          {8, 8, true},  {0, 9, true},  {0, 0, true}};
    for (const Pair& p : pairs) {
        EXPECT_EQ(ProjectSettings::LayersCollide(p.a, p.b), p.collide) << p.a << " " << p.b;
    }

    // Loading again replaces everything: no layer, tag or ignored pair carries over.
    // A built-in name may move once its layer is renamed, whatever the order of the keys.
    UseProject(R"({"layers": {"10": "Glass", "11": "Water", "4": "Pond"}})");
    EXPECT_EQ(LayerMask::NameToLayer("Player"), -1);
    EXPECT_EQ(LayerMask::NameToLayer("Glass"), 10);
    EXPECT_EQ(LayerMask::NameToLayer("Water"), 11);
    EXPECT_EQ(LayerMask::NameToLayer("Pond"), 4);
    EXPECT_FALSE(ProjectSettings::HasTag("Enemy"));
    EXPECT_TRUE(ProjectSettings::LayersCollide(8, 9));
}

}  // namespace
}  // namespace contenttest
