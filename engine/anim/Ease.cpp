/*
 * Maps a tween's progress t to an eased value by a closed formula or a curve. The overload taking
 * a name looks it up in kNames and forwards to the one taking a type; unknown names and Custom
 * both end in the Custom helper. A new ease needs a row in the table and a case in the switch, or
 * it plays as Custom.
 */
#include "engine/anim/Ease.h"

#include <cmath>
#include <cstring>

#include "engine/anim/AnimationCurve.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Named {
    const char* name;
    EaseType type;
};

constexpr Named kNames[] = {
    {"Linear", EaseType::Linear},       {"InSine", EaseType::InSine},
    {"OutSine", EaseType::OutSine},     {"InOutSine", EaseType::InOutSine},
    {"InQuad", EaseType::InQuad},       {"OutQuad", EaseType::OutQuad},
    {"InOutQuad", EaseType::InOutQuad}, {"Custom", EaseType::Custom},
};

float Custom(float t, const AnimationCurve* custom) {
    // t is used directly as the curve's time, so beyond its end keys the curve holds their values.
    if (custom != nullptr && custom->length() > 0) return custom->Evaluate(t);
    return t;
}

}  // namespace

const char* Ease::Name(EaseType type) {
    for (const Named& n : kNames) {
        if (n.type == type) return n.name;
    }
    return "Custom";
}

float Ease::Evaluate(EaseType type, float t, const AnimationCurve* custom) {
    switch (type) {
        case EaseType::Linear:
            return t;
        case EaseType::InSine:
            return 1.0f - std::cos(t * kPi / 2.0f);
        case EaseType::OutSine:
            return std::sin(t * kPi / 2.0f);
        case EaseType::InOutSine:
            return (1.0f - std::cos(t * kPi)) / 2.0f;
        case EaseType::InQuad:
            return t * t;
        case EaseType::OutQuad:
            return t * (2.0f - t);
        case EaseType::InOutQuad: {
            // Two parabolas meet at t = 0.5 with value 0.5: t = 0.25 gives 0.125, and t = 0.75
            // gives u = 0.5 and so 0.875.
            if (t < 0.5f) return 2.0f * t * t;
            const float u = 2.0f - 2.0f * t;
            return 1.0f - u * u / 2.0f;
        }
        case EaseType::Custom:
            break;
    }
    return Custom(t, custom);
}

float Ease::Evaluate(const std::string& name, float t, const AnimationCurve* custom) {
    for (const Named& n : kNames) {
        if (name == n.name) return Evaluate(n.type, t, custom);
    }
    return Custom(t, custom);
}

}  // namespace engine
