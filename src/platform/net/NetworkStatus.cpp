#include "platform/net/NetworkStatus.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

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

// The whole of a small /proc file in one read: the tables are read once a second, and a stream
// per file and per line cost more than the kernel's work of writing them.
std::string readProcFile(const char* path) {
    std::string text;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

// The line's fields separated by blanks, up to `count` of them; gives the last one taken.
std::string_view fieldUpTo(std::string_view line, int count) {
    std::string_view last;
    std::size_t at = 0;
    for (int i = 0; i < count; ++i) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) break;
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        last = line.substr(at, end - at);
        at = end;
    }
    return last;
}

// Interfaces that carry at least one route (IPv4 and IPv6 tables): the first field of each route
// after the IPv4 table's header, the tenth of each IPv6 route.
std::set<std::string, std::less<>> routedInterfaces() {
    std::set<std::string, std::less<>> out;
    auto eachLine = [](const std::string& text, auto&& take) {
        std::string_view rest = text;
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            take(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    };
    bool header = true;
    eachLine(readProcFile("/proc/net/route"), [&](std::string_view line) {
        if (std::exchange(header, false)) return;
        if (std::string_view name = fieldUpTo(line, 1); !name.empty()) out.emplace(name);
    });
    eachLine(readProcFile("/proc/net/ipv6_route"), [&](std::string_view line) {
        if (std::string_view name = fieldUpTo(line, 10); !name.empty()) out.emplace(name);
    });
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
    const std::set<std::string, std::less<>> routed = routedInterfaces();
    NetworkReachability best = NetworkReachability::NotReachable;
    for (ifaddrs* at = list; at; at = at->ifa_next) {
        if (!at->ifa_addr || !at->ifa_name) continue;
        const unsigned flags = at->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        const int family = at->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        if (!routed.contains(std::string_view(at->ifa_name))) continue;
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
