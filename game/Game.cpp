/*
 * Connects the game to the engine through three tables: the type registry, the start-up hooks and
 * the run report's fields. RegisterGame is the entry point and runs the three registration steps
 * once, in that order; type registration in turn calls the helpers for presentation and audio
 * types. Nothing here creates a component or reads the session while registering: the hooks are
 * kept as function pointers and the report fields as small functions, which read the game's state
 * when they are called. A new component, enum value or report field needs its own entry here.
 */
#include "game/Game.h"

#include <string>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Application.h"
#include "engine/core/RunReport.h"
#include "engine/render/Texture.h"
#include "game/audio/MuteAudioWhileEnabled.h"
#include "game/audio/SoundIndivisualControl.h"
#include "game/audio/SoundManager.h"
#include "game/eating/Eatable.h"
#include "game/eating/EnemyMagnet.h"
#include "game/eating/PlayerBall.h"
#include "game/eating/PlayerEating.h"
#include "game/eating/PlayerGrowth.h"
#include "game/eating/PlayerSphereDetector.h"
#include "game/eating/SoftbodyIncrease.h"
#include "game/hazards/BeeController3D.h"
#include "game/hazards/BeeDeath.h"
#include "game/hazards/Bomb.h"
#include "game/hazards/BrickWall.h"
#include "game/hazards/CanBlast.h"
#include "game/hazards/DeathEffectType.h"
#include "game/hazards/EnemyCollisionEffects.h"
#include "game/hazards/EnemyDeath.h"
#include "game/hazards/EnemyLookAtPlayer.h"
#include "game/hazards/FanController.h"
#include "game/hazards/HazardPulse.h"
#include "game/hazards/HurdleDeath.h"
#include "game/hazards/PlayerDeath.h"
#include "game/hazards/PlayerMovement.h"
#include "game/hazards/TunnelEntrance.h"
#include "game/hazards/TunnelTraveler.h"
#include "game/hazards/UprightVisual.h"
#include "game/hazards/ZorvexAnimationMode.h"
#include "game/hazards/ZorvexScript.h"
#include "game/input/InputController.h"
#include "game/input/RopeCutter.h"
#include "game/input/ScriptSpaces.h"
#include "game/powerups/PowerUpIdentity.h"
#include "game/powerups/PowerUpPopUps.h"
#include "game/powerups/PowerUpType.h"
#include "game/powerups/PowerUpUI.h"
#include "game/powerups/RecoveredMagnetPulse.h"
#include "game/powerups/RecoveredPowerUps.h"
#include "game/powerups/RewardPopUpVisual.h"
#include "game/powerups/SandHurdleEffect.h"
#include "game/presentation/BallAnimatorController.h"
#include "game/presentation/BlinkController.h"
#include "game/presentation/EnemyMood.h"
#include "game/presentation/EnemyMoodController.h"
#include "game/presentation/ExpressionController.h"
#include "game/presentation/ExpressionState.h"
#include "game/presentation/EyeLookAtNearestEnemy.h"
#include "game/presentation/FaceTweenPlayback.h"
#include "game/presentation/KeepParticleUpright.h"
#include "game/presentation/PlayOnAwakeExpresion.h"
#include "game/presentation/PlayerEffects.h"
#include "game/presentation/SoftBodySkin.h"
#include "game/sand/GridMeshFile.h"
#include "game/sand/Level.h"
#include "game/sand/PlaneDeformer.h"
#include "game/sand/Rock.h"
#include "game/sand/SandSurface.h"
#include "game/sand/SandWalls.h"
#include "game/sand/ShapeData.h"
#include "game/sand/ShapeType.h"
#include "game/session/GameManager.h"
#include "game/session/GameState.h"
#include "game/session/LevelController.h"
#include "game/session/RecoveredLevelFlow.h"
#include "game/session/RecoverySession.h"
#include "game/session/StateHash.h"
#include "game/session/TargetFPS.h"
#include "game/ui/CharacterSelection.h"
#include "game/ui/CharacterSkinSO.h"
#include "game/ui/PlayerSkin.h"
#include "game/ui/RecoveredButtonAudio.h"
#include "game/ui/RecoveredHUD.h"
#include "game/ui/RecoveredResultPanel.h"
#include "game/ui/RecoveryUI.h"
#include "game/ui/UIController.h"
#include "game/ui/UIMainMenu.h"
#include "game/ui/UIMusicToggle.h"
#include "game/ui/UISoundToggle.h"
#include "game/ui/UIVibrationToggle.h"
#include "game/ui/UI_Setting.h"

namespace game {

namespace {

// Called from RegisterTypes. It covers the sound identifiers, the table that maps them to clips,
// and the components that deal with sound.
void RegisterAudio() {
    using engine::TypeRegistry;
    using S = SoundType;
    // Each string matches its enumerator letter for letter, including the spelling ENEMEY_SCARED.
    // The strings are data and the compiler does not compare them with the enumerators, so a
    // change to one side alone goes unnoticed at build time.
    TypeRegistry::Enum<SoundType>("SoundType",
                                  {{"SAND_SOUND", S::SAND_SOUND},
                                   {"BACKGROUND_MUSIC_GAMEPLAY", S::BACKGROUND_MUSIC_GAMEPLAY},
                                   {"BUTTON_CLICK", S::BUTTON_CLICK},
                                   {"LEVEL_COMPLETE", S::LEVEL_COMPLETE},
                                   {"LEVEL_FAILED", S::LEVEL_FAILED},
                                   {"EATEN", S::EATEN},
                                   {"EATEN_LAST_ITEM", S::EATEN_LAST_ITEM},
                                   {"BALL_COLLISION", S::BALL_COLLISION},
                                   {"PLAYER_HAPPY", S::PLAYER_HAPPY},
                                   {"PLAYER_HURT", S::PLAYER_HURT},
                                   {"ENEMY_HURT", S::ENEMY_HURT},
                                   {"ENEMY_EVIL_LAUGH", S::ENEMY_EVIL_LAUGH},
                                   {"ENEMEY_SCARED", S::ENEMEY_SCARED},
                                   {"BOMB_BLAST", S::BOMB_BLAST},
                                   {"POWER_MAGNET", S::POWER_MAGNET},
                                   {"BACKGROUND_MUSIC_MAIN_MENU", S::BACKGROUND_MUSIC_MAIN_MENU},
                                   {"BACKGROUND_MUSIC_NARRATIVE", S::BACKGROUND_MUSIC_NARRATIVE},
                                   {"BURP", S::BURP},
                                   {"POP_IN", S::POP_IN},
                                   {"POP_OUT", S::POP_OUT},
                                   {"MINI_EATEN_YUM", S::MINI_EATEN_YUM}});
    // One row of the table: soundName is the key that SoundManager compares, and audioClip is a
    // list despite its singular name, from which one clip is picked.
    TypeRegistry::Struct<SoundClips>("SoundClips")
        .Field("soundName", &SoundClips::soundName)
        .Field("audioClip", &SoundClips::audioClip);
    // Registered as an asset, not a component: SoundManager holds a reference to the table and
    // reads its rows through that.
    TypeRegistry::Asset<SoundTable>("SoundTable").Field("audioList", &SoundTable::audioList);
    // The class lives in the nested Service namespace, but its registered name leaves the
    // namespace out.
    TypeRegistry::Component<Service::SoundManager>("SoundManager");
    TypeRegistry::Component<MuteAudioWhileEnabled>("MuteAudioWhileEnabled");
    // The unusual spelling is the same in the class and in the registered name, so both have to
    // change together if they are to stay alike.
    TypeRegistry::Component<SoundIndivisualControl>("SoundIndivisualControl");
}

// Called from the middle of RegisterTypes. It holds the expression and mood types, while a few
// other presentation components, such as PlayerEffects, are registered by the caller itself.
void RegisterPresentationTypes() {
    using engine::TypeRegistry;
    // The strings repeat the enumerators without their scope, so Idle stands for
    // ExpressionState::Idle. The same holds for the other scoped enums in these functions.
    TypeRegistry::Enum<ExpressionState>("ExpressionState",
                                        {{"Idle", ExpressionState::Idle},
                                         {"Happy", ExpressionState::Happy},
                                         {"Scare", ExpressionState::Scare},
                                         {"Eat", ExpressionState::Eat},
                                         {"SemiEat", ExpressionState::SemiEat},
                                         {"FinalAllDone", ExpressionState::FinalAllDone}});
    // Pairs an expression state with an object; the state field uses the enum registered just
    // above.
    TypeRegistry::Struct<ExpressionEntry>("ExpressionEntry")
        .Field("state", &ExpressionEntry::state)
        .Field("expressionObject", &ExpressionEntry::expressionObject);
    // The three fields are named one by one because a member pointer carries no name the registry
    // could read at run time.
    TypeRegistry::Struct<DetectionRule>("DetectionRule")
        .Field("tag", &DetectionRule::tag)
        .Field("radius", &DetectionRule::radius)
        .Field("layerMask", &DetectionRule::layerMask);
    TypeRegistry::Component<ExpressionController>("ExpressionController");
    TypeRegistry::Component<FaceTweenPlayback>("FaceTweenPlayback");
    // None is registered as a value like the others, so an absence of mood can be written by name
    // as well.
    TypeRegistry::Enum<EnemyMood>("EnemyMood", {{"None", EnemyMood::None},
                                                {"IdleMood", EnemyMood::IdleMood},
                                                {"EvilHappy", EnemyMood::EvilHappy},
                                                {"ScaryMood", EnemyMood::ScaryMood}});
    // Joins a sprite to the mood it stands for, by way of the enum registered just before it.
    TypeRegistry::Struct<MoodData>("MoodData")
        .Field("moodSprite", &MoodData::moodSprite)
        .Field("enemyMood", &MoodData::enemyMood);
    TypeRegistry::Component<EnemyMoodController>("EnemyMoodController");
    TypeRegistry::Component<EyeLookAtNearestEnemy>("EyeLookAtNearestEnemy");
    TypeRegistry::Component<BlinkController>("BlinkController");
    // The registered name keeps the class's spelling, with a single s in Expresion.
    TypeRegistry::Component<PlayOnAwakeExpresion>("PlayOnAwakeExpresion");
    TypeRegistry::Component<SoftBodySkin>("SoftBodySkin");
}

// Registers the game's types, area by area. Enums and structs mostly stand just ahead of the
// components of the same area, which keeps related entries together when one is added or removed.
void RegisterTypes() {
    using engine::TypeRegistry;
    // These two classes carry their own Register functions, so what they add is decided in their
    // own sources and only the call is made here.
    GridMeshFile::Register();
    ScriptSpaces::Register();

    // All is one more named value beside the three single power-ups, so code that walks or
    // switches over this enum meets four values, not three.
    TypeRegistry::Enum<PowerUpType>("PowerUpType", {{"Shield", PowerUpType::Shield},
                                                    {"Magnet", PowerUpType::Magnet},
                                                    {"SandBooster", PowerUpType::SandBooster},
                                                    {"All", PowerUpType::All}});
    // Five named states. A state added to the enum needs a pair here too, or the registry has no
    // string for it.
    TypeRegistry::Enum<GameState>("GameState", {{"GameInit", GameState::GameInit},
                                                {"GameStart", GameState::GameStart},
                                                {"LevelFailed", GameState::LevelFailed},
                                                {"LevelComplete", GameState::LevelComplete},
                                                {"Retry", GameState::Retry}});

    TypeRegistry::Enum<ShapeType>(
        "ShapeType",
        {{"None", ShapeType::None}, {"Circle", ShapeType::Circle}, {"Line", ShapeType::Line}});
    // No Field calls are chained here, in contrast to structs such as SoundClips, so this line
    // alone does not show which fields are registered.
    TypeRegistry::Struct<ShapeData>("ShapeData");

    TypeRegistry::Component<Level>("Level");
    TypeRegistry::Component<PlaneDeformer>("PlaneDeformer");
    TypeRegistry::Component<SandSurface>("SandSurface");
    TypeRegistry::Component<SandWalls>("SandWalls");
    TypeRegistry::Component<Rock>("Rock");
    TypeRegistry::Component<PlayerEating>("PlayerEating");
    TypeRegistry::Component<Eatable>("Eatable");
    TypeRegistry::Component<PlayerBall>("PlayerBall");
    TypeRegistry::Component<PlayerSphereDetector>("PlayerSphereDetector");
    TypeRegistry::Component<PlayerGrowth>("PlayerGrowth");
    TypeRegistry::Component<SoftbodyIncrease>("SoftbodyIncrease");
    TypeRegistry::Component<EnemyMagnet>("EnemyMagnet");

    TypeRegistry::Enum<DeathEffectType>("DeathEffectType", {{"Player", DeathEffectType::Player},
                                                            {"Enemy", DeathEffectType::Enemy},
                                                            {"Bee", DeathEffectType::Bee}});
    // The enum belongs to PlayerDeath, and its registered name says so with a dot. It is separate
    // from DeathEffectType above, which tells Player, Enemy and Bee apart.
    TypeRegistry::Enum<PlayerDeath::DeathType>(
        "PlayerDeath.DeathType", {{"NormalDead", PlayerDeath::DeathType::NormalDead},
                                  {"DeadWithParticle", PlayerDeath::DeathType::DeadWithParticle}});
    TypeRegistry::Component<PlayerDeath>("PlayerDeath");
    TypeRegistry::Component<EnemyDeath>("EnemyDeath");
    TypeRegistry::Component<BeeDeath>("BeeDeath");
    TypeRegistry::Component<HurdleDeath>("HurdleDeath");
    TypeRegistry::Component<Bomb>("Bomb");
    TypeRegistry::Component<BrickWall>("BrickWall");
    TypeRegistry::Component<CanBlast>("CanBlast");
    TypeRegistry::Component<EnemyCollisionEffects>("EnemyCollisionEffects");
    TypeRegistry::Component<EnemyLookAtPlayer>("EnemyLookAtPlayer");
    TypeRegistry::Component<BeeController3D>("BeeController3D");
    TypeRegistry::Component<PlayerMovement>("PlayerMovement");
    TypeRegistry::Component<FanController>("FanController");
    TypeRegistry::Component<HazardPulse>("HazardPulse");
    TypeRegistry::Component<UprightVisual>("UprightVisual");
    TypeRegistry::Component<TunnelEntrance>("TunnelEntrance");
    TypeRegistry::Component<TunnelTraveler>("TunnelTraveler");
    // None and Random are values of the same enum as Loop and PingPong, so one field of this type
    // selects exactly one of the four.
    TypeRegistry::Enum<ZorvexAnimationMode>("ZorvexAnimationMode",
                                            {{"None", ZorvexAnimationMode::None},
                                             {"Random", ZorvexAnimationMode::Random},
                                             {"Loop", ZorvexAnimationMode::Loop},
                                             {"PingPong", ZorvexAnimationMode::PingPong}});
    TypeRegistry::Component<ZorvexScript>("ZorvexScript");

    TypeRegistry::Component<PlayerEffects>("PlayerEffects");
    TypeRegistry::Component<BallAnimatorController>("BallAnimatorController");
    TypeRegistry::Component<KeepParticleUpright>("KeepParticleUpright");
    TypeRegistry::Component<RecoveredPowerUps>("RecoveredPowerUps");
    TypeRegistry::Component<RecoveredMagnetPulse>("RecoveredMagnetPulse");
    TypeRegistry::Component<SandHurdleEffect>("SandHurdleEffect");
    // The power-up structs and the components are interleaved here, each struct standing before
    // the component that follows it in the list.
    TypeRegistry::Struct<PowerUpIdentity>("PowerUpIdentity");
    TypeRegistry::Component<PowerUpUI>("PowerUpUI");
    TypeRegistry::Struct<PowerUpObjectsHolder>("PowerUpObjectsHolder");
    TypeRegistry::Component<PowerUpPopUps>("PowerUpPopUps");
    TypeRegistry::Struct<RewardVisualsHolder>("RewardVisualsHolder");
    TypeRegistry::Component<RewardPopUpVisual>("RewardPopUpVisual");
    // The helper is called at this point in the sequence, so its types are registered after the
    // power-up types and before the character skins.
    RegisterPresentationTypes();
    TypeRegistry::Struct<CharacterSkinHolder>("CharacterSkinHolder");
    // An asset like SoundTable, and so registered with Asset where the skin components below use
    // Component.
    TypeRegistry::Asset<CharacterSkinSO>("CharacterSkinSO");
    TypeRegistry::Component<PlayerSkin>("PlayerSkin");
    TypeRegistry::Component<CharacterSelection>("CharacterSelection");
    TypeRegistry::Component<InputController>("InputController");
    TypeRegistry::Component<RopeCutter>("RopeCutter");
    // Audio types come after the input components and before the interface components; the call
    // takes no arguments and returns nothing, so a failure would not be reported through it.
    RegisterAudio();
    TypeRegistry::Component<RecoveryUI>("RecoveryUI");
    TypeRegistry::Component<RecoveredResultPanel>("RecoveredResultPanel");
    TypeRegistry::Component<RecoveredButtonAudio>("RecoveredButtonAudio");
    TypeRegistry::Component<RecoveredHUD>("RecoveredHUD");
    TypeRegistry::Component<UIController>("UIController");
    TypeRegistry::Component<UIMainMenu>("UIMainMenu");
    TypeRegistry::Component<UIMusicToggle>("UIMusicToggle");
    TypeRegistry::Component<UISoundToggle>("UISoundToggle");
    TypeRegistry::Component<UIVibrationToggle>("UIVibrationToggle");
    TypeRegistry::Component<UI_Setting>("UI_Setting");
    TypeRegistry::Component<TargetFPS>("TargetFPS");
    TypeRegistry::Component<LevelController>("LevelController");
    TypeRegistry::Component<GameManager>("GameManager");
    TypeRegistry::Component<RecoverySession>("RecoverySession");
    TypeRegistry::Component<RecoveredLevelFlow>("RecoveredLevelFlow");
}

// Puts two RecoverySession functions on either side of the first scene load. Only their addresses
// are passed, so neither runs during registration.
void RegisterStartupHooks() {
    using Phase = engine::Application::StartupPhase;
    // Static state outlives scenes, so it is reset before the first scene's objects can read or
    // change it.
    engine::Application::AddStartupHook(Phase::BeforeFirstSceneLoad,
                                        &RecoverySession::ResetStatics);
    // Boot is placed after the load, when the first scene is already there; moving it to the
    // earlier phase would run it without that scene.
    engine::Application::AddStartupHook(Phase::AfterFirstSceneLoad, &RecoverySession::Boot);
}

// Each field is a name with a function that captures nothing. The values are fetched when the
// function is called, so a report shows the session as it is then and not as it was at start-up.
void RegisterReportFields() {
    using engine::RunReport;
    RunReport::AddField("LevelNumber",
                        [] { return RunReport::Value(RecoverySession::LevelNumber()); });
    RunReport::AddField("LevelCount",
                        [] { return RunReport::Value(RecoverySession::LevelCount()); });
    RunReport::AddField("Eaten", [] { return RunReport::Value(RecoverySession::Eaten()); });
    RunReport::AddField("Target", [] { return RunReport::Value(RecoverySession::Target()); });
    RunReport::AddField("Failed", [] { return RunReport::Value(RecoverySession::Failed()); });
    RunReport::AddField("Complete", [] { return RunReport::Value(RecoverySession::Complete()); });
    // Compute runs on each call of this function and its result is turned into text by Hex, so the
    // report holds a string and not a number.
    RunReport::AddField("StateHash",
                        [] { return RunReport::Value(StateHash::Hex(StateHash::Compute())); });
    // Walks from the game manager to its level controller and asks that for the name. Either may
    // be missing, for instance before a scene has set them up.
    RunReport::AddField("LevelName", [] {
        const GameManager* manager = GameManager::instance();
        const LevelController* levels =
            manager != nullptr ? manager->m_LevelController.get() : nullptr;
        // With no manager or no controller the field is an empty string, so it is still present in
        // the report. The explicit std::string makes both branches of the conditional fit one
        // type.
        return RunReport::Value(levels != nullptr ? levels->currentLevelName() : std::string());
    });
    RunReport::AddField("Panels", [] { return RunReport::Value(RecoveryUI::ActivePanels()); });
    // Sums up the two flags reported above as one word. Failed is tested first, so it wins if both
    // are set: failed and complete gives Failed, complete alone gives Complete, neither gives
    // Playing.
    RunReport::AddField("Outcome", [] {
        if (RecoverySession::Failed()) return RunReport::Value(std::string("Failed"));
        if (RecoverySession::Complete()) return RunReport::Value(std::string("Complete"));
        return RunReport::Value(std::string("Playing"));
    });
}

}  // namespace

// The flag is local to the function and lasts for the whole process, so there is no way to
// register again after the first call.
void RegisterGame() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a call made from within one of the steps below returns at
    // once. It also means that a step which throws is not tried again by a later call.
    registered = true;
    RegisterTypes();
    RegisterStartupHooks();
    RegisterReportFields();
}

}  // namespace game
