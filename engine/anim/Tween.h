#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Ease.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/ui/PersistentEvent.h"

namespace engine {

template <class T>
class TypeBuilder;

// What a tween animates.
enum class TweenKind {
    None = 0,
    Move = 1,         // world position
    LocalMove = 2,    // local position
    Rotate = 3,       // world Euler angles, degrees
    LocalRotate = 4,  // local Euler angles, degrees
    Scale = 5,        // local scale
    Color = 6,        // sprite or interface colour
    Fade = 7,         // colour alpha only
};

// How a tween's loops follow each other.
enum class TweenLoop {
    Restart = 0,      // every loop runs from the start
    Yoyo = 1,         // every second loop runs backwards
    Incremental = 2,  // each loop continues from where the last ended
};

// A tween description: the settings of one animation of a part (what, to which value, how long,
// eased and looped how). It has no behaviour of its own; a TweenPlayer carries it out.
class Tween : public Behaviour {
public:
    // The animated part: the target component's object, else the target object, else this one.
    Ref<Component> target;
    Ref<GameObject> targetObject;
    TweenKind animationType = TweenKind::Move;
    EaseType easeType = EaseType::Linear;
    AnimationCurve customEase;
    // Seconds.
    float delay = 0.0f;
    float duration = 1.0f;
    // Negative: endless.
    int loopCount = 1;
    TweenLoop loopType = TweenLoop::Restart;
    Vector3 endVector;
    float endFloat = 0.0f;
    Color endColor = Color::White();
    Ref<Transform> endTransform;
    bool useEndTransform = false;
    // Scale: the end vector becomes (1, 1, 1) * endFloat.
    bool uniformScale = false;
    // The end vector is added to the starting value.
    bool relative = false;
    // Runs from the end value to the starting value.
    bool from = false;
    // Advances on unscaled time (plays while the game is paused).
    bool ignoreTimeScale = false;
    bool valid = true;
    bool playAutomatically = true;

    // Content-wired events raised by the player: once when the delay has passed (start, then
    // play), every step, and once when a finite run ends. An event with no listener is absent.
    PersistentEvent onStart;
    PersistentEvent onPlay;
    PersistentEvent onUpdate;
    PersistentEvent onComplete;

    static void Reflect(TypeBuilder<Tween>& t);
};

}  // namespace engine
