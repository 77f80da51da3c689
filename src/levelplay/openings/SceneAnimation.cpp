/*
 * Builds its own buttons at start and binds each to one of two actions, which the scene can also
 * call by name. A state button passes its name to every animator the world search returns at the
 * moment of the press. A reset, from its button or from the key polled in update, loads the active
 * scene again by name.
 */
#include "levelplay/openings/SceneAnimation.h"

#include "platform/animation/Animator.h"
#include "platform/device/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"

TRELLIS_REGISTER(SceneAnimation)
void SceneAnimation::bind(engine::ClassBuilder<SceneAnimation>& b) {
    b.field("m_animationList", &SceneAnimation::m_animationList);
    b.op("resetScene", &SceneAnimation::resetScene).op("playAnimation", &SceneAnimation::playAnimation);
}

void SceneAnimation::start() {
    addButton("ResetScene", "Reset Scene : R", [this] { resetScene(); });
    // Each callback captures its state name by value, because it runs after the loop and its
    // reference are gone.
    for (const std::string& state : m_animationList)
        addButton(state, state, [this, state] { playAnimation(state); });
}

void SceneAnimation::addButton(const std::string& name, const std::string& label, std::function<void()> onPress) {
    engine::GameObject* button = engine::world().createObject(name, gameObject());
    button->addComponent<engine::Button>()->addListener(std::move(onPress));
    engine::GameObject* caption = engine::world().createObject("Label", button);
    caption->addComponent<engine::Text>()->text = label;
}

void SceneAnimation::update() {
    if (engine::input().keyDown('R')) resetScene();
}

void SceneAnimation::resetScene() { engine::scenes().loadScene(engine::scenes().activeSceneName()); }

void SceneAnimation::playAnimation(std::string state) {
    for (engine::Animator* animator : engine::world().findObjectsOfType<engine::Animator>()) animator->play(state);
}
