/*
 * Plays a tween by turning elapsed time into a loop number and a progress, easing the progress and
 * writing the blended value to the part. Initialize must come first: it finds the part and records
 * the starting value that Restore and every new run go back to. The ease is fixed there and the
 * two end points in Restart, while duration, loop settings and kind are read from the description
 * at each step.
 */
#include "engine/anim/TweenPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

// Keeps the division in Update finite: with a duration of 0 and 0.016 s elapsed, 16 durations have
// passed and a single loop is over.
constexpr float kMinDuration = 0.001f;

// Relies on the order of the enum: the five transform kinds are the values 1 to 5 without a gap.
bool IsTransformKind(TweenKind kind) {
    return kind >= TweenKind::Move && kind <= TweenKind::Scale;
}

bool IsColorKind(TweenKind kind) {
    return kind == TweenKind::Color || kind == TweenKind::Fade;
}

Vector3 Read(const Transform& t, TweenKind kind) {
    switch (kind) {
        case TweenKind::Move:
            return t.position();
        case TweenKind::LocalMove:
            return t.localPosition();
        case TweenKind::Rotate:
            return t.eulerAngles();
        case TweenKind::LocalRotate:
            return t.localEulerAngles();
        case TweenKind::Scale:
            return t.localScale();
        default:
            return Vector3();
    }
}

void Write(Transform& t, TweenKind kind, Vector3 v) {
    switch (kind) {
        case TweenKind::Move:
            t.SetPosition(v);
            break;
        case TweenKind::LocalMove:
            t.SetLocalPosition(v);
            break;
        case TweenKind::Rotate:
            t.SetEulerAngles(v);
            break;
        case TweenKind::LocalRotate:
            t.SetLocalEulerAngles(v);
            break;
        case TweenKind::Scale:
            t.SetLocalScale(v);
            break;
        default:
            break;
    }
}

// Invokes an event that has listeners (an event without any counts as absent).
void Raise(PersistentEvent& event) {
    if (event.GetPersistentEventCount() > 0 || event.runtimeListenerCount() > 0) event.Invoke();
}

Color LerpColor(Color a, Color b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                 a.a + (b.a - a.a) * t);
}

}  // namespace

void TweenPlayer::Initialize(Tween* record) {
    if (record == nullptr) return;
    source_ = record;
    ready_ = false;
    Component* target = record->target.get();
    if (target != nullptr) {
        subject_ = &target->transform();
    } else if (GameObject* object = record->targetObject.get()) {
        subject_ = &object->transform();
    } else {
        subject_ = &transform();
    }
    // Both casts give null for a null target or one of another type; the colour kinds then search
    // the part's object instead.
    sprite_ = dynamic_cast<SpriteRenderer*>(target);
    graphic_ = dynamic_cast<Graphic*>(target);

    const TweenKind kind = record->animationType;
    if (IsTransformKind(kind)) {
        original_ = Read(*subject_, kind);
    } else if (IsColorKind(kind)) {
        GameObject& part = subject_->gameObject();
        if (!sprite_) sprite_ = part.GetComponent<SpriteRenderer>();
        if (!graphic_) graphic_ = part.GetComponent<Graphic>();
        // Leaving before ready_ is set means OnEnable and OnDisable never touch the part.
        if (!sprite_ && !graphic_) return;
        originalColor_ = sprite_ ? sprite_->color() : graphic_->color;
    } else {
        return;
    }
    easing_ = engine::Ease::Name(record->easeType);
    ready_ = true;
    // An inactive player starts later through OnEnable, which checks ready_.
    if (isActiveAndEnabled()) Restart();
}

void TweenPlayer::Restart() {
    // Comes before the checks so that a refused run still leaves the part at its starting value.
    Restore();
    Tween* record = source_.get();
    if (record == nullptr || !record->enabled() || !record->gameObject().activeInHierarchy() ||
        !record->valid || !record->playAutomatically) {
        running_ = false;
        return;
    }
    from_ = original_;
    Transform* end = record->endTransform.get();
    // The end transform's position is sampled once per run; moving it later does not bend a run
    // under way.
    to_ = record->useEndTransform && end != nullptr ? end->position() : record->endVector;
    if (record->animationType == TweenKind::Scale && record->uniformScale) {
        to_ = Vector3::One() * record->endFloat;
    }
    // The offset is added before the swap. Starting at x = 1 with an end vector of x = 2, a
    // relative run goes from 1 to 3, and with from set it goes from 3 to 1.
    if (record->relative) to_ = to_ + original_;
    if (record->from) std::swap(from_, to_);

    fromColor_ = originalColor_;
    toColor_ = record->endColor;
    // A fade keeps the starting red, green and blue, so only the alpha differs between the two
    // ends.
    if (record->animationType == TweenKind::Fade) {
        toColor_ = originalColor_;
        toColor_.a = record->endFloat;
    }
    if (record->from) {
        fromColor_ = toColor_;
        toColor_ = originalColor_;
    }
    running_ = true;
    started_ = false;
    // Time below zero is the delay: a delay of 0.5 starts at -0.5 and Update holds back until zero
    // is reached.
    elapsed_ = -std::max(record->delay, 0.0f);
    // Shows the first value at once, so a from run already sits at its end value during the delay.
    Apply(0.0f, 0);
}

void TweenPlayer::Restore() {
    Tween* record = source_.get();
    Transform* part = subject_.get();
    if (record == nullptr || part == nullptr) return;
    const TweenKind kind = record->animationType;
    if (IsTransformKind(kind)) {
        Write(*part, kind, original_);
    } else if (IsColorKind(kind)) {
        SetColor(originalColor_);
    }
}

void TweenPlayer::Apply(float t, int loop) {
    Tween* record = source_.get();
    Transform* part = subject_.get();
    if (record == nullptr || part == nullptr) return;
    const TweenKind kind = record->animationType;
    if (IsTransformKind(kind)) {
        Vector3 v = from_ + (to_ - from_) * t;
        // Shifts by one full distance per finished loop: from 0 to 2, loop 2 at progress 0.5 gives
        // 1 + 4 = 5. Colours take no such shift.
        if (record->loopType == TweenLoop::Incremental) {
            v = v + (to_ - from_) * static_cast<float>(loop);
        }
        Write(*part, kind, v);
    } else if (IsColorKind(kind)) {
        SetColor(LerpColor(fromColor_, toColor_, t));
    }
}

float TweenPlayer::Ease(float t) const {
    const Tween* record = source_.get();
    // The engine:: prefix is needed because this method's own name hides the other Ease.
    return engine::Ease::Evaluate(easing_, t, record != nullptr ? &record->customEase : nullptr);
}

// The sprite wins when the part has both, the same order in which Initialize read the starting
// colour.
bool TweenPlayer::SetColor(Color c) {
    if (SpriteRenderer* s = sprite_.get()) {
        s->SetColor(c);
        return true;
    }
    if (Graphic* g = graphic_.get()) {
        g->color = c;
        return true;
    }
    return false;
}

void TweenPlayer::OnEnable() {
    if (ready_) Restart();
}

void TweenPlayer::OnDisable() {
    if (ready_) Restore();
    running_ = false;
}

void TweenPlayer::Update() {
    Tween* record = source_.get();
    if (!running_ || record == nullptr || !subject_) return;
    elapsed_ += record->ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (elapsed_ < 0.0f) return;
    if (!started_) {
        started_ = true;
        Raise(record->onStart);
        Raise(record->onPlay);
    }
    // Durations passed since the delay. With a duration of 2 and 5 s elapsed, d is 2.5, so loop 2
    // is half done; if loopCount is 2 the run is over and is set to loop 1 at progress 1.
    const float d = elapsed_ / std::max(record->duration, kMinDuration);
    const int k = static_cast<int>(std::floor(d));
    // A loopCount of 0 plays once. For an endless run this value is not used, since still remains
    // true.
    const int loops = std::max(record->loopCount, 1);
    const bool still = record->loopCount < 0 || k < loops;
    int loop = loops - 1;
    float p = 1.0f;
    if (still) {
        loop = k;
        p = d - static_cast<float>(k);
    }
    // Mirrored before easing, so the backward loop retraces the same curve. A finished run of two
    // loops gets progress 0 and ends at its start.
    if (loop % 2 == 1 && record->loopType == TweenLoop::Yoyo) p = 1.0f - p;
    Apply(Ease(p), loop);
    Raise(record->onUpdate);
    if (!still) {
        // Cleared before the event, so that a listener calling Restart keeps its new run.
        running_ = false;
        Raise(record->onComplete);
    }
}

}  // namespace engine
