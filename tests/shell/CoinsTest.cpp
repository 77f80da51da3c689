// The coin owner and its counting texts: the balance in "TotalCoins", the per-frame count (step 1
// below 200 coins, else coins / 200), RemoveCoins refusing, and the coin test's failure jingle.
#include <gtest/gtest.h>

#include <climits>

#include "platform/audio/AudioListener.h"
#include "platform/widgets/Text.h"
#include "shell/progress/CoinCounter.h"
#include "shell/progress/CoinManager.h"
#include "support/TestEngine.h"
#include "ui/animators/AnimateText.h"
#include "ui/sound/SoundManager.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::CoinCounter;
using Trellis::CoinManager;

// Hears OnCoinsUpgrade, which hands over the balance before the change.
class CoinsSpy : public Component {
    TRELLIS_CLASS(CoinsSpy)
public:
    // One entry per raised event, so an empty list also proves that a refused change notified
    // nobody.
    std::vector<int> olds;
    void Upgraded(int old) { olds.push_back(old); }
};
// Binds "Upgraded" by name, because Rig looks the operation up in classInfo() instead of calling
// it directly.
TRELLIS_REGISTER(CoinsSpy)
void CoinsSpy::bind(ClassBuilder<CoinsSpy>& b) { b.op("Upgraded", &CoinsSpy::Upgraded); }

namespace {

// A manager with one plain and one counting text, a floating text, a listener of its changes and
// a sound manager, after the first frame.
struct Rig {
    // Must stay the first member: d and w below are references taken from it, and members are
    // initialised in declaration order.
    TestEngine t{defaultAssetRoot(), "coins"};
    HeadlessDriver& d = t.driver();
    World& w = t.engine().world();
    Ref<CoinManager> coins;
    Ref<Text> plain, counting, floating;
    Ref<CoinsSpy> spy;
    // Clip names in the order they were played, from the first frame on; the tests compare the
    // whole list, so an extra sound fails them too.
    std::vector<std::string> sounds;

    // The balance is stored before any component exists, so the first frame already finds it and
    // the texts start from it.
    explicit Rig(int balance) {
        t.engine().prefs().setInt("TotalCoins", balance);
        auto text = [&](const char* name) { return w.createObject(name)->addComponent<Text>(); };
        plain = text("Plain");
        counting = text("Counting");
        floating = text("Floating");
        floating->gameObject()->addComponent<Trellis::AnimateText>();
        w.createObject("Sound")->addComponent<Trellis::SoundManager>();
        spy = w.createObject("Spy")->addComponent<CoinsSpy>();
        coins = w.createObject("CoinManager")->addComponent<CoinManager>();
        coins->coinsTextArray = {plain};
        coins->coinsTextWithCountingAnim = {counting};
        coins->animatedText = floating->gameObject();
        SceneAction a;
        a.target = spy.get();
        a.op = spy->classInfo()->op("Upgraded");
        a.argument = 0;  // replaced by the old balance
        coins->OnCoinsUpgrade.actions.push_back(a);
        // The listener captures this, so a Rig has to stay where it was built.
        AudioListener::subscribe([this](const SoundPlayed& s) { sounds.push_back(s.clip.name()); });
        d.step();
    }
    // The fallback -1 tells a missing key from a balance of 0.
    int balance() { return t.engine().prefs().getInt("TotalCoins", -1); }
    // Null until an addition has started a count, which is how the tests see that nothing was
    // counted.
    CoinCounter* counter() { return counting->gameObject()->getComponent<CoinCounter>(); }
};

TEST(Coins, EveryTextShowsTheBalanceWhenTheSceneStarts) {
    Rig r(1234);
    EXPECT_EQ(r.plain->text, "1234");
    EXPECT_EQ(r.counting->text, "1234");
}

// step is added / 200 in whole numbers but at least 1, and frames is added / step rounded up. For
// 401 coins the step is 2 and the count takes 201 frames.
struct CountCase {
    int balance, added, step, frames;
};

TEST(Coins, AddingCountsUpOneStepPerFrameToTheNewBalance) {
    // With 7 + 401, 200 frames of 2 reach 407 and the last frame may add only 1, to end on 408 and
    // not 409.
    const CountCase cases[] = {{1000, 500, 2, 250}, {0, 150, 1, 150}, {0, 199, 1, 199},
                               {0, 200, 1, 200},   {7, 401, 2, 201}, {50, 1, 1, 1}};
    for (const CountCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balance << " + " << c.added);
        Rig r(c.balance);
        const int now = c.balance + c.added;
        // The stored balance, the plain text and the event change within this call; only the
        // counting text lags behind.
        r.coins->AddCoins(c.added);
        EXPECT_EQ(r.balance(), now);
        EXPECT_EQ(r.spy->olds, std::vector<int>{c.balance});
        EXPECT_EQ(r.plain->text, std::to_string(now));
        EXPECT_EQ(r.floating->text, "+" + std::to_string(c.added));
        ASSERT_NE(r.counter(), nullptr);
        EXPECT_EQ(r.counter()->incrementValue, c.step);
        EXPECT_EQ(r.sounds, std::vector<std::string>{"CoinsCounting"});
        // Stops one frame before the end: 1000 + 249 * 2 = 1498, with the counter and its sound
        // still running.
        r.d.step(c.frames - 1);
        if (c.frames > 1) {
            EXPECT_EQ(r.counting->text, std::to_string(c.balance + (c.frames - 1) * c.step));
            EXPECT_TRUE(r.counter()->playAnimation);
            EXPECT_TRUE(r.counter()->audioSource->isPlaying());
        }
        r.d.step();
        EXPECT_EQ(r.counting->text, std::to_string(now));
        EXPECT_FALSE(r.counter()->playAnimation);
        EXPECT_FALSE(r.counter()->audioSource->isPlaying());
        // The message after << is evaluated only on failure, so front() is never called on an
        // empty list.
        EXPECT_TRUE(r.t.errors.empty()) << r.t.errors.front();
    }
}

TEST(Coins, ACountingTextOffScreenShowsTheNewBalanceWithoutCounting) {
    Rig r(100);
    // Hidden after the first frame, so the text already shows 100 when the coins arrive.
    r.counting->gameObject()->setActive(false);
    r.coins->AddCoins(500);
    EXPECT_EQ(r.counting->text, "600");
    EXPECT_EQ(r.counter(), nullptr);
    EXPECT_TRUE(r.t.logged("Not Active in hierarchy"));
}

struct RemoveCase {
    int balance, removed;
    bool done;
};

TEST(Coins, RemovingMoreThanTheBalanceIsRefusedSilently) {
    // Removing exactly the balance is allowed, and removing 0 from 0 counts as done: it raises the
    // event with 0 and shows "-0".
    const RemoveCase cases[] = {{200, 300, false}, {500, 300, true}, {300, 300, true}, {0, 1, false}, {0, 0, true}};
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balance << " - " << c.removed);
        Rig r(c.balance);
        r.coins->RemoveCoins(c.removed);
        const int expected = c.done ? c.balance - c.removed : c.balance;
        EXPECT_EQ(r.balance(), expected);
        EXPECT_EQ(r.plain->text, std::to_string(expected));
        EXPECT_EQ(r.counting->text, std::to_string(expected));
        EXPECT_EQ(r.counter(), nullptr);  // a removal never counts
        EXPECT_EQ(r.spy->olds, c.done ? std::vector<int>{c.balance} : std::vector<int>{});
        EXPECT_EQ(r.floating->text, c.done ? "-" + std::to_string(c.removed) : "");
        EXPECT_TRUE(r.t.errors.empty());
    }
}

TEST(Coins, NegativeAmountsAreRefusedWithAnError) {
    Rig r(100);
    r.coins->AddCoins(-50);
    r.coins->RemoveCoins(-50);
    // The balance alone proves little, since -50 and then +50 would also end at 100; the empty
    // event list and one error per call show that both were refused.
    EXPECT_EQ(r.balance(), 100);
    EXPECT_TRUE(r.spy->olds.empty());
    EXPECT_EQ(r.t.errors.size(), 2u);
}

TEST(Coins, ABalanceAtTheTopOfTheRangeDoesNotWrap) {
    Rig r(INT_MAX - 10);
    r.coins->AddCoins(500);
    EXPECT_EQ(r.balance(), INT_MAX);
    // Longer than either possible count: the 10 coins that fit need 10 frames at step 1, and 500
    // coins need 250 at step 2.
    r.d.step(300);
    EXPECT_EQ(r.counting->text, std::to_string(INT_MAX));
}

struct HasCase {
    int balance, asked;
    bool playSound, result, jingle;
};

TEST(Coins, TheCoinTestPlaysTheFailureJingleOnlyWhenAskedAndShort) {
    // Owning exactly the amount asked is enough, so 300 for 300 succeeds and stays silent even
    // with the sound requested.
    const HasCase cases[] = {
        {200, 300, false, false, false}, {200, 300, true, false, true}, {300, 300, true, true, false}, {0, 0, true, true, false}};
    for (const HasCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balance << " for " << c.asked << (c.playSound ? " with sound" : ""));
        Rig r(c.balance);
        EXPECT_EQ(r.coins->hasCoins(c.asked, c.playSound), c.result);
        EXPECT_EQ(r.sounds, c.jingle ? std::vector<std::string>{"FailureJingle"} : std::vector<std::string>{});
        EXPECT_EQ(r.balance(), c.balance);
        EXPECT_TRUE(r.t.logged("total Coins are : " + std::to_string(c.balance)));
    }
}

}  // namespace
