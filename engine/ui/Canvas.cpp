/*
 * Keeps the list of enabled canvases and lays out the tree under each root canvas.
 * ForceUpdateCanvases compares what each root was last laid out for with the present state and
 * calls LayoutRoot where they differ. LayoutRoot sizes the root rect, walks the children depth
 * first and then records the new state. Enabling, disabling or destroying a canvas invalidates
 * layouts, since it can change which canvases are roots.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// A function-local static is built on first use, so the list exists however early a canvas
// registers.
std::vector<Canvas*>& ActiveList() {
    static std::vector<Canvas*> list;
    return list;
}

std::uint64_t& LayoutCounter() {
    static std::uint64_t count = 0;
    return count;
}

// Every object visited is marked, so that a change to it (scale, children, waking up) moves
// Transform::layoutStamp; an inactive one is marked and skipped.
void LayoutChildren(const GameObject& go, const RectTransform::Rect& rect, Vector2 offset,
                    Vector2 scale) {
    for (std::size_t i = 0; i < go.childCount(); ++i) {
        GameObject& child = go.child(i);
        child.transform().MarkLaidOut();
        if (!child.activeSelf()) continue;
        // An object without a RectTransform passes its parent's rect, offset and scale through
        // unchanged, so rects further down are laid out as if it were not there.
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
    // The climb goes on to the top instead of stopping at the first canvas found, so the last
    // enabled one wins. Disabled canvases are passed over and do not end the search.
    for (GameObject* go = gameObject().parentObject(); go != nullptr; go = go->parentObject()) {
        if (auto* c = go->GetComponent<Canvas>(); c != nullptr && c->enabled()) root = c;
    }
    return root;
}

int Canvas::effectiveSortingOrder() const {
    // Climbs from canvas to nearest enabled parent canvas until one overrides sorting or is the
    // root. A plain canvas inside an overriding one of order 5, under a root of order 0, therefore
    // draws at 5.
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

float Canvas::CurrentScaleFactor() const {
    if (renderMode == RenderMode::WorldSpace) return 1.0f;
    // An enabled scaler takes precedence over the stored factor. Sizes are raised to at least 1 so
    // that a screen of zero size does not reach it.
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler != nullptr && scaler->enabled()) {
        const float w = static_cast<float>(std::max(Screen::width(), 1));
        const float h = static_cast<float>(std::max(Screen::height(), 1));
        const float factor = scaler->FactorFor(w, h);
        return factor > 0.0f ? factor : 1.0f;
    }
    return scaleFactor_;
}

void Canvas::LayoutRoot(Canvas& root) {
    ++LayoutCounter();
    root.transform().MarkLaidOut();
    auto* rt = root.GetComponent<RectTransform>();
    if (rt == nullptr) rt = root.gameObject().AddComponent<RectTransform>();
    if (root.renderMode == RenderMode::WorldSpace) {
        const Vector2 size = rt->sizeDelta();
        const Vector2 pivot = rt->pivot();
        // Places the pivot at the plane's origin: size 200 x 100 with pivot (0.5, 0.5) puts the
        // lower corner at (-100, -50).
        rt->LayoutRoot(size, {-pivot.x * size.x, -pivot.y * size.y}, 1.0f);
    } else {
        const float w = static_cast<float>(std::max(Screen::width(), 1));
        const float h = static_cast<float>(std::max(Screen::height(), 1));
        // The factor is stored before it is read back, so the size below uses the scaler's present
        // answer. A 1920 x 1080 screen at factor 2 gives a root of 960 x 540 units.
        root.SetScaleFactor(root.CurrentScaleFactor());
        const float s = root.scaleFactor();
        // The root covers the screen; it keeps its own anchors and size only in world space.
        rt->InternalCoverScreen({w / s, h / s});
        rt->LayoutRoot({w / s, h / s}, {0.0f, 0.0f}, s);
    }
    LayoutChildren(root.gameObject(), rt->rect(), rt->surfaceOffset(), rt->surfaceScale());
    // Read after the walk: a rect the walk added is part of this layout.
    root.laidOutStamp_ = Transform::layoutStamp();
    root.laidOutWidth_ = Screen::width();
    root.laidOutHeight_ = Screen::height();
    root.laidOutFactor_ = root.scaleFactor();
    root.laidOutMode_ = root.renderMode;
}

std::uint64_t Canvas::layoutCount() {
    return LayoutCounter();
}

void Canvas::ForceUpdateCanvases() {
    // Layout may add a RectTransform to a canvas; iterate over a stable snapshot index.
    const std::vector<Canvas*>& list = ActiveList();
    // The list is the live vector, not a copy, so indexing and rereading the size keep the loop
    // valid if it grows.
    for (std::size_t i = 0; i < list.size(); ++i) {
        Canvas* c = list[i];
        // Nested canvases are reached by the walk from their root.
        if (!c->isRootCanvas()) continue;
        const bool world = c->renderMode == RenderMode::WorldSpace;
        // World-space roots skip the screen and factor tests, as their layout uses neither. For
        // the others, asking for the factor afresh notices a scaler whose answer changed without
        // moving the stamp.
        const bool current = c->laidOutStamp_ == Transform::layoutStamp() &&
                             c->laidOutMode_ == c->renderMode &&
                             (world || (c->laidOutWidth_ == Screen::width() &&
                                        c->laidOutHeight_ == Screen::height() &&
                                        c->laidOutFactor_ == c->CurrentScaleFactor()));
        if (!current) LayoutRoot(*c);
    }
}

// A canvas coming or going may make another one a root, or stop being one.
void Canvas::OnEnable() {
    ActiveList().push_back(this);
    Transform::InvalidateLayout();
}

void Canvas::OnDisable() {
    auto& list = ActiveList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    Transform::InvalidateLayout();
}

// Erasing a canvas that OnDisable already removed does nothing, so both may run; the list must not
// keep a pointer to a destroyed canvas.
void Canvas::OnDestroy() {
    auto& list = ActiveList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    Transform::InvalidateLayout();
}

void Canvas::Reflect(TypeBuilder<Canvas>& type) {
    type.Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting);
}

}  // namespace engine
