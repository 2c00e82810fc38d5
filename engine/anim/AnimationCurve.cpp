/*
 * Stores keys in time order and evaluates the cubic between the two keys around a time. The
 * constructor, and through it the two factories, go through SetKeys, while AddKey inserts in
 * place, so the order that Evaluate's binary search needs holds after each change. Keys may share
 * a time, which makes the curve jump there.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <utility>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero, so the slope falls back to 0. From (0, 0) to (2, 1) it is
    // 0.5, and using it on both inner sides makes the cubic a straight line.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, 0.0f, slope}, {t1, v1, slope, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    // Zero slopes reduce the cubic to 3s² - 2s³, so a quarter of the way in time gives about 0.156
    // of the change in value.
    return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    keys_ = std::move(keys);
    // The stable sort keeps keys of equal time in the order given, which decides the values on
    // either side of a jump.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void AnimationCurve::AddKey(Keyframe key) {
    // The new key goes after existing keys of the same time, as if it had been appended and sorted
    // by SetKeys.
    const auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                                     [](float time, const Keyframe& k) { return time < k.time; });
    keys_.insert(at, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The segment whose end is the first key after time.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    const float s = (time - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Cubic Hermite basis; the slopes are per second, so they scale with the segment's length.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

bool AnimationCurve::operator==(const AnimationCurve& other) const {
    if (keys_.size() != other.keys_.size()) return false;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const Keyframe& a = keys_[i];
        const Keyframe& b = other.keys_[i];
        // Compares floats exactly, so a key that differs only by rounding makes the curves
        // unequal.
        if (a.time != b.time || a.value != b.value || a.inTangent != b.inTangent ||
            a.outTangent != b.outTangent) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
