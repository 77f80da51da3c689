/*
 * Mirrors a friend's health bar onto a second slider. start looks up the friend's
 * EnemyHealthController once, and update copies that controller's slider value while an object
 * with the friend tag is found.
 */
#include "characters/FriendsHandler.h"

#include "characters/EnemyHealthController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "shell/settings/TagsDefiner.h"

TRELLIS_REGISTER(FriendsHandler)
void FriendsHandler::bind(engine::ClassBuilder<FriendsHandler>& b) {
    // `friend` is a keyword here; the scene field keeps its name.
    b.field("friend", &FriendsHandler::friend_)
        .field("friendSlider", &FriendsHandler::friendSlider)
        .field("isToShowHealth", &FriendsHandler::isToShowHealth);
    b.op("showFriendsHealth", &FriendsHandler::showFriendsHealth);
}

void FriendsHandler::start() {
    if (friend_) keeper_ = friend_->getComponent<EnemyHealthController>();
}

void FriendsHandler::showFriendsHealth(bool on) {
    if (friendSlider) friendSlider->gameObject()->setActive(on);
}

void FriendsHandler::update() {
    const TagsDefiner* tags = TagsDefiner::Instance.get();
    if (!tags || tags->friendTag.empty() || !engine::world().findWithTag(tags->friendTag)) return;
    if (!keeper_ || !keeper_->healthSlider || !friendSlider) return;
    const float value = keeper_->healthSlider->value();
    friendSlider->setValue(value);
    // A friend at 100 that takes a hit of 15 reads 85, and the slider appears. While the value
    // stays below 100, hiding it through showFriendsHealth lasts only until the next update,
    // unless isToShowHealth is cleared.
    if (isToShowHealth && value < 100) showFriendsHealth(true);
}
