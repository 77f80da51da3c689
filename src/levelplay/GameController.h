#pragma once
// The level controller of the gameplay scene. Every level lives in that one scene as a sibling
// object tree; the controller plays the level chosen in level selection ("SelectedLevel"):
// switches its tree on and the others off, places the chosen vehicle (which the player then
// drives: the navigation line and the camera follow it), starts the level timer, shows the
// objective screen, leads the navigation line from target to target, has the background
// characters spawned, runs timed scene events, and ends the level with success or failure,
// opening the result scene a fixed time of real time later.
//
// It provides the level-outcome port, through which timers and triggers end the level. The
// background characters are spawned by a component of a layer above (through its port); later
// layers (ad facade, banners, analytics, interface toggles, black screen) are reached through
// their ports. Each is skipped while absent.
#include <random>
#include <string>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"
#include "platform/animation/TimelinePlayer.h"
#include "ports/LevelObjects.h"
#include "ports/LevelOutcome.h"

class MapLiveNavigationSystem;

enum class LevelCompleteStatus { Successful = 0, Fail = 1 };
TRELLIS_ENUM(LevelCompleteStatus, "Successful", "Fail")

struct MapTargetDetails {
    bool isToDisableMapOnReach = false;  // reaching it hides the line instead of moving it on
    engine::Ref<engine::GameObject> target;
    static void bind(engine::RecordBuilder<MapTargetDetails>& b);
};

struct ObjectiveInfo {
    std::string objectiveText;           // shown on the objective screen when not empty
    engine::ActionList objectiveOkEvent;  // run when the player accepts the objective
    static void bind(engine::RecordBuilder<ObjectiveInfo>& b);
};

struct LevelInfo {
    engine::Ref<engine::GameObject> vehiclePosition;  // pose of the current vehicle at the start
    float levelTimeInMinutes = 0;
    engine::Ref<engine::GameObject> parentLevelObject;
    engine::Ref<engine::GameObject> StartingAnimation;  // optional opening animation
    bool isHaveMapTargets = true;
    std::vector<MapTargetDetails> mapTargetDetails;  // in the order they are to be reached
    engine::Ref<engine::GameObject> ScriptObject;     // optional; switched on when play starts
    ObjectiveInfo objectiveInfo;
    std::vector<engine::Ref<engine::GameObject>> objectsToEnable;
    std::vector<engine::Ref<engine::GameObject>> objectsToDisable;
    static void bind(engine::RecordBuilder<LevelInfo>& b);
};

struct FreeModeInfo {
    engine::Ref<engine::GameObject> vehiclePosition;
    engine::Ref<engine::GameObject> parentLevelObject;
    std::vector<engine::Ref<engine::GameObject>> objectsToEnable;
    std::vector<engine::Ref<engine::GameObject>> objectsToDisable;
    static void bind(engine::RecordBuilder<FreeModeInfo>& b);
};

// A timed scene event: after waiting `Time` seconds (game time, counted from the event before),
// switch objects on and off and run the actions.
struct GameplayEvent {
    std::string Name;  // a label for authors
    float Time = 0;
    std::vector<engine::Ref<engine::GameObject>> ObjectsToEnable;
    std::vector<engine::Ref<engine::GameObject>> ObjectsToDisable;
    engine::ActionList DoWork;
    static void bind(engine::RecordBuilder<GameplayEvent>& b);
};

class GameController : public engine::Component, public ports::LevelOutcome, public ports::LevelObjects {
    TRELLIS_CLASS(GameController)
public:
    // The controller of the open gameplay scene, set when it is created.
    static inline engine::Ref<GameController> Instance;
    // Never set by the controller; read by other layers.
    static inline bool canFight = false;
    // How the last level ended; read by the result scene.
    static inline LevelCompleteStatus levelCompleteStatus = LevelCompleteStatus::Successful;

    std::vector<LevelInfo> levelInfo;
    FreeModeInfo freeMode;
    int currentLevelNo = 0;
    bool showObjectiveScreen = false;
    engine::Ref<engine::GameObject> objectiveScreen;
    engine::Ref<engine::Text> objectiveText;
    engine::Ref<engine::GameObject> SkipBtn;
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::GameObject> PlayerCamera;
    engine::Ref<engine::GameObject> MainCamera;
    std::vector<engine::Ref<engine::GameObject>> vehicleArray;  // entry 0 is the player until one is placed
    engine::Ref<engine::GameObject> currentVehicle;
    engine::Ref<engine::TimelinePlayer> director;
    engine::Ref<engine::GameObject> Brain;
    engine::AnimatorController* enemyAnimator = nullptr;
    engine::Ref<engine::GameObject> Disco;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::GameObject> touchPad;
    engine::Ref<engine::GameObject> gameCompleteDialog;
    engine::Ref<engine::GameObject> gameFailedDialog;
    float screenTraversalTime = 4;  // real seconds from the result dialog to the result scene
    int coinsReward = 1000;
    engine::Ref<MapLiveNavigationSystem> navigationSystem;
    int currentMapTargetIndex = 0;
    bool isToPlaySpecificLevel = false;  // development aid, honoured only in development builds
    int levelno = 0;

    void awake() override;
    void onDestroy() override;
    void start() override;
    void update() override;

    // --- play ---
    void EndStartingAnim();
    void initVehicles();
    void initLevel();
    void initFreeMode();
    void showObjective();
    void objectiveOkClickListener();

    // --- navigation targets ---
    void showCurrentHelp();
    void reachedCurrentTarget();
    void setActiveMapNavigation(bool boolean);

    // --- cut-scenes and scene actions ---
    void PauseTimeLine();
    void ResumeTimeLine();
    void StartParty();
    void InvokeGameEvent(const std::vector<GameplayEvent>& gameplayEvents);
    void setCanFight();
    void resetCar();
    void DisableParentClone();  // switches off the spawned background characters

    // --- the end of the level ---
    void LevelCompleted() override;
    void LevelCompleted(float time);  // scene actions: "LevelCompletedAfter"
    void levelFailed() override;
    void levelFailed(float time);  // scene actions: "levelFailedAfter"

    // --- queries ---
    // The vehicle placed for this level; before one is placed, entry 0 of vehicleArray.
    engine::GameObject* getCurrentPlayer() const;
    // Null when the scene has no levels.
    LevelInfo* getCurrentLevel();
    int getCurrentLevelIndex() const;
    bool hasLevelEnded() const { return levelEnded_; }
    engine::GameObject* touchPadObject() override { return touchPad.get(); }
    engine::GameObject* discoObject() override { return Disco.get(); }

private:
    engine::Routine gameEventsRoutine(std::vector<GameplayEvent> events);
    engine::Routine nextScreenRoutine();
    // False (with a logged line) when the level has already ended: one reward, one result scene.
    bool beginLevelEnd(const char* how);
    void placeCurrentVehicle(const engine::Ref<engine::GameObject>& pose);
    void startLevelTimer(const LevelInfo& level);
    void followCurrentVehicle();
    bool isVehicle(const engine::GameObject* object) const;
    // What the cut-scenes hand control from and back to: the placed vehicle, else `Player`.
    engine::GameObject* controlledObject() const;

    bool levelEnded_ = false;
};
