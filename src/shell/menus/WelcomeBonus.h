#pragma once
// The one-time coin gift of the main menu: offered on every visit until it is claimed.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

namespace Trellis {

class WelcomeBonus : public engine::Component {
    TRELLIS_CLASS(WelcomeBonus)
public:
    bool showWelcomeBonus = false;
    engine::Ref<engine::GameObject> welcomeBonusDialog;
    engine::Ref<engine::Text> WelcomeBonusDialogText;
    int coinsGiftOnWelcome = 500;
    std::string welcomeBonusWording = "Welcome! \nClaim your welcome bonus of [coins] coins";

    void start() override;
    void ClaimWelcomeBonus();

    // The wording with every "[coins]" replaced by the gift.
    std::string dialogText() const;
};

}  // namespace Trellis
