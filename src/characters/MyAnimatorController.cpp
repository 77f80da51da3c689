/*
 * Each operation turns an index into a parameter name through entry() and applies that name to the
 * animator of the controller's own object. start() takes that animator, so a call made before it
 * changes nothing. The global controller and the one in Trellis::Utilities share a class name and
 * the entry() helper, but are registered separately and keep their own lists and animator.
 */
#include "characters/MyAnimatorController.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace {

// Entry `index` of a list, or null (logged) when the scene's list has no such entry.
template <class T>
const T* entry(const std::vector<T>& list, int index, const engine::Component& owner, const char* listName) {
    // For a list of three, 0 to 2 give an entry, while -1 and 3 are logged. The pointer leads into
    // the list itself, so it holds only until the list changes; the callers use it at once.
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) return &list[static_cast<std::size_t>(index)];
    engine::log().error(owner.gameObject()->path() + ": " + listName + " has no entry " + std::to_string(index) +
                        " (it has " + std::to_string(list.size()) + ")");
    return nullptr;
}

}  // namespace

void AnimatorParameterName::bind(engine::RecordBuilder<AnimatorParameterName>& b) {
    b.field("nameOfParameter", &AnimatorParameterName::nameOfParameter);
}

TRELLIS_REGISTER(MyAnimatorController)
void MyAnimatorController::bind(engine::ClassBuilder<MyAnimatorController>& b) {
    b.field("parametersList", &MyAnimatorController::parametersList).field("triggerList", &MyAnimatorController::triggerList);
    b.op("transitAnimations", &MyAnimatorController::transitAnimations)
        .op("transitTriggerAnimation", &MyAnimatorController::transitTriggerAnimation);
}

// Looked up once and kept: an animator added to the object after this isn't picked up.
void MyAnimatorController::start() { animator_ = gameObject()->getComponent<engine::Animator>(); }

void MyAnimatorController::transitAnimations(int index) {
    const AnimatorParameterName* p = entry(parametersList, index, *this, "parametersList");
    // The new value is the opposite of what the animator holds now, so the outcome also depends on
    // anything else that sets the same bool.
    if (p && animator_) animator_->setBool(p->nameOfParameter, !animator_->getBool(p->nameOfParameter));
}

void MyAnimatorController::transitTriggerAnimation(int index) {
    // The lookup comes before the animator test, so a bad index is logged even on an object
    // without an animator. A missing animator by itself is passed over silently.
    if (const std::string* name = entry(triggerList, index, *this, "triggerList"); name && animator_)
        animator_->setTrigger(*name);
}

namespace Trellis::Utilities {

// This class declares its own kClassName, bind and classInfo instead of using TRELLIS_CLASS, and
// is registered by this static object instead of TRELLIS_REGISTER. Inside this namespace the plain
// name MyAnimatorController means this class and hides the global one.
static const ::engine::Registrar<MyAnimatorController> trellisRegistrarUtilitiesMyAnimatorController;
void MyAnimatorController::bind(engine::ClassBuilder<MyAnimatorController>& b) {
    b.field("booleanParameters", &MyAnimatorController::booleanParameters)
        .field("triggerParameters", &MyAnimatorController::triggerParameters);
    b.op("toggleBoolean", &MyAnimatorController::toggleBoolean)
        .op("turnOnBoolean", &MyAnimatorController::turnOnBoolean)
        .op("turnOffBoolean", &MyAnimatorController::turnOffBoolean)
        .op("setTrigger", &MyAnimatorController::setTrigger)
        .op("ResetTrigger", &MyAnimatorController::ResetTrigger);
}

void MyAnimatorController::start() { animator_ = gameObject()->getComponent<engine::Animator>(); }

// A second call undoes the first. Where an event may fire more than once, turnOnBoolean and
// turnOffBoolean give the same end value however often they run.
void MyAnimatorController::toggleBoolean(int index) {
    if (const std::string* name = entry(booleanParameters, index, *this, "booleanParameters"); name && animator_)
        animator_->setBool(*name, !animator_->getBool(*name));
}

void MyAnimatorController::turnOnBoolean(int index) {
    if (const std::string* name = entry(booleanParameters, index, *this, "booleanParameters"); name && animator_)
        animator_->setBool(*name, true);
}

void MyAnimatorController::turnOffBoolean(int index) {
    if (const std::string* name = entry(booleanParameters, index, *this, "booleanParameters"); name && animator_)
        animator_->setBool(*name, false);
}

void MyAnimatorController::setTrigger(int index) {
    if (const std::string* name = entry(triggerParameters, index, *this, "triggerParameters"); name && animator_)
        animator_->setTrigger(*name);
}

// Reads the same list as setTrigger, so one index names the same trigger for setting and for
// resetting.
void MyAnimatorController::ResetTrigger(int index) {
    if (const std::string* name = entry(triggerParameters, index, *this, "triggerParameters"); name && animator_)
        animator_->resetTrigger(*name);
}

}  // namespace Trellis::Utilities
