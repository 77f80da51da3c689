/*
 * Keeps the coin balance in the preference store and tells subscribed listeners of each accepted
 * change. Adding, spending and setting refuse negative amounts, work out the new balance from the
 * old one, and hand both to one shared step. That step writes the store first and then calls the
 * listeners before returning, so a listener that reads the balance gets the new value.
 */
#include "shell/progress/Wallet.h"

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/Engine.h"
#include "shell/settings/PrefsConstants.h"

namespace Trellis {

namespace {

struct Listeners {
    struct Entry {
        int id;
        Wallet::Listener listener;
    };
    std::vector<Entry> entries;
    int nextId = 1;
    int lastBadBalance = 0;  // the negative stored value last reported, so a bad store logs once

    // The pointer may dangle once entries grows or shrinks, so don't hold it across a listener
    // call. Null means the id was unsubscribed.
    const Entry* find(int id) const {
        for (const Entry& e : entries)
            if (e.id == id) return &e;
        return nullptr;
    }
};

Listeners& listeners() { return engine::perEngine<Listeners>(); }

}  // namespace

int Wallet::balance() {
    const int stored = readPref(PrefsConstants::TOTAL_COINS);
    if (stored >= 0) return stored;
    Listeners& l = listeners();
    // The initial 0 can't match, as only negative values get here. A different negative value is
    // logged again.
    if (l.lastBadBalance != stored) {
        l.lastBadBalance = stored;
        engine::log().error("Wallet: TotalCoins holds " + std::to_string(stored) + "; read as 0");
    }
    return 0;
}

bool Wallet::has(int coins) { return coins >= 0 && balance() >= coins; }

bool Wallet::refuseNegative(const char* operation, int coins) {
    if (coins >= 0) return false;
    engine::log().error(std::string("Wallet: ") + operation + "(" + std::to_string(coins) + ") refused; amounts are never negative");
    return true;
}

bool Wallet::add(int coins) {
    if (refuseNegative("add", coins)) return false;
    const int old = balance();
    // The subtraction can't overflow because coins is not negative here. From INT_MAX - 5, adding
    // 10 gives INT_MAX, with the amount still told as 10.
    change(CoinChange::Kind::Added, old, old > INT_MAX - coins ? INT_MAX : old + coins, coins);
    return true;
}

bool Wallet::spend(int coins) {
    if (refuseNegative("spend", coins)) return false;
    const int old = balance();
    if (old < coins) return false;
    change(CoinChange::Kind::Spent, old, old - coins, coins);
    return true;
}

bool Wallet::set(int coins) {
    if (refuseNegative("set", coins)) return false;
    const int old = balance();
    // The distance moved, whichever the direction: from 100 to 30 it is 70.
    change(CoinChange::Kind::Set, old, coins, coins > old ? coins - old : old - coins);
    return true;
}

void Wallet::change(CoinChange::Kind kind, int old, int now, int amount) {
    writePref(PrefsConstants::TOTAL_COINS, now);
    const CoinChange told{kind, old, now, amount};
    // By id over a snapshot: a listener may subscribe or unsubscribe others while it runs.
    std::vector<int> ids;
    // A listener subscribed during the loop isn't in ids, so it isn't told of this change.
    for (const auto& e : listeners().entries) ids.push_back(e.id);
    for (int id : ids) {
        const Listeners::Entry* e = listeners().find(id);
        if (!e) continue;
        Listener call = e->listener;  // a copy: the entry may go while it runs
        call(told);
    }
}

int Wallet::subscribe(Listener listener) {
    Listeners& l = listeners();
    l.entries.push_back({l.nextId, std::move(listener)});
    return l.nextId++;
}

void Wallet::unsubscribe(int id) {
    auto& entries = listeners().entries;
    std::erase_if(entries, [id](const Listeners::Entry& e) { return e.id == id; });
}

}  // namespace Trellis
