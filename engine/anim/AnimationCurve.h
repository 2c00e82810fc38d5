#pragma once

#include <vector>

#include "engine/content/FieldCodec.h"

namespace engine {

// One key of a curve: a value at a time with the slopes on either side (value per second).
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

// A float curve through keys sorted by time, cubic Hermite between neighbours. Content writes
// an array of [time, value] (slopes 0), [time, value, in, out] or {"time", "value",
// "inTangent", "outTangent"}. Before the first key and after the last it holds their values.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Linear from (t0, v0) to (t1, v1); the usual ease curves are data.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // The curve's value at time; 0 for a curve without keys.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    // Replaces the keys, sorting them by time.
    void SetKeys(std::vector<Keyframe> keys);
    void AddKey(Keyframe key);

    bool operator==(const AnimationCurve& other) const;

private:
    std::vector<Keyframe> keys_;
};

// An AnimationCurve field: an array of keys, each [time, value], [time, value, in, out] or an
// object {"time", "value", "inTangent"?, "outTangent"?}. Declared with the curve so that every
// type with a curve field reads it the same way.
template <>
struct FieldCodec<AnimationCurve> {
    static std::string Describe();
    static void Read(AnimationCurve& value, JsonView json, FieldReader& reader,
                     const std::string& pointer);
    static JsonValue Write(const AnimationCurve& value);
    static void Copy(const AnimationCurve& from, AnimationCurve& to, const CloneMap&) { to = from; }
};

}  // namespace engine
