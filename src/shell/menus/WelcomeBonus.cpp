/*
 * Offers a coin gift in a dialog and pays it once, with a stored flag as the memory between
 * visits. On start the dialog is filled and shown unless the gift is switched off or already
 * claimed. Claiming checks the flag again, pays through the coin manager or the wallet, hides the
 * dialog and sets the flag.
 */
#include "shell/menus/WelcomeBonus.h"

#include "platform/runtime/Engine.h"
#include "shell/progress/CoinManager.h"
#include "shell/progress/Wallet.h"
#include "shell/settings/PrefsConstants.h"

namespace Trellis {

TRELLIS_REGISTER(WelcomeBonus)
void WelcomeBonus::bind(engine::ClassBuilder<WelcomeBonus>& b) {
    b.field("showWelcomeBonus", &WelcomeBonus::showWelcomeBonus)
        .field("welcomeBonusDialog", &WelcomeBonus::welcomeBonusDialog)
        .field("WelcomeBonusDialogText", &WelcomeBonus::WelcomeBonusDialogText)
        .field("coinsGiftOnWelcome", &WelcomeBonus::coinsGiftOnWelcome)
        .field("welcomeBonusWording", &WelcomeBonus::welcomeBonusWording);
    b.op("ClaimWelcomeBonus", &WelcomeBonus::ClaimWelcomeBonus);
}

namespace {
bool claimed() { return readPref(PrefsConstants::WELCOME_BONUS_CLAIMED) == 1; }
}  // namespace

// With the wording "Get [coins]!" and a gift of 500, the placeholder is found at 4: "Get " and
// "500" are appended, the search goes on from 11, and "!" is added at the end. The search runs
// over the wording and not the output, so inserted text is never scanned again.
std::string WelcomeBonus::dialogText() const {
    static constexpr std::string_view kPlaceholder = "[coins]";
    const std::string coins = std::to_string(coinsGiftOnWelcome);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = welcomeBonusWording.find(kPlaceholder, from)) != std::string::npos;
         from = at + kPlaceholder.size())
        out.append(welcomeBonusWording, from, at - from).append(coins);
    // Adds the rest after the last placeholder, or the whole wording when there was none.
    return out.append(welcomeBonusWording, from);
}

void WelcomeBonus::start() {
    if (!showWelcomeBonus || claimed()) return;
    if (WelcomeBonusDialogText) WelcomeBonusDialogText->SetText(dialogText());
    if (welcomeBonusDialog) welcomeBonusDialog->setActive(true);
}

void WelcomeBonus::ClaimWelcomeBonus() {
    // A second press (a double tap before the dialog hides) must not pay twice.
    if (claimed()) {
        if (welcomeBonusDialog) welcomeBonusDialog->setActive(false);
        return;
    }
    // A scene without a coin manager still gets paid: the balance is the wallet's.
    if (CoinManager* coins = CoinManager::Instance.get()) coins->AddCoins(coinsGiftOnWelcome);
    else Wallet::add(coinsGiftOnWelcome);
    if (welcomeBonusDialog) welcomeBonusDialog->setActive(false);
    // This flag is what makes later presses and later visits skip the gift.
    writePref(PrefsConstants::WELCOME_BONUS_CLAIMED, 1);
}

}  // namespace Trellis
