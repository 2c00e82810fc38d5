/*
 * Prepares a scene's interface and runs it. SetupScene creates one RecoveryUI, lets ProcessCanvas
 * record and adjust the panels of each fitting canvas, then readies input, sound and effects
 * before it raises SceneSetUp. From then on Update polls the session's outcome and switches the
 * HUD and result panels, while the static calls reach the same object through instance_ and cope
 * with its absence. ResetLevelUI has to run between levels, because it rearms the reward that
 * Update pays once.
 */
#include "game/ui/RecoveryUI.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Destroy.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/StandaloneInputModule.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/powerups/PowerUpUI.h"
#include "game/presentation/RecoveredEffects.h"
#include "game/sand/Level.h"
#include "game/session/RecoverySession.h"
#include "game/session/SaveManager.h"
#include "game/ui/CharacterSelection.h"
#include "game/ui/RecoveredButtonAudio.h"
#include "game/ui/RecoveredResultPanel.h"
#include "game/ui/UIController.h"
#include "game/ui/UIMainMenu.h"

namespace game {

namespace {

using Service::SoundManager;

constexpr const char* kMusicKey = "Recovery.Music.Enabled";
constexpr const char* kSfxKey = "Recovery.SFX.Enabled";
// Room reserved for ray hits up front, not a limit; the list can still grow.
constexpr std::size_t kHitCapacity = 24;

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, so each char passes through
    // unsigned char first.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every loaded live scene once: the active one and the persistent one.
std::vector<engine::Scene*> Scenes() {
    std::vector<engine::Scene*> scenes = engine::SceneManager::loadedScenes();
    engine::Scene* persistent = &engine::SceneManager::persistentScene();
    // The persistent scene is added only when the loaded list lacks it; otherwise its components
    // would be visited twice.
    if (std::find(scenes.begin(), scenes.end(), persistent) == scenes.end())
        scenes.push_back(persistent);
    return scenes;
}

// Every T in the loaded scenes, inactive ones included, in hierarchy order.
template <class T>
std::vector<T*> AllInScenes() {
    std::vector<T*> out;
    for (engine::Scene* scene : Scenes()) {
        for (const auto& root : scene->roots()) {
            for (T* t : root->GetComponentsInChildren<T>(true))
                out.push_back(t);
        }
    }
    return out;
}

// Looks at immediate children only and needs the exact name; the first match wins, and null means
// there is none.
engine::GameObject* DirectChild(const engine::GameObject& go, const std::string& name) {
    for (std::size_t i = 0; i < go.childCount(); ++i) {
        if (go.child(i).name() == name) return &go.child(i);
    }
    return nullptr;
}

// True only when the whole text is one number that fits an int: "120" and "-5" pass, while "",
// "+5", "12 coins" and an overflowing number fail.
bool ParsesAsInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    return !text.empty() && r.ec == std::errc() && r.ptr == end;
}

// Records the canvas's panels in ui and brings them to their starting state: HUD on, result panels
// prepared but hidden, customization closed. When several canvases qualify, each call overwrites
// the panel fields, so those of the last one stay.
void ProcessCanvas(RecoveryUI& ui, engine::Canvas& canvas) {
    engine::GameObject& go = canvas.gameObject();
    go.SetActive(true);
    canvas.SetEnabled(true);
    canvas.renderMode = engine::Canvas::RenderMode::ScreenSpaceOverlay;
    canvas.worldCamera = nullptr;
    if (auto* scaler = go.GetComponent<engine::CanvasScaler>()) {
        scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1080.0f, 1920.0f};
        scaler->matchWidthOrHeight = 0.5f;
    }
    ui.hud = DirectChild(go, "HUDPanel");
    ui.win = DirectChild(go, "LevelCompletePanel");
    ui.lose = DirectChild(go, "LevelFailedPanel");
    ui.custom = DirectChild(go, "CustomizationPanel");

    // Graphics outside any selectable stop catching rays, so decoration cannot cover a button or
    // the game behind it.
    for (engine::Graphic* g : go.GetComponentsInChildren<engine::Graphic>(true)) {
        g->raycastTarget = g->GetComponentInParent<engine::Selectable>(false) != nullptr;
    }
    for (engine::Button* b : go.GetComponentsInChildren<engine::Button>(true)) {
        if (b->targetGraphic.get() == nullptr)
            b->targetGraphic = b->GetComponentInChildren<engine::Graphic>(true);
        // The target graphic may sit outside the button's own branch, where the loop above has
        // just switched its ray target off.
        if (engine::Graphic* target = b->targetGraphic.get()) target->raycastTarget = true;
        // The check keeps a button that already has the component from playing its click twice.
        if (b->GetComponent<RecoveredButtonAudio>() == nullptr)
            b->gameObject().AddComponent<RecoveredButtonAudio>();
        for (std::size_t i = 0; i < b->onClick.GetPersistentEventCount(); ++i) {
            // One listed method is enough to hide the button, even if its other listeners would
            // work.
            if (RecoveryUI::UnavailableActions.count(b->onClick.GetPersistentMethodName(i)) != 0) {
                b->gameObject().SetActive(false);
                break;
            }
        }
    }
    for (engine::Image* image : go.GetComponentsInChildren<engine::Image>(true)) {
        // Images below a PowerUpUI are left as they are, whatever their sprite is called.
        if (image->gameObject().GetComponentInParent<PowerUpUI>() != nullptr) continue;
        const engine::Texture* sprite = image->sprite.get();
        if (sprite == nullptr) continue;
        // The sprite name is compared in lower case, so "Icon_Video" matches too. An image without
        // a sprite has already been skipped, even one named "AdIcon".
        if (Lower(sprite->name()).find("video") != std::string::npos ||
            image->gameObject().name() == "AdIcon") {
            image->gameObject().SetActive(false);
        }
    }
    if (engine::GameObject* h = ui.hud.get()) {
        if (engine::GameObject* bar = DirectChild(*h, "Power_UP")) bar->SetActive(true);
    }
    for (std::size_t i = 0; i < go.childCount(); ++i) {
        engine::GameObject& child = go.child(i);
        const std::string& name = child.name();
        if (name.find("PopUp") != std::string::npos || name == "SceneTransitionPanel" ||
            name == "NoAdPanel") {
            child.SetActive(false);
        }
    }
    if (engine::GameObject* h = ui.hud.get()) h->SetActive(true);
    for (auto [panelObject, presenter] : {std::make_pair(ui.win.get(), &ui.winPanel),
                                          std::make_pair(ui.lose.get(), &ui.losePanel)}) {
        if (panelObject == nullptr) continue;
        auto* panel = panelObject->GetComponent<RecoveredResultPanel>();
        if (panel == nullptr) panel = panelObject->AddComponent<RecoveredResultPanel>();
        *presenter = panel;
        panel->Prepare();
    }
    // The shop's widgets are bound before the panel is closed, so they are known by the time it is
    // first opened.
    if (engine::GameObject* c = ui.custom.get()) {
        if (CharacterSelection* shop = c->GetComponent<CharacterSelection>())
            shop->BindRecoveredUI();
        c->SetActive(false);
    }
}

// Leaves one event system active, the first in hierarchy order, with an enabled standalone input
// module on it, and creates both when the scenes have none.
void SetUpEventSystem() {
    std::vector<engine::EventSystem*> systems = AllInScenes<engine::EventSystem>();
    if (systems.empty()) {
        engine::GameObject* go = engine::GameObject::Create("EventSystem");
        go->AddComponent<engine::EventSystem>();
        go->AddComponent<engine::StandaloneInputModule>();
        return;
    }
    engine::EventSystem* first = systems.front();
    first->gameObject().SetActive(true);
    first->SetEnabled(true);
    engine::StandaloneInputModule* standalone = nullptr;
    for (engine::BaseInputModule* m : first->GetComponents<engine::BaseInputModule>()) {
        if (m == nullptr) continue;
        if (auto* s = dynamic_cast<engine::StandaloneInputModule*>(m)) {
            if (standalone == nullptr) standalone = s;
        } else {
            // Other kinds of input module are switched off so that they do not handle the same
            // input beside the standalone one.
            m->SetEnabled(false);
        }
    }
    if (standalone == nullptr)
        standalone = first->gameObject().AddComponent<engine::StandaloneInputModule>();
    standalone->SetEnabled(true);
    for (std::size_t i = 1; i < systems.size(); ++i)
        systems[i]->gameObject().SetActive(false);
}

// Tries three sources in turn: the current instance, a manager in the scenes that has its sound
// table, and a new object with the table loaded from resources.
SoundManager* SetUpSoundService() {
    if (SoundManager* s = SoundManager::Instance()) return s;
    for (SoundManager* s : AllInScenes<SoundManager>()) {
        if (s->soundsData.get() == nullptr) continue;
        s->gameObject().SetActive(true);
        // Instance is asked again after the activation, and s is the answer when it still gives
        // null.
        return SoundManager::Instance() != nullptr ? SoundManager::Instance() : s;
    }
    engine::GameObject* go = engine::GameObject::Create("AudioManager");
    auto* s = go->AddComponent<SoundManager>();
    s->soundsData = engine::Resources::Load<SoundTable>("RecoveredSounds");
    return SoundManager::Instance() != nullptr ? SoundManager::Instance() : s;
}

}  // namespace

// Method names of persistent button listeners; ProcessCanvas hides a button that calls one of
// them. The match is exact, including letter case.
const std::set<std::string> RecoveryUI::UnavailableActions = {
    "TripleCoinBtn",    "HintBtnClicked",   "PurchaseNo_Ads",       "ThreeInOneRewardBtn",
    "MagnetReward_Btn", "ShieldReward_Btn", "SandBoosterRewardBtn", "OccupiedCharacterSkin"};

engine::Event<engine::Scene&> RecoveryUI::SceneSetUp;
engine::Event<> RecoveryUI::LevelUIReset;
engine::Ref<RecoveryUI> RecoveryUI::instance_;

// Replaces the previous interface object and builds a new one for scene. Listeners of SceneSetUp
// are told on both ways out, but only after the interface is either ready or discarded.
void RecoveryUI::SetupScene(engine::Scene& scene) {
    if (RecoveryUI* old = instance_.get()) engine::Destroy(&old->gameObject());
    engine::GameObject* go = engine::GameObject::Create("GameUI");
    RecoveryUI* ui = go->AddComponent<RecoveryUI>();
    instance_ = ui;

    bool qualified = false;
    for (engine::Canvas* canvas : AllInScenes<engine::Canvas>()) {
        engine::GameObject& cgo = canvas->gameObject();
        if (canvas->renderMode == engine::Canvas::RenderMode::WorldSpace) continue;
        if (canvas->GetComponentInParent<Level>(false) != nullptr) continue;
        // The search covers the persistent scene and other loaded ones too, so canvases that do
        // not belong to this scene are dropped here.
        if (cgo.scene() != &scene) continue;
        if (DirectChild(cgo, "MainMenuPanel") == nullptr && DirectChild(cgo, "HUDPanel") == nullptr)
            continue;
        qualified = true;
        ui->canvas_ = &cgo;
        ProcessCanvas(*ui, *canvas);
    }
    // Without a fitting canvas the new object is discarded and instance_ cleared, so the static
    // calls see no interface; input and sound are not touched.
    if (!qualified) {
        engine::Destroy(go);
        instance_.Reset();
        SceneSetUp.Invoke(scene);
        return;
    }
    SetUpEventSystem();
    SoundManager* sound = SetUpSoundService();
    if (sound != nullptr) sound->WarmGameplayAudio();
    RecoveredEffects::Warm();
    if (sound != nullptr) {
        sound->PlayBGSound(scene.name() == RecoverySession::kGameplayScene
                               ? SoundType::BACKGROUND_MUSIC_GAMEPLAY
                               : SoundType::BACKGROUND_MUSIC_MAIN_MENU);
    }
    // Comes after the sound setup because it mutes only the sources that exist at the moment of
    // the call.
    ApplyAudioSettings();
    SceneSetUp.Invoke(scene);
}

bool RecoveryUI::Available() {
    const RecoveryUI* ui = instance_.get();
    return ui != nullptr && ui->isActiveAndEnabled();
}

// Tells whether the interface takes a press at position. An open customization panel takes every
// position; otherwise a ray hit counts only when a selectable is on the hit object or above it, so
// a button's label blocks through its button.
bool RecoveryUI::BlocksPointer(engine::Vector2 position) {
    RecoveryUI* ui = instance_.get();
    engine::EventSystem* events = engine::EventSystem::current();
    if (ui == nullptr || events == nullptr) return false;
    if (const engine::GameObject* c = ui->custom.get(); c != nullptr && c->activeInHierarchy())
        return true;
    // The event data and hit list are made at the first query and reused, which spares an
    // allocation on later ones.
    if (ui->pointer_ == nullptr) {
        ui->pointer_ = std::make_unique<engine::PointerEventData>();
        ui->hits_.reserve(kHitCapacity);
    }
    ui->pointer_->position = position;
    ui->hits_.clear();
    events->RaycastAll(*ui->pointer_, ui->hits_);
    for (const engine::RaycastResult& hit : ui->hits_) {
        if (hit.gameObject != nullptr &&
            hit.gameObject->GetComponentInParent<engine::Selectable>(false) != nullptr)
            return true;
    }
    return false;
}

void RecoveryUI::SetCustomization(bool show) {
    RecoveryUI* ui = instance_.get();
    engine::GameObject* panel = ui != nullptr ? ui->custom.get() : nullptr;
    if (panel == nullptr) return;
    if (show) {
        // Only an opening records the scale to go back to: a second open would record the 0
        // the first one set, and the game would stay frozen once the panel closed.
        if (!panel->activeSelf()) ui->previousTimeScale = engine::Time::timeScale();
        engine::Time::SetTimeScale(0.0f);
    } else {
        // If the game ran at 0.5, opening recorded 0.5 and set 0, and closing puts 0.5 back.
        engine::Time::SetTimeScale(ui->previousTimeScale);
    }
    panel->SetActive(show);
}

// Returns the interface to its state at the start of a level. LevelUIReset is raised even when
// there is no interface, so its listeners can rely on it.
void RecoveryUI::ResetLevelUI() {
    RecoveryUI* ui = instance_.get();
    if (ui != nullptr) {
        ui->lastWin = false;
        ui->lastFail = false;
        // Update sets this flag but does not clear it; without this line a win in the next level
        // would pay nothing.
        ui->rewarded = false;
        if (RecoveredResultPanel* p = ui->winPanel.get()) p->Show(false);
        if (RecoveredResultPanel* p = ui->losePanel.get()) p->Show(false);
        if (engine::GameObject* h = ui->hud.get()) h->SetActive(true);
        for (engine::Scene* scene : Scenes()) {
            for (const auto& root : scene->roots()) {
                for (PowerUpUI* bar : root->GetComponentsInChildren<PowerUpUI>(true))
                    bar->ResetForLevel();
                for (UIController* c : root->GetComponentsInChildren<UIController>(true))
                    c->InitilizeUI();
            }
        }
    }
    LevelUIReset.Invoke();
}

// Reads both switches, which count as on when nothing is stored, and sorts sources by looping:
// with music 0 and effects 1, looping sources fall silent and the others stay audible. A looping
// effect therefore follows the music switch.
void RecoveryUI::ApplyAudioSettings() {
    const int music = engine::Prefs::GetInt(kMusicKey, 1);
    const int sfx = engine::Prefs::GetInt(kSfxKey, 1);
    for (engine::AudioSource* source : AllInScenes<engine::AudioSource>()) {
        source->SetMute((source->loop() ? music : sfx) == 0);
    }
}

// Undoes one step per call: it closes the customization panel, else an open settings panel, else
// leaves the gameplay scene for the main menu. Elsewhere, with nothing open, it does nothing.
void RecoveryUI::Back() {
    RecoveryUI* ui = instance_.get();
    if (ui != nullptr) {
        if (const engine::GameObject* c = ui->custom.get();
            c != nullptr && c->activeInHierarchy()) {
            // Closing through SetCustomization also restores the time scale, which deactivating
            // the panel alone would not.
            SetCustomization(false);
            return;
        }
    }
    for (UIMainMenu* menu : AllInScenes<UIMainMenu>()) {
        const engine::GameObject* settings = menu->m_SettingsRect.get();
        if (menu->isActiveAndEnabled() && settings != nullptr && settings->activeInHierarchy()) {
            menu->SettingsPanelStatus(false);
            return;
        }
    }
    if (engine::SceneManager::GetActiveScene().name() == RecoverySession::kGameplayScene)
        engine::SceneManager::LoadScene("MainMenu");
}

// Joins the names of the canvas's shown direct children with commas, in child order; the result is
// empty without a canvas.
std::string RecoveryUI::ActivePanels() {
    const RecoveryUI* ui = instance_.get();
    const engine::GameObject* canvas = ui != nullptr ? ui->canvas_.get() : nullptr;
    if (canvas == nullptr) return {};
    std::string out;
    for (std::size_t i = 0; i < canvas->childCount(); ++i) {
        const engine::GameObject& child = canvas->child(i);
        const auto* panel = child.GetComponent<RecoveredResultPanel>();
        // A prepared result panel stays active while hidden, so its own flag has to be asked
        // instead of the object's state.
        const bool shown = panel != nullptr ? panel->visible : child.activeInHierarchy();
        if (!shown) continue;
        if (!out.empty()) out += ",";
        out += child.name();
    }
    return out;
}

void RecoveryUI::Awake() {
    instance_ = this;
}

void RecoveryUI::Update() {
    // Handled before the HUD check, so the key also works in scenes without a HUD.
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) Back();
    engine::GameObject* h = hud.get();
    if (h == nullptr) return;
    const bool c = RecoverySession::Complete();
    const bool f = RecoverySession::Failed();
    // Only a change of outcome goes further. Falling back to neither won nor lost is a change too:
    // it plays no sound, hides both panels and brings the HUD back.
    if (c == lastWin && f == lastFail) return;
    lastWin = c;
    lastFail = f;
    SoundManager* sound = SoundManager::Instance();
    if (sound != nullptr && (f || c)) {
        sound->PlaySound(sound->m_SFXAudioSource.get(),
                         c ? SoundType::LEVEL_COMPLETE : SoundType::LEVEL_FAILED, 0.0f, false, 0,
                         false, 0.75f);
    }
    h->SetActive(!f && !c);
    if (RecoveredResultPanel* p = winPanel.get()) p->Show(c);
    if (RecoveredResultPanel* p = losePanel.get()) p->Show(f);
    // The flag holds for the whole level, so an outcome that goes from won to not won and back
    // pays the reward once.
    if (c && !rewarded) {
        rewarded = true;
        SaveManager::SetCoins(SaveManager::GetCoins() + kLevelReward);
    }
    if (engine::GameObject* w = win.get(); c && w != nullptr) {
        for (engine::Text* t : w->GetComponentsInChildren<engine::Text>(true)) {
            // Writes the reward into texts whose object name contains "coin" in any letter case,
            // or whose whole content is a number such as "100"; other captions stay.
            if (Lower(t->gameObject().name()).find("coin") != std::string::npos ||
                ParsesAsInt(t->text)) {
                t->text = std::to_string(kLevelReward);
            }
        }
        if (auto* animator = w->GetComponentInChildren<engine::Animator>(false))
            animator->SetEnabled(true);
    }
}

void RecoveryUI::OnDestroy() {
    // An object that has already been replaced must not clear its successor's registration or
    // change the time scale under it.
    if (instance_.get() != this) return;
    // If the interface goes away while the customization panel is open, the time scale would
    // otherwise stay at 0.
    engine::Time::SetTimeScale(previousTimeScale);
    instance_.Reset();
}

}  // namespace game
