/*
 * Judges reachability from the system's list of network interfaces: one that is up, is not the
 * loopback and has a routable address is enough. Reachability answers with the override if one is
 * set; otherwise it fetches the list, lets FromInterfaces decide and frees it. Nothing is sent
 * over the network, so a positive answer speaks of the local setup and not of any server.
 */
#include "engine/net/Network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace Engine {

namespace {

std::optional<NetworkReachability> reachabilityOverride;

// Link-local addresses exist on every up interface, cable or not, and lead nowhere.
bool IsRoutable(const sockaddr* address) {
    // getifaddrs may list an interface without an address.
    if (!address) return false;
    if (address->sa_family == AF_INET) {
        auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        // In host byte order the first octet is the top byte, so the shifts below leave the first
        // one or two octets to compare.
        std::uint32_t host = ntohl(v4->sin_addr.s_addr);
        if ((host >> 24) == 127) return false;            // 127.0.0.0/8
        if ((host >> 16) == 0xA9FE) return false;         // 169.254.0.0/16
        return host != 0;
    }
    if (address->sa_family == AF_INET6) {
        auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        const auto& a = v6->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&a) || IN6_IS_ADDR_UNSPECIFIED(&a) || IN6_IS_ADDR_LINKLOCAL(&a)) return false;
        return true;
    }
    return false;
}

}  // namespace

const char* ToString(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable: return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    return "?";
}

NetworkReachability Network::FromInterfaces(const ifaddrs* interfaces) {
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        // An interface has one entry per address, so a link-local entry does not rule it out; a
        // later entry can still match.
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
        if (IsRoutable(entry->ifa_addr)) return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    return NetworkReachability::NotReachable;
}

NetworkReachability Network::Reachability() {
    if (reachabilityOverride) return *reachabilityOverride;
    ifaddrs* interfaces = nullptr;
    // On failure there is no list to free.
    if (getifaddrs(&interfaces) != 0) return NetworkReachability::NotReachable;
    NetworkReachability result = FromInterfaces(interfaces);
    freeifaddrs(interfaces);
    return result;
}

void Network::SetReachabilityOverride(std::optional<NetworkReachability> value) { reachabilityOverride = value; }

}  // namespace Engine
