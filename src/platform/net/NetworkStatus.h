#pragma once
// The device's network reachability as the game asks for it: not reachable, reachable through the
// mobile data network, or through a local network. Read from the operating system: reachable when
// an interface other than loopback is up, has an address and carries a route; mobile when that
// interface is a modem's (wwan*, rmnet*, ppp*, ccmni*), else a local network. The reading is kept
// for one second of real time, since callers ask every frame. Scripts and tests override it.
#include <optional>
#include <string_view>

namespace engine {

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

std::string_view reachabilityName(NetworkReachability r);  // "none", "mobile", "wifi"

class NetworkStatus {
public:
    NetworkReachability reachability();
    bool isReachable() { return reachability() != NetworkReachability::NotReachable; }

    // Fixed until cleared (nullopt: the operating system's reading again).
    void setOverride(std::optional<NetworkReachability> value) { override_ = value; }
    std::optional<NetworkReachability> overridden() const { return override_; }

    // One fresh reading of the operating system (no cache).
    static NetworkReachability fromOperatingSystem();

private:
    std::optional<NetworkReachability> override_;
    NetworkReachability cached_ = NetworkReachability::NotReachable;
    double readAt_ = -1e300;
};

// The current engine's status.
NetworkStatus& networkStatus();

}  // namespace engine
