/*
 * Writes small content folders to disk, runs CheckContent over them and compares the errors it
 * returns with exact expectations. A folder with many mistakes shows the order and wording of the
 * errors, and a correct one shows that none are made up. The project settings are tested by
 * loading project.json twice and asking for layers, tags and colliding pairs. The last test joins
 * the two ways of reading content: a value that the check reports as an error must load in a real
 * scene, clamped and with one warning. The fixture gives each test its own empty content root and
 * clears the hook log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/EngineSetup.h"
#include "engine/content/Content.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/ProjectSettings.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "tests/engine/content/ContentFixture.h"

namespace contenttest {
namespace {

using namespace engine;

using ContentCheckTest = ContentTest;

// Puts all the mistakes in one folder and checks it with a single call. templates/Broken is used
// by two scenes, yet its own error is expected once, while each scene gets a separate error at the
// place of use. No scene uses templates/deep/Typo, so its error shows that subfolders are searched
// for templates nobody refers to.
TEST_F(ContentCheckTest, ReportsEveryErrorOfEveryFileOnceSortedAndLeavesNothingBehind) {
    // "Lava" is the second name of the first ignored pair, which gives the pointer
    // /collisionMatrix/ignore/0/1. Layer 8 and the tag Player are valid and must add no error.
    Write("project.json", R"({"firstScene": "Menu", "layers": {"8": "Player"}, "tags": ["Player"],
                              "collisionMatrix": {"ignore": [["Player", "Lava"]]}})");
    Write("scenes/A.json", R"({"objects": [
      {"name": "X", "tag": "Boss", "components": [{"type": "Probe"}]},
      {"template": "templates/Broken"}]})");
    Write("scenes/B.json", R"({"objects": [{"template": "templates/Broken"},
      {"name": "Y", "components": [{"type": "Probe", "fields": {"blob": {"asset": "pic.unknownkind"}}}]}]})");
    Write("scenes/Good.json", R"({"objects": [{"template": "templates/Fine"}]})");
    // A file that is not JSON among the scenes must be passed over without an error.
    Write("scenes/notes.txt", "not content");
    Write("templates/Broken.json", R"({"name": "Broken", "layer": "Lava"})");
    Write("templates/Fine.json", R"({"name": "Fine", "components": [{"type": "Mover"}]})");
    Write("templates/deep/Typo.json", R"({"name": "T", "components": [{"type": "Movr"}]})");
    Write("resources/Bank.json", R"({"assetType": "SoundBank", "fields": {"volume": "loud"}})");
    // The asset has to exist, so that the error for B.json is about its extension and not about an
    // absent asset.
    Write("pic.unknownkind", "DATA");
    // Counted just before the check, so that a later difference can only come from objects the
    // check left alive.
    const std::size_t objectsBefore = Object::LiveCount();

    const std::vector<ContentError> errors = CheckContent(root().string());

    std::vector<std::string> lines;
    for (const ContentError& e : errors)
        lines.push_back(e.ToString());
    // ElementsAre compares order and length as well as text, so a repeated, extra or misplaced
    // error fails. Files come in byte order, which puts templates/Broken before templates/deep
    // because capitals sort before small letters, and the pointers are sorted within each file.
    EXPECT_THAT(
        lines, ::testing::ElementsAre(
                   "project.json: /collisionMatrix/ignore/0/1: unknown layer \"Lava\"",
                   "project.json: /firstScene: no scene \"Menu\" in scenes/",
                   "resources/Bank.json: /fields/volume: expected a number, got a string",
                   "scenes/A.json: /objects/0/tag: unknown tag \"Boss\" (tags are listed in "
                   "project.json)",
                   "scenes/A.json: /objects/1/template: template \"templates/Broken\" failed to "
                   "load",
                   "scenes/B.json: /objects/0/template: template \"templates/Broken\" failed to "
                   "load",
                   "scenes/B.json: /objects/1/components/0/fields/blob: no loader for .unknownkind",
                   "templates/Broken.json: /layer: unknown layer \"Lava\" (layers are named in "
                   "project.json)",
                   "templates/deep/Typo.json: /components/0/type: unknown component type "
                   "\"Movr\""));
    // Everything it built is gone again, and nothing woke up.
    EXPECT_EQ(Object::LiveCount(), objectsBefore);
    // Loaded templates are kept in the asset scene, so it has to be empty again after the check.
    EXPECT_EQ(SceneManager::assetScene().rootCount(), 0u);
    // Probe and Mover both write to the log when they wake, and the content above uses both.
    EXPECT_TRUE(HookLog().empty());
}

// The reference "F/Child" needs two things to resolve: the instance must answer to its new name F
// instead of Fine, and the child must come from the template. A check that looked at the scene
// text alone would report it as dangling.
TEST_F(ContentCheckTest, CleanContentHasNoErrors) {
    Write("scenes/Main.json", R"({"objects": [{"template": "templates/Fine", "name": "F"},
      {"name": "P", "components": [{"type": "Probe", "fields": {"bank": {"asset": "resources/Bank"},
                                                             "target": {"ref": "F/Child"}}}]}]})");
    Write("templates/Fine.json", R"({"name": "Fine", "children": [{"name": "Child"}]})");
    Write("resources/Bank.json", R"({"assetType": "SoundBank"})");
    const std::vector<ContentError> errors = CheckContent(root().string());
    EXPECT_TRUE(errors.empty()) << Lines(errors);
}

// Loads settings twice in one test, because the second load must also show that nothing of the
// first one is left.
TEST_F(ContentCheckTest, ProjectSettingsNameLayersTagsAndTheCollisionMatrix) {
    UseProject(R"({"firstScene": "MainMenu", "layers": {"8": "Player", "9": "Rope", "31": "Last"},
                   "tags": ["Player", "Enemy"],
                   "collisionMatrix": {"ignore": [["Player", "Rope"], ["Rope", "Rope"]]}})");
    EXPECT_EQ(ProjectSettings::firstScene(), "MainMenu");
    EXPECT_EQ(LayerMask::NameToLayer("Player"), 8);
    // Default and Water are not in the JSON above: they are built-in names and stay valid beside
    // the project's own. A name that nobody defines gives -1.
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
    EXPECT_EQ(LayerMask::NameToLayer("Lava"), -1);
    EXPECT_EQ(LayerMask::LayerToName(31), "Last");
    // The unknown name Lava adds no bit, so the mask is 256 | 512 = 768.
    EXPECT_EQ(LayerMask::GetMask({"Player", "Rope", "Lava"}), (1 << 8) | (1 << 9));
    EXPECT_TRUE(ProjectSettings::HasTag("Enemy"));
    // Untagged is accepted although the project does not list it.
    EXPECT_TRUE(ProjectSettings::HasTag("Untagged"));
    EXPECT_FALSE(ProjectSettings::HasTag("Boss"));

    struct Pair {
        int a;
        int b;
        bool collide;
    };
    // One ignored pair counts in both directions, so 8 with 9 and 9 with 8 are both off. Naming
    // Rope twice switches off Rope against itself, while Player against Player stays on.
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
    // Water was layer 4 and is now 11. In the JSON the key "11" comes before "4", so Water gets
    // its new number before Pond takes over the old one, and that must not count as a clash.
    EXPECT_EQ(LayerMask::NameToLayer("Water"), 11);
    EXPECT_EQ(LayerMask::NameToLayer("Pond"), 4);
    EXPECT_FALSE(ProjectSettings::HasTag("Enemy"));
    // This pair was ignored under the first settings.
    EXPECT_TRUE(ProjectSettings::LayersCollide(8, 9));
}

// Content the engine cannot run: `burrow check` refuses it; a run clamps it with one warning.
TEST_F(ContentCheckTest, ValuesBeyondTheEngineBudgetAreRefusedByCheckAndClampedAtLoad) {
    // The types registered by the fixture do not include ParticleSystem, which the particle cases
    // use.
    RegisterEngineTypes();
    struct Case {
        const char* what;
        const char* object;  // the one object of the scene
        // Expected twice: in the error from the check and in the warning printed by the load.
        const char* pointer;
        // The value the loaded object has instead.
        std::function<float(GameObject&)> read;
        // Compared exactly, which works because 10000, 0 and -1000 have exact float values.
        float clamped;
    };
    const auto particles = [](GameObject& go) { return go.GetComponent<ParticleSystem>(); };
    // The values probe different limits: 1e20 fits a float but no int, and 3e38 lies just below
    // the largest float. Negative rates and counts go to 0, but a scale keeps its sign, so -65536
    // becomes -1000. In the burst case the first entry is valid, so the pointer must name index 1.
    const Case cases[] = {
        {"a hundred million particles",
         R"({"name": "P", "components": [{"type": "ParticleSystem",
             "fields": {"maxParticles": 100000000}}]})",
         "/objects/0/components/0/fields/maxParticles",
         [&](GameObject& go) { return static_cast<float>(particles(go)->maxParticles()); }, 10000},
        {"a rate beyond any int",
         R"({"name": "P", "components": [{"type": "ParticleSystem",
             "fields": {"rateOverTime": 1e20}}]})",
         "/objects/0/components/0/fields/rateOverTime",
         [&](GameObject& go) { return particles(go)->rateOverTime(); }, 10000},
        {"the largest float rate",
         R"({"name": "P", "components": [{"type": "ParticleSystem",
             "fields": {"rateOverTime": 3e38}}]})",
         "/objects/0/components/0/fields/rateOverTime",
         [&](GameObject& go) { return particles(go)->rateOverTime(); }, 10000},
        {"a negative rate",
         R"({"name": "P", "components": [{"type": "ParticleSystem",
             "fields": {"rateOverTime": -1e30}}]})",
         "/objects/0/components/0/fields/rateOverTime",
         [&](GameObject& go) { return particles(go)->rateOverTime(); }, 0},
        {"a negative burst",
         R"({"name": "P", "components": [{"type": "ParticleSystem",
             "fields": {"bursts": [{"time": 0, "count": 5}, {"time": 1, "count": -5}]}}]})",
         "/objects/0/components/0/fields/bursts/1/count",
         [&](GameObject& go) { return static_cast<float>(particles(go)->bursts()[1].count); }, 0},
        {"a scale physics cannot handle",
         R"({"name": "P", "transform": {"scale": [1, -65536, 1]}})", "/objects/0/transform/scale/1",
         [](GameObject& go) { return go.transform().localScale().y; }, -1000},
    };
    // Numbers the scenes S0, S1 and so on, so each case loads under a name of its own.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string scene = "S" + std::to_string(index++);
        const std::string file = "scenes/" + scene + ".json";
        Write(file, std::string(R"({"objects": [)") + c.object + "]}");

        const std::vector<ContentError> errors = CheckContent(root().string());
        // Has to stop the test on failure, because the next lines read errors[0].
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors.size());
        EXPECT_EQ(errors[0].file, file);
        EXPECT_EQ(errors[0].pointer, c.pointer);
        EXPECT_THAT(errors[0].message, ::testing::HasSubstr("clamped to"));

        // The capture ends before the result of the load is asserted, so a failed load cannot
        // leave stderr redirected, and its output can be shown in the failure message.
        testing::internal::CaptureStderr();
        const bool loaded = SceneManager::LoadSceneNow(scene);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(loaded) << err;
        // One line break means one line, so any further output from the load would fail the case.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_THAT(err, ::testing::HasSubstr("warning: " + file + ": " + c.pointer + ": "));
        GameObject* go = SceneManager::GetActiveScene().GetRootGameObjects()[0];
        EXPECT_EQ(c.read(*go), c.clamped);
        // CheckContent reads the whole folder. If this scene stayed, the next case would get two
        // errors where exactly one is expected.
        std::filesystem::remove(root() / file);
    }
}

}  // namespace
}  // namespace contenttest
