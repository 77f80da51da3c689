#include "ui/dialogs/MenuButton.h"

#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(MenuButton)
void MenuButton::bind(engine::ClassBuilder<MenuButton>& b) {
    b.field("SceneName", &MenuButton::SceneName);
    b.op("ButtonClick", &MenuButton::ButtonClick);
}

// The device gives the back key as a press, not a held state, so the press is what quits.
void MenuButton::update() {
    if (engine::input().backKeyDown()) engine::app().quit();
}

// The scene manager refuses, with a logged error, a name that no scene has.
void MenuButton::ButtonClick() { engine::scenes().loadScene(SceneName); }
