/*
 * Assembles interface objects from engine components. AddRect is the base of the child builders:
 * it creates the object under its parent and places it, and AddImage, AddButton and AddText put
 * their components on that same object. MakeCanvas gives the root to build under, and
 * MakeEventSystem makes the separate object that handles input.
 */
#include "testing/UiBuilder.h"

#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/StandaloneInputModule.h"

namespace testkit {

engine::Canvas& MakeCanvas(const std::string& name, int sortingOrder) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->AddComponent<engine::RectTransform>();
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->sortingOrder = sortingOrder;
    auto* scaler = go->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080.0f, 1920.0f};
    scaler->matchWidthOrHeight = 0.5f;
    go->AddComponent<engine::GraphicRaycaster>();
    return *canvas;
}

engine::RectTransform& AddRect(engine::GameObject& parent, const std::string& name,
                               const UiRect& r) {
    // Parented on creation, so the anchors set below refer to the intended parent from the start.
    engine::GameObject* go = engine::GameObject::Create(name, &parent.transform());
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->SetAnchorMin(r.anchorMin);
    rt->SetAnchorMax(r.anchorMax);
    rt->SetPivot(r.pivot);
    rt->SetAnchoredPosition(r.position);
    rt->SetSizeDelta(r.size);
    return *rt;
}

engine::Image& AddImage(engine::GameObject& parent, const std::string& name, const UiRect& r) {
    // AddRect returns the RectTransform, and its gameObject leads back to the object that the
    // image joins.
    return *AddRect(parent, name, r).gameObject().AddComponent<engine::Image>();
}

engine::Button& AddButton(engine::GameObject& parent, const std::string& name, const UiRect& r) {
    engine::Image& image = AddImage(parent, name, r);
    auto* button = image.gameObject().AddComponent<engine::Button>();
    // The image is made first because the button needs a graphic to point to; both live on one
    // object.
    button->targetGraphic = &image;
    return *button;
}

engine::Text& AddText(engine::GameObject& parent, const std::string& name, const std::string& text,
                      int fontSize, const UiRect& r) {
    auto* label = AddRect(parent, name, r).gameObject().AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    return *label;
}

engine::EventSystem& MakeEventSystem() {
    engine::GameObject* go = engine::GameObject::Create("EventSystem");
    auto* es = go->AddComponent<engine::EventSystem>();
    // The input module goes on the same object as the event system.
    go->AddComponent<engine::StandaloneInputModule>();
    return *es;
}

}  // namespace testkit
