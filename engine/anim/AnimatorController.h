#pragma once

#include <string>
#include <vector>

#include "engine/content/DataAsset.h"
#include "engine/core/Ref.h"

namespace engine {

class AnimationClip;
template <class T>
class TypeBuilder;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    // The starting value: bools and triggers read it as > 0.5.
    float defaultValue = 0.0f;
};

enum class AnimatorConditionMode {
    If,       // bool or trigger set
    IfNot,    // bool clear
    Greater,  // float or int above threshold
    Less,     // float or int below threshold
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

// A switch of a layer from one state ("" or "Any": from any other state) to another when all
// conditions hold and, with hasExitTime, the current state has played that fraction of its clip.
// The triggers it tests are used up when it is taken.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
};

struct AnimatorState {
    std::string name;
    // Null: the state animates nothing.
    Ref<AnimationClip> clip;
    float speed = 1.0f;
};

struct AnimatorLayer {
    std::string name;
    // The state entered on start; empty: the first state.
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
};

// The states, transitions and parameters an Animator runs, as content.
class AnimatorController : public DataAsset {
public:
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorLayer> layers;

    static void Reflect(TypeBuilder<AnimatorController>& t);
};

}  // namespace engine
