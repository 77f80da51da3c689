/*
 * Turns the STATE word of a script line into an action that sets or lifts the reachability
 * override.
 */
#include "app/NetworkCommands.h"

#include "app/ScriptRunner.h"
#include "app/Transcript.h"
#include "platform/net/NetworkStatus.h"

namespace app {

Action network(Args& a) {
    const std::string word = a.word("STATE");
    // Stays empty for "os", so setOverride gets no value and the override is lifted.
    std::optional<engine::NetworkReachability> state;
    if (word == "none") state = engine::NetworkReachability::NotReachable;
    else if (word == "mobile") state = engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    else if (word == "wifi") state = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    else if (word != "os") throw ArgError("STATE must be one of none, mobile, wifi, os, found '" + word + "'");
    // Captured by value: the action runs after this function and its Args are gone.
    return [state, word](ScriptRunner& r) {
        engine::networkStatus().setOverride(state);
        r.transcript().event(word == "os" ? "network: as the operating system reports it"
                                          : "network: " + word + " from now on");
        return Status::Continue;
    };
}

}  // namespace app
