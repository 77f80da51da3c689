#include "platform/net/NetworkStatus.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/core/Context.h"

namespace engine {

std::string_view reachabilityName(NetworkReachability r) {
    switch (r) {
        case NetworkReachability::NotReachable: return "none";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "mobile";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "wifi";
    }
    return "none";
}

namespace {

// Interfaces that carry at least one route (IPv4 and IPv6 tables).
std::set<std::string> routedInterfaces() {
    std::set<std::string> out;
    std::ifstream v4("/proc/net/route");
    std::string line;
    std::getline(v4, line);  // header
    while (std::getline(v4, line)) {
        std::istringstream fields(line);
        std::string name;
        if (fields >> name) out.insert(name);
    }
    std::ifstream v6("/proc/net/ipv6_route");
    while (std::getline(v6, line)) {
        std::istringstream fields(line);
        std::string field, name;
        for (int i = 0; i < 10 && fields >> field; ++i) name = field;
        if (!name.empty()) out.insert(name);
    }
    return out;
}

bool isModem(std::string_view name) {
    for (std::string_view prefix : {"wwan", "rmnet", "ppp", "ccmni"})
        if (name.starts_with(prefix)) return true;
    return false;
}

}  // namespace

NetworkReachability NetworkStatus::fromOperatingSystem() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    const std::set<std::string> routed = routedInterfaces();
    NetworkReachability best = NetworkReachability::NotReachable;
    for (ifaddrs* at = list; at; at = at->ifa_next) {
        if (!at->ifa_addr || !at->ifa_name) continue;
        const unsigned flags = at->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        const int family = at->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        if (!routed.count(at->ifa_name)) continue;
        if (!isModem(at->ifa_name)) {
            best = NetworkReachability::ReachableViaLocalAreaNetwork;
            break;
        }
        best = NetworkReachability::ReachableViaCarrierDataNetwork;
    }
    freeifaddrs(list);
    return best;
}

NetworkReachability NetworkStatus::reachability() {
    if (override_) return *override_;
    const double now = Context::current() ? engine::time().unscaledTime : 0;
    if (now - readAt_ >= 1.0 || now < readAt_) {
        cached_ = fromOperatingSystem();
        readAt_ = now;
    }
    return cached_;
}

NetworkStatus& networkStatus() { return perEngine<NetworkStatus>(); }

}  // namespace engine
