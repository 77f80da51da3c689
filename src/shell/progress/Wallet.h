#pragma once
// The coin balance "TotalCoins" and its only writer. Everything that pays or charges coins — the
// coin manager, the welcome bonus, the level reward, the garage, the developer panel — goes through
// here, so the rules hold everywhere: amounts are never negative, a spend the balance can't cover
// is refused, and an addition stops at the top of the int range instead of wrapping.
//
// Displays listen (subscribe) instead of re-reading the store: every accepted change is told to
// every listener of the current engine, in the order they subscribed. A refused change tells
// nobody. Listeners may subscribe or unsubscribe during a notification; one unsubscribed meanwhile
// is not called.
#include <functional>

namespace Trellis {

struct CoinChange {
    enum class Kind { Added, Spent, Set };
    Kind kind;
    int old;     // the balance before
    int now;     // the balance after
    int amount;  // as asked: an addition that saturated asked for more than it added
};

class Wallet {
public:
    using Listener = std::function<void(const CoinChange&)>;

    // The stored balance. A negative stored value (a hand-edited store) is logged and read as 0;
    // the next change replaces it.
    static int balance();
    // Whether the balance covers `coins` (a negative amount is covered by nothing: false).
    static bool has(int coins);

    // Each returns whether the change was made. Negative amounts are refused with a logged error.
    static bool add(int coins);
    // Refused silently when the balance is short: callers ask `has` first.
    static bool spend(int coins);
    // Replaces the balance (the developer panel's gift).
    static bool set(int coins);

    static int subscribe(Listener listener);
    static void unsubscribe(int id);

private:
    static bool refuseNegative(const char* operation, int coins);
    static void change(CoinChange::Kind kind, int old, int now, int amount);
};

}  // namespace Trellis
