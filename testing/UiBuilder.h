#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace testkit {

// Interface builders shared by tests, benchmarks and tools; objects go into the active scene.
struct UiRect {
    engine::Vector2 anchorMin{0.5f, 0.5f};
    engine::Vector2 anchorMax{0.5f, 0.5f};
    engine::Vector2 pivot{0.5f, 0.5f};
    engine::Vector2 position;
    engine::Vector2 size{100.0f, 100.0f};
};

// A rect anchored and pivoted at its parent's centre, offset by position, of size.
inline UiRect Centered(engine::Vector2 position, engine::Vector2 size) {
    return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size};
}

// A screen-space canvas scaled with the screen (reference 1080 x 1920, match 0.5) with a
// graphic ray caster.
engine::Canvas& MakeCanvas(const std::string& name, int sortingOrder = 0);
// A child object with a RectTransform placed as r.
engine::RectTransform& AddRect(engine::GameObject& parent, const std::string& name,
                               const UiRect& r = {});
// A child with an image (a plain box) placed as r.
engine::Image& AddImage(engine::GameObject& parent, const std::string& name, const UiRect& r = {});
// A child button whose target graphic is its own image.
engine::Button& AddButton(engine::GameObject& parent, const std::string& name,
                          const UiRect& r = {});
engine::Text& AddText(engine::GameObject& parent, const std::string& name, const std::string& text,
                      int fontSize, const UiRect& r = {});
// An "EventSystem" object with a standalone input module.
engine::EventSystem& MakeEventSystem();

}  // namespace testkit
