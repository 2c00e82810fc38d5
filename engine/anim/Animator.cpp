/*
 * Runs a small state machine per layer and writes the current state's clip onto the object tree.
 * Rebind copies the parameters, and Bind turns the names and paths of the controller into indices
 * and references, so that Update works without name lookups. Update goes through the layers in
 * order: it takes at most one transition, advances the state's time and calls Pose. Parameter
 * values are shared by all layers. Bindings and transitions keep pointers into the controller's
 * and clips' vectors, so those must not be resized while bound; Rebind fetches them anew.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/SpriteSheet.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

namespace {

bool IsAny(const std::string& name) {
    return name.empty() || name == "Any";
}

// The lower bound keeps divisions by the length and the fmod in Pose valid for a clip of length 0.
// A state without a clip counts as 1 second long, so exit times still work for it.
float ClipLength(const AnimatorState& state) {
    const AnimationClip* clip = state.clip.get();
    return clip != nullptr ? std::max(clip->length, 0.0001f) : 1.0f;
}

}  // namespace

int Animator::StringToHash(const std::string& name) {
    std::uint32_t h = 2166136261u;
    // Reading the bytes as unsigned keeps those above 127 from being sign-extended before the xor,
    // which would change the hash.
    for (const unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Rebinds even when already bound, so parameters set before this call return to their defaults.
void Animator::Awake() {
    Rebind();
}

const std::vector<Animator::Parameter>& Animator::parameters() {
    EnsureBound();
    return parameters_;
}

void Animator::EnsureBound() {
    // Compares only the controller's pointer: assigning another controller rebinds on the next
    // call that comes through here, while edits inside the same controller need an explicit
    // Rebind.
    if (bound_ != controller.get()) Rebind();
}

int Animator::StateIndex(const AnimatorLayer& layer, const std::string& name) {
    for (std::size_t i = 0; i < layer.states.size(); ++i) {
        if (layer.states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int Animator::ParameterIndex(int nameHash) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].nameHash == nameHash) return static_cast<int>(i);
    }
    return -1;
}

void Animator::Rebind() {
    bound_ = controller.get();
    parameters_.clear();
    values_.clear();
    layers_.clear();
    if (bound_ == nullptr) return;
    for (const AnimatorControllerParameter& p : bound_->parameters) {
        parameters_.push_back({StringToHash(p.name), p.type, p.name});
        values_.push_back(p.defaultValue);
    }
    // Must follow the parameter loop, because Bind looks up condition parameters in parameters_,
    // and precede Enter, which needs layers_ filled.
    Bind();
    for (std::size_t l = 0; l < bound_->layers.size(); ++l) {
        const AnimatorLayer& layer = bound_->layers[l];
        int start = StateIndex(layer, layer.defaultState);
        // An empty or unknown default name falls back to the first state. A layer without states
        // keeps -1 and is skipped by Update.
        if (start < 0 && !layer.states.empty()) start = 0;
        Enter(layers_[l], start, 0.0f);
    }
}

void Animator::Bind() {
    layers_.resize(bound_->layers.size());
    for (std::size_t l = 0; l < bound_->layers.size(); ++l) {
        const AnimatorLayer& layer = bound_->layers[l];
        LayerState& s = layers_[l];
        s.stateHashes.clear();
        // Gives each state a list, empty for one without a clip, so that bindings can be indexed
        // by state.
        s.bindings.assign(layer.states.size(), {});
        for (std::size_t i = 0; i < layer.states.size(); ++i) {
            s.stateHashes.push_back(StringToHash(layer.states[i].name));
            const AnimationClip* clip = layer.states[i].clip.get();
            if (clip == nullptr) continue;
            for (const AnimationTrack& track : clip->tracks) {
                Binding b;
                b.track = &track;
                b.target = track.path.empty() ? &transform() : transform().Find(track.path);
                if (Transform* t = b.target.get()) {
                    b.sprite = t->gameObject().GetComponent<SpriteRenderer>();
                }
                s.bindings[i].push_back(b);
            }
        }
        s.transitions.clear();
        for (const AnimatorTransition& t : layer.transitions) {
            Transition r;
            r.source = &t;
            r.from = IsAny(t.from) ? -1 : StateIndex(layer, t.from);
            r.to = StateIndex(layer, t.to);
            // Drops a transition whose target or named source is not in the layer. Without the
            // second test an unknown source, also -1, would pass for any state.
            if (r.to < 0 || (!IsAny(t.from) && r.from < 0)) continue;
            for (const AnimatorCondition& c : t.conditions) {
                // A missing parameter is stored as -1 rather than skipped, to keep this list
                // aligned with the conditions.
                r.parameters.push_back(ParameterIndex(StringToHash(c.parameter)));
            }
            s.transitions.push_back(std::move(r));
        }
    }
}

void Animator::SetBool(int nameHash, bool value) {
    EnsureBound();
    const int i = ParameterIndex(nameHash);
    if (i >= 0 && parameters_[i].type == AnimatorParameterType::Bool) {
        values_[i] = value ? 1.0f : 0.0f;
    }
}

bool Animator::GetBool(int nameHash) const {
    const int i = ParameterIndex(nameHash);
    return i >= 0 && values_[i] > 0.5f;
}

void Animator::SetFloat(int nameHash, float value) {
    EnsureBound();
    const int i = ParameterIndex(nameHash);
    if (i >= 0 && (parameters_[i].type == AnimatorParameterType::Float ||
                   parameters_[i].type == AnimatorParameterType::Int)) {
        // Int parameters share the float storage and are rounded to whole numbers, halves away
        // from zero: 2.5 is stored as 3.
        values_[i] = parameters_[i].type == AnimatorParameterType::Int ? std::round(value) : value;
    }
}

float Animator::GetFloat(int nameHash) const {
    const int i = ParameterIndex(nameHash);
    return i >= 0 ? values_[i] : 0.0f;
}

void Animator::SetTrigger(int nameHash) {
    EnsureBound();
    const int i = ParameterIndex(nameHash);
    if (i >= 0 && parameters_[i].type == AnimatorParameterType::Trigger) values_[i] = 1.0f;
}

void Animator::ResetTrigger(int nameHash) {
    const int i = ParameterIndex(nameHash);
    if (i >= 0 && parameters_[i].type == AnimatorParameterType::Trigger) values_[i] = 0.0f;
}

bool Animator::IsTriggerSet(int nameHash) const {
    const int i = ParameterIndex(nameHash);
    return i >= 0 && parameters_[i].type == AnimatorParameterType::Trigger && values_[i] > 0.5f;
}

bool Animator::HasState(int layer, int stateHash) {
    EnsureBound();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
    const std::vector<int>& hashes = layers_[layer].stateHashes;
    return std::find(hashes.begin(), hashes.end(), stateHash) != hashes.end();
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    EnsureBound();
    if (layer < 0) layer = 0;
    if (layer >= static_cast<int>(layers_.size())) return;
    LayerState& s = layers_[layer];
    const auto it = std::find(s.stateHashes.begin(), s.stateHashes.end(), stateHash);
    if (it == s.stateHashes.end()) return;
    Enter(s, static_cast<int>(it - s.stateHashes.begin()), normalizedTime);
}

// s must be an element of layers_, since its layer index is found from its address. State -1
// leaves the layer without a current state.
void Animator::Enter(LayerState& s, int state, float normalizedTime) {
    s.state = state;
    s.time = 0.0f;
    if (state < 0) return;
    const std::size_t l = static_cast<std::size_t>(&s - layers_.data());
    s.time = normalizedTime * ClipLength(bound_->layers[l].states[state]);
}

int Animator::currentStateHash(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
    const LayerState& s = layers_[layer];
    return s.state >= 0 ? s.stateHashes[s.state] : 0;
}

// The time is not wrapped when a clip loops, so 5 s into a 2 s clip gives 2.5.
float Animator::normalizedTime(int layer) const {
    if (bound_ == nullptr || layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.0f;
    const LayerState& s = layers_[layer];
    if (s.state < 0) return 0.0f;
    return s.time / ClipLength(bound_->layers[layer].states[s.state]);
}

bool Animator::Passes(const Transition& t, const AnimatorLayer& layer, const LayerState& s) const {
    // A named source must be the current state. A transition from any state is refused when its
    // target is already playing, or it would restart that state on each update while its
    // conditions hold.
    if (t.from >= 0 ? t.from != s.state : t.to == s.state) return false;
    // Exit time counts whole passes too: for a 2 s clip, 0.75 opens at 1.5 s and 1.5 opens at 3 s,
    // during the second pass of a loop.
    if (t.source->hasExitTime && s.state >= 0 &&
        s.time / ClipLength(layer.states[s.state]) < t.source->exitTime) {
        return false;
    }
    for (std::size_t i = 0; i < t.parameters.size(); ++i) {
        const int p = t.parameters[i];
        if (p < 0) return false;
        const AnimatorCondition& c = t.source->conditions[i];
        const float v = values_[p];
        switch (c.mode) {
            case AnimatorConditionMode::If:
                if (v <= 0.5f) return false;
                break;
            case AnimatorConditionMode::IfNot:
                if (v > 0.5f) return false;
                break;
            case AnimatorConditionMode::Greater:
                if (!(v > c.threshold)) return false;
                break;
            case AnimatorConditionMode::Less:
                if (!(v < c.threshold)) return false;
                break;
        }
    }
    return true;
}

void Animator::Update() {
    Update(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime()
                                                          : Time::deltaTime());
}

void Animator::Update(float seconds) {
    EnsureBound();
    if (bound_ == nullptr) return;
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        const AnimatorLayer& layer = bound_->layers[l];
        LayerState& s = layers_[l];
        for (const Transition& t : s.transitions) {
            if (!Passes(t, layer, s)) continue;
            // Indexing with p needs no check, as Passes fails on -1. Clearing a trigger here hides
            // it from the layers that follow in this same update.
            for (const int p : t.parameters) {
                if (parameters_[p].type == AnimatorParameterType::Trigger) values_[p] = 0.0f;
            }
            Enter(s, t.to, 0.0f);
            // The first passing transition in the controller's order wins, and the state just
            // entered cannot be left again before the next update.
            break;
        }
        if (s.state < 0) continue;
        // A state entered just above also advances, at its own speed, so its first pose lies
        // slightly past its start.
        s.time += seconds * layer.states[s.state].speed;
        Pose(layer, s);
    }
}

void Animator::Pose(const AnimatorLayer& layer, LayerState& s) {
    const AnimatorState& state = layer.states[s.state];
    const AnimationClip* clip = state.clip.get();
    if (clip == nullptr) return;
    const float length = ClipLength(state);
    float t = s.time;
    if (clip->loop) {
        // For a 2 s clip, 5 s wraps to 1 s. fmod keeps the sign, so with a negative speed -0.5 s
        // gives -0.5, and adding the length makes it 1.5 s. Only the local t is wrapped; s.time
        // keeps counting passes.
        t = std::fmod(t, length);
        if (t < 0.0f) t += length;
    } else {
        t = std::clamp(t, 0.0f, length);
    }
    for (Binding& b : s.bindings[s.state]) {
        Transform* target = b.target.get();
        // Bindings without a target stay in the list and are skipped, so one path that is not
        // found does not stop the other tracks.
        if (target == nullptr) continue;
        const Vector4 v = b.track->Sample(t);
        switch (b.track->property) {
            case AnimationProperty::LocalPosition:
                target->SetLocalPosition(Vector3(v.x, v.y, v.z));
                break;
            case AnimationProperty::LocalEulerAngles:
                target->SetLocalEulerAngles(Vector3(v.x, v.y, v.z));
                break;
            case AnimationProperty::LocalScale:
                target->SetLocalScale(Vector3(v.x, v.y, v.z));
                break;
            case AnimationProperty::Color:
                if (SpriteRenderer* r = b.sprite.get()) r->SetColor(Color(v.x, v.y, v.z, v.w));
                break;
            case AnimationProperty::Sprite:
                if (SpriteRenderer* r = b.sprite.get()) {
                    if (SpriteSheet* sheet = b.track->sheet.get()) {
                        r->SetSprite(sheet->Frame(static_cast<int>(v.x)));
                    }
                }
                break;
            case AnimationProperty::Active: {
                const bool on = v.x > 0.5f;
                // Calls SetActive only on a change, since this track is applied on every update.
                if (target->gameObject().activeSelf() != on) target->gameObject().SetActive(on);
                break;
            }
        }
    }
}

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller).Field("updateMode", &Animator::updateMode);
}

}  // namespace engine
