#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/content/DataAsset.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace contenttest {

// Every hook the test components receive, as "object.Hook".
std::vector<std::string>& HookLog();

enum class Mood { Calm = 0, Angry = 5 };

// A struct field with a nested reference.
struct Skin {
    std::string name = "plain";
    engine::Color tint = engine::Color::White();
    std::vector<int> prices;
    engine::Ref<engine::GameObject> model;
    static void Reflect(engine::TypeBuilder<Skin>& t);
};

// A data asset.
class SoundBank : public engine::DataAsset {
public:
    std::vector<std::string> names;
    float volume = 1.0f;
    static void Reflect(engine::TypeBuilder<SoundBank>& t);
};

// A binary asset made by the ".blob" loader: the file's bytes.
class Blob : public engine::Object {
public:
    std::string bytes;
};

// A plain component (no enabled flag).
class Sphere : public engine::Component {
public:
    float radius = 0.5f;
    static void Reflect(engine::TypeBuilder<Sphere>& t);
};

class Mover : public engine::Behaviour {
public:
    float speed = 1.0f;
    engine::Ref<engine::GameObject> follow;
    static void Reflect(engine::TypeBuilder<Mover>& t);
    void Awake() override;
    void OnEnable() override;
};

// An abstract base and a derived type that inherits its fields and methods.
class Walker : public engine::Behaviour {
public:
    int legs = 2;
    int stomps = 0;
    void Stomp() { ++stomps; }
    static void Reflect(engine::TypeBuilder<Walker>& t);
};
class Runner : public Walker {
public:
    float pace = 1.0f;
    static void Reflect(engine::TypeBuilder<Runner>& t);
};

// Fields of every codec kind, and click-bindable methods.
class Probe : public engine::Behaviour {
public:
    bool flag = false;
    int count = 7;
    float speed = 2.0f;
    double precise = 0.25;
    std::string label = "none";
    engine::Vector2 v2{0.5f, 0.5f};
    engine::Vector3 v3{1.0f, 1.0f, 1.0f};
    engine::Vector4 v4;
    engine::Quaternion rot = engine::Quaternion::Identity();
    engine::Color tint = engine::Color::White();
    Mood mood = Mood::Calm;
    Skin skin;
    std::vector<Skin> skins;
    std::vector<float> weights;
    std::vector<bool> switches;
    engine::LayerMask mask{1};
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Transform> anchor;
    engine::Ref<Mover> mover;
    engine::Ref<Sphere> sphere;
    std::vector<engine::Ref<engine::GameObject>> targets;
    engine::Ref<SoundBank> bank;
    engine::Ref<Blob> blob;
    engine::Ref<engine::GameObject> prefab;

    // Runtime state that is not registered, so copies do not take it.
    int hits = 0;
    int plays = 0;

    void Play() { ++plays; }
    void SetCount(int c) { count = c; }
    void SetSpeed(float s) { speed = s; }
    void SetFlag(bool f) { flag = f; }
    void SetLabel(const std::string& l) { label = l; }

    static void Reflect(engine::TypeBuilder<Probe>& t);
    void Awake() override;
    void OnEnable() override;
};

// Registers the test types once.
void RegisterTestTypes();

// A fresh headless engine and an empty content root in a temporary folder, per test.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file under the content root, making its folders.
    void Write(const std::string& relative, const std::string& text);
    // Writes project.json and loads it as the project settings.
    void UseProject(const std::string& json);
    const std::filesystem::path& root() const { return root_; }
    // A folder beside the content root, for files that must lie outside it.
    std::filesystem::path outside() const { return base_ / "outside"; }

private:
    std::filesystem::path base_;
    std::filesystem::path root_;
};

// The errors as lines, for failure messages.
std::string Lines(const std::vector<engine::ContentError>& errors);

}  // namespace contenttest
