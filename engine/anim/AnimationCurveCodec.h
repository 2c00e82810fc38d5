#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/content/FieldCodec.h"

namespace engine {

// An AnimationCurve field: an array of keys, each [time, value], [time, value, in, out] or an
// object {"time", "value", "inTangent"?, "outTangent"?}.
template <>
struct FieldCodec<AnimationCurve> {
    static std::string Describe();
    static void Read(AnimationCurve& value, JsonView json, FieldReader& reader,
                     const std::string& pointer);
    static JsonValue Write(const AnimationCurve& value);
    static void Copy(const AnimationCurve& from, AnimationCurve& to, const CloneMap&) { to = from; }
};

}  // namespace engine
