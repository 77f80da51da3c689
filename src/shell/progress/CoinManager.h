#pragma once
// The coin balance as the scenes that show coins see it: plain balance texts, texts that count up
// to a new balance, and a floating "+N" / "-N" text. The balance itself is the wallet's
// (progress/Wallet.h); the manager changes it through the wallet and, while live, follows every
// change the wallet makes, whoever asked for it. Scene-bound: each new coin manager replaces
// Instance.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"
#include "shell/progress/Wallet.h"

namespace Trellis {

class CoinManager : public engine::Component {
    TRELLIS_CLASS(CoinManager)
public:
    static inline engine::Ref<CoinManager> Instance;

    std::vector<engine::Ref<engine::Text>> coinsTextArray;             // show the balance plainly
    std::vector<engine::Ref<engine::Text>> coinsTextWithCountingAnim;  // count up to a new balance
    // The object of the floating-text animator (AnimateText, a layer above), called by name.
    engine::Ref<engine::GameObject> animatedText;
    // Run with the balance before the change: an action whose operation takes an int gets it as
    // its argument; other actions run with their own.
    engine::ActionList OnCoinsUpgrade;

    void awake() override { Instance = this; }
    void onEnable() override;
    void start() override;
    void onDisable() override;

    // "TotalCoins". Neither needs a coin manager in the scene: the balance is the wallet's.
    static int getTotalCoins();
    // Whether the balance covers `coins`; when not and `playSound`, the failure jingle plays.
    static bool hasCoins(int coins, bool playSound);
    // Negative amounts are refused with a logged error: they would bypass RemoveCoins' check.
    void AddCoins(int coins);
    // Refused silently when the balance is below `coins` (callers test hasCoins first).
    void RemoveCoins(int coins);

private:
    void show(const CoinChange& change);
    void showFloatingText(const std::string& text);
    int walletListener_ = 0;
};

}  // namespace Trellis
