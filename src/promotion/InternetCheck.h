#pragma once
// The internet check: every frame, while the device has no connection, a no-internet dialog is on
// screen (made from its template as a top-level object of the scene active then); when a
// connection returns it goes. Each change posts one event (No_Internet_Opened / _Closed, the
// active scene's name as value). Long-lived; a second check destroys its own object.
// WifiSignalAnimation fills the dialog's signal picture again and again.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Image.h"

class InternetCheck : public engine::Component {
    TRELLIS_CLASS(InternetCheck)
public:
    static inline engine::Ref<InternetCheck> Instance;

    bool isToCheckInternetConnection = true;
    engine::Ref<engine::GameObject> noInternetDialog;  // template
    engine::Ref<engine::GameObject> netCheckDialog;
    bool isDialogShown = false;

    void awake() override;
    void start() override;
    void onDestroy() override;
    void update() override;

private:
    bool duplicate_ = false;
};

class WifiSignalAnimation : public engine::Component {
    TRELLIS_CLASS(WifiSignalAnimation)
public:
    float fillSpeed = 0.03f;
    float wait = 0.5f;
    engine::Ref<engine::Image> wifiSprite;
    bool isPlayAnimation = false;

    void onEnable() override;
    void onDisable() override;

private:
    engine::Routine animation();
};
