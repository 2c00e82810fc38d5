#pragma once

#include <string>

#include "engine/anim/Tween.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {

class Graphic;
class SpriteRenderer;
class Tween;

// Carries out one Tween description on its part. Each enabling starts a run from the part's
// starting values (after the description's delay); each disabling puts the part back. Update
// advances the run on scaled time, or unscaled when the description says so.
class TweenPlayer : public Behaviour {
public:
    // Binds the player to a description and takes the part's starting value; when this
    // component is active and enabled the run starts. A colour kind with nothing to colour, or
    // a kind that is not played, leaves the player inert (not ready). Null does nothing.
    void Initialize(Tween* record);
    // Starts a new run from the starting values (a description that is disabled, inactive,
    // invalid or not set to play automatically is restored and not run).
    void Restart();
    // Puts the part back to its starting values.
    void Restore();
    // Sets the part to its value at eased progress t of loop number loop.
    void Apply(float t, int loop);
    // The description's ease at t.
    float Ease(float t) const;

    bool ready() const { return ready_; }
    bool running() const { return running_; }
    Tween* source() const { return source_.get(); }
    Transform* subject() const { return subject_.get(); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // The part's colour target; true when it has one.
    bool SetColor(Color c);

    Ref<Tween> source_;
    Ref<Transform> subject_;
    Ref<SpriteRenderer> sprite_;
    Ref<Graphic> graphic_;
    Vector3 original_;
    Vector3 from_;
    Vector3 to_;
    Color originalColor_ = Color::White();
    Color fromColor_ = Color::White();
    Color toColor_ = Color::White();
    float elapsed_ = 0.0f;
    bool ready_ = false;
    bool running_ = false;
    bool started_ = false;
    std::string easing_;
};

}  // namespace engine
