/*
 * Shows a reward picture and moves it to the interface element configured for its type.
 * ShowVisualsAnimation replaces a running flight, picks the sprite and the target from
 * rewardVisuals and starts Animate as a routine. Animate moves the picture frame by frame, hides
 * it and then reports completion. Both share running_, which holds the current flight's handle and
 * is cleared by the routine at its end.
 */
#include "game/powerups/RewardPopUpVisual.h"

#include <algorithm>
#include <utility>

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"

namespace game {

namespace {

// Seconds of real time a flight lasts.
constexpr float kFlightSeconds = 0.5f;

}  // namespace

void RewardVisualsHolder::Reflect(engine::TypeBuilder<RewardVisualsHolder>& t) {
    t.Field("powerUpTypes", &RewardVisualsHolder::powerUpTypes)
        .Field("powerUpEndTransform", &RewardVisualsHolder::powerUpEndTransform)
        .Field("rewardSprite", &RewardVisualsHolder::rewardSprite);
}

void RewardPopUpVisual::ShowVisualsAnimation(PowerUpType type, std::function<void()> endEvent) {
    engine::Image* image = rewardImage.get();
    if (image == nullptr) {
        if (endEvent) endEvent();
        return;
    }
    // Two flights would write the same position, and the older one would hide the picture while
    // the newer is still moving it.
    if (running_) StopRoutine(running_);
    running_ = {};
    for (const RewardVisualsHolder& visual : rewardVisuals) {
        // The search runs on after a match, so the last entry supplies the sprite, while the
        // target comes from the first. Without a match the picture keeps its former sprite.
        if (visual.powerUpTypes == type) image->sprite = visual.rewardSprite;
    }
    image->gameObject().SetActive(true);
    running_ = StartRoutine(Animate(ReturnDedicatedTransform(type), std::move(endEvent)));
}

engine::RectTransform* RewardPopUpVisual::ReturnDedicatedTransform(PowerUpType upType) const {
    for (const RewardVisualsHolder& visual : rewardVisuals) {
        if (visual.powerUpTypes == upType) return visual.powerUpEndTransform.get();
    }
    return nullptr;
}

engine::Routine RewardPopUpVisual::Animate(engine::Ref<engine::RectTransform> target,
                                           std::function<void()> completed) {
    const engine::Ref<engine::Image> image = rewardImage;
    engine::RectTransform* rect =
        image != nullptr ? image->GetComponent<engine::RectTransform>() : nullptr;
    const engine::Ref<engine::RectTransform> moving(rect);
    // Rects as laid out now: the picture may have been moved since the last frame's layout.
    engine::Canvas::ForceUpdateCanvases();
    const engine::Vector2 startSurface =
        rect != nullptr ? rect->worldRect().center() : engine::Vector2();
    const engine::Vector2 startAnchored =
        rect != nullptr ? rect->anchoredPosition() : engine::Vector2();
    const engine::Vector2 scale = rect != nullptr ? rect->surfaceScale() : engine::Vector2(1, 1);
    float elapsed = 0.0f;
    do {
        elapsed += engine::Time::unscaledDeltaTime();
        engine::RectTransform* place = moving.get();
        if (const engine::RectTransform* end = target.get(); end != nullptr && place != nullptr) {
            // The factor 2 is 1 / kFlightSeconds, so the two must change together: 0.25 s gives
            // 0.5, and from 0.5 s on it stays at 1.
            const float k = std::min(elapsed * 2.0f, 1.0f);
            const engine::Vector2 travel = (end->worldRect().center() - startSurface) * k;
            // Travel is measured in surface units and divided by the scale to give anchored units:
            // 300 at a scale of 1.5 moves the picture by 200. A zero scale gives no movement on
            // that axis instead of a division by zero.
            place->SetAnchoredPosition(
                startAnchored + engine::Vector2(scale.x != 0.0f ? travel.x / scale.x : 0.0f,
                                                scale.y != 0.0f ? travel.y / scale.y : 0.0f));
        }
        co_await engine::NextFrame();
    } while (elapsed < kFlightSeconds);
    if (engine::Image* shown = image.get()) shown->gameObject().SetActive(false);
    // Cleared before completed runs, so a new flight started from that callback keeps its own
    // handle.
    running_ = {};
    if (completed) completed();
}

void RewardPopUpVisual::Reflect(engine::TypeBuilder<RewardPopUpVisual>& t) {
    t.Field("rewardImage", &RewardPopUpVisual::rewardImage)
        .Field("rewardVisuals", &RewardPopUpVisual::rewardVisuals);
}

}  // namespace game
