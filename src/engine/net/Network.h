// Whether the device can reach the network at all, and how. Phones tell carrier data
// from Wi-Fi; on desktop an interface that is up, is not the loopback and has a routable
// IPv4 or IPv6 address counts as the local network.
#pragma once

#include <optional>

struct ifaddrs;

namespace Engine {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

const char* ToString(NetworkReachability reachability);

class Network {
public:
    static NetworkReachability Reachability();
    // Tests and the headless runner pin the answer; nullopt returns to the real one.
    static void SetReachabilityOverride(std::optional<NetworkReachability> value);
    // The desktop rule applied to an interface list as getifaddrs returns it.
    static NetworkReachability FromInterfaces(const ifaddrs* interfaces);
};

}  // namespace Engine
