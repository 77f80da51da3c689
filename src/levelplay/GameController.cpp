/*
 * Runs one level of a scene from its opening animation to its result dialog. start() picks the
 * level from the preferences and, unless an animation plays first, goes straight to
 * EndStartingAnim(), which prepares the level, the vehicle and the controls. During play, scene
 * actions call in to move the navigation line along its targets, pause or resume a cut-scene and
 * run timed events. LevelCompleted() and levelFailed() meet in beginLevelEnd(), which lets the
 * first of them through; the next scene loads after that. Ports and scene references may be
 * absent, and the steps that need them are then skipped.
 */
#include "levelplay/GameController.h"

#include <algorithm>
#include <string>

#include "levelplay/MapLiveNavigationSystem.h"
#include "levelplay/Timer.h"
#include "platform/runtime/Engine.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/physics/Rigidbody.h"
#include "ports/AdMoments.h"
#include "ports/Analytics.h"
#include "ports/BackgroundCharacters.h"
#include "ports/BannerPresets.h"
#include "ports/BlackScreen.h"
#include "ports/InterfaceToggles.h"
#include "ports/Port.h"
#include "shell/flow/ShellCalls.h"
#include "shell/progress/LevelProgress.h"
#include "shell/settings/GameConstants.h"
#include "shell/settings/GameSettings.h"
#include "shell/settings/PrefsConstants.h"

using Trellis::GameSettings;
using Trellis::PrefsConstants;

void MapTargetDetails::bind(engine::RecordBuilder<MapTargetDetails>& b) {
    b.field("isToDisableMapOnReach", &MapTargetDetails::isToDisableMapOnReach).field("target", &MapTargetDetails::target);
}

void ObjectiveInfo::bind(engine::RecordBuilder<ObjectiveInfo>& b) {
    b.field("objectiveText", &ObjectiveInfo::objectiveText).field("objectiveOkEvent", &ObjectiveInfo::objectiveOkEvent);
}

void LevelInfo::bind(engine::RecordBuilder<LevelInfo>& b) {
    b.field("vehiclePosition", &LevelInfo::vehiclePosition)
        .field("levelTimeInMinutes", &LevelInfo::levelTimeInMinutes)
        .field("parentLevelObject", &LevelInfo::parentLevelObject)
        .field("StartingAnimation", &LevelInfo::StartingAnimation)
        .field("isHaveMapTargets", &LevelInfo::isHaveMapTargets)
        .field("mapTargetDetails", &LevelInfo::mapTargetDetails)
        .field("ScriptObject", &LevelInfo::ScriptObject)
        .field("objectiveInfo", &LevelInfo::objectiveInfo)
        .field("objectsToEnable", &LevelInfo::objectsToEnable)
        .field("objectsToDisable", &LevelInfo::objectsToDisable);
}

void FreeModeInfo::bind(engine::RecordBuilder<FreeModeInfo>& b) {
    b.field("vehiclePosition", &FreeModeInfo::vehiclePosition)
        .field("parentLevelObject", &FreeModeInfo::parentLevelObject)
        .field("objectsToEnable", &FreeModeInfo::objectsToEnable)
        .field("objectsToDisable", &FreeModeInfo::objectsToDisable);
}

void GameplayEvent::bind(engine::RecordBuilder<GameplayEvent>& b) {
    b.field("Name", &GameplayEvent::Name)
        .field("Time", &GameplayEvent::Time)
        .field("ObjectsToEnable", &GameplayEvent::ObjectsToEnable)
        .field("ObjectsToDisable", &GameplayEvent::ObjectsToDisable)
        .field("DoWork", &GameplayEvent::DoWork);
}

TRELLIS_REGISTER(GameController)
void GameController::bind(engine::ClassBuilder<GameController>& b) {
    b.field("levelInfo", &GameController::levelInfo)
        .field("freeMode", &GameController::freeMode)
        .field("currentLevelNo", &GameController::currentLevelNo)
        .field("showObjectiveScreen", &GameController::showObjectiveScreen)
        .field("objectiveScreen", &GameController::objectiveScreen)
        .field("objectiveText", &GameController::objectiveText)
        .field("SkipBtn", &GameController::SkipBtn)
        .field("Player", &GameController::Player)
        .field("PlayerCamera", &GameController::PlayerCamera)
        .field("MainCamera", &GameController::MainCamera)
        .field("vehicleArray", &GameController::vehicleArray)
        .field("currentVehicle", &GameController::currentVehicle)
        .field("director", &GameController::director)
        .field("Brain", &GameController::Brain)
        .field("enemyAnimator", &GameController::enemyAnimator)
        .field("Disco", &GameController::Disco)
        .field("target", &GameController::target)
        .field("touchPad", &GameController::touchPad)
        .field("gameCompleteDialog", &GameController::gameCompleteDialog)
        .field("gameFailedDialog", &GameController::gameFailedDialog)
        .field("screenTraversalTime", &GameController::screenTraversalTime)
        .field("coinsReward", &GameController::coinsReward)
        .field("navigationSystem", &GameController::navigationSystem)
        .field("currentMapTargetIndex", &GameController::currentMapTargetIndex)
        .field("isToPlaySpecificLevel", &GameController::isToPlaySpecificLevel)
        .field("levelno", &GameController::levelno);
    // Each end of the level is bound twice, at once and after a delay. The plain names matter
    // beyond the scenes: the delayed forms hand "LevelCompleted" and "levelFailed" to invoke(),
    // and a chaser asks isInvoking("levelFailed") before it requests a failure.
    b.op("EndStartingAnim", &GameController::EndStartingAnim)
        .op("showObjective", &GameController::showObjective)
        .op("objectiveOkClickListener", &GameController::objectiveOkClickListener)
        .op("showCurrentHelp", &GameController::showCurrentHelp)
        .op("reachedCurrentTarget", &GameController::reachedCurrentTarget)
        .op("setActiveMapNavigation", &GameController::setActiveMapNavigation)
        .op("PauseTimeLine", &GameController::PauseTimeLine)
        .op("ResumeTimeLine", &GameController::ResumeTimeLine)
        .op("StartParty", &GameController::StartParty)
        .op("LevelCompleted", static_cast<void (GameController::*)()>(&GameController::LevelCompleted))
        .op("LevelCompletedAfter", static_cast<void (GameController::*)(float)>(&GameController::LevelCompleted))
        .op("levelFailed", static_cast<void (GameController::*)()>(&GameController::levelFailed))
        .op("levelFailedAfter", static_cast<void (GameController::*)(float)>(&GameController::levelFailed))
        .op("setCanFight", &GameController::setCanFight)
        .op("resetCar", &GameController::resetCar)
        .op("DisableParentClone", &GameController::DisableParentClone)
        .op("initVehicles", &GameController::initVehicles)
        .op("initLevel", &GameController::initLevel)
        .op("initFreeMode", &GameController::initFreeMode);
}

namespace {

// Takes an unset reference as nothing to do, so callers pass scene fields without checking them.
void setActive(const engine::Ref<engine::GameObject>& object, bool on) {
    if (object) object->setActive(on);
}

void setAllActive(const std::vector<engine::Ref<engine::GameObject>>& objects, bool on) {
    for (auto& o : objects) setActive(o, on);
}

// The interface toggles of the shell-screens layer: the game canvas and the joystick.
void enableGameControls(bool on) {
    ports::InterfaceToggles* toggles = ports::get<ports::InterfaceToggles>();
    if (!toggles) return;
    if (on) {
        toggles->EnableGameCanvas();
        toggles->enableJoyStick();
    } else {
        toggles->DisableGameCanvas();
        toggles->DisableJoyStick();
    }
}

void showBanners(ports::Ads_Preset preset) {
    if (auto* banners = ports::get<ports::BannerPresets>()) banners->showBannerByPreset(preset);
}

void setTimeScale(float scale) { engine::engine().setTimeScale(scale); }

}  // namespace

void GameController::awake() {
    Instance = this;
    // Offers this controller to code that knows only the two ports. onDestroy() takes both offers
    // back, so that no port keeps a pointer to a destroyed controller.
    ports::provide<ports::LevelOutcome>(this);
    ports::provide<ports::LevelObjects>(this);
}

void GameController::onDestroy() {
    ports::withdraw<ports::LevelOutcome>(this);
    ports::withdraw<ports::LevelObjects>(this);
}

void GameController::start() {
    engine::Preferences& prefs = engine::prefs();
    // In a development build the test level replaces the stored choice itself, so it is also what
    // later reads of the preference return.
    if (isToPlaySpecificLevel && engine::app().isDevelopment()) prefs.setInt(PrefsConstants::SELECTED_LEVEL, levelno);
    currentLevelNo = prefs.getInt(PrefsConstants::SELECTED_LEVEL, 0);

    // A stored index beyond this scene's levels would index past the list: play the nearest level.
    if (levelInfo.empty()) {
        // With no levels the clamp below would get an upper bound of -1, under its lower bound of
        // 0, which std::clamp doesn't allow.
        engine::log().error("GameController: the scene has no levels; nothing to play");
        return;
    }
    int last = static_cast<int>(levelInfo.size()) - 1;
    if (currentLevelNo < 0 || currentLevelNo > last) {
        int clamped = std::clamp(currentLevelNo, 0, last);
        engine::log().error("GameController: SelectedLevel " + std::to_string(currentLevelNo) + " is outside the " +
                            std::to_string(levelInfo.size()) + " levels of this scene; playing level " +
                            std::to_string(clamped));
        // Only the field is corrected; the preference keeps its value. In a scene of 10 levels a
        // stored 12 plays level 9 and a stored -1 plays level 0.
        currentLevelNo = clamped;
    }

    LevelInfo& level = levelInfo[currentLevelNo];
    if (!level.StartingAnimation) {
        EndStartingAnim();
        return;
    }
    level.StartingAnimation->setActive(true);
    // The skip button is offered only for an animation already seen: EndStartingAnim() stores this
    // flag for each level.
    if (prefs.getInt(PrefsConstants::key(PrefsConstants::STARTING_ANIM, currentLevelNo), 0) == 1) setActive(SkipBtn, true);
}

void GameController::update() {
    // Repeated each frame because other steps, such as PauseTimeLine(), may switch the joystick on
    // while Disco is active.
    if (Disco && Disco->activeInHierarchy())
        if (auto* toggles = ports::get<ports::InterfaceToggles>()) toggles->DisableJoyStick();
}

LevelInfo* GameController::getCurrentLevel() {
    // Null when the index is out of range, as with an empty list, so callers check the result
    // before use.
    if (currentLevelNo < 0 || currentLevelNo >= static_cast<int>(levelInfo.size())) return nullptr;
    return &levelInfo[currentLevelNo];
}

// Gives the stored choice, which differs from currentLevelNo when start() had to clamp that.
int GameController::getCurrentLevelIndex() const { return engine::prefs().getInt(PrefsConstants::SELECTED_LEVEL, 0); }

// Doesn't fall back to Player, as controlledObject() does: without a chosen vehicle the answer is
// the first of the list, or null. ThirdPersonNavMeshFollow takes the player it chases from here.
engine::GameObject* GameController::getCurrentPlayer() const {
    if (currentVehicle) return currentVehicle.get();
    return vehicleArray.empty() ? nullptr : vehicleArray[0].get();
}

bool GameController::isVehicle(const engine::GameObject* object) const {
    // Null has to be ruled out first: an empty slot in the list would otherwise match it, and a
    // camera with no target would count as following a vehicle.
    if (!object) return false;
    for (const auto& v : vehicleArray)
        if (v.get() == object) return true;
    return false;
}

engine::GameObject* GameController::controlledObject() const {
    return currentVehicle ? currentVehicle.get() : Player.get();
}

// --- play ---

void GameController::EndStartingAnim() {
    // The order matters. The first initLevel() prepares the level, initVehicles() then settles
    // which vehicle is driven, and the second initLevel() puts that vehicle on its start pose,
    // starts the timer again and snaps the camera. In free mode initFreeMode() takes the place of
    // the second pass and hides the levels.
    LevelInfo* level = getCurrentLevel();
    if (!level) return;
    setActive(level->StartingAnimation, false);
    initLevel();
    if (auto* blackScreen = ports::get<ports::BlackScreen>()) blackScreen->disableBlackScreenImage();
    if (showObjectiveScreen) showObjective();
    enableGameControls(true);
    setActive(SkipBtn, false);
    setActive(Player, true);
    setActive(PlayerCamera, true);
    // From now on start() offers the skip button when this level's animation plays again.
    engine::prefs().setInt(PrefsConstants::key(PrefsConstants::STARTING_ANIM, currentLevelNo), 1);
    int freeModeFlag = engine::prefs().getInt(PrefsConstants::FREE_MODE, 0);
    initVehicles();
    if (freeModeFlag == 1) initFreeMode();
    else initLevel();  // again, now with the chosen vehicle in place
    // Comes after initVehicles(), which may have replaced navigationSystem with the line the
    // vehicle carries.
    if (level->isHaveMapTargets) showCurrentHelp();
    setActive(level->ScriptObject, true);
}

void GameController::initVehicles() {
    if (vehicleArray.empty()) return;
    int selected = engine::prefs().getInt(PrefsConstants::SELECTED_VEHICLE, 0);
    int last = static_cast<int>(vehicleArray.size()) - 1;
    // Unlike the level, a bad index isn't moved to the nearest one: 7 among 5 vehicles gives
    // vehicle 0, not 4.
    if (selected < 0 || selected > last) {
        engine::log().error("GameController: SelectedVehicle " + std::to_string(selected) + " is outside the " +
                            std::to_string(vehicleArray.size()) + " vehicles of this scene; using vehicle 0");
        selected = 0;
    }
    currentVehicle = vehicleArray[selected];
    for (int i = 0; i <= last; ++i) setActive(vehicleArray[i], i == selected);
    followCurrentVehicle();
}

// The placed vehicle is what the player drives: the navigation line it carries (else the scene's
// line) starts from it, and the camera rig that followed a vehicle follows this one.
void GameController::followCurrentVehicle() {
    engine::GameObject* vehicle = currentVehicle.get();
    if (!vehicle) return;
    if (auto* line = vehicle->getComponentInChildren<MapLiveNavigationSystem>(true)) navigationSystem = line;
    if (navigationSystem) navigationSystem->player = vehicle;
    engine::FreeLookCamera* rig = MainCamera ? MainCamera->getComponent<engine::FreeLookCamera>() : nullptr;
    if (!rig) return;
    // follow and lookAt are judged separately; a camera aimed at something else, such as Player,
    // keeps its aim.
    if (isVehicle(rig->follow.get())) rig->follow = vehicle;
    if (isVehicle(rig->lookAt.get())) rig->lookAt = vehicle;
}

void GameController::placeCurrentVehicle(const engine::Ref<engine::GameObject>& pose) {
    // The first initLevel() of a start can come before a vehicle is chosen; then nothing is moved.
    if (!currentVehicle || !pose) return;
    currentVehicle->transform().setPosition(pose->transform().position());
    currentVehicle->transform().setRotation(pose->transform().rotation());
}

void GameController::startLevelTimer(const LevelInfo& level) {
    // Minutes to seconds: 2 gives 120. Each call passes the level's full time, not what was left.
    if (Timer::Instance) Timer::Instance->StartTimer(level.levelTimeInMinutes * 60);
}

void GameController::initLevel() {
    LevelInfo* current = getCurrentLevel();
    if (!current) return;
    for (int i = 0; i < static_cast<int>(levelInfo.size()); ++i) {
        if (i != currentLevelNo) {
            setActive(levelInfo[i].parentLevelObject, false);
            continue;
        }
        placeCurrentVehicle(current->vehiclePosition);
        startLevelTimer(*current);
        setActive(current->parentLevelObject, true);
    }
    if (!current->objectiveInfo.objectiveText.empty() && objectiveText)
        objectiveText->SetText(current->objectiveInfo.objectiveText);
    // Comes after the vehicle was placed, so that the camera snaps to the new position rather than
    // the old.
    if (MainCamera)
        if (auto* rig = MainCamera->getComponent<engine::FreeLookCamera>()) rig->snapToTarget();
    setAllActive(current->objectsToEnable, true);
    // Comes last, so an object in both lists ends up off. Both lists also follow the parent
    // switches above and so win over them.
    setAllActive(current->objectsToDisable, false);
    // Walkable ground is what is switched on now: the next path query builds the mesh of this level.
    engine::navigation().invalidate();

    // The preparation runs twice when play starts; the spawner serves the first only, so the
    // scene holds one set of characters and DisableParentClone reaches all of them.
    if (auto* characters = ports::get<ports::BackgroundCharacters>()) characters->spawnLevelCharacters();
}

void GameController::initFreeMode() {
    placeCurrentVehicle(freeMode.vehiclePosition);
    setActive(freeMode.parentLevelObject, true);
    setAllActive(freeMode.objectsToEnable, true);
    setAllActive(freeMode.objectsToDisable, false);
    // Includes the current level, which the initLevel() at the start of play had switched on.
    for (auto& level : levelInfo) setActive(level.parentLevelObject, false);
    engine::navigation().invalidate();
}

void GameController::showObjective() {
    setActive(objectiveScreen, true);
    // Play stays at the paused scale until objectiveOkClickListener() sets the resumed one.
    setTimeScale(GameSettings::getPausedTimeScale());
    showBanners(ports::Ads_Preset::Preset_1);
}

void GameController::objectiveOkClickListener() {
    setActive(objectiveScreen, false);
    // Runs before the time scale is restored, so these actions start while play is still paused.
    if (LevelInfo* level = getCurrentLevel()) level->objectiveInfo.objectiveOkEvent.run();
    setTimeScale(GameSettings::getResumedTimeScale());
    showBanners(ports::Ads_Preset::Default);
}

// --- navigation targets ---

void GameController::showCurrentHelp() {
    LevelInfo* level = getCurrentLevel();
    if (!level || !navigationSystem) return;
    // An index outside the target list, as in a level without targets, leaves the line as it is.
    if (currentMapTargetIndex < 0 || currentMapTargetIndex >= static_cast<int>(level->mapTargetDetails.size())) return;
    navigationSystem->setTarget(level->mapTargetDetails[currentMapTargetIndex].target.get());
    // A starting object already set, by followCurrentVehicle() for one, is kept.
    if (!navigationSystem->player) navigationSystem->player = getCurrentPlayer();
    navigationSystem->istoShowHelp = true;
}

void GameController::reachedCurrentTarget() {
    LevelInfo* level = getCurrentLevel();
    if (!level) return;
    const int i = currentMapTargetIndex;
    const int n = static_cast<int>(level->mapTargetDetails.size());
    auto hideLine = [&] {
        if (navigationSystem) navigationSystem->istoShowHelp = false;
    };
    // With three targets, indices 0 and 1 move on to 1 and 2. At 2 the test 3 >= 3 holds, so the
    // line is hidden, and further calls change nothing more.
    if (i < 0 || i + 1 >= n) {
        hideLine();  // the last target (or none): the line goes away and the index stays
        return;
    }
    if (level->mapTargetDetails[i].isToDisableMapOnReach) {
        hideLine();
        currentMapTargetIndex = i + 1;  // shown again by a later showCurrentHelp()
        return;
    }
    currentMapTargetIndex = i + 1;
    showCurrentHelp();
}

void GameController::setActiveMapNavigation(bool boolean) {
    // Switches the whole object that carries the line, not just istoShowHelp. When no line is set,
    // the current player's children are searched for one.
    MapLiveNavigationSystem* nav = navigationSystem.get();
    if (!nav)
        if (engine::GameObject* player = getCurrentPlayer()) nav = player->getComponentInChildren<MapLiveNavigationSystem>(true);
    if (nav) nav->gameObject()->setActive(boolean);
}

// --- cut-scenes and scene actions ---

void GameController::PauseTimeLine() {
    if (director) director->pause();
    if (engine::GameObject* driven = controlledObject()) driven->setActive(true);
    setActive(PlayerCamera, true);
    enableGameControls(true);
    // Looked up before it is switched off and kept in the field, because ResumeTimeLine() switches
    // this same object on again.
    Brain = engine::world().findWithTag("Brain");
    setActive(Brain, false);
    LevelInfo* level = getCurrentLevel();
    if (level && level->isHaveMapTargets) showCurrentHelp();
    // The level's time starts again in full at each pause of the cut-scene.
    if (level) startLevelTimer(*level);
    if (currentLevelNo == 0) setActive(SkipBtn, false);
}

void GameController::ResumeTimeLine() {
    // Mirrors PauseTimeLine(): the driven object, the player camera and the controls go off and
    // Brain comes back before the director runs on.
    if (engine::GameObject* driven = controlledObject()) driven->setActive(false);
    setActive(PlayerCamera, false);
    enableGameControls(false);
    setActive(Brain, true);
    if (director) director->resume();
}

void GameController::StartParty() { engine::scenes().loadScene(GameConstants::Disco); }

void GameController::InvokeGameEvent(const std::vector<GameplayEvent>& gameplayEvents) {
    if (gameplayEvents.empty()) return;
    startRoutine(gameEventsRoutine(gameplayEvents));
}

// Takes the list by value: the routine outlasts the call that started it, so it needs its own copy
// in case the caller's list, such as CountDown's OnFinish, changes or goes.
engine::Routine GameController::gameEventsRoutine(std::vector<GameplayEvent> events) {
    // Each wait follows the previous event's, so event k runs after the sum of times 0..k.
    for (const GameplayEvent& e : events) {
        // Times of 1, 2 and 0.5 make the events run 1, 3 and 3.5 s after the start.
        co_await engine::WaitForSeconds{e.Time};
        setAllActive(e.ObjectsToEnable, true);
        setAllActive(e.ObjectsToDisable, false);
        e.DoWork.run();
    }
}

void GameController::setCanFight() {
    // Only moves Player onto the position and rotation of target; both must be set, or nothing
    // happens.
    if (!Player || !target) return;
    Player->transform().setPosition(target->transform().position());
    Player->transform().setRotation(target->transform().rotation());
}

void GameController::resetCar() {
    if (!currentVehicle) return;
    engine::Transform& t = currentVehicle->transform();
    // The whole rotation is replaced, heading included, and the vehicle is then raised by 3 units
    // from where it stands.
    t.setRotation(engine::Quat{});
    t.setPosition(t.position() + engine::Vec3{0, 3, 0});
}

void GameController::DisableParentClone() {
    if (auto* characters = ports::get<ports::BackgroundCharacters>()) characters->DisableParentClone();
}

// --- the end of the level ---

bool GameController::beginLevelEnd(const char* how) {
    // The first end wins: a failure that a delayed call brings after a win, or the reverse, is
    // logged and dropped, so that reward, dialog and ad come once.
    if (levelEnded_) {
        engine::log().info(std::string("GameController: ") + how + " ignored, the level has already ended");
        return false;
    }
    levelEnded_ = true;
    return true;
}

void GameController::LevelCompleted() {
    if (!beginLevelEnd("LevelCompleted")) return;
    setTimeScale(GameSettings::getPausedTimeScale());

    Trellis::LevelProgress::levelCompleted(coinsReward);

    setActive(gameCompleteDialog, true);
    startRoutine(nextScreenRoutine());
    levelCompleteStatus = LevelCompleteStatus::Successful;
    Trellis::postCurrentLevelEvent(ports::GameEvent::LevelComplete, ports::EventParameter::Level);
    if (auto* ads = ports::get<ports::AdMoments>()) ads->showGameCompleteAd(false);
}

// Only schedules the end: whether the level is already over is checked when the delay has passed,
// not now.
void GameController::LevelCompleted(float time) { invoke("LevelCompleted", time); }

void GameController::levelFailed() {
    if (!beginLevelEnd("levelFailed")) return;
    // A failure records no progress and passes on no coins; otherwise it takes the same kinds of
    // steps as LevelCompleted().
    setTimeScale(GameSettings::getPausedTimeScale());
    levelCompleteStatus = LevelCompleteStatus::Fail;
    setActive(gameFailedDialog, true);
    startRoutine(nextScreenRoutine());
    Trellis::postCurrentLevelEvent(ports::GameEvent::LevelFail, ports::EventParameter::Level);
    if (auto* ads = ports::get<ports::AdMoments>()) ads->showGameFailAd(true);
}

void GameController::levelFailed(float time) { invoke("levelFailed", time); }

engine::Routine GameController::nextScreenRoutine() {
    // Real time: the result dialog is shown at the paused time scale.
    co_await engine::WaitForSecondsRealtime{screenTraversalTime};
    // A win and a failure go on to the same scene.
    engine::scenes().loadScene(PrefsConstants::GAME_COMPLETE_SCENE_NAME());
}
