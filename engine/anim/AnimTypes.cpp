/*
 * Describes the animation types to the content layer, so that content can refer to them by name.
 * Enums pair strings with enumerators, and structs list their fields in place, while Tween and
 * AnimatorController list theirs in their own Reflect members. RegisterAnimTypes ties it together,
 * working upwards from enums and small structs to the assets and components built on them. Boot
 * reaches it through RegisterEngineTypes, before the engine is initialised and before project
 * settings are loaded, so the names exist by the time content is read.
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationCurveCodec.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/SpriteSheet.h"
#include "engine/anim/Tween.h"
#include "engine/anim/TweenPlayer.h"
#include "engine/content/TypeRegistry.h"
#include "engine/ui/PersistentEventCodec.h"

namespace engine {

// Pairs each content name with a pointer to the member that holds it. The string and the C++
// member are separate, so a member can be renamed without touching the string, but changing a
// string changes the name content has to use. A new member stays out of the reflected fields until
// it gets its own line here.
void Tween::Reflect(TypeBuilder<Tween>& t) {
    t.Field("target", &Tween::target)
        .Field("targetObject", &Tween::targetObject)
        .Field("animationType", &Tween::animationType)
        .Field("easeType", &Tween::easeType)
        .Field("customEase", &Tween::customEase)
        .Field("delay", &Tween::delay)
        .Field("duration", &Tween::duration)
        .Field("loopCount", &Tween::loopCount)
        .Field("loopType", &Tween::loopType)
        .Field("endVector", &Tween::endVector)
        .Field("endFloat", &Tween::endFloat)
        .Field("endColor", &Tween::endColor)
        .Field("endTransform", &Tween::endTransform)
        .Field("useEndTransform", &Tween::useEndTransform)
        .Field("uniformScale", &Tween::uniformScale)
        .Field("relative", &Tween::relative)
        .Field("from", &Tween::from)
        .Field("ignoreTimeScale", &Tween::ignoreTimeScale)
        .Field("valid", &Tween::valid)
        .Field("playAutomatically", &Tween::playAutomatically)
        .Field("onStart", &Tween::onStart)
        .Field("onPlay", &Tween::onPlay)
        .Field("onUpdate", &Tween::onUpdate)
        .Field("onComplete", &Tween::onComplete);
}

// Only the two top-level lists are named here. The parts of a layer, down to the conditions of a
// transition, are described by the struct registrations in RegisterAnimTypes.
void AnimatorController::Reflect(TypeBuilder<AnimatorController>& t) {
    t.Field("parameters", &AnimatorController::parameters)
        .Field("layers", &AnimatorController::layers);
}

// Does its work on the first call and returns at once on later ones. The flag is set before the
// registrations, so a nested call would also return early instead of registering twice.
void RegisterAnimTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;

    // Names are tied to enumerators explicitly, not by position, so reordering the enum leaves the
    // names intact. A new enumerator needs a pair here before it has a name.
    TypeRegistry::Enum<EaseType>("EaseType", {{"Linear", EaseType::Linear},
                                              {"InSine", EaseType::InSine},
                                              {"OutSine", EaseType::OutSine},
                                              {"InOutSine", EaseType::InOutSine},
                                              {"InQuad", EaseType::InQuad},
                                              {"OutQuad", EaseType::OutQuad},
                                              {"InOutQuad", EaseType::InOutQuad},
                                              {"Custom", EaseType::Custom}});
    // Each list belongs to its own enum, so names may repeat between them: "Color" is
    // TweenKind::Color here and AnimationProperty::Color further down.
    TypeRegistry::Enum<TweenKind>("TweenKind", {{"None", TweenKind::None},
                                                {"Move", TweenKind::Move},
                                                {"LocalMove", TweenKind::LocalMove},
                                                {"Rotate", TweenKind::Rotate},
                                                {"LocalRotate", TweenKind::LocalRotate},
                                                {"Scale", TweenKind::Scale},
                                                {"Color", TweenKind::Color},
                                                {"Fade", TweenKind::Fade}});
    TypeRegistry::Enum<TweenLoop>("TweenLoop", {{"Restart", TweenLoop::Restart},
                                                {"Yoyo", TweenLoop::Yoyo},
                                                {"Incremental", TweenLoop::Incremental}});
    TypeRegistry::Component<Tween>("Tween");
    TypeRegistry::Component<TweenPlayer>("TweenPlayer");

    TypeRegistry::Enum<AnimationProperty>(
        "AnimationProperty", {{"LocalPosition", AnimationProperty::LocalPosition},
                              {"LocalEulerAngles", AnimationProperty::LocalEulerAngles},
                              {"LocalScale", AnimationProperty::LocalScale},
                              {"Color", AnimationProperty::Color},
                              {"Sprite", AnimationProperty::Sprite},
                              {"Active", AnimationProperty::Active}});
    TypeRegistry::Asset<SpriteSheet>("SpriteSheet");
    // A key holds just a time and a value. The property being animated is given once, on the track
    // that holds the keys.
    TypeRegistry::Struct<AnimationKey>("AnimationKey")
        .Field("time", &AnimationKey::time)
        .Field("value", &AnimationKey::value);
    TypeRegistry::Struct<AnimationTrack>("AnimationTrack")
        .Field("path", &AnimationTrack::path)
        .Field("property", &AnimationTrack::property)
        .Field("sheet", &AnimationTrack::sheet)
        .Field("keys", &AnimationTrack::keys);
    TypeRegistry::Asset<AnimationClip>("AnimationClip");

    TypeRegistry::Enum<AnimatorParameterType>("AnimatorParameterType",
                                              {{"Float", AnimatorParameterType::Float},
                                               {"Int", AnimatorParameterType::Int},
                                               {"Bool", AnimatorParameterType::Bool},
                                               {"Trigger", AnimatorParameterType::Trigger}});
    // These four modes are the whole vocabulary for conditions. There is no name for equality, so
    // a new comparison needs both an enumerator and a pair here.
    TypeRegistry::Enum<AnimatorConditionMode>("AnimatorConditionMode",
                                              {{"If", AnimatorConditionMode::If},
                                               {"IfNot", AnimatorConditionMode::IfNot},
                                               {"Greater", AnimatorConditionMode::Greater},
                                               {"Less", AnimatorConditionMode::Less}});
    TypeRegistry::Struct<AnimatorControllerParameter>("AnimatorControllerParameter")
        .Field("name", &AnimatorControllerParameter::name)
        .Field("type", &AnimatorControllerParameter::type)
        .Field("defaultValue", &AnimatorControllerParameter::defaultValue);
    TypeRegistry::Struct<AnimatorCondition>("AnimatorCondition")
        .Field("parameter", &AnimatorCondition::parameter)
        .Field("mode", &AnimatorCondition::mode)
        .Field("threshold", &AnimatorCondition::threshold);
    // Transitions are listed beside the states in a layer, not inside a state, which is why each
    // one carries both its from and its to.
    TypeRegistry::Struct<AnimatorTransition>("AnimatorTransition")
        .Field("from", &AnimatorTransition::from)
        .Field("to", &AnimatorTransition::to)
        .Field("conditions", &AnimatorTransition::conditions)
        .Field("hasExitTime", &AnimatorTransition::hasExitTime)
        .Field("exitTime", &AnimatorTransition::exitTime);
    TypeRegistry::Struct<AnimatorState>("AnimatorState")
        .Field("name", &AnimatorState::name)
        .Field("clip", &AnimatorState::clip)
        .Field("speed", &AnimatorState::speed);
    TypeRegistry::Struct<AnimatorLayer>("AnimatorLayer")
        .Field("name", &AnimatorLayer::name)
        .Field("defaultState", &AnimatorLayer::defaultState)
        .Field("states", &AnimatorLayer::states)
        .Field("transitions", &AnimatorLayer::transitions);
    // Registered after the structs that make up its layers. Its own fields come from
    // AnimatorController::Reflect, so none are chained here.
    TypeRegistry::Asset<AnimatorController>("AnimatorController");
    TypeRegistry::Component<Animator>("Animator");
}

}  // namespace engine
