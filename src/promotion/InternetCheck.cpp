/*
 * Polls the connection each frame and keeps one dialog object in step with it. isDialogShown
 * records the offline state, while netCheckDialog refers to the object itself, which can vanish
 * with its scene; update() compares the two to decide between opening, restoring and closing. The
 * signal animation runs apart from this, as a routine started by onEnable() and ended through a
 * flag.
 */
#include "promotion/InternetCheck.h"

#include "platform/core/GameObject.h"
#include "platform/net/NetworkStatus.h"
#include "platform/runtime/Engine.h"
#include "ports/Analytics.h"
#include "ports/Port.h"

TRELLIS_REGISTER(InternetCheck)
void InternetCheck::bind(engine::ClassBuilder<InternetCheck>& b) {
    b.field("isToCheckInternetConnection", &InternetCheck::isToCheckInternetConnection)
        .field("noInternetDialog", &InternetCheck::noInternetDialog)
        .field("isDialogShown", &InternetCheck::isDialogShown);
}

void InternetCheck::awake() {
    if (Instance && Instance.get() != this) {
        // Makes start() and update() do nothing should they still run on this second check, so it
        // neither outlives its scene nor opens a dialog.
        duplicate_ = true;
        engine::world().destroy(gameObject());
        return;
    }
    Instance = this;
}

void InternetCheck::start() {
    if (!duplicate_) engine::world().dontDestroyOnLoad(gameObject());
}

void InternetCheck::onDestroy() {
    // A duplicate going away must not clear the reference to the first check.
    if (Instance.get() == this) Instance = nullptr;
}

namespace {
void post(ports::GameEvent event) {
    if (auto* analytics = ports::get<ports::Analytics>())
        analytics->PostEvent(event, engine::world().activeScene().name(), ports::EventParameter::Select);
}
}  // namespace

void InternetCheck::update() {
    if (!isToCheckInternetConnection || duplicate_) return;
    const bool reachable = engine::networkStatus().isReachable();
    if (!reachable && !isDialogShown) {
        if (noInternetDialog) netCheckDialog = engine::world().instantiate(*noInternetDialog);
        else engine::log().error("InternetCheck: no noInternetDialog template");
        // Set even when the template is missing, so that error and the event come once per loss of
        // connection and not every frame.
        isDialogShown = true;
        post(ports::GameEvent::No_Internet_Opened);
    } else if (!reachable && isDialogShown && !netCheckDialog && noInternetDialog) {
        // Its scene went while still offline: the dialog comes back in the new one, no new event.
        netCheckDialog = engine::world().instantiate(*noInternetDialog);
    } else if (reachable && isDialogShown) {
        if (netCheckDialog) engine::world().destroy(netCheckDialog.get());
        netCheckDialog = nullptr;
        isDialogShown = false;
        post(ports::GameEvent::No_Internet_Closed);
    }
}

TRELLIS_REGISTER(WifiSignalAnimation)
void WifiSignalAnimation::bind(engine::ClassBuilder<WifiSignalAnimation>& b) {
    b.field("fillSpeed", &WifiSignalAnimation::fillSpeed)
        .field("wait", &WifiSignalAnimation::wait)
        .field("wifiSprite", &WifiSignalAnimation::wifiSprite);
}

void WifiSignalAnimation::onEnable() {
    engine::log().info("Started");
    isPlayAnimation = true;
    if (wifiSprite) wifiSprite->setFillAmount(0);
    startRoutine(animation());
}

void WifiSignalAnimation::onDisable() { isPlayAnimation = false; }

engine::Routine WifiSignalAnimation::animation() {
    while (isPlayAnimation) {
        if (wifiSprite) {
            // One step per frame: with 0.03 the fill is about 0.99 after 33 steps and reaches 1 on
            // the 34th, then empties and rests for `wait` seconds.
            wifiSprite->setFillAmount(wifiSprite->fillAmount() + fillSpeed);
            if (wifiSprite->fillAmount() >= 1) {
                wifiSprite->setFillAmount(0);
                co_await engine::WaitForSecondsRealtime{wait};
            }
        }
        co_await engine::NextFrame{};
    }
}
