#pragma once
// Whether this machine has a network, from the operating system's interfaces: some interface up
// and running, other than loopback, with an address. A server on a loopback address needs no
// network, so it counts as reachable (local play, tests and CI take the online path). Sends no
// traffic. Forced off by --offline.

#include <string>

namespace platform::device {

class Reachability {
public:
    Reachability() = delete;

    static bool IsNetworkConnected();

    // The server address the game talks to ("http://host:port"); a loopback host is always reachable.
    static void SetServerUrl(std::string url);
    // --offline: nothing is reachable.
    static void SetForcedOffline(bool offline);
    static bool ForcedOffline();

    // True when an interface other than loopback is up, running and has an address.
    static bool HasExternalInterface();
};

}  // namespace platform::device
