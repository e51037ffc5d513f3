/*
 * Answers the connectivity question from two process-wide flags and, if they do not settle it, a
 * fresh scan of the interfaces. Nothing is cached, so a cable pulled between two calls shows in
 * the second.
 */
#include "platform/device/reachability.h"

#include "platform/cloud/http.h"

#include <atomic>
#include <mutex>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace platform::device {
namespace {

// Atomic, so one thread may set the flags while another asks.
std::atomic<bool> g_forcedOffline{false};
std::atomic<bool> g_loopbackServer{false};

}  // namespace

void Reachability::SetServerUrl(std::string url) {
    bool loopback = false;
    try {
        loopback = cloud::HttpEndpoint::Parse(url).IsLoopback();
    } catch (const std::invalid_argument&) {
        loopback = false;  // a malformed address is reported where it is used
    }
    g_loopbackServer = loopback;
}

void Reachability::SetForcedOffline(bool offline) { g_forcedOffline = offline; }
bool Reachability::ForcedOffline() { return g_forcedOffline; }

bool Reachability::HasExternalInterface() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        // A failed listing counts as no network.
        return false;
    }
    bool found = false;
    for (const ifaddrs* i = list; i != nullptr && !found; i = i->ifa_next) {
        // getifaddrs may list an interface without an address, with a null pointer here.
        if (i->ifa_addr == nullptr) continue;
        const int family = i->ifa_addr->sa_family;
        const unsigned flags = i->ifa_flags;
        // The family test matters on Linux, where link-level entries also appear for interfaces
        // that have no IP address.
        found = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
                !(flags & IFF_LOOPBACK);
    }
    ::freeifaddrs(list);
    return found;
}

bool Reachability::IsNetworkConnected() {
    // Tested first, so it overrides a loopback server too.
    if (g_forcedOffline) return false;
    return g_loopbackServer || HasExternalInterface();
}

}  // namespace platform::device
