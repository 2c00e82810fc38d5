#pragma once

#include <string>

namespace engine {

class AnimationCurve;

// The named eases of tweens. Content picks one by name; Custom (and any other name) plays the
// tween's own curve, or linearly without one.
enum class EaseType { Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, Custom };

class Ease {
public:
    // "Linear", "InSine", ... as content writes them.
    static const char* Name(EaseType type);
    // The eased value at t (not clamped: t outside 0..1 extrapolates the formula). A name not in
    // the table evaluates custom when it has a key, else returns t.
    static float Evaluate(const std::string& name, float t, const AnimationCurve* custom);
    static float Evaluate(EaseType type, float t, const AnimationCurve* custom = nullptr);
};

}  // namespace engine
