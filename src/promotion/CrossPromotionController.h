#pragma once
// The rotating promotion icon: the box list's games' plain icons one after another, `interval`
// seconds of real time each, in list order (games without a ready icon skipped), starting 1 s after
// its scene starts. The cross hides it for `afterCloseInterval` seconds, then the next game comes;
// a click posts Cross_Promotion_AD_Clicked and opens the store page. Its parts are found through
// PromotionDefiners markers.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "promotion/PromotionTypes.h"

enum class Promotion_Object { Parent = 0, GameIcon = 1, CrossBtn = 2, ClickBtn = 3 };
TRELLIS_ENUM(Promotion_Object, "Parent", "GameIcon", "CrossBtn", "ClickBtn")

class PromotionDefiners : public engine::Component {
    TRELLIS_CLASS(PromotionDefiners)
public:
    Promotion_Object promotion_Object = Promotion_Object::Parent;
};

class CrossPromotionController : public engine::Component {
    TRELLIS_CLASS(CrossPromotionController)
public:
    static inline engine::Ref<CrossPromotionController> Instance;

    Cross_Promo_Type Current_Cross_Promo_Type = Cross_Promo_Type::Box;
    bool isPromotionExist = true;
    bool isToShowPromotion = true;
    float interval = 5;
    float afterCloseInterval = 30;
    std::vector<engine::Ref<engine::GameObject>> ParentObject;
    std::vector<engine::Ref<engine::Image>> GameIcon;
    engine::Ref<engine::Button> CrossButton;
    bool isClosed = false;
    int currentIndex = 0;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void ShowCrossPromtion();
    void HideCrossPromotion();
    void closeCrossPromotion();
    void forceShowPromotion();
    void ClickIcon();
    void setPromotionObjects();
    bool HaveData() const;
    bool isShowing() const;

private:
    engine::RoutineHandle routine_;
    engine::Routine waitThenShow(double seconds);
    engine::Routine rotation(double wait);
};
