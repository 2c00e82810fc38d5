/*
 * Loads scenes, templates and assets from JSON written to a temporary folder, and checks the
 * objects that come out as well as the errors for content that cannot load. A test writes its
 * files, loads through SceneManager::LoadSceneNow or LoadSceneInto, and then reads the scene or
 * the list of errors. Single mistakes are rows of a table built by ErrorCases, and
 * ContentErrorTest runs each row as a test of its own. Project settings must be loaded before a
 * scene that uses the layer or tag names they define. Which hooks ran is read from the shared
 * HookLog.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/content/AssetCache.h"
#include "engine/content/Content.h"
#include "engine/content/JsonAccess.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "testing/SceneJson.h"
#include "tests/engine/content/ContentFixture.h"

namespace contenttest {
namespace {

using namespace engine;
using ::testing::HasSubstr;

// The layer Lava and the tag Boss are absent on purpose of the error cases: adding either here
// would make the cases that expect them to be unknown fail.
const char* kProject = R"({
  "firstScene": "Main",
  "layers": {"8": "Player", "9": "Rope"},
  "tags": ["Player", "Enemy"]
})";

// Looks at roots only, not at children, and returns the first match. The result is nullptr when no
// root has the name, so tests that go on to use it rely on the scene having loaded.
GameObject* RootNamed(Scene& scene, const std::string& name) {
    for (GameObject* g : scene.GetRootGameObjects()) {
        if (g->name() == name) return g;
    }
    return nullptr;
}

// True when some object of the scene's trees has this name.
bool AnyObjectNamed(const Scene& scene, const std::string& name) {
    // This vector is the test's own copy of the roots, used as the stack of a depth-first walk, so
    // popping from it does not change the scene. Children are pushed whether or not they are
    // active.
    std::vector<GameObject*> stack = scene.GetRootGameObjects();
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (g->name() == name) return true;
        for (std::size_t i = 0; i < g->transform().childCount(); ++i) {
            stack.push_back(&g->transform().GetChild(i).gameObject());
        }
    }
    return false;
}

using ContentLoadTest = ContentTest;

// One scene that uses every kind of field Probe registers except asset references to a blob or a
// template, which have tests of their own further down. References point backwards to Ball, down
// to its child and to the Probe object itself.
TEST_F(ContentLoadTest, SceneLoadsNestedObjectsFieldsOfEveryKindAndPathReferences) {
    // Must come before the load, because the scene gives its layer and tag by name and "Player"
    // only becomes layer 8 through these settings.
    UseProject(kProject);
    Write("resources/Bank.json",
          R"({"assetType": "SoundBank", "fields": {"names": ["pop", "fizz"], "volume": 0.5}})");
    // Some values can be written in two ways, and both appear here. A layer is a name on Ball and
    // a number on Probe. A rotation has three numbers, Euler degrees, on Ball's transform and
    // four, a quaternion as x, y, z, w, in the field rot. A reference path starts at the name of a
    // root object, and "index" picks one of several components of the same type, counted from 0.
    Write("scenes/Main.json", R"({"objects": [
      {"name": "Ball", "tag": "Player", "layer": "Player",
       "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
       "components": [{"type": "Mover", "fields": {"speed": 4}}],
       "children": [{"name": "Mouth", "active": false,
                     "components": [{"type": "Sphere", "fields": {"radius": 0.25}},
                                    {"type": "Sphere"}]}]},
      {"name": "Probe", "layer": 9, "components": [{"type": "Probe", "enabled": false, "fields": {
         "flag": true, "count": -3, "speed": 1.5, "precise": 0.125, "label": "hi",
         "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4],
         "rot": [0, 0, 0.70710678, 0.70710678], "tint": [1, 0.5, 0], "mood": "Angry",
         "skin": {"name": "gold", "tint": [1, 1, 0, 0.5], "prices": [10, 20],
                  "model": {"ref": "Ball/Mouth"}},
         "skins": [{"name": "a"}, {"name": "b", "prices": [3]}],
         "weights": [0.5, 1], "switches": [true, false, true], "mask": ["Default", "Player"],
         "target": {"ref": "Ball"}, "anchor": {"ref": "Ball/Mouth"}, "mover": {"ref": "Ball"},
         "sphere": {"ref": "Ball/Mouth", "index": 1},
         "targets": [{"ref": "Ball"}, null, {"ref": "Probe"}],
         "bank": {"asset": "resources/Bank"}}}]}
    ]})");

    ASSERT_TRUE(SceneManager::LoadSceneNow("Main"));
    Scene& scene = SceneManager::GetActiveScene();
    GameObject* ball = RootNamed(scene, "Ball");
    GameObject* probeObject = RootNamed(scene, "Probe");
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(probeObject, nullptr);
    // Mouth is inactive, and Find still has to return it.
    GameObject& mouth = ball->transform().Find("Mouth")->gameObject();

    EXPECT_EQ(ball->tag(), "Player");
    EXPECT_EQ(ball->layer(), 8);
    EXPECT_EQ(probeObject->layer(), 9);
    EXPECT_TRUE(ball->activeInHierarchy());
    // Only the child was written as inactive, so its parent above must stay active.
    EXPECT_FALSE(mouth.activeSelf());
    EXPECT_EQ(ball->transform().localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(ball->transform().localScale(), Vector3(2, 2, 2));
    // Euler degrees: a quarter turn about Y takes Forward to Right.
    const Vector3 forward = ball->transform().rotation() * Vector3::Forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(ball->GetComponent<Mover>()->speed, 4.0f);
    const std::vector<Sphere*> spheres = mouth.GetComponents<Sphere>();
    ASSERT_EQ(spheres.size(), 2u);
    EXPECT_FLOAT_EQ(spheres[0]->radius, 0.25f);
    // The second Sphere has no "fields" at all and keeps the radius of its initialiser, 0.5. Being
    // second also makes it the target of the reference with index 1.
    EXPECT_FLOAT_EQ(spheres[1]->radius, 0.5f);

    const Probe* p = probeObject->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->enabled());
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -3);
    EXPECT_FLOAT_EQ(p->speed, 1.5f);
    EXPECT_DOUBLE_EQ(p->precise, 0.125);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->v2, Vector2(1, 2));
    EXPECT_EQ(p->v3, Vector3(1, 2, 3));
    EXPECT_EQ(p->v4, Vector4(1, 2, 3, 4));
    // Half of 90 degrees has sine and cosine 0.70710678, so the four numbers are a quarter turn
    // about Z. The comparison is approximate because the written digits are rounded.
    EXPECT_TRUE(Quaternion::Approximately(p->rot, Quaternion::AngleAxis(90, Vector3::Forward())));
    // Three colour numbers leave alpha at 1, while the skin's tint below gives a fourth, 0.5.
    EXPECT_EQ(p->tint, Color(1, 0.5f, 0, 1));
    EXPECT_EQ(p->mood, Mood::Angry);
    EXPECT_EQ(p->skin.name, "gold");
    EXPECT_EQ(p->skin.tint, Color(1, 1, 0, 0.5f));
    EXPECT_EQ(p->skin.prices, (std::vector<int>{10, 20}));
    // The reference sits inside a struct field, so references have to be resolved in nested values
    // too, not only in the fields of the component.
    EXPECT_EQ(p->skin.model.get(), &mouth);
    ASSERT_EQ(p->skins.size(), 2u);
    EXPECT_EQ(p->skins[0].name, "a");
    // The first skin names no prices. It must get its own empty list and nothing from the element
    // after it.
    EXPECT_TRUE(p->skins[0].prices.empty());
    EXPECT_EQ(p->skins[1].prices, (std::vector<int>{3}));
    EXPECT_EQ(p->weights, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(p->switches, (std::vector<bool>{true, false, true}));
    // Default is layer 0 and Player is layer 8, so the mask is 1 + 256 = 257.
    EXPECT_EQ(p->mask.value, (1 << 0) | (1 << 8));
    EXPECT_EQ(p->target.get(), ball);
    // The type of the field decides what a path yields: the same kind of path gives a Transform
    // here, a Mover in the next line and a GameObject in the line before.
    EXPECT_EQ(p->anchor.get(), &mouth.transform());
    EXPECT_EQ(p->mover.get(), ball->GetComponent<Mover>());
    EXPECT_EQ(p->sphere.get(), spheres[1]);
    ASSERT_EQ(p->targets.size(), 3u);
    EXPECT_EQ(p->targets[0].get(), ball);
    // A null in a list of references keeps its place as an empty reference. Dropping it would
    // shift the Probe entry from index 2 to 1.
    EXPECT_EQ(p->targets[1].get(), nullptr);
    EXPECT_EQ(p->targets[2].get(), probeObject);
    ASSERT_NE(p->bank.get(), nullptr);
    EXPECT_FLOAT_EQ(p->bank->volume, 0.5f);
    EXPECT_EQ(p->bank->names, (std::vector<std::string>{"pop", "fizz"}));
}

// Sets a single field and compares others with a Probe made by plain construction, so the expected
// values follow the member initialisers if those change.
TEST_F(ContentLoadTest, OmittedFieldsKeepTheMemberInitialisers) {
    Write("scenes/Main.json", R"({"objects": [
      {"name": "A", "components": [{"type": "Probe", "fields": {"label": "set"}}]}]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Main"));
    const Probe* p = RootNamed(SceneManager::GetActiveScene(), "A")->GetComponent<Probe>();
    // Never attached to an object: it only supplies the values a new Probe starts with.
    const Probe fresh;
    EXPECT_EQ(p->label, "set");
    EXPECT_EQ(p->count, fresh.count);
    EXPECT_FLOAT_EQ(p->speed, fresh.speed);
    EXPECT_EQ(p->v2, fresh.v2);
    EXPECT_EQ(p->tint, fresh.tint);
    EXPECT_EQ(p->mask, fresh.mask);
    EXPECT_EQ(p->skin.name, fresh.skin.name);
    // Leaving out "enabled" means the component is on.
    EXPECT_TRUE(p->enabled());

    // The registry reports the same defaults, as JSON, for tools and messages.
    const TypeInfo* info = TypeRegistry::Find("Probe");
    ASSERT_NE(info, nullptr);
    // This number is written out, unlike the comparisons above, so changing the initialiser of
    // count means changing it here as well.
    EXPECT_EQ(info->FindField("count")->defaultValue, 7);
    EXPECT_EQ(info->FindField("v2")->defaultValue, nlohmann::json::parse("[0.5, 0.5]"));
    // An empty reference is written as JSON null.
    EXPECT_EQ(info->FindField("target")->defaultValue, nullptr);
    // Names of compound types are put together from the registered names, here Skin and Mover,
    // without their namespaces.
    EXPECT_EQ(info->FindField("skins")->typeName(), "vector<Skin>");
    EXPECT_EQ(info->FindField("mover")->typeName(), "Ref<Mover>");
}

// Creates two instances of one template, one with overrides and an extra child and one without, so
// that a change leaking from one copy to the other or back into the template would show.
TEST_F(ContentLoadTest, TemplateInstanceTakesOverridesExtraPartsAndKeepsItsOwnReferences) {
    // Inside a template a reference path starts below the template's root: "Mouth" means the child
    // of Enemy. In a scene the path starts with the name of a root, as in "Boss/Mouth".
    Write("templates/Enemy.json", R"({"name": "Enemy",
      "components": [{"type": "Mover", "fields": {"speed": 3, "follow": {"ref": "Mouth"}}}],
      "children": [{"name": "Mouth", "components": [{"type": "Sphere", "fields": {"radius": 1}}]},
                   {"name": "Eye"}]})");
    // An override with an empty path applies to the instance's root, and one with a "component"
    // key changes that component instead of the object. The first instance is renamed to Boss by
    // an override, and Hunter refers to it by that new name, so paths must be resolved after the
    // overrides are applied.
    Write("scenes/Main.json", R"({"objects": [
      {"template": "templates/Enemy", "transform": {"position": [5, 0, 0]},
       "overrides": [{"path": "Mouth", "component": "Sphere", "fields": {"radius": 0.5}},
                     {"path": "Eye", "active": false},
                     {"path": "", "name": "Boss"},
                     {"path": "", "component": "Mover", "enabled": false}],
       "children": [{"name": "Hat", "components": [{"type": "Sphere", "fields": {"radius": 2}}]}]},
      {"template": "templates/Enemy"},
      {"name": "Hunter", "components": [{"type": "Mover", "fields": {"follow": {"ref": "Boss/Mouth"}}}]}
    ]})");

    ASSERT_TRUE(SceneManager::LoadSceneNow("Main"));
    Scene& scene = SceneManager::GetActiveScene();
    GameObject* boss = RootNamed(scene, "Boss");
    // Only the second instance still has the template's name, because the first one became Boss.
    GameObject* plain = RootNamed(scene, "Enemy");
    GameObject* hunter = RootNamed(scene, "Hunter");
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(hunter, nullptr);

    GameObject& bossMouth = boss->transform().Find("Mouth")->gameObject();
    GameObject& plainMouth = plain->transform().Find("Mouth")->gameObject();
    EXPECT_EQ(boss->transform().localPosition(), Vector3(5, 0, 0));
    EXPECT_FLOAT_EQ(bossMouth.GetComponent<Sphere>()->radius, 0.5f);
    EXPECT_FALSE(boss->transform().Find("Eye")->gameObject().activeSelf());
    // The override switches off the Mover alone. Its speed, checked below, still comes from the
    // template.
    EXPECT_FALSE(boss->GetComponent<Mover>()->enabled());
    Transform* hat = boss->transform().Find("Hat");
    ASSERT_NE(hat, nullptr);
    EXPECT_FLOAT_EQ(hat->gameObject().GetComponent<Sphere>()->radius, 2.0f);
    // Template fields came along, and the template's inner reference points into each copy.
    EXPECT_FLOAT_EQ(boss->GetComponent<Mover>()->speed, 3.0f);
    // Each copy must follow its own Mouth. Copying the pointer unchanged would leave both Movers
    // following the Mouth of the cached template.
    EXPECT_EQ(boss->GetComponent<Mover>()->follow.get(), &bossMouth);
    EXPECT_EQ(plain->GetComponent<Mover>()->follow.get(), &plainMouth);
    // The plain instance was not touched by the other one's overrides.
    EXPECT_FLOAT_EQ(plainMouth.GetComponent<Sphere>()->radius, 1.0f);
    EXPECT_TRUE(plain->transform().Find("Eye")->gameObject().activeSelf());
    EXPECT_EQ(plain->transform().Find("Hat"), nullptr);
    // A scene object reaches into an instance's child by path.
    EXPECT_EQ(hunter->GetComponent<Mover>()->follow.get(), &bossMouth);

    // The cached template stays as it was written, inactive in the asset scene.
    AssetCache::Entry* cached = Content::cache().Find("templates/Enemy");
    // The cache is keyed by the path as content writes it, without the .json extension.
    ASSERT_NE(cached, nullptr);
    // An entry holds its asset as a plain Object, so the cast also confirms that a template is
    // cached as a GameObject.
    auto* original = dynamic_cast<GameObject*>(cached->object.get());
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->scene(), &SceneManager::assetScene());
    EXPECT_FALSE(original->activeInHierarchy());
    EXPECT_FLOAT_EQ(
        original->transform().Find("Mouth")->gameObject().GetComponent<Sphere>()->radius, 1.0f);
}

// Both fields name the same asset, and the type of the field decides the result: the template's
// root for a GameObject reference, the Mover on that root for a Mover reference.
TEST_F(ContentLoadTest, TemplateAssetReferenceGivesTheCachedRootOrItsComponent) {
    Write("templates/Bullet.json",
          R"({"name": "Bullet", "components": [{"type": "Mover", "fields": {"speed": 30}}]})");
    Write("scenes/Main.json", R"({"objects": [
      {"name": "Gun", "components": [
        {"type": "Probe", "fields": {"prefab": {"asset": "templates/Bullet"},
                                     "mover": {"asset": "templates/Bullet"}}}]}]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Main"));
    const Probe* p = RootNamed(SceneManager::GetActiveScene(), "Gun")->GetComponent<Probe>();
    ASSERT_NE(p->prefab.get(), nullptr);
    // An asset reference yields the cached template itself and creates no instance in the loaded
    // scene.
    EXPECT_EQ(p->prefab->scene(), &SceneManager::assetScene());
    // The two references must meet in one object. Separate loads of the template for each field
    // would give different pointers.
    EXPECT_EQ(p->mover.get(), p->prefab->GetComponent<Mover>());
    EXPECT_FLOAT_EQ(p->mover->speed, 30.0f);
    // Nothing in the asset scene ran a hook.
    EXPECT_THAT(HookLog(), ::testing::Not(::testing::Contains("Bullet.Awake")));
}

// Two objects name the same file. Equal pointers show that the second use took the cached object,
// since a second run of the loader would have made another Blob.
TEST_F(ContentLoadTest, BinaryAssetsLoadOnceThroughTheLoaderOfTheirExtension) {
    Write("data/one.blob", "BLOBhello");
    Write("scenes/Main.json", R"({"objects": [
      {"name": "A", "components": [{"type": "Probe", "fields": {"blob": {"asset": "data/one.blob"}}}]},
      {"name": "B", "components": [{"type": "Probe", "fields": {"blob": {"asset": "data/one.blob"}}}]}
    ]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Main"));
    Scene& scene = SceneManager::GetActiveScene();
    const Probe* a = RootNamed(scene, "A")->GetComponent<Probe>();
    const Probe* b = RootNamed(scene, "B")->GetComponent<Probe>();
    ASSERT_NE(a->blob.get(), nullptr);
    // The loader strips the four-character marker, so only the text after BLOB is left.
    EXPECT_EQ(a->blob->bytes, "hello");
    EXPECT_EQ(a->blob.get(), b->blob.get());
}

// ---- errors --------------------------------------------------------------------------------

struct ErrorCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // Maps a path below the content root to the text of the file. All of them are written before
    // the load.
    std::map<std::string, std::string> files;
    // Extra setup (symbolic links), given the content root.
    std::function<void(const std::filesystem::path&)> setup;
    // Where the error is expected, which is not always the scene: a mistake inside a template is
    // reported under the template's own path.
    const char* file;
    // A plain pointer that owns nothing, so it must refer to a literal or to a string that lives
    // as long as the tests.
    const char* pointer;
    // Only a part of the message has to match, so a case can leave out wording that it does not
    // care about.
    const char* message;
};

// Names a failing case by its name rather than its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// Wraps one object as the only entry of a scene, so the expected pointers in the table start with
// /objects/0.
std::string Scene1(const std::string& object) {
    return R"({"objects": [)" + object + "]}";
}

// The pointer of the first array nested one level too deep: "/0" 256 times.
const std::string& DeepPointer() {
    // Static because a case stores the result of c_str() and reads it long after ErrorCases has
    // returned. A local string would be gone by then.
    static const std::string pointer = [] {
        std::string p;
        // The outermost array has the empty pointer and each level adds "/0". With 256 levels
        // allowed, the first one refused is level 257, whose pointer has 256 parts.
        for (int i = 0; i < 256; ++i)
            p += "/0";
        return p;
    }();
    return pointer;
}

// One row per mistake, with the files that cause it and the one error that must be among those
// reported. Each row loads the scene S, so its files include scenes/S.json unless the absence of
// that scene is the point. A row may cause further errors, such as the scene's own complaint about
// a template that failed, and these need not be listed.
std::vector<ErrorCase> ErrorCases() {
    return {
        // The parser's own words follow the prefix.
        {"BadJson",
         {{"scenes/S.json", R"({"objects": [)"}},
         nullptr,
         "scenes/S.json",
         "",
         "bad JSON: "},
        {"MissingScene", {}, nullptr, "scenes/S.json", "", "missing file"},
        // Numbers beyond the range of a double fail the file at the value, naming it.
        {"NumberBeyondDouble",
         {{"scenes/S.json",
           Scene1(
               R"({"name": "A", "components": [{"type": "Mover", "fields": {"speed": 1e309}}]})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/0/fields/speed",
         "bad JSON: number overflow parsing '1e309'"},
        {"NegativeNumberBeyondDouble",
         {{"scenes/S.json", Scene1(R"({"name": "A", "transform": {"position": [0, -1e400, 0]}})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/transform/position/1",
         "bad JSON: number overflow parsing '-1e400'"},
        {"IntegerOf401Digits",
         {{"scenes/S.json", Scene1(R"({"name": "A", "layer": )" + std::string(401, '7') + "}")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/layer",
         "bad JSON: number overflow parsing '777"},
        {"OverflowInATemplate",
         {{"scenes/S.json", Scene1(R"({"template": "templates/T"})")},
          {"templates/T.json", R"({"name": "T", "children": [{"name": "C", "active": 1e309}]})"}},
         nullptr,
         "templates/T.json",
         "/children/0/active",
         "bad JSON: number overflow"},
        // Nesting that would exhaust the loader's stack is refused by the parser.
        {"NestedTooDeep",
         {{"scenes/S.json", std::string(100000, '[') + std::string(100000, ']')}},
         nullptr,
         "scenes/S.json",
         DeepPointer().c_str(),
         "bad JSON: nested deeper than 256 arrays and objects"},
        {"UnknownComponentType",
         {{"scenes/S.json", Scene1(R"({"name": "A", "components": [{"type": "Foo"}]})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/0/type",
         "unknown component type \"Foo\""},
        {"AbstractComponentType",
         {{"scenes/S.json", Scene1(R"({"name": "A", "components": [{"type": "Walker"}]})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/0/type",
         "abstract"},
        {"UnknownField",
         {{"scenes/S.json",
           Scene1(R"({"name": "A", "components": [{"type": "Mover", "fields": {"sped": 1}}]})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/0/fields/sped",
         "unknown field \"sped\" on Mover"},
        // Keys are escaped in pointers: '/' as ~1 and '~' as ~0.
        {"UnknownFieldWithASlash",
         {{"scenes/S.json", Scene1(R"({"name": "A", "components": [
             {"type": "Mover", "fields": {"a/b~c": 1}}]})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/0/fields/a~1b~0c",
         "unknown field \"a/b~c\" on Mover"},
        {"WrongFieldType",
         {{"scenes/S.json", Scene1(R"({"name": "A", "components": [
             {"type": "Sphere"}, {"type": "Mover", "fields": {"speed": "fast"}}]})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/1/fields/speed",
         "expected a number, got a string"},
        {"WrongElementType",
         {{"scenes/S.json", Scene1(R"({"name": "A", "components": [
             {"type": "Probe", "fields": {"skins": [{"name": "a"}, {"prices": [1, "x"]}]}}]})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/0/fields/skins/1/prices/1",
         "expected an integer, got a string"},
        {"UnknownEnumerator",
         {{"scenes/S.json", Scene1(R"({"name": "A", "components": [
             {"type": "Probe", "fields": {"mood": "Sleepy"}}]})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/0/fields/mood",
         "unknown Mood \"Sleepy\""},
        {"DanglingObjectReference",
         {{"scenes/S.json", Scene1(R"({"name": "A", "components": [
             {"type": "Mover", "fields": {"follow": {"ref": "A/Nobody"}}}]})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/0/fields/follow",
         "dangling reference: no object at path \"A/Nobody\""},
        {"MissingComponentOnReferencedObject",
         {{"scenes/S.json", Scene1(R"({"name": "A", "components": [
             {"type": "Probe", "fields": {"mover": {"ref": "A"}}}]})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/0/fields/mover",
         "dangling reference: no Mover on \"A\""},
        {"AssetPathWithDotDot",
         {{"scenes/S.json", Scene1(R"({"name": "A", "components": [
             {"type": "Probe", "fields": {"bank": {"asset": "resources/../../Bank"}}}]})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/0/fields/bank",
         "asset path must be relative and stay inside content/: \"resources/../../Bank\""},
        {"AbsoluteAssetPath",
         {{"scenes/S.json", Scene1(R"({"name": "A", "components": [
             {"type": "Probe", "fields": {"blob": {"asset": "/etc/passwd.blob"}}}]})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/0/fields/blob",
         "asset path must be relative and stay inside content/: \"/etc/passwd.blob\""},
        {"SymlinkOutOfTheRoot",
         {{"scenes/S.json", Scene1(R"({"template": "templates/Out"})")},
          {"../outside/Out.json", R"({"name": "Out"})"}},
         [](const std::filesystem::path& root) {
             // This case writes no file under templates/, so the folder has to be made before a
             // link can be placed in it.
             std::filesystem::create_directories(root / "templates");
             // The path "templates/Out" is relative and has no "..", so its text alone gives no
             // reason to refuse it. Only following the link shows that the target lies outside the
             // content root.
             std::filesystem::create_symlink(root / "../outside/Out.json",
                                             root / "templates/Out.json");
         },
         "scenes/S.json",
         "/objects/0/template",
         "asset path must be relative and stay inside content/: \"templates/Out\""},
        {"MissingTemplate",
         {{"scenes/S.json", Scene1(R"({"template": "templates/Nope"})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/template",
         "missing template \"templates/Nope\""},
        {"MissingAsset",
         {{"scenes/S.json", Scene1(R"({"name": "A", "components": [
             {"type": "Probe", "fields": {"bank": {"asset": "resources/Nope"}}}]})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/0/fields/bank",
         "missing asset \"resources/Nope\""},
        // An extension no part of the engine or the tests registers a loader for, so that the
        // case holds whatever ran before it in the process.
        {"NoLoaderForExtension",
         {{"scenes/S.json", Scene1(R"({"name": "A", "components": [
             {"type": "Probe", "fields": {"blob": {"asset": "ball.unknownkind"}}}]})")},
          {"ball.unknownkind", "DATA"}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/0/fields/blob",
         "no loader for .unknownkind"},
        {"LoaderRefusesTheFile",
         {{"scenes/S.json", Scene1(R"({"name": "A", "components": [
             {"type": "Probe", "fields": {"blob": {"asset": "bad.blob"}}}]})")},
          {"bad.blob", "JUNK"}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/0/fields/blob",
         "cannot load \"bad.blob\": not a blob"},
        {"AssetOfTheWrongType",
         {{"scenes/S.json", Scene1(R"({"name": "A", "components": [
             {"type": "Probe", "fields": {"bank": {"asset": "templates/T"}}}]})")},
          {"templates/T.json", R"({"name": "T"})"}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/0/fields/bank",
         "\"templates/T\" is a template, not a SoundBank"},
        {"TemplateCycle",
         {{"scenes/S.json", Scene1(R"({"template": "templates/A"})")},
          {"templates/A.json", R"({"name": "A", "children": [{"template": "templates/B"}]})"},
          {"templates/B.json", R"({"name": "B", "children": [{"template": "templates/A"}]})"}},
         nullptr,
         "templates/B.json",
         "/children/0/template",
         "template cycle: templates/A -> templates/B -> templates/A"},
        {"ErrorInsideATemplateNamesTheTemplate",
         {{"scenes/S.json", Scene1(R"({"template": "templates/T"})")},
          {"templates/T.json", R"({"name": "T", "children": [{"name": "C", "components": [
             {"type": "Sphere", "fields": {"radius": true}}]}]})"}},
         nullptr,
         "templates/T.json",
         "/children/0/components/0/fields/radius",
         "expected a number, got a boolean"},
        {"OverridePathNotInTheTemplate",
         {{"scenes/S.json", Scene1(R"({"template": "templates/T",
             "overrides": [{"path": "Tail", "active": false}]})")},
          {"templates/T.json", R"({"name": "T"})"}},
         nullptr,
         "scenes/S.json",
         "/objects/0/overrides/0/path",
         "no object at path \"Tail\""},
        {"UnknownLayer",
         {{"scenes/S.json", Scene1(R"({"name": "A", "layer": "Lava"})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/layer",
         "unknown layer \"Lava\""},
        {"UnknownTag",
         {{"scenes/S.json", Scene1(R"({"name": "A", "tag": "Boss"})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/tag",
         "unknown tag \"Boss\""},
        {"UnknownObjectKey",
         {{"scenes/S.json", Scene1(R"({"name": "A", "children": [{"name": "B", "colour": 1}]})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/children/0/colour",
         "unknown key \"colour\""},
        {"EnabledOnAPlainComponent",
         {{"scenes/S.json",
           Scene1(R"({"name": "A", "components": [{"type": "Sphere", "enabled": false}]})")}},
         nullptr,
         "scenes/S.json",
         "/objects/0/components/0/enabled",
         "\"enabled\" applies to Behaviour components only"},
    };
}

// Inherits the fixture's SetUp and TearDown, so each case gets a fresh folder and engine, and a
// failed load cannot affect the next case.
class ContentErrorTest : public ContentTest, public ::testing::WithParamInterface<ErrorCase> {};

// Writes the files of a case, loads the scene and looks for the expected error. The load must
// return false and must leave the scene without roots, whatever the kind of mistake.
TEST_P(ContentErrorTest, IsReportedWithItsFileAndPointerAndTheSceneFails) {
    const ErrorCase& c = GetParam();
    // Loaded for each case, so that the unknown layer and tag cases are judged against a project
    // that does define some names.
    UseProject(kProject);
    for (const auto& [file, text] : c.files)
        Write(file, text);
    // Runs after the files are written, because the link made by one case points to one of them.
    // Cases with nullptr have an empty function, which tests as false.
    if (c.setup) c.setup(root());

    Scene scene("S", false);
    std::vector<ContentError> errors;
    EXPECT_FALSE(LoadSceneInto("S", scene, errors));
    EXPECT_EQ(scene.rootCount(), 0u);
    bool found = false;
    for (const ContentError& e : errors) {
        // File and pointer must be equal, while the message only has to contain the expected text.
        // All three must hold for the same error, so a right message at the wrong place does not
        // count.
        found = found || (e.file == c.file && e.pointer == c.pointer &&
                          e.message.find(c.message) != std::string::npos);
    }
    EXPECT_TRUE(found) << "wanted " << c.file << ": " << c.pointer << ": " << c.message
                       << "\ngot:\n"
                       << Lines(errors);
}

// The last argument replaces GoogleTest's running numbers with the names of the cases, so a single
// case can be picked out with a test filter.
INSTANTIATE_TEST_SUITE_P(Cases, ContentErrorTest, ::testing::ValuesIn(ErrorCases()),
                         [](const ::testing::TestParamInfo<ErrorCase>& param) {
                             return std::string(param.param.name);
                         });

// The six mistakes are of different kinds: unknown names, an unknown field, a reference to nobody
// and a vector with too few numbers. Finding one kind must not stop the search for the others,
// even within the same object.
TEST_F(ContentLoadTest, EveryErrorOfAFileIsReported) {
    UseProject(kProject);
    Write("scenes/S.json", R"({"objects": [
      {"name": "A", "layer": "Lava", "components": [
        {"type": "Foo"},
        {"type": "Mover", "fields": {"sped": 1, "follow": {"ref": "Nobody"}}}]},
      {"name": "B", "tag": "Boss", "transform": {"position": [1, 2]}}
    ]})");
    Scene scene("S", false);
    std::vector<ContentError> errors;
    EXPECT_FALSE(LoadSceneInto("S", scene, errors));
    std::vector<std::string> pointers;
    for (const ContentError& e : errors) {
        EXPECT_EQ(e.file, "scenes/S.json");
        pointers.push_back(e.pointer);
    }
    // Every mistake must appear once, in any order. The position has two numbers instead of three
    // and is reported at the vector itself, as no single element is wrong.
    EXPECT_THAT(pointers,
                ::testing::UnorderedElementsAre("/objects/0/layer", "/objects/0/components/0/type",
                                                "/objects/0/components/1/fields/sped",
                                                "/objects/0/components/1/fields/follow",
                                                "/objects/1/tag", "/objects/1/transform/position"))
        << Lines(errors);
}

// The first object is correct and contains a template instance, and only the second has a mistake.
// The load must not leave the correct part behind or wake it, so a scene is taken as a whole or
// not at all.
TEST_F(ContentLoadTest, ASceneThatFailsIsNotBuiltAndRunsNoHook) {
    Write("templates/T.json", R"({"name": "InTemplate", "components": [{"type": "Mover"}]})");
    Write("scenes/Broken.json", R"({"objects": [
      {"name": "Good", "components": [{"type": "Probe"}],
       "children": [{"template": "templates/T"}]},
      {"name": "Bad", "components": [{"type": "Mover", "fields": {"speed": null}}]}
    ]})");
    // LoadSceneNow returns only true or false, so the text of its errors has to be read from
    // stderr.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SceneManager::LoadSceneNow("Broken"));
    const std::string printed = testing::internal::GetCapturedStderr();

    EXPECT_THAT(printed, HasSubstr("scenes/Broken.json: /objects/1/components/0/fields/speed: "
                                   "expected a number, got null\n"));
    EXPECT_EQ(SceneManager::lastFailedScene(), "Broken");
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0u);
    // Searches by name and at any depth instead of expecting an empty asset scene, because the
    // template used by Good loads without error and may stay cached there.
    EXPECT_FALSE(AnyObjectNamed(SceneManager::assetScene(), "Good"));
    EXPECT_FALSE(AnyObjectNamed(SceneManager::assetScene(), "Bad"));
    EXPECT_EQ(GameObject::Find("Good"), nullptr);
    // Probe and the template's Mover both log when they wake, so an entry here would mean that
    // part of the scene had been started.
    EXPECT_TRUE(HookLog().empty());
}

TEST_F(ContentLoadTest, AFailedTemplateFailsEveryLaterSceneThatUsesIt) {
    Write("templates/T.json",
          R"({"name": "T", "components": [{"type": "Sphere", "fields": {"r": 1}}]})");
    Write("scenes/S.json", R"({"objects": [{"template": "templates/T"}]})");
    // Nothing is reset between the two rounds, so the second one meets a template that has already
    // failed. It must give the same two errors, where a cache that only remembered the failure
    // would lose the template's own message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Scene scene("S", false);
        std::vector<ContentError> errors;
        EXPECT_FALSE(LoadSceneInto("S", scene, errors));
        // The template's own error is reported each time, not only when it was first read.
        ASSERT_EQ(errors.size(), 2u) << Lines(errors);
        // The cause comes first and the scene that suffers from it second.
        EXPECT_EQ(errors[0].ToString(),
                  "templates/T.json: /components/0/fields/r: unknown field \"r\" on Sphere");
        EXPECT_EQ(errors[1].ToString(),
                  "scenes/S.json: /objects/0/template: template \"templates/T\" failed to load");
    }
}

// First refers to Second, which stands later in the file, so the reference can only be resolved
// once both objects exist. The scene is live, so the roots wake as they arrive in it.
TEST_F(ContentLoadTest, ALiveSceneReceivesTheRootsOnlyOnceAllAreBuilt) {
    Write("scenes/Main.json", R"({"objects": [
      {"name": "First", "components": [{"type": "Mover", "fields": {"follow": {"ref": "Second"}}}]},
      {"name": "Second", "components": [{"type": "Mover"}]}]})");
    // Created through the SceneManager, unlike the scenes constructed directly in the error tests,
    // and so the hooks are expected to run.
    Scene& live = SceneManager::CreateScene("Live");
    std::vector<ContentError> errors;
    ASSERT_TRUE(LoadSceneInto("Main", live, errors)) << Lines(errors);
    EXPECT_EQ(live.rootCount(), 2u);
    // The order matters: a root gets both Awake and OnEnable before the next root gets its first
    // hook, and roots follow the order of the file.
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"First.Awake", "First.OnEnable", "Second.Awake",
                                                   "Second.OnEnable"}));
    EXPECT_EQ(RootNamed(live, "First")->GetComponent<Mover>()->follow.get(),
              RootNamed(live, "Second"));
}

// Counts components and links over a large generated scene instead of comparing single objects.
// The totals would show an object, a component or a reference lost on the way.
TEST_F(ContentLoadTest, GeneratedSceneOfFiveHundredObjectsLoadsWithItsReferences) {
    Write("scenes/Big.json", testkit::MakeSceneJson(500));
    std::vector<ContentError> errors;
    Scene scene("Big", false);
    ASSERT_TRUE(LoadSceneInto("Big", scene, errors)) << Lines(errors);
    ASSERT_EQ(scene.rootCount(), 500u);
    std::size_t components = 0;
    std::size_t linked = 0;
    for (GameObject* g : scene.GetRootGameObjects()) {
        // One component per object is left out of the count, so the expected 1000 stands for two
        // more on each of the 500 objects.
        components += g->components().size() - 1;
        for (const auto& c : g->components()) {
            // Each generated object but the first refers to the one before it.
            const Component& component = *c;
            // typeid on a reference to a polymorphic class gives the type of the actual object,
            // which is what the registry is searched by. Components of unregistered types are
            // skipped.
            const TypeInfo* type = TypeRegistry::FindByType(typeid(component));
            if (type == nullptr) continue;
            // Writing the fields back to JSON lets the test look for "previous" without knowing
            // the component's C++ type. A reference that was not resolved would come out as null
            // and not be counted.
            const nlohmann::json written = type->WriteFields(type->InstanceOf(*c));
            if (written.contains("previous") && !written["previous"].is_null()) ++linked;
        }
    }
    EXPECT_EQ(components, 1000u);
    // A chain of 500 objects has 499 links, as the first has nothing before it.
    EXPECT_EQ(linked, 499u);
}

}  // namespace
}  // namespace contenttest
