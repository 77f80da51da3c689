#include "shell/progress/CoinManager.h"

#include <climits>
#include <string>

#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "ports/Sounds.h"
#include "shell/progress/CoinCounter.h"
#include "shell/settings/PrefsConstants.h"

namespace Trellis {

TRELLIS_REGISTER(CoinManager)
void CoinManager::bind(engine::ClassBuilder<CoinManager>& b) {
    b.field("coinsTextArray", &CoinManager::coinsTextArray)
        .field("coinsTextWithCountingAnim", &CoinManager::coinsTextWithCountingAnim)
        .field("animatedText", &CoinManager::animatedText)
        .field("OnCoinsUpgrade", &CoinManager::OnCoinsUpgrade);
    b.op("AddCoins", &CoinManager::AddCoins).op("RemoveCoins", &CoinManager::RemoveCoins);
}

namespace {

void setAll(const std::vector<engine::Ref<engine::Text>>& texts, int value) {
    for (auto& t : texts)
        if (t) t->SetText(std::to_string(value));
}

// Runs the actions with `value` for those whose operation takes an int, like an event with a
// parameter; the others keep their authored argument.
void runWithInt(const engine::ActionList& list, int value) {
    for (const engine::SceneAction& a : list.actions) {
        if (a.op && a.op->arg == engine::ArgKind::Int) {
            if (engine::Object* target = a.target.get()) a.op->call(*target, engine::ArgValue{value});
        } else {
            a.run();
        }
    }
}

}  // namespace

void CoinManager::start() {
    const int balance = getTotalCoins();
    setAll(coinsTextArray, balance);
    setAll(coinsTextWithCountingAnim, balance);
}

int CoinManager::getTotalCoins() const { return engine::prefs().getInt(PrefsConstants::TOTAL_COINS, 0); }

bool CoinManager::hasCoins(int coins, bool playSound) {
    const int balance = getTotalCoins();
    engine::log().info("total Coins are : " + std::to_string(balance));
    if (balance >= coins) return true;
    if (playSound)
        if (auto* sounds = ports::get<ports::Sounds>()) sounds->playUnSuccessfulEventSound();
    return false;
}

void CoinManager::AddCoins(int coins) {
    if (coins < 0) {
        engine::log().error("CoinManager: AddCoins(" + std::to_string(coins) + ") refused; spend coins with RemoveCoins");
        return;
    }
    const int old = getTotalCoins();
    // A balance at the top of the int range stays there instead of wrapping to a negative one.
    const int now = old > INT_MAX - coins ? INT_MAX : old + coins;
    changeBalance(old, now);
    setAll(coinsTextArray, now);
    const int step = coins < 200 ? 1 : coins / 200;
    for (auto& t : coinsTextWithCountingAnim) {
        if (!t) continue;
        t->SetText(std::to_string(now));
        engine::GameObject* o = t->gameObject();
        if (!o->activeInHierarchy()) {
            engine::log().info("Not Active in hierarchy");
            continue;
        }
        CoinCounter* counter = o->getComponent<CoinCounter>();
        if (!counter) counter = o->addComponent<CoinCounter>();
        counter->playCountingAnimation(old, now, step);
    }
    showFloatingText("+" + std::to_string(coins));
}

void CoinManager::RemoveCoins(int coins) {
    if (coins < 0) {
        engine::log().error("CoinManager: RemoveCoins(" + std::to_string(coins) + ") refused; add coins with AddCoins");
        return;
    }
    const int old = getTotalCoins();
    if (old < coins) return;
    const int now = old - coins;
    changeBalance(old, now);
    setAll(coinsTextArray, now);
    setAll(coinsTextWithCountingAnim, now);
    showFloatingText("-" + std::to_string(coins));
}

void CoinManager::changeBalance(int old, int now) {
    engine::prefs().setInt(PrefsConstants::TOTAL_COINS, now);
    runWithInt(OnCoinsUpgrade, old);
}

void CoinManager::showFloatingText(const std::string& text) {
    if (!animatedText) return;
    // The animator is a layer above: found on that object by class name, skipped when absent.
    for (auto& c : animatedText->components()) {
        const engine::ClassInfo* info = c->classInfo();
        if (!info || info->name != "AnimateText") continue;
        const engine::OpInfo* op = info->op("showAnimatedText");
        if (op && op->arg == engine::ArgKind::String) op->call(*c, engine::ArgValue{text});
        return;
    }
}

}  // namespace Trellis
