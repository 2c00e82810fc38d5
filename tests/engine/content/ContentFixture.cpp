/*
 * Provides the component, struct and asset types that the content tests name in their JSON, and
 * the fixture that gives each test a temporary content folder and a running engine. The Reflect
 * functions tie JSON keys to members, and RegisterTestTypes enters the types in the registry
 * before any content is read. Hooks of Mover and Probe append to one log shared by the whole
 * process, which SetUp clears.
 */
#include "tests/engine/content/ContentFixture.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "engine/content/AssetLoaders.h"
#include "engine/content/Content.h"
#include "engine/content/ProjectSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace contenttest {

using namespace engine;

// The static local is created on first use and returned by reference, so hooks append to the same
// vector that the tests read and clear.
std::vector<std::string>& HookLog() {
    static std::vector<std::string> log;
    return log;
}

void Skin::Reflect(TypeBuilder<Skin>& t) {
    t.Field("name", &Skin::name)
        .Field("tint", &Skin::tint)
        .Field("prices", &Skin::prices)
        .Field("model", &Skin::model);
}

void SoundBank::Reflect(TypeBuilder<SoundBank>& t) {
    t.Field("names", &SoundBank::names).Field("volume", &SoundBank::volume);
}

void Sphere::Reflect(TypeBuilder<Sphere>& t) {
    t.Field("radius", &Sphere::radius);
}

void Mover::Reflect(TypeBuilder<Mover>& t) {
    t.Field("speed", &Mover::speed).Field("follow", &Mover::follow);
}
// The name is read when the hook runs, so an instance that was renamed logs its new name.
void Mover::Awake() {
    HookLog().push_back(gameObject().name() + ".Awake");
}
void Mover::OnEnable() {
    HookLog().push_back(gameObject().name() + ".OnEnable");
}

void Walker::Reflect(TypeBuilder<Walker>& t) {
    t.Field("legs", &Walker::legs).Method("Stomp", &Walker::Stomp);
}
// Names only the field Runner adds. The legs field and the Stomp method come from Walker through
// the Base call in RegisterTestTypes.
void Runner::Reflect(TypeBuilder<Runner>& t) {
    t.Field("pace", &Runner::pace);
}

// The keys are the names used in the tests' JSON, so a renamed key turns that content into
// unknown-field errors.
void Probe::Reflect(TypeBuilder<Probe>& t) {
    t.Field("flag", &Probe::flag)
        .Field("count", &Probe::count)
        .Field("speed", &Probe::speed)
        .Field("precise", &Probe::precise)
        .Field("label", &Probe::label)
        .Field("v2", &Probe::v2)
        .Field("v3", &Probe::v3)
        .Field("v4", &Probe::v4)
        .Field("rot", &Probe::rot)
        .Field("tint", &Probe::tint)
        .Field("mood", &Probe::mood)
        .Field("skin", &Probe::skin)
        .Field("skins", &Probe::skins)
        .Field("weights", &Probe::weights)
        .Field("switches", &Probe::switches)
        .Field("mask", &Probe::mask)
        .Field("target", &Probe::target)
        .Field("anchor", &Probe::anchor)
        .Field("mover", &Probe::mover)
        .Field("sphere", &Probe::sphere)
        .Field("targets", &Probe::targets)
        .Field("bank", &Probe::bank)
        .Field("blob", &Probe::blob)
        .Field("prefab", &Probe::prefab)
        .Method("Play", &Probe::Play)
        .Method("SetCount", &Probe::SetCount)
        .Method("SetSpeed", &Probe::SetSpeed)
        .Method("SetFlag", &Probe::SetFlag)
        .Method("SetLabel", &Probe::SetLabel);
}
void Probe::Awake() {
    HookLog().push_back(gameObject().name() + ".Awake");
}
void Probe::OnEnable() {
    HookLog().push_back(gameObject().name() + ".OnEnable");
}

void RegisterTestTypes() {
    // A static local is initialised once per process, so the lambda runs for the first test and is
    // skipped for later ones.
    static const bool registered = [] {
        TypeRegistry::Enum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
        TypeRegistry::Struct<Skin>("Skin");
        TypeRegistry::Asset<SoundBank>("SoundBank");
        TypeRegistry::Component<Sphere>("Sphere");
        TypeRegistry::Component<Mover>("Mover");
        // Walker can serve as a base, but a scene that lists it as a component gets an error.
        TypeRegistry::Abstract<Walker>("Walker");
        TypeRegistry::Component<Runner>("Runner").Base<Walker>();
        TypeRegistry::Component<Probe>("Probe");
        // A loader returns the new object, or nullptr with the reason in error. The content code
        // puts that reason into its own message, as in: cannot load "bad.blob": not a blob.
        AssetLoaders::Register(".blob", [](const std::string& path, std::string& error) -> Object* {
            std::ifstream in(path, std::ios::binary);
            std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // Searching backwards from position 0 can only match at the start. An unreadable file
            // gives an empty string and is refused here too.
            if (bytes.rfind("BLOB", 0) != 0) {
                error = "not a blob";
                return nullptr;
            }
            auto* blob = new Blob();
            // Drops the four marker characters, so "BLOBhello" is kept as "hello".
            blob->bytes = bytes.substr(4);
            return blob;
        });
        return true;
    }();
    (void)registered;
}

void ContentTest::SetUp() {
    RegisterTestTypes();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "burrow-content-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern must be writable and holds the real
    // folder name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    root_ = base_ / "content";
    std::filesystem::create_directories(root_);
    std::filesystem::create_directories(outside());
    Engine::Init(true);
    ProjectSettings::Reset();
    Content::SetRoot(root_);
    Content::Install();
    // The log outlives a test, so entries of the previous one have to go.
    HookLog().clear();
}

void ContentTest::TearDown() {
    Engine::Shutdown();
    Content::SetRoot("");
    ProjectSettings::Reset();
    std::error_code ec;
    // With an error code, a folder that cannot be removed does not throw out of TearDown.
    std::filesystem::remove_all(base_, ec);
}

void ContentTest::Write(const std::string& relative, const std::string& text) {
    const std::filesystem::path file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    // Truncating lets a test write the same path again with new text. Binary mode keeps the bytes
    // as given.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

void ContentTest::UseProject(const std::string& json) {
    Write("project.json", json);
    std::vector<ContentError> errors;
    // A failed assertion leaves only this function. The calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(ProjectSettings::Load(root_, errors)) << Lines(errors);
}

std::string Lines(const std::vector<ContentError>& errors) {
    std::string out;
    for (const ContentError& e : errors)
        out += e.ToString() + "\n";
    return out;
}

}  // namespace contenttest
