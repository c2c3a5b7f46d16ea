/*
 * Checks how network reachability is worked out from a list of network interfaces, and that a
 * pinned value takes precedence over it. The table test builds linked ifaddrs lists by hand and
 * passes them to FromInterfaces, so its results do not depend on the machine. The override test
 * reads the machine's real interfaces first, to know what must come back once the override is
 * cleared. The override outlives a single call, so it has to be cleared at the end.
 */
#include "engine/net/Network.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <deque>
#include <string>
#include <vector>

using Engine::Network;
using Engine::NetworkReachability;

namespace {

// Builds an interface list shaped like getifaddrs' answer.
class InterfaceList {
public:
    // The form of the address picks the family: "packet" gives an entry without an IP address, a
    // colon means IPv6, other text means IPv4, and null leaves ifa_addr null, as getifaddrs may
    // do. The name is not copied, so it must outlive the list.
    InterfaceList& Add(const char* name, unsigned flags, const char* address) {
        auto& entry = entries.emplace_back();
        entry.ifa_name = const_cast<char*>(name);
        entry.ifa_flags = flags;
        auto& storage = addresses.emplace_back();
        if (address && std::string(address) == "packet") {
            storage.ss_family = AF_PACKET;
            entry.ifa_addr = reinterpret_cast<sockaddr*>(&storage);
        } else if (address && std::string(address).find(':') != std::string::npos) {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
            v6->sin6_family = AF_INET6;
            inet_pton(AF_INET6, address, &v6->sin6_addr);
            entry.ifa_addr = reinterpret_cast<sockaddr*>(&storage);
        } else if (address) {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
            v4->sin_family = AF_INET;
            inet_pton(AF_INET, address, &v4->sin_addr);
            entry.ifa_addr = reinterpret_cast<sockaddr*>(&storage);
        }
        return *this;
    }

    // Links the entries only now, when all are added; the last ifa_next stays null and ends the
    // list. Writing i + 1 < size also copes with an empty list, where size - 1 would wrap around.
    // The result points into this object, which must stay alive while it is used.
    const ifaddrs* Head() {
        for (std::size_t i = 0; i + 1 < entries.size(); ++i) entries[i].ifa_next = &entries[i + 1];
        return entries.empty() ? nullptr : &entries.front();
    }

private:
    std::deque<ifaddrs> entries;            // stable addresses while growing
    // Each ifa_addr points in here, so growing must not move the elements.
    std::deque<sockaddr_storage> addresses;
};

constexpr unsigned up = IFF_UP | IFF_RUNNING;
constexpr unsigned loopback = IFF_UP | IFF_RUNNING | IFF_LOOPBACK;

TEST(NetworkTest, DesktopReachabilityFollowsTheInterfaces) {
    struct Case {
        const char* what;
        std::vector<std::tuple<const char*, unsigned, const char*>> interfaces;
        NetworkReachability expected;
    };
    // A row counts as reachable only if some interface is up, is not loopback and has an address
    // that is not link-local; one such entry is enough, even after unusable ones.
    const std::vector<Case> cases = {
        {"no interfaces", {}, NetworkReachability::NotReachable},
        {"loopback only", {{"lo", loopback, "127.0.0.1"}, {"lo", loopback, "::1"}}, NetworkReachability::NotReachable},
        {"ethernet with IPv4", {{"lo", loopback, "127.0.0.1"}, {"eth0", up, "192.168.1.20"}},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"global IPv6", {{"wlan0", up, "2001:db8::5"}}, NetworkReachability::ReachableViaLocalAreaNetwork},
        {"interface down", {{"eth0", 0, "192.168.1.20"}}, NetworkReachability::NotReachable},
        {"link-local IPv6 only", {{"eth0", up, "fe80::1"}}, NetworkReachability::NotReachable},
        {"link-local IPv4 only", {{"eth0", up, "169.254.3.4"}}, NetworkReachability::NotReachable},
        {"no IP address", {{"eth0", up, "packet"}, {"eth1", up, nullptr}}, NetworkReachability::NotReachable},
        {"loopback flag on a routable address", {{"lo", loopback, "10.1.2.3"}}, NetworkReachability::NotReachable},
        {"second interface connected", {{"eth0", up, "fe80::2"}, {"eth0", up, "packet"}, {"wlan0", up, "10.0.0.7"}},
         NetworkReachability::ReachableViaLocalAreaNetwork},
    };
    for (const auto& c : cases) {
        InterfaceList list;
        for (const auto& [name, flags, address] : c.interfaces) list.Add(name, flags, address);
        EXPECT_EQ(Network::FromInterfaces(list.Head()), c.expected) << c.what;
    }
}

TEST(NetworkTest, OverrideWinsUntilCleared) {
    ifaddrs* real = nullptr;
    ASSERT_EQ(getifaddrs(&real), 0);
    const NetworkReachability actual = Network::FromInterfaces(real);
    freeifaddrs(real);

    // Each value is pinned in turn, so at least two of them differ from the machine's real state
    // and cannot pass by chance.
    for (auto pinned : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                        NetworkReachability::ReachableViaLocalAreaNetwork}) {
        Network::SetReachabilityOverride(pinned);
        EXPECT_EQ(Network::Reachability(), pinned);
    }
    Network::SetReachabilityOverride(std::nullopt);
    EXPECT_EQ(Network::Reachability(), actual);
}

}  // namespace
