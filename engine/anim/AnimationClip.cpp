/*
 * Samples a track's keys at a given time, holding the end values outside their range and relying
 * on the keys being sorted already, and declares the clip's fields to the type registry.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

#include "engine/anim/SpriteSheet.h"
#include "engine/content/TypeRegistry.h"

namespace engine {

Vector4 AnimationTrack::Sample(float time) const {
    if (keys.empty()) return Vector4();
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const AnimationKey& k) { return t < k.time; });
    const AnimationKey& b = *next;
    const AnimationKey& a = *(next - 1);
    // Held properties return before the blend: with frame 2 at 0 s and frame 6 at 1 s, sampling at
    // 0.5 s gives 2, where blending would give 4.
    if (property == AnimationProperty::Sprite || property == AnimationProperty::Active) {
        return a.value;
    }
    const float span = b.time - a.time;
    const float s = span > 0.0f ? (time - a.time) / span : 1.0f;
    return a.value + (b.value - a.value) * s;
}

void AnimationClip::Reflect(TypeBuilder<AnimationClip>& t) {
    t.Field("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("tracks", &AnimationClip::tracks);
}

}  // namespace engine
