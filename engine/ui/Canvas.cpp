#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

std::vector<Canvas*>& ActiveList() {
    static std::vector<Canvas*> list;
    return list;
}

void LayoutChildren(const GameObject& go, const RectTransform::Rect& rect, Vector2 offset,
                    Vector2 scale) {
    for (std::size_t i = 0; i < go.childCount(); ++i) {
        GameObject& child = go.child(i);
        if (auto* rt = child.GetComponent<RectTransform>()) {
            rt->Layout(rect, offset, scale);
            LayoutChildren(child, rt->rect(), rt->surfaceOffset(), rt->surfaceScale());
        } else {
            LayoutChildren(child, rect, offset, scale);
        }
    }
}

}  // namespace

bool Canvas::isRootCanvas() const {
    return rootCanvas() == this;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (GameObject* go = gameObject().parentObject(); go != nullptr; go = go->parentObject()) {
        if (auto* c = go->GetComponent<Canvas>(); c != nullptr && c->enabled()) root = c;
    }
    return root;
}

int Canvas::effectiveSortingOrder() const {
    for (const Canvas* c = this; c != nullptr;) {
        if (c->overrideSorting || c->isRootCanvas()) return c->sortingOrder;
        const Canvas* parent = nullptr;
        for (GameObject* go = c->gameObject().parentObject(); go != nullptr && parent == nullptr;
             go = go->parentObject()) {
            if (auto* p = go->GetComponent<Canvas>(); p != nullptr && p->enabled()) parent = p;
        }
        c = parent;
    }
    return sortingOrder;
}

const std::vector<Canvas*>& Canvas::Active() {
    return ActiveList();
}

void Canvas::LayoutRoot(Canvas& root) {
    auto* rt = root.GetComponent<RectTransform>();
    if (rt == nullptr) rt = root.gameObject().AddComponent<RectTransform>();
    if (root.renderMode == RenderMode::WorldSpace) {
        rt->LayoutRoot(rt->sizeDelta,
                       {-rt->pivot.x * rt->sizeDelta.x, -rt->pivot.y * rt->sizeDelta.y}, 1.0f);
    } else {
        const float w = static_cast<float>(std::max(Screen::width(), 1));
        const float h = static_cast<float>(std::max(Screen::height(), 1));
        if (auto* scaler = root.GetComponent<CanvasScaler>();
            scaler != nullptr && scaler->enabled()) {
            root.SetScaleFactor(scaler->FactorFor(w, h));
        }
        const float s = root.scaleFactor();
        // The root covers the screen; it keeps its own anchors and size only in world space.
        rt->anchorMin = {0.0f, 0.0f};
        rt->anchorMax = {0.0f, 0.0f};
        rt->pivot = {0.5f, 0.5f};
        rt->sizeDelta = {w / s, h / s};
        rt->anchoredPosition = {w / s * 0.5f, h / s * 0.5f};
        rt->LayoutRoot({w / s, h / s}, {0.0f, 0.0f}, s);
    }
    LayoutChildren(root.gameObject(), rt->rect(), rt->surfaceOffset(), rt->surfaceScale());
}

void Canvas::ForceUpdateCanvases() {
    // Layout may add a RectTransform to a canvas; iterate over a stable snapshot index.
    const std::vector<Canvas*>& list = ActiveList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        Canvas* c = list[i];
        if (c->isRootCanvas()) LayoutRoot(*c);
    }
}

void Canvas::OnEnable() {
    ActiveList().push_back(this);
}

void Canvas::OnDisable() {
    auto& list = ActiveList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Canvas::OnDestroy() {
    auto& list = ActiveList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Canvas::Reflect(TypeBuilder<Canvas>& type) {
    type.Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting);
}

}  // namespace engine
