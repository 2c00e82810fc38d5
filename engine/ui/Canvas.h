#pragma once

#include <cstdint>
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
// ForceUpdateCanvases is called, for a root only when something it reads has changed since
// (Transform::layoutStamp, the screen size, the scale factor, the render mode); inactive objects
// and what lies under them are left as they were until they wake.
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
    // Brings every active root canvas's layout up to date now (scalers first): a root whose
    // inputs have not changed since its last layout keeps it.
    static void ForceUpdateCanvases();
    // Lays out one root canvas and everything active under it, changed or not.
    static void LayoutRoot(Canvas& root);
    // How many times a root canvas has been laid out since the program started.
    static std::uint64_t layoutCount();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<Canvas>& type);

private:
    // The scale factor this root lays out at now (its scaler's, else its own).
    float CurrentScaleFactor() const;

    float scaleFactor_ = 1.0f;
    // What the last layout of this root was made for.
    std::uint64_t laidOutStamp_ = ~std::uint64_t{0};
    int laidOutWidth_ = 0;
    int laidOutHeight_ = 0;
    float laidOutFactor_ = 0.0f;
    RenderMode laidOutMode_ = RenderMode::ScreenSpaceOverlay;
};

}  // namespace engine
