/*
 * Switches a result panel by its components while its object stays active. Prepare finds or adds
 * the canvas, group and raycaster, gathers the animators and particle systems below the panel and
 * leaves everything off; Show then flips them together. A set surface marks the setup as done, and
 * Show runs Prepare itself when it is missing.
 */
#include "game/ui/RecoveredResultPanel.h"

#include "engine/anim/Animator.h"
#include "engine/content/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"

namespace game {

void RecoveredResultPanel::Prepare() {
    if (surface.get() != nullptr) return;
    engine::GameObject& go = gameObject();
    const engine::Canvas* parent = go.GetComponentInParent<engine::Canvas>(false);
    const int parentOrder = parent != nullptr ? parent->sortingOrder : 0;
    auto* canvas = go.GetComponent<engine::Canvas>();
    if (canvas == nullptr) canvas = go.AddComponent<engine::Canvas>();
    canvas->overrideSorting = true;
    // A parent order of 5 puts the panel at 25; with no parent canvas it gets 20.
    canvas->sortingOrder = parentOrder + 20;
    surface = canvas;
    auto* g = go.GetComponent<engine::CanvasGroup>();
    group = g != nullptr ? g : go.AddComponent<engine::CanvasGroup>();
    auto* rc = go.GetComponent<engine::GraphicRaycaster>();
    raycaster = rc != nullptr ? rc : go.AddComponent<engine::GraphicRaycaster>();
    animators.clear();
    for (engine::Animator* a : go.GetComponentsInChildren<engine::Animator>(true))
        animators.emplace_back(a);
    particles.clear();
    for (engine::ParticleSystem* p : go.GetComponentsInChildren<engine::ParticleSystem>(true))
        particles.emplace_back(p);

    engine::CanvasGroup* cg = group.get();
    cg->SetAlpha(0.0f);
    cg->SetInteractable(false);
    cg->SetBlocksRaycasts(false);
    // Activated only after the group is transparent and takes no input, so the panel neither
    // flashes up nor catches clicks during the setup.
    go.SetActive(true);
    for (const auto& ref : animators) {
        if (engine::Animator* a = ref.get()) {
            a->Rebind();
            // A step of zero seconds applies the starting pose without advancing the animation.
            a->Update(0.0f);
            a->SetEnabled(false);
        }
    }
    for (const auto& ref : particles) {
        if (engine::ParticleSystem* p = ref.get())
            p->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    }
    engine::Canvas::ForceUpdateCanvases();
    canvas->SetEnabled(false);
    raycaster.get()->SetEnabled(false);
}

void RecoveredResultPanel::Show(bool value) {
    if (surface.get() == nullptr) Prepare();
    if (value == visible) return;
    visible = value;
    if (engine::Canvas* c = surface.get()) c->SetEnabled(value);
    if (engine::GraphicRaycaster* r = raycaster.get()) r->SetEnabled(value);
    if (engine::CanvasGroup* g = group.get()) {
        g->SetAlpha(value ? 1.0f : 0.0f);
        g->SetInteractable(value);
        g->SetBlocksRaycasts(value);
    }
    for (const auto& ref : animators) {
        engine::Animator* a = ref.get();
        if (a == nullptr) continue;
        a->SetEnabled(value);
        if (value) {
            // Unscaled time keeps the panel moving while the game's time scale is 0, and playing
            // from time 0 restarts the animation at each showing.
            a->updateMode = engine::AnimatorUpdateMode::UnscaledTime;
            a->Play(0, 0, 0.0f);
        }
    }
    for (const auto& ref : particles) {
        engine::ParticleSystem* p = ref.get();
        if (p == nullptr) continue;
        if (value) {
            p->Play(true);
        } else {
            // Hiding only ends the emission; Prepare also clears the particles already alive.
            p->Stop(true, engine::ParticleSystemStopBehavior::StopEmitting);
        }
    }
}

void RecoveredResultPanel::Reflect(engine::TypeBuilder<RecoveredResultPanel>&) {}

}  // namespace game
