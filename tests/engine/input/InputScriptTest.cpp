/*
 * Checks that a JSON input script is loaded, played frame by frame into the input state, and
 * refused with a precise message when it is malformed. Playback tests hand the parsed script to an
 * InputScriptPlayer module, add an InputModule beside it, step the harness and poll Input as a
 * component would. Refusal tests look at the error text instead, which has to name the file and,
 * for bad content, the place and the reason. Files written to the temporary directory are removed
 * by the test that made them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "testing/AllocationCounter.h"
#include "testing/EngineHarness.h"

using namespace engine;
using ::testing::HasSubstr;

namespace {

// Returns the path of the new file. The caller has to remove it.
std::string WriteTemp(const std::string& name, const std::string& text) {
    // Named after the process, so that two test runs at once do not share files.
    const auto path = std::filesystem::temp_directory_path() /
                      ("burrow-input-" + std::to_string(::getpid()) + "-" + name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anyone opens the path.
    std::ofstream(path) << text;
    return path.string();
}

// What a component sees each frame, as "frame:event" lines.
class Watcher {
public:
    // Call once after each harness step: button edges and touch phases describe the current frame
    // only, so a frame not polled is lost from the lines. Mouse moves without a button edge add no
    // line.
    void Frame() {
        const auto f = Time::frameCount();
        if (Input::GetMouseButtonDown(0)) Add(f, "down", Input::mousePosition().XY());
        if (Input::GetMouseButtonUp(0)) Add(f, "up", Input::mousePosition().XY());
        for (int i = 0; i < Input::touchCount(); ++i) {
            const Touch t = Input::GetTouch(i);
            // Resting fingers are left out, so that the lines hold changes only.
            if (t.phase == TouchPhase::Stationary) continue;
            // Indexed by the numeric value of the phase, so the names must stay in the order of
            // the TouchPhase enumerators.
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
        // The casts cut fractions off towards zero, so the expected lines hold whole pixels.
        lines.push_back(std::to_string(frame) + ":" + what + "@" +
                        std::to_string(static_cast<int>(p.x)) + "," +
                        std::to_string(static_cast<int>(p.y)));
    }
};

// The touch on frame 2 is listed after the mouse events of frames 3 to 5, so playback has to go by
// frame number and not by position in the file.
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
    // Removed before the assertion, so that a failed load leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(script.has_value()) << error;
    // The drag begins on 8, moves on 9 to 12 and is released on 13, one frame after arriving: 8 +
    // 4 + 1.
    EXPECT_EQ(script->lastFrame(), 13);

    testkit::EngineHarness harness;
    harness.EmptyScene();
    // The player first, so that its events must still reach the same frame's input step.
    Engine::AddModule(std::make_unique<InputScriptPlayer>(std::move(*script)));
    Engine::AddModule(std::make_unique<InputModule>());
    Watcher watcher;
    // The first step is frame 1, so 14 steps run one frame past the last event, after which the
    // player must report that it has finished.
    for (int i = 0; i < 14; ++i) {
        harness.Step();
        watcher.Frame();
    }
    // The release on frame 5 gives no position and so keeps 280,390 from the move on frame 4,
    // which itself adds no line. The drag names no finger and shows up as touch 0, moving by (40,
    // 80) / 4 = (10, 20) a frame.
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
    // With no "with" key the drag uses the mouse, and with no button named it uses button 0.
    auto script = InputScript::Parse(
        R"({"frames": [{"frame": 1, "drag": {"from": [100, 100], "to": [100, 300], "frames": 2}}]})",
        "drag.json", error);
    ASSERT_TRUE(script.has_value()) << error;
    testkit::EngineHarness harness;
    harness.EmptyScene();
    Engine::AddModule(std::make_unique<InputModule>());
    // Added after the input module, the reverse of the test above, so both orders of the two
    // modules are covered.
    Engine::AddModule(std::make_unique<InputScriptPlayer>(std::move(*script)));
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        harness.Step();
        seen.push_back(std::to_string(Input::GetMouseButton(0)) + "@" +
                       std::to_string(static_cast<int>(Input::mousePosition().y)));
    }
    // Two frames cover 200 pixels in steps of 100. The button is still held on arrival at 300 and
    // goes up a frame later at the same place.
    EXPECT_EQ(seen, (std::vector<std::string>{"1@100", "1@200", "1@300", "0@300"}));
}

// Pixels taken on another screen size land where they were on that screen.
TEST(InputScriptTest, PixelsOfAnotherScreenSizeAreScaled) {
    std::string error;
    auto script = InputScript::Parse(
        R"({"screen": [270, 480], "frames": [{"frame": 1, "mouse": {"x": 100, "y": 30}}]})",
        "small.json", error);
    ASSERT_TRUE(script.has_value()) << error;
    testkit::EngineHarness harness;
    harness.EmptyScene();
    // Twice the script's 270 x 480 in both directions, so (100, 30) has to arrive as (200, 60).
    Screen::SetSize(540, 960);
    Engine::AddModule(std::make_unique<InputModule>());
    Engine::AddModule(std::make_unique<InputScriptPlayer>(std::move(*script)));
    harness.Step();
    EXPECT_EQ(Input::mousePosition().XY(), Vector2(200, 60));
}

// One refused script together with the parts of the message it must produce. The name also serves
// as the temporary file's name and as the test's suffix.
struct Malformed {
    const char* name;
    // Owns its text, because some cases are built from temporary strings that are gone once the
    // case has been constructed.
    std::string text;
    // Expected in the message besides the file name: the pointer or position and the reason.
    const char* where;
    const char* why;
};

// GoogleTest finds this overload by argument type and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const Malformed& m, std::ostream* os) {
    *os << m.name;
}

class MalformedScriptTest : public ::testing::TestWithParam<Malformed> {};

// The pieces are matched as substrings, so the wording between them may change. The path must be
// followed by a colon and a space.
TEST_P(MalformedScriptTest, IsRefusedNamingFileAndPosition) {
    const Malformed& c = GetParam();
    const std::string path = WriteTemp(std::string(c.name) + ".json", c.text);
    std::string error;
    EXPECT_FALSE(InputScript::Load(path, error).has_value());
    // Removed before the message checks, since nothing below needs the file.
    std::filesystem::remove(path);
    EXPECT_THAT(error, HasSubstr(path + ": "));
    EXPECT_THAT(error, HasSubstr(c.where));
    EXPECT_THAT(error, HasSubstr(c.why));
}

// The lambda turns names into test suffixes, so they must be unique and made of letters, digits or
// underscores. Limits follow from the last playable frame, 2147483647: a drag starting on 2 is
// released on 2 + frames + 1, so it may have at most 2147483644 frames. 1e39 fits a double but not
// a float and is refused by the coordinate range, whereas 1e309 is already too large for a double.
// TooDeep uses 40 brackets to pass the limit of 32 levels.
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
                  "/frames/0/frame", "expected an integer from 1 to 2147483647, got a string"},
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
        Malformed{"NoFrames", "{}", "(root)", "missing \"frames\""},
        // Numbers beyond double range stop the parser itself; the message still says where.
        Malformed{"BeyondDouble", R"({"frames": [{"frame": 2, "mouse": {"x": 1e309, "y": 1}}]})",
                  "/frames/0/mouse/x", "expected a number within double range, got 1e309"},
        Malformed{"NegativeBeyondDouble", R"({"frames": [{"frame": -1e400, "mouse": {}}]})",
                  "/frames/0/frame", "within double range"},
        Malformed{"FourHundredDigits",
                  (std::string(R"({"frames": [{"frame": 2, "drag": {"from": [)") +
                   std::string(401, '9') + R"(, 0], "to": [1, 1], "frames": 3}}]})")
                      .c_str(),
                  "/frames/0/drag/from/0", "got 99999999999999999999..."},
        Malformed{"FloatOverflow", R"({"frames": [{"frame": 2, "mouse": {"x": 1e39, "y": 1}}]})",
                  "/frames/0/mouse/x", "expected a number from -1000000 to 1000000"},
        Malformed{"CoordinateAsString",
                  R"({"frames": [{"frame": 2, "mouse": {"x": "270", "y": 1}}]})",
                  "/frames/0/mouse/x", "expected a number, got a string"},
        Malformed{"PointNotAPair",
                  R"({"frames": [{"frame": 1, "drag": {"from": [0], "to": [1, 1], "frames": 2}}]})",
                  "/frames/0/drag/from", "expected [x, y], got an array of 1"},
        // What a run can play: frames a 32-bit frame counter holds, the release included.
        Malformed{"DragBeyondTheLastFrame",
                  R"({"frames": [{"frame": 2, "drag": {"from": [0, 0], "to": [1, 1],
                                                       "frames": 1e15}}]})",
                  "/frames/0/drag/frames", "expected an integer from 1 to 2147483644"},
        Malformed{"FrameBeyondTheLast",
                  R"({"frames": [{"frame": 2147483648, "mouse": {"x": 1, "y": 2}}]})",
                  "/frames/0/frame", "got 2147483648"},
        Malformed{"TooDeep",
                  (std::string(R"({"frames": [{"frame": 1, "mouse": )") + std::string(40, '[') +
                   std::string(40, ']') + "}]}")
                      .c_str(),
                  "/frames/0/mouse/0/0/0", "nested deeper than 32 levels"},
        Malformed{"UnknownSpace",
                  R"({"frames": [{"frame": 1, "mouse": {"x": 1, "y": 2, "space": "moon"}}]})",
                  "/frames/0/mouse/space", "expected one of \"screen\""},
        Malformed{"ScreenNotAPair", R"({"screen": [540], "frames": []})", "/screen",
                  "expected [width, height] in pixels"},
        Malformed{"UnknownScriptSpace", R"({"space": 3, "frames": []})", "/space",
                  "expected one of \"screen\""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(InputScriptTest, AMissingFileIsRefused) {
    std::string error;
    EXPECT_FALSE(InputScript::Load("/nonexistent/script.json", error).has_value());
    // A file that cannot be opened has no position to report, so the message is just the path and
    // the reason.
    EXPECT_THAT(error, HasSubstr("/nonexistent/script.json: cannot open"));
}

// What is not a regular file, or is larger than a script may be, is refused without being
// read: a FIFO with no writer would block, a device would never end.
TEST(InputScriptTest, WhatIsNotAScriptFileIsRefusedUnread) {
    const std::string fifo = WriteTemp("fifo", "");
    // Only the unique name is wanted: mkfifo fails if something already exists at the path.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = WriteTemp("big.json", "");
    // Sets the length without the test writing 16 MiB. One byte over the limit gives the 16777217
    // in the expected message.
    std::filesystem::resize_file(big, static_cast<std::uintmax_t>(InputScript::kMaxFileBytes) + 1);
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {std::filesystem::temp_directory_path().string(), "not a regular file"},
        {big, "16777217 bytes, more than the 16 MiB an input script may have"},
    };
    // A load that tried to read the FIFO would hang the test here instead of failing it, as no
    // writer ever opens the other end.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Load(c.path, error).has_value()) << c.path;
        EXPECT_THAT(error, HasSubstr(c.path + ": " + c.why));
    }
    std::filesystem::remove(fifo);
    std::filesystem::remove(big);
}

// A drag's events are made as its frames come: a billion frames load as one entry, a player
// added late jumps to where the drag is now, and steady frames allocate nothing.
TEST(InputScriptTest, ALongDragPlaysFrameByFrameWithoutAllocating) {
    std::string error;
    auto script = InputScript::Parse(
        R"({"frames": [{"frame": 1, "drag": {"from": [0, 0], "to": [1000000, 0],
                                             "frames": 1000000000, "with": "touch"}},
                       {"frame": 30, "mouse": {"x": 5, "y": 6}}]})",
        "long.json", error);
    ASSERT_TRUE(script.has_value()) << error;
    EXPECT_EQ(script->entries().size(), 2u);
    // Start frame 1, a billion moves and one frame for the release: 1 + 1000000000 + 1.
    EXPECT_EQ(script->lastFrame(), 1000000002);

    testkit::EngineHarness harness;
    harness.EmptyScene();
    Engine::AddModule(std::make_unique<InputModule>());
    // Nine frames pass without a player, so its first frame is the tenth and the drag's beginning
    // on frame 1 is already over.
    harness.Step(9);
    Engine::AddModule(std::make_unique<InputScriptPlayer>(std::move(*script)));
    harness.Step();
    // The finger must be down although its start was missed. The assertion also guards the reads
    // of touch 0 below.
    ASSERT_EQ(Input::touchCount(), 1);
    // Leads to frame 40, past the mouse event on frame 30, so the counted frames below contain
    // nothing but the running drag.
    harness.Step(30);
    EXPECT_NEAR(Input::GetTouch(0).position.x, 0.039f, 1e-4f);  // frame 40: step 39 of the drag
    // The count is taken after the warm-up, so allocations made while loading, adding modules or
    // playing the first frames do not matter.
    const std::uint64_t before = testkit::AllocationCount();
    harness.Step(100);
    EXPECT_EQ(testkit::AllocationCount(), before);
    // The drag moves 1000000 / 1000000000 = 0.001 pixels a frame, and frame 140 is its step 139.
    EXPECT_NEAR(Input::GetTouch(0).position.x, 0.139f, 1e-4f);
    // The mouse entry on frame 30 was played while the touch drag was still going on, so a long
    // entry does not hold back later ones.
    EXPECT_EQ(Input::mousePosition().x, 5.0f);
    EXPECT_FALSE(Engine::GetModule<InputScriptPlayer>()->finished());
}

}  // namespace
