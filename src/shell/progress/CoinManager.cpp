/*
 * Shows the wallet's balance in the scene's texts and offers checked ways to add and spend coins.
 * The balance itself stays in the wallet: adding or spending goes there, and the display follows
 * from the wallet's change notice, which arrives while this component is enabled. A notice updates
 * the plain texts at once, counts the animated ones up when coins were added, and floats the
 * signed amount.
 */
#include "shell/progress/CoinManager.h"

#include <string>

#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "ports/Sounds.h"
#include "shell/progress/CoinCounter.h"
#include "shell/settings/GameSettings.h"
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
    // An int action whose target is gone is skipped. An action without an operation takes the
    // other branch.
    for (const engine::SceneAction& a : list.actions) {
        if (a.op && a.op->arg == engine::ArgKind::Int) {
            if (engine::Object* target = a.target.get()) a.op->call(*target, engine::ArgValue{value});
        } else {
            a.run();
        }
    }
}

}  // namespace

void CoinManager::onEnable() {
    // Zero means not subscribed. The check keeps a repeated enable from adding a second listener,
    // which would show each change twice.
    if (!walletListener_) walletListener_ = Wallet::subscribe([this](const CoinChange& c) { show(c); });
}

// The listener captures this component, so it must be removed before the component goes away;
// clearing the handle lets the next enable subscribe again.
void CoinManager::onDisable() {
    Wallet::unsubscribe(walletListener_);
    walletListener_ = 0;
}

// Listeners hear of changes only, so the starting balance has to be written here.
void CoinManager::start() {
    const int balance = getTotalCoins();
    setAll(coinsTextArray, balance);
    setAll(coinsTextWithCountingAnim, balance);
}

int CoinManager::getTotalCoins() { return Wallet::balance(); }

// Just a check: nothing is spent, and the failure sound plays only when asked for and when a sound
// port exists.
bool CoinManager::hasCoins(int coins, bool playSound) {
    engine::log().info("total Coins are : " + std::to_string(getTotalCoins()));
    if (Wallet::has(coins)) return true;
    if (playSound)
        if (auto* sounds = ports::get<ports::Sounds>()) sounds->playUnSuccessfulEventSound();
    return false;
}

// A negative amount is refused so that adding can't lower the balance; zero is passed on. The
// texts aren't touched here, as show() handles them when the wallet reports the change.
void CoinManager::AddCoins(int coins) {
    if (coins < 0) {
        engine::log().error("CoinManager: AddCoins(" + std::to_string(coins) + ") refused; spend coins with RemoveCoins");
        return;
    }
    Wallet::add(coins);
}

void CoinManager::RemoveCoins(int coins) {
    if (coins < 0) {
        engine::log().error("CoinManager: RemoveCoins(" + std::to_string(coins) + ") refused; add coins with AddCoins");
        return;
    }
    Wallet::spend(coins);
}

// The OnCoinsUpgrade actions run first and receive the balance from before the change, while the
// texts still show it.
void CoinManager::show(const CoinChange& change) {
    runWithInt(OnCoinsUpgrade, change.old);
    setAll(coinsTextArray, change.now);
    if (change.kind != CoinChange::Kind::Added) {
        // Spending and the developer panel's gift show the new balance at once, without a count.
        setAll(coinsTextWithCountingAnim, change.now);
        // The sign is chosen apart from the amount: a spend gets "-", and so does any other change
        // that left the balance lower.
        const bool down = change.kind == CoinChange::Kind::Spent || change.now < change.old;
        showFloatingText((down ? "-" : "+") + std::to_string(change.amount));
        return;
    }
    // Keeps large gains from counting for too long: 150 coins go by 1 in 150 frames, 1000 go by 5
    // in 200. Integer division rounds the step down, so 399 still goes by 1 and takes 399 frames.
    const int step = change.amount < 200 ? 1 : change.amount / 200;
    for (auto& t : coinsTextWithCountingAnim) {
        if (!t) continue;
        // The final balance is written first, so a text that is inactive and gets no count is
        // still right when it appears. For an active one the counter overwrites this from the old
        // balance upwards.
        t->SetText(std::to_string(change.now));
        engine::GameObject* o = t->gameObject();
        if (!o->activeInHierarchy()) {
            engine::log().info("Not Active in hierarchy");
            continue;
        }
        // A counter is added the first time a text needs one and found again afterwards, so later
        // gains reuse it.
        CoinCounter* counter = o->getComponent<CoinCounter>();
        if (!counter) counter = o->addComponent<CoinCounter>();
        counter->playCountingAnimation(change.old, change.now, step);
    }
    showFloatingText("+" + std::to_string(change.amount));
}

void CoinManager::showFloatingText(const std::string& text) {
    if (!animatedText) return;
    // The animator is a layer above: found on that object by class name, skipped when absent.
    for (auto& c : animatedText->components()) {
        const engine::ClassInfo* info = c->classInfo();
        if (!info || info->name != "AnimateText") continue;
        // The operation is called only if it exists and takes a string. The search ends at the
        // first component of that class, whether or not the call was made.
        const engine::OpInfo* op = info->op("showAnimatedText");
        if (op && op->arg == engine::ArgKind::String) op->call(*c, engine::ArgValue{text});
        return;
    }
}

}  // namespace Trellis
