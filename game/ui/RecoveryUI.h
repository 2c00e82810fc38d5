#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"

namespace engine {
class Scene;
}

namespace game {

class RecoveredResultPanel;

// The run-time wiring of a scene's interface. SetupScene (a frame after a scene loads) puts the
// scene's interface canvas into a known shape and leaves this component on "GameUI"; its Update
// shows the level's outcome once per change (sound, HUD, win or lose panel, the 50-coin reward)
// and turns the desktop's Escape into the phone's back button.
class RecoveryUI : public engine::Behaviour {
public:
    static constexpr int kLevelReward = 50;

    // Click-handler method names whose buttons are hidden.
    static const std::set<std::string> UnavailableActions;

    engine::Ref<engine::GameObject> hud;
    engine::Ref<engine::GameObject> win;
    engine::Ref<engine::GameObject> lose;
    engine::Ref<engine::GameObject> custom;
    bool lastWin = false;
    bool lastFail = false;
    bool rewarded = false;
    float previousTimeScale = 1.0f;
    engine::Ref<RecoveredResultPanel> winPanel;
    engine::Ref<RecoveredResultPanel> losePanel;

    // Prepares the interface of a scene that has just been configured.
    static void SetupScene(engine::Scene& scene);
    // True while the wiring instance is alive, active and enabled.
    static bool Available();
    // The wiring of the scene configured last, or null.
    static RecoveryUI* instance() { return instance_.get(); }
    // Whether a screen position (pixels, y up from the bottom) is over a control that takes
    // the pointer, or the skins panel is open. Allocates nothing after the first call.
    static bool BlocksPointer(engine::Vector2 position);
    // Opens (pausing time) or closes (restoring the time scale seen at opening) the skins panel.
    static void SetCustomization(bool show);
    // Puts the interface back to the start of a level after an in-scene reload.
    static void ResetLevelUI();
    // Mutes every looping source when the music switch is 0, every other when the sound switch is.
    static void ApplyAudioSettings();
    // The phone's back button: closes the skins panel, else the settings panel, else leaves a
    // level for the main menu. Never touches the result panels.
    static void Back();
    // Names of the canvas's panels that are shown, comma-separated (for run reports).
    static std::string ActivePanels();

    // Raised by SetupScene and ResetLevelUI, for observers.
    static engine::Event<engine::Scene&> SceneSetUp;
    static engine::Event<> LevelUIReset;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static engine::Ref<RecoveryUI> instance_;
    std::vector<engine::RaycastResult> hits_;
    std::unique_ptr<engine::PointerEventData> pointer_;
    // The interface canvas, for reports.
    engine::Ref<engine::GameObject> canvas_;
};

}  // namespace game
