#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "game/presentation/ExpressionState.h"

namespace engine {
class Collider;
class GameObject;
class Transform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// A face object shown for a state; several entries may share a state.
struct ExpressionEntry {
    ExpressionState state = ExpressionState::Idle;
    engine::Ref<engine::GameObject> expressionObject;
};

// When something counts as near: a collider within radius metres on the layers whose object
// or an ancestor carries tag (empty: any). A radius of 0 or an empty mask switches it off.
struct DetectionRule {
    std::string tag;
    float radius = 0.0f;
    engine::LayerMask layerMask;
};

// Chooses a player ball's face from a few flags by a fixed priority and shows the face objects
// of that state, hiding the others. Update counts the eat timers down, scans for enemies now
// and then, and re-applies; eating sets its flags directly and calls Refresh.
class ExpressionController : public engine::Behaviour {
public:
    bool autoDetect = true;
    DetectionRule enemy;
    DetectionRule biggerEnemy;
    // Sphere queries; false: circles in the X-Y plane.
    bool use3D = true;
    bool includeTriggers = true;
    // Metres added to a rule's radius while its enemy is near; negative counts as 0.
    float exitPadding = 0.5f;
    // Seconds between scans; never below 0.02 where it is used.
    float scanInterval = 0.15f;
    // Hit buffer capacity; at least 1.
    int maxResults = 32;
    std::vector<ExpressionEntry> expressions;
    // Seconds the eat faces last; never below 0.05 where it is used.
    float eatDuration = 0.8f;

    // The eat face is wanted.
    bool eating = false;
    // The eat timer is frozen while a meal is in progress.
    bool eatHeld = false;
    // Seconds of eat face remaining.
    float eatTimer = 0.0f;
    // The level-won face is locked in; the scan stops.
    bool finalLocked = false;

    // Raised after every application of a state.
    engine::Event<ExpressionState> OnStateChanged;

    ExpressionState CurrentState() const { return currentState_; }
    void SetCurrentState(ExpressionState state) { currentState_ = state; }
    bool enemyNear() const { return enemyNear_; }
    bool biggerNear() const { return biggerNear_; }

    void BeginEating();
    void EndEating();
    // A short eat face without hold.
    void PlayEat();
    void PlayMiniEaten();
    void ResetMiniEat();
    void PlayFinalAllDone();
    void ClearFinalAllDone();
    void SetEnemyNear(bool value);
    void SetBiggerNear(bool value);

    // Applies the state the flags call for.
    void Refresh();
    // The state the flags call for, without applying it.
    ExpressionState Evaluate() const;
    // Shows the face objects of a state (Idle when it has none) and hides the others.
    void Apply(ExpressionState state);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<ExpressionController>& t);

private:
    void Scan();
    bool IsNear(const DetectionRule& rule, bool wasNear);
    bool Matches(const engine::Transform& candidate, const std::string& tag) const;
    bool HasFace(ExpressionState state) const;

    ExpressionState currentState_ = ExpressionState::Idle;
    bool enemyNear_ = false;
    bool biggerNear_ = false;
    bool applied_ = false;
    float semiEatTimer_ = 0.0f;
    float scanTimer_ = 0.0f;
    std::vector<engine::Collider*> buffer3D_;
    std::vector<engine::Collider*> buffer2D_;
};

}  // namespace game
