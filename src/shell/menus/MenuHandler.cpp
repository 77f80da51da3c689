/*
 * Runs a menu whose panels are switched on and off in place, and which leaves for gameplay when a
 * level is picked. Opening the level list rebuilds its locks and buttons from the stored unlock
 * count, so the view follows the store each time. A level press stores the chosen number, shows
 * the loading panel and then loads the scene. The sound and music switches share one helper that
 * flips a stored value and updates its caption.
 */
#include "shell/menus/MenuHandler.h"

#include "platform/widgets/Button.h"
#include "platform/runtime/Engine.h"
#include "shell/flow/SceneObjects.h"
#include "shell/settings/GameConstants.h"
#include "shell/settings/StoreLinks.h"

using Trellis::readPref;
using Trellis::setActive;
using Trellis::StoreLinks;
using Trellis::writePref;

TRELLIS_REGISTER(MenuHandler)
void MenuHandler::bind(engine::ClassBuilder<MenuHandler>& b) {
    b.field("RateUsPanel", &MenuHandler::RateUsPanel)
        .field("MoreGamesPanel", &MenuHandler::MoreGamesPanel)
        .field("PrivacyPanel", &MenuHandler::PrivacyPanel)
        .field("SettingPanel", &MenuHandler::SettingPanel)
        .field("LevelPanel", &MenuHandler::LevelPanel)
        .field("LoadingPanel", &MenuHandler::LoadingPanel)
        .field("SoundTxt", &MenuHandler::SoundTxt)
        .field("MusicTxt", &MenuHandler::MusicTxt)
        .field("LevelBtns", &MenuHandler::LevelBtns)
        .field("LevelLocks", &MenuHandler::LevelLocks)
        .field("LevelGlows", &MenuHandler::LevelGlows);
    b.op("Play", &MenuHandler::Play)
        .op("LevelSelection", &MenuHandler::LevelSelection)
        .op("LeveBtnClick", &MenuHandler::LeveBtnClick)
        .op("RateUsClick", &MenuHandler::RateUsClick)
        .op("MoreGamesClick", &MenuHandler::MoreGamesClick)
        .op("PrivacyClick", &MenuHandler::PrivacyClick)
        .op("SettingClick", &MenuHandler::SettingClick)
        .op("RateUsYesClick", &MenuHandler::RateUsYesClick)
        .op("MoreGamesYesClick", &MenuHandler::MoreGamesYesClick)
        .op("PrivacyYesClick", &MenuHandler::PrivacyYesClick)
        .op("RateUsNoClick", &MenuHandler::RateUsNoClick)
        .op("MoreGamesNoClick", &MenuHandler::MoreGamesNoClick)
        .op("PrivacyNoClick", &MenuHandler::PrivacyNoClick)
        .op("SoundToggle", &MenuHandler::SoundToggle)
        .op("MusicToggle", &MenuHandler::MusicToggle);
}

namespace {

// An empty reference or an object without a Button is skipped, so a partly filled scene list does
// no harm.
void setInteractable(const engine::Ref<engine::GameObject>& object, bool on) {
    if (!object) return;
    if (auto* button = object->getComponent<engine::Button>()) button->interactable = on;
}

// Flips a 0/1 key and shows the new state.
void toggle(const Trellis::PrefKey<int>& key, const engine::Ref<engine::Text>& text) {
    // Any stored value other than 1 counts as off, so the first toggle from such a value writes 1
    // and shows "ON".
    const bool wasOn = readPref(key) == 1;
    writePref(key, wasOn ? 0 : 1);
    if (text) text->SetText(wasOn ? "OFF" : "ON");
}

}  // namespace

// A later menu doesn't replace a living one; the place is taken again only when the reference
// reads as empty.
void MenuHandler::awake() {
    if (!Instance) Instance = this;
}

// The time scale belongs to the engine, not to this menu, so a value left by earlier play, such as
// 0 for a pause, would otherwise still hold here.
void MenuHandler::start() { engine::engine().setTimeScale(1); }

void MenuHandler::Play() { LevelSelection(); }

// Everything is locked first and then opened up to the stored count. Without that reset, a list
// opened earlier would keep its old state after the count went down.
void MenuHandler::LevelSelection() {
    setActive(LevelPanel, true);
    for (auto& lock : LevelLocks) setActive(lock, true);
    for (auto& button : LevelBtns) setInteractable(button, false);
    for (auto& glow : LevelGlows) setActive(glow, false);
    // A stored count beyond the list opens what the list has.
    const int unlocked = readPref(GameConstants::LevelsUnlocked);
    // A count of 3 opens indexes 0, 1 and 2. Zero or a negative count skips the loop and leaves
    // the whole list locked.
    for (int i = 0; i < unlocked; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // The two lists may differ in length, so the loop ends only when both have run out. With 5
        // locks, 6 buttons and a count of 8, index 5 still enables a button and index 6 ends the
        // loop.
        if (index >= LevelLocks.size() && index >= LevelBtns.size()) break;
        if (index < LevelLocks.size()) setActive(LevelLocks[index], false);
        if (index < LevelBtns.size()) setInteractable(LevelBtns[index], true);
    }
}

// The level number is stored as passed in. It is written before the load is requested, so the
// gameplay scene can find it from its start.
void MenuHandler::LeveBtnClick(int level) {
    writePref(GameConstants::CurrentLevel, level);
    setActive(LoadingPanel, true);
    engine::scenes().loadScene(GameConstants::Gameplay);
}

void MenuHandler::RateUsClick() { setActive(RateUsPanel, true); }
void MenuHandler::MoreGamesClick() { setActive(MoreGamesPanel, true); }
void MenuHandler::PrivacyClick() { setActive(PrivacyPanel, true); }
void MenuHandler::SettingClick() { setActive(SettingPanel, true); }

// Agreeing opens the page and also closes the panel, so the player comes back to the plain menu;
// the No handlers just close it.
void MenuHandler::RateUsYesClick() {
    engine::app().openUrl(StoreLinks::get().storeAppPage(engine::app().identifier()));
    setActive(RateUsPanel, false);
}

void MenuHandler::MoreGamesYesClick() {
    engine::app().openUrl(StoreLinks::get().olderDeveloperPage());
    setActive(MoreGamesPanel, false);
}

void MenuHandler::PrivacyYesClick() {
    engine::app().openUrl(StoreLinks::get().olderPrivacyPage());
    setActive(PrivacyPanel, false);
}

void MenuHandler::RateUsNoClick() { setActive(RateUsPanel, false); }
void MenuHandler::MoreGamesNoClick() { setActive(MoreGamesPanel, false); }
void MenuHandler::PrivacyNoClick() { setActive(PrivacyPanel, false); }

// The caption changes on a toggle; nothing in this class fills it from the stored value
// beforehand.
void MenuHandler::SoundToggle() { toggle(GameConstants::Sound, SoundTxt); }
void MenuHandler::MusicToggle() { toggle(GameConstants::Music, MusicTxt); }
