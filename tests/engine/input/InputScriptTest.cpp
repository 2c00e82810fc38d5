#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "testing/Harness.h"

using namespace engine;
using ::testing::HasSubstr;

namespace {

std::string WriteTemp(const std::string& name, const std::string& text) {
    // Named after the process, so that two test runs at once do not share files.
    const auto path = std::filesystem::temp_directory_path() /
                      ("burrow-input-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(path) << text;
    return path.string();
}

// What a component sees each frame, as "frame:event" lines.
class Watcher {
public:
    void Frame() {
        const auto f = Time::frameCount();
        if (Input::GetMouseButtonDown(0)) Add(f, "down", Input::mousePosition().XY());
        if (Input::GetMouseButtonUp(0)) Add(f, "up", Input::mousePosition().XY());
        for (int i = 0; i < Input::touchCount(); ++i) {
            const Touch t = Input::GetTouch(i);
            if (t.phase == TouchPhase::Stationary) continue;
            static const char* kNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
            Add(f,
                std::string("touch") + std::to_string(t.fingerId) + "." +
                    kNames[static_cast<int>(t.phase)],
                t.position);
        }
    }
    std::vector<std::string> lines;

private:
    void Add(std::int64_t frame, const std::string& what, Vector2 p) {
        lines.push_back(std::to_string(frame) + ":" + what + "@" +
                        std::to_string(static_cast<int>(p.x)) + "," +
                        std::to_string(static_cast<int>(p.y)));
    }
};

TEST(InputScriptTest, AValidScriptPlaysEachEventOnItsFrame) {
    const std::string path = WriteTemp("valid.json", R"({"frames": [
        {"frame": 3, "mouse": {"button": 0, "down": true, "x": 270, "y": 400}},
        {"frame": 4, "mouse": {"x": 280, "y": 390}},
        {"frame": 5, "mouse": {"button": 0, "down": false}},
        {"frame": 2, "touch": {"id": 1, "phase": "Began", "x": 10, "y": 20}},
        {"frame": 6, "touch": {"id": 1, "phase": "Ended", "x": 15, "y": 25}},
        {"frame": 8, "drag": {"from": [0, 0], "to": [40, 80], "frames": 4, "with": "touch"}}
    ]})");
    std::string error;
    std::optional<InputScript> script = InputScript::Load(path, error);
    std::filesystem::remove(path);
    ASSERT_TRUE(script.has_value()) << error;
    EXPECT_EQ(script->lastFrame(), 13);

    testkit::Harness harness{testkit::Harness::Options{"", false}};
    harness.EmptyScene();
    // The player first, so that its events must still reach the same frame's input step.
    Engine::AddModule(std::make_unique<InputScriptPlayer>(std::move(*script)));
    Engine::AddModule(std::make_unique<InputModule>());
    Watcher watcher;
    for (int i = 0; i < 14; ++i) {
        harness.Step();
        watcher.Frame();
    }
    const std::vector<std::string> expected = {
        "2:touch1.Began@10,20",  "3:down@270,400",        "5:up@280,390",
        "6:touch1.Ended@15,25",  "8:touch0.Began@0,0",    "9:touch0.Moved@10,20",
        "10:touch0.Moved@20,40", "11:touch0.Moved@30,60", "12:touch0.Moved@40,80",
        "13:touch0.Ended@40,80",
    };
    EXPECT_EQ(watcher.lines, expected);
    EXPECT_TRUE(Engine::GetModule<InputScriptPlayer>()->finished());
}

TEST(InputScriptTest, AMouseDragPressesMovesAndReleasesOneFrameAfterArriving) {
    std::string error;
    auto script = InputScript::Parse(
        R"({"frames": [{"frame": 1, "drag": {"from": [100, 100], "to": [100, 300], "frames": 2}}]})",
        "drag.json", error);
    ASSERT_TRUE(script.has_value()) << error;
    testkit::Harness harness{testkit::Harness::Options{"", false}};
    harness.EmptyScene();
    Engine::AddModule(std::make_unique<InputModule>());
    Engine::AddModule(std::make_unique<InputScriptPlayer>(std::move(*script)));
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        harness.Step();
        seen.push_back(std::to_string(Input::GetMouseButton(0)) + "@" +
                       std::to_string(static_cast<int>(Input::mousePosition().y)));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1@100", "1@200", "1@300", "0@300"}));
}

struct Malformed {
    const char* name;
    const char* text;
    // Expected in the message besides the file name: the pointer or position and the reason.
    const char* where;
    const char* why;
};

void PrintTo(const Malformed& m, std::ostream* os) {
    *os << m.name;
}

class MalformedScriptTest : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedScriptTest, IsRefusedNamingFileAndPosition) {
    const Malformed& c = GetParam();
    const std::string path = WriteTemp(std::string(c.name) + ".json", c.text);
    std::string error;
    EXPECT_FALSE(InputScript::Load(path, error).has_value());
    std::filesystem::remove(path);
    EXPECT_THAT(error, HasSubstr(path + ": "));
    EXPECT_THAT(error, HasSubstr(c.where));
    EXPECT_THAT(error, HasSubstr(c.why));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedScriptTest,
    ::testing::Values(
        // A missing comma on the second line.
        Malformed{"BadJson", "{\"frames\": [\n {\"frame\": 1 \"mouse\": {}}]}", "line 2, column",
                  "invalid JSON"},
        Malformed{"UnknownPhase",
                  R"({"frames": [{"frame": 1, "touch": {"phase": "Lifted", "x": 1, "y": 2}}]})",
                  "/frames/0/touch/phase", "unknown phase \"Lifted\""},
        Malformed{"MissingY", R"({"frames": [{"frame": 1, "touch": {"phase": "Began", "x": 1}}]})",
                  "/frames/0/touch", "missing \"y\""},
        Malformed{"MouseWithoutY", R"({"frames": [{"frame": 2, "mouse": {"x": 1}}]})",
                  "/frames/0/mouse", "missing \"y\""},
        Malformed{"NoEventKind", R"({"frames": [{"frame": 1}]})", "/frames/0", "exactly one of"},
        Malformed{"FrameNotANumber", R"({"frames": [{"frame": "ten", "mouse": {"x": 1, "y": 2}}]})",
                  "/frames/0/frame", "expected an integer >= 1, got a string"},
        Malformed{"NegativeFrame",
                  R"({"frames": [{"frame": 1, "mouse": {"x": 1, "y": 2}},
                                 {"frame": -4, "mouse": {"x": 1, "y": 2}}]})",
                  "/frames/1/frame", "got -4"},
        Malformed{"FractionalFrame", R"({"frames": [{"frame": 2.5, "mouse": {"x": 1, "y": 2}}]})",
                  "/frames/0/frame", "got 2.5"},
        Malformed{"DragWithoutFrames",
                  R"({"frames": [{"frame": 1, "drag": {"from": [0, 0], "to": [1, 1]}}]})",
                  "/frames/0/drag", "missing \"frames\""},
        Malformed{"UnknownKey", R"({"frames": [{"frame": 1, "mouse": {"x": 1, "y": 2, "z": 0}}]})",
                  "/frames/0/mouse/z", "unknown key"},
        Malformed{"NoFrames", "{}", "(root)", "missing \"frames\""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(InputScriptTest, AMissingFileIsRefused) {
    std::string error;
    EXPECT_FALSE(InputScript::Load("/nonexistent/script.json", error).has_value());
    EXPECT_THAT(error, HasSubstr("/nonexistent/script.json: cannot open"));
}

}  // namespace
