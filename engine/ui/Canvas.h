#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Camera;
class RectTransform;
template <class T>
class TypeBuilder;

// The root (or a nested layer) of an interface tree. A root canvas lays out its rect
// transforms over the screen (screen space) or in its own plane in the world (world space);
// a nested canvas draws with its parent's unless it overrides the sorting order. Disabling a
// canvas hides everything under it. Layout runs before the interface is drawn and whenever
// ForceUpdateCanvases is called.
class Canvas : public Behaviour {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // Screen-space camera: the camera it faces (null behaves as an overlay).
    Ref<Camera> worldCamera;
    int sortingOrder = 0;
    // A nested canvas with this set sorts by its own order instead of its parent's.
    bool overrideSorting = false;

    // Screen pixels per canvas unit; set by a CanvasScaler, else 1.
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float factor) { scaleFactor_ = factor > 0.0f ? factor : 1.0f; }

    bool isRootCanvas() const;
    // The outermost enabled canvas above (or this one).
    Canvas* rootCanvas() const;
    // The order this canvas draws at: its own for a root or an overriding canvas, else its
    // parent canvas's.
    int effectiveSortingOrder() const;

    // Enabled canvases on active objects, in the order they were enabled.
    static const std::vector<Canvas*>& Active();
    // Lays out every active root canvas now (scalers first).
    static void ForceUpdateCanvases();
    // Lays out one root canvas and everything under it.
    static void LayoutRoot(Canvas& root);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<Canvas>& type);

private:
    float scaleFactor_ = 1.0f;
};

}  // namespace engine
