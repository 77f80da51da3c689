#pragma once
// The single owner of the coin balance "TotalCoins" in scenes that show coins: plain balance
// texts, texts that count up to a new balance, and a floating "+N" / "-N" text. Scene-bound: each
// new coin manager replaces Instance.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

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
    void start() override;

    // "TotalCoins" (default 0).
    int getTotalCoins() const;
    // Whether the balance covers `coins`; when not and `playSound`, the failure jingle plays.
    bool hasCoins(int coins, bool playSound);
    // Negative amounts are refused with a logged error: they would bypass RemoveCoins' check.
    void AddCoins(int coins);
    // Refused silently when the balance is below `coins` (callers test hasCoins first).
    void RemoveCoins(int coins);

private:
    void changeBalance(int old, int now);
    void showFloatingText(const std::string& text);
};

}  // namespace Trellis
