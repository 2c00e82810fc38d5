#pragma once

#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class AnimationClip;
struct AnimationTrack;
class SpriteRenderer;
template <class T>
class TypeBuilder;

enum class AnimatorUpdateMode { Normal, UnscaledTime };

// Plays an AnimatorController on its object tree: one current state per layer whose clip poses
// the tracked objects, switched by the controller's transitions as bool, float and trigger
// parameters change. Update advances on scaled time (paused with the game) or, in UnscaledTime
// mode, on real time. Parameters and states are addressed by StringToHash of their names.
class Animator : public Behaviour {
public:
    struct Parameter {
        int nameHash = 0;
        AnimatorParameterType type = AnimatorParameterType::Bool;
        std::string name;
    };

    Ref<AnimatorController> controller;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    // The hash content names go by (32-bit FNV-1a of the UTF-8 bytes).
    static int StringToHash(const std::string& name);

    // Whether a controller is assigned (nothing else works without one).
    bool hasController() const { return controller.get() != nullptr; }
    // The controller's parameters; empty without a controller.
    const std::vector<Parameter>& parameters();

    void SetBool(int nameHash, bool value);
    void SetBool(const std::string& name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(int nameHash) const;
    bool GetBool(const std::string& name) const { return GetBool(StringToHash(name)); }
    void SetFloat(int nameHash, float value);
    float GetFloat(int nameHash) const;
    // Sets a trigger; it stays set until a transition uses it or ResetTrigger clears it.
    void SetTrigger(int nameHash);
    void SetTrigger(const std::string& name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int nameHash);
    bool IsTriggerSet(int nameHash) const;

    bool HasState(int layer, int stateHash);
    // Enters a state of a layer (-1: layer 0) at a fraction of its clip (0 = its start); an
    // unknown state or layer is ignored. The pose follows on the next Update.
    void Play(int stateHash, int layer = -1, float normalizedTime = 0.0f);
    void Play(const std::string& state, int layer = -1, float normalizedTime = 0.0f) {
        Play(StringToHash(state), layer, normalizedTime);
    }
    // The current state's hash of a layer (0 when there is none).
    int currentStateHash(int layer = 0) const;
    // How far the current state has played, in passes of its clip (1.5: half way through the
    // second pass of a looping clip).
    float normalizedTime(int layer = 0) const;

    // Finds the tracked objects again (after the tree changed) and starts over: parameters at
    // their defaults, every layer in its default state.
    void Rebind();
    // Advances by seconds (0 applies the current pose), taking transitions first.
    void Update(float seconds);

    void Awake() override;
    void Update() override;

    static void Reflect(TypeBuilder<Animator>& t);

private:
    struct Binding {
        const AnimationTrack* track = nullptr;
        Ref<Transform> target;
        Ref<SpriteRenderer> sprite;
    };
    struct Transition {
        const AnimatorTransition* source = nullptr;
        int from = -1;  // -1: any state
        int to = -1;
        std::vector<int> parameters;  // per condition, -1 when the controller lacks it
    };
    struct LayerState {
        int state = -1;
        float time = 0.0f;
        std::vector<int> stateHashes;
        std::vector<std::vector<Binding>> bindings;  // per state
        std::vector<Transition> transitions;
    };

    void Bind();
    void EnsureBound();
    int ParameterIndex(int nameHash) const;
    static int StateIndex(const AnimatorLayer& layer, const std::string& name);
    bool Passes(const Transition& t, const AnimatorLayer& layer, const LayerState& s) const;
    void Enter(LayerState& s, int state, float normalizedTime);
    void Pose(const AnimatorLayer& layer, LayerState& s);

    const AnimatorController* bound_ = nullptr;
    std::vector<Parameter> parameters_;
    std::vector<float> values_;
    std::vector<LayerState> layers_;
};

}  // namespace engine
