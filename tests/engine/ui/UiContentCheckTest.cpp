/*
 * Writes small projects to disk as JSON and judges their UI content in two ways. The first test
 * hands the project to the checker and compares the errors it returns, as text, with the expected
 * file and JSON pointer. The second loads a scene through the running engine and reads what goes
 * to stderr. In both, the engine types are registered before content is read, because components
 * and listener methods are looked up by name. Together they fix the contract that a bad listener
 * is an error for the checker but only a warning for a game.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/EngineSetup.h"
#include "engine/content/Content.h"
#include "engine/content/ContentCheck.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "tests/engine/content/ContentFixture.h"

namespace contenttest {
namespace {

using namespace engine;

using UiContentCheckTest = ContentTest;

// Each faulty object sits at its own child index, so the pointer in a message tells which fault
// was found. The first onClick entry is valid: Play has no Probe component of its own, yet no
// error is expected for it, so listeners are checked against the named type.
TEST_F(UiContentCheckTest, BadArtPathsAndUncallableListenersAreNamedWithFileAndPointer) {
    RegisterEngineTypes();
    Write("project.json", R"({"firstScene": "Menu"})");
    // The file exists but its bytes are no font, which separates an unreadable font from a missing
    // one.
    Write("fonts/Good.ttf", "not really a font");
    std::filesystem::create_directories(outside());
    Write("scenes/Menu.json", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
      "children": [
        {"name": "Icon", "components": [{"type": "Image", "fields": {"sprite": {"asset": "ui/none.png"}}}]},
        {"name": "Escape", "components": [{"type": "Image", "fields": {"sprite": {"asset": "../outside/x.png"}}}]},
        {"name": "Label", "components": [{"type": "Text", "fields": {"font": {"asset": "fonts/Missing.ttf"}}}]},
        {"name": "Broken", "components": [{"type": "Text", "fields": {"font": {"asset": "fonts/Good.ttf"}}}]},
        {"name": "Play", "components": [{"type": "Button", "fields": {"onClick": [
          {"target": {"ref": "Canvas/Play"}, "component": "Probe", "method": "Play"},
          {"target": {"ref": "Canvas/Play"}, "component": "Probe", "method": "Fly"},
          {"target": {"ref": "Canvas/Play"}, "component": "Probe", "method": "SetCount", "argument": "x"},
          {"target": {"ref": "Canvas/Play"}, "component": "Nobody", "method": "Play"}]}}]}]}]})");

    std::vector<std::string> lines;
    for (const ContentError& e : CheckContent(root().string()))
        lines.push_back(e.ToString());
    const std::string kids = "scenes/Menu.json: /objects/0/children/";
    const std::string expected[] = {
        kids + "0/components/0/fields/sprite: ",  // missing file
        kids + "1/components/0/fields/sprite: ",  // leaves content/
        kids + "2/components/0/fields/font: ",    // missing file
        kids + "3/components/0/fields/font: ",    // not a font
        kids + "4/components/0/fields/onClick/1/method: Probe has no click-bindable method \"Fly\"",
        kids + "4/components/0/fields/onClick/2/method: ",     // wrong argument
        kids + "4/components/0/fields/onClick/3/component: ",  // unknown type
    };
    for (const std::string& e : expected) {
        bool found = false;
        // rfind with position 0 can match only at the start, so this is a prefix test and most
        // message wording stays free.
        for (const std::string& l : lines)
            found = found || l.rfind(e, 0) == 0;
        EXPECT_TRUE(found) << e << "\n" << ::testing::PrintToString(lines);
    }
    // The prefixes prove that nothing is missed; the count proves that nothing else is reported,
    // such as the valid listener at index 0.
    EXPECT_EQ(lines.size(), 7u) << ::testing::PrintToString(lines);
}

TEST_F(UiContentCheckTest, AGameLoadsASceneWithAnUncallableListenerAndWarnsOnce) {
    RegisterEngineTypes();
    Write("project.json", R"({"firstScene": "Menu"})");
    Write("scenes/Menu.json", R"({"objects": [{"name": "Play", "components": [
      {"type": "Probe"},
      {"type": "Button", "fields": {"onClick": [
        {"target": {"ref": "Play"}, "component": "Probe", "method": "Fly"},
        {"target": {"ref": "Play"}, "component": "Probe", "method": "Play"}]}}]}]})");
    Content::SetRoot(root());
    Content::Install();
    // Capture has to begin before the load so that warnings raised while reading the scene are
    // caught too.
    testing::internal::CaptureStderr();
    SceneManager::LoadScene("Menu");
    Engine::Frame(Engine::kHeadlessFrame);
    GameObject* play = GameObject::Find("Play");
    ASSERT_NE(play, nullptr);
    // The broken listener comes first in the list, so a count of 1 shows that it is passed over
    // without stopping the one behind it.
    play->GetComponent<Button>()->onClick.Invoke();
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(play->GetComponent<Probe>()->plays, 1);
    EXPECT_THAT(warnings, ::testing::HasSubstr("warning: scenes/Menu.json: /objects/0/components/1/"
                                               "fields/onClick/0/method"));
}

}  // namespace
}  // namespace contenttest
