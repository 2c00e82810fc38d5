/*
 * Flattens the object trees under the root canvases into one list of graphics, sorted back to
 * front. Collect starts a recursive Visit at each root, and Visit hands the sorting canvas, ray
 * caster, alpha and pointer blocking down by value, so a change on one object reaches its
 * descendants but not its siblings. The sequence counter runs on from root to root and later
 * breaks ties in the sort.
 */
#include "engine/ui/UiDrawOrder.h"

#include <algorithm>
#include <typeinfo>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

struct Walk {
    std::vector<UiDrawOrder::Entry>& out;
    Canvas* root;
    int sequence = 0;
};

void Visit(Walk& w, const GameObject& go, Canvas* group, GraphicRaycaster* raycaster, float alpha,
           bool blocks) {
    if (!go.activeInHierarchy()) return;
    // Most components here are rect transforms: an exact type test skips them before the casts.
    Graphic* graphics[4];
    std::size_t count = 0;
    for (const auto& c : go.components()) {
        Component* component = c.get();
        if (typeid(*component) == typeid(RectTransform)) continue;
        if (auto* graphic = ComponentCast<Graphic>(component)) {
            if (count < 4 && graphic->enabled()) graphics[count++] = graphic;
        } else if (auto* canvas = ComponentCast<Canvas>(component)) {
            // Entries are written after this loop, so returning here drops the object's own
            // graphics too, wherever they stand in the component list, along with its subtree.
            if (!canvas->enabled()) return;
            if (canvas == w.root || canvas->overrideSorting) group = canvas;
            if (auto* rc = go.GetComponent<GraphicRaycaster>()) raycaster = rc;
        } else if (auto* g = ComponentCast<CanvasGroup>(component); g != nullptr && g->enabled()) {
            const float a = std::clamp(g->alpha(), 0.0f, 1.0f);
            // Nested groups multiply: 0.5 inside 0.5 gives 0.25, while a group that ignores its
            // parents starts again at its own 0.5.
            alpha = g->ignoreParentGroups() ? a : alpha * a;
            blocks = g->ignoreParentGroups() ? g->blocksRaycasts() : blocks && g->blocksRaycasts();
        }
    }
    // Runs once all components are read, so a canvas or group listed after a graphic on the same
    // object still applies to it.
    for (std::size_t i = 0; i < count; ++i) {
        UiDrawOrder::Entry e;
        e.graphic = graphics[i];
        e.group = group;
        e.root = w.root;
        e.raycaster = raycaster;
        e.sortingOrder = group->sortingOrder;
        e.alpha = alpha;
        e.blocksRaycasts = blocks;
        e.sequence = w.sequence++;
        w.out.push_back(e);
    }
    for (std::size_t i = 0; i < go.childCount(); ++i)
        Visit(w, go.child(i), group, raycaster, alpha, blocks);
}

}  // namespace

void UiDrawOrder::Collect(std::vector<Entry>& out) {
    out.clear();
    int sequence = 0;
    for (Canvas* canvas : Canvas::Active()) {
        if (!canvas->isRootCanvas()) continue;
        Walk w{out, canvas, sequence};
        // Canvas groups above the root canvas still count.
        const CanvasGroup::Effect above =
            canvas->gameObject().parentObject() != nullptr
                ? CanvasGroup::EffectOn(*canvas->gameObject().parentObject())
                : CanvasGroup::Effect{};
        Visit(w, canvas->gameObject(), canvas, nullptr, above.alpha, above.blocksRaycasts);
        sequence = w.sequence;
    }
    // Sorting by order with the sequence as tie-break is stable without a scratch buffer.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.sequence < b.sequence;
    });
    // Orders 5, 0, 0 with sequences 0, 1, 2 sort to sequences 1, 2, 0, which get depths 0, 1, 2.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i].depth = static_cast<int>(i);
}

}  // namespace engine
