// The coin wallet, the only writer of "TotalCoins": adding, spending (refused when short),
// saturating at the top of the int range, refusing negative amounts, a bad stored balance; and its
// listeners, which is how every coin display follows a change made anywhere.
#include <gtest/gtest.h>

#include <climits>

#include "platform/widgets/Text.h"
#include "shell/flow/PrefsHandler.h"
#include "shell/menus/WelcomeBonus.h"
#include "shell/progress/CoinManager.h"
#include "shell/progress/LevelProgress.h"
#include "shell/progress/Wallet.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::CoinChange;
using Trellis::Wallet;

namespace {

enum class Op { Add, Spend, Set };

struct WalletCase {
    const char* what;
    int balance;  // stored before; -1: key absent
    Op op;
    int amount;
    bool done;
    int after;
    bool error;
};

TEST(Wallet, ChangesTheBalanceByItsRules) {
    const WalletCase cases[] = {
        {"add to a fresh install", -1, Op::Add, 500, true, 500, false},
        {"add", 1000, Op::Add, 500, true, 1500, false},
        {"add nothing", 70, Op::Add, 0, true, 70, false},
        {"add past the top saturates", INT_MAX - 10, Op::Add, 500, true, INT_MAX, false},
        {"add at the top stays", INT_MAX, Op::Add, INT_MAX, true, INT_MAX, false},
        {"add a negative amount", 100, Op::Add, -50, false, 100, true},
        {"spend", 500, Op::Spend, 300, true, 200, false},
        {"spend all", 300, Op::Spend, 300, true, 0, false},
        {"spend more than there is", 200, Op::Spend, 300, false, 200, false},
        {"spend from a fresh install", -1, Op::Spend, 1, false, 0, false},
        {"spend a negative amount", 100, Op::Spend, -50, false, 100, true},
        {"spend the lowest int", 100, Op::Spend, INT_MIN, false, 100, true},
        {"set lower", 250000, Op::Set, 100000, true, 100000, false},
        {"set higher", 5, Op::Set, 100000, true, 100000, false},
        {"set negative", 5, Op::Set, -1, false, 5, true},
    };
    for (const WalletCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine t;
        Preferences& p = t.engine().prefs();
        if (c.balance >= 0) p.setInt("TotalCoins", c.balance);
        std::vector<CoinChange> told;
        Wallet::subscribe([&](const CoinChange& ch) { told.push_back(ch); });
        bool done = false;
        switch (c.op) {
            case Op::Add: done = Wallet::add(c.amount); break;
            case Op::Spend: done = Wallet::spend(c.amount); break;
            case Op::Set: done = Wallet::set(c.amount); break;
        }
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(Wallet::balance(), c.after);
        EXPECT_EQ(p.hasKey("TotalCoins"), c.done || c.balance >= 0);  // a refusal writes nothing
        ASSERT_EQ(told.size(), c.done ? 1u : 0u);
        if (c.done) {
            EXPECT_EQ(told[0].old, std::max(c.balance, 0));
            EXPECT_EQ(told[0].now, c.after);
        }
        EXPECT_EQ(!t.errors.empty(), c.error);
    }
}

TEST(Wallet, HasCoversOnlyWhatTheBalanceHolds) {
    TestEngine t;
    t.engine().prefs().setInt("TotalCoins", 300);
    for (auto [asked, covered] : {std::pair{0, true}, {299, true}, {300, true}, {301, false}, {-1, false}})
        EXPECT_EQ(Wallet::has(asked), covered) << asked;
}

TEST(Wallet, ANegativeStoredBalanceReadsAsZeroAndIsReplacedByTheNextChange) {
    TestEngine t;
    Preferences& p = t.engine().prefs();
    p.setInt("TotalCoins", -40);
    EXPECT_EQ(Wallet::balance(), 0);
    EXPECT_FALSE(Wallet::has(1));
    EXPECT_EQ(Wallet::balance(), 0);
    ASSERT_EQ(t.errors.size(), 1u);  // reported once, not on every read
    EXPECT_NE(t.errors[0].find("TotalCoins holds -40"), std::string::npos);
    EXPECT_TRUE(Wallet::add(25));
    EXPECT_EQ(p.getInt("TotalCoins"), 25);
}

TEST(WalletListeners, HearEveryChangeInOrderAndMayUnsubscribeWhileTold) {
    TestEngine t;
    std::vector<std::string> heard;
    int second = 0;
    Wallet::subscribe([&](const CoinChange& c) {
        heard.push_back("first " + std::to_string(c.old) + "->" + std::to_string(c.now));
        Wallet::unsubscribe(second);  // the later listener is gone before its turn
    });
    second = Wallet::subscribe([&](const CoinChange&) { heard.push_back("second"); });
    const int third = Wallet::subscribe([&](const CoinChange& c) { heard.push_back("third " + std::to_string(c.amount)); });
    Wallet::add(10);
    Wallet::unsubscribe(third);
    Wallet::spend(4);
    Wallet::spend(100);  // refused: nobody hears
    EXPECT_EQ(heard, (std::vector<std::string>{"first 0->10", "third 10", "first 10->6"}));
}

TEST(WalletListeners, BelongToTheirEngine) {
    std::vector<int> heard;
    {
        TestEngine a;
        Wallet::subscribe([&](const CoinChange& c) { heard.push_back(c.now); });
        TestEngine b;  // the current engine now
        Wallet::add(7);
        EXPECT_TRUE(heard.empty());
    }
    EXPECT_TRUE(heard.empty());
}

// A coin manager's texts follow changes that others make through the wallet — the level reward,
// the welcome bonus, the developer panel — instead of showing the balance read when it started.
TEST(WalletListeners, ACoinManagerShowsChangesMadeElsewhere) {
    TestEngine t;
    World& w = t.engine().world();
    t.engine().prefs().setInt("TotalCoins", 100);
    auto* plain = w.createObject("Plain")->addComponent<Text>();
    auto* coins = w.createObject("Coins")->addComponent<Trellis::CoinManager>();
    coins->coinsTextArray = {plain};
    t.driver().step();
    ASSERT_EQ(plain->text, "100");

    Trellis::LevelProgress::levelCompleted(1000);
    EXPECT_EQ(plain->text, "1100");
    w.createObject("Panel")->addComponent<PrefsHandler>()->coinsGift();
    EXPECT_EQ(plain->text, "100000");

    // Switched off, it stops following; the balance still changes.
    coins->gameObject()->setActive(false);
    Wallet::spend(5);
    EXPECT_EQ(plain->text, "100000");
    EXPECT_EQ(Wallet::balance(), 99995);
    EXPECT_TRUE(t.errors.empty());
}

TEST(WalletListeners, TheWelcomeBonusPaysWithoutACoinManager) {
    TestEngine t;
    auto* bonus = t.engine().world().createObject("Bonus")->addComponent<Trellis::WelcomeBonus>();
    bonus->coinsGiftOnWelcome = 500;
    t.engine().prefs().setInt("TotalCoins", INT_MAX - 1);
    bonus->ClaimWelcomeBonus();
    EXPECT_EQ(Wallet::balance(), INT_MAX);  // saturated, not wrapped to a negative balance
    EXPECT_EQ(t.engine().prefs().getInt("WelcomeBonusClaimed"), 1);
}

}  // namespace
