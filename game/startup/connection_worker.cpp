/*
 * Asks the operating system whether there is a network, either once with callbacks and an event or
 * repeatedly as a task that ends in yes or no. ConnectionWorker is the entry: in Awake it looks up
 * the ReachabilityCheck on its own node, and it hands both kinds of check to that component. The
 * time of the last confirmed check and the event belong to the current App, not to either
 * component.
 */
#include "game/startup/connection_worker.h"

#include "engine/core/app.h"
#include "engine/core/instance_slot.h"
#include "engine/core/node.h"
#include "engine/core/single_instance.h"
#include "engine/core/time.h"
#include "platform/device/reachability.h"

namespace {
struct Reachable {
    double lastPingSend = 0;
    engine::Event<bool> internetStatusChange;
};
Reachable& R() { return engine::App::Current().Local<Reachable>(); }
}  // namespace

double& ReachabilityCheck::LastPingSend() { return R().lastPingSend; }
ConnectionWorker* ConnectionWorker::Instance() { return engine::InstanceSlot<ConnectionWorker>().Get(); }
engine::Event<bool>& ConnectionWorker::InternetStatusChange() { return R().internetStatusChange; }

using platform::device::Reachability;

// Starts 20 s back, outside the 10 s window, so the first positive answer gets a second look:
// loaded at 5 s this stores -15, and 5 > -15 + 10.
void ReachabilityCheck::Awake() { LastPingSend() = engine::Time::RealTime() - 20.0; }

engine::Routine ReachabilityCheck::CheckConnection(std::function<void()> onCanConnect, std::function<void()> onCannotConnect) {
    bool canConnect = Reachability::IsNetworkConnected();
    if (engine::Time::RealTime() > LastPingSend() + 10.0 && canConnect) {
        co_await engine::Wait::EndOfFrame();
        canConnect = Reachability::IsNetworkConnected();
        // Only a confirmed second look moves the time. Confirmed at 30 s, a positive check at 35 s
        // is believed at once, while one at 41 s waits for the frame's end.
        if (canConnect) LastPingSend() = engine::Time::RealTime();
    }
    if (canConnect) {
        if (onCanConnect) onCanConnect();
    } else if (onCannotConnect) {
        onCannotConnect();
    }
}

engine::Task<bool> ReachabilityCheck::CheckConnectionAsync(std::uint8_t attempts, std::stop_token token) {
    for (std::uint8_t i = 0; i < attempts; ++i) {
        // The wait comes before the check, even the first, so three attempts without a network
        // take about 300 ms.
        co_await engine::Delay(100, token);
        if (Reachability::IsNetworkConnected()) co_return true;
    }
    co_return false;
}

void ConnectionWorker::Awake() {
    if (!engine::ClaimSingleInstance(*this, engine::InstanceSlot<ConnectionWorker>())) return;
    _utility = engine::Ref<ReachabilityCheck>(GetNode().GetComponent<ReachabilityCheck>());
}

void ConnectionWorker::OnDisable() {
    if (_worker) StopRoutine(std::exchange(_worker, {}));
}

bool ConnectionWorker::IsInternetReachable() const { return _utility && Reachability::IsNetworkConnected(); }

void ConnectionWorker::Ping(std::function<void()> onCanConnect, std::function<void()> onCannotConnect) {
    if (_worker) StopRoutine(std::exchange(_worker, {}));
    // Without the check component neither callback runs and the event is not raised, whereas
    // PingAsync still asks the system directly.
    if (!_utility) return;
    _worker = StartRoutine(_utility->CheckConnection(
        [onCanConnect] {
            if (onCanConnect) onCanConnect();
            InternetStatusChange().Raise(true);
        },
        [onCannotConnect] {
            if (onCannotConnect) onCannotConnect();
            InternetStatusChange().Raise(false);
        }));
}

engine::Task<bool> ConnectionWorker::PingAsync(std::stop_token token) {
    if (!_utility) return engine::FromResult(Reachability::IsNetworkConnected());
    return _utility->CheckConnectionAsync(3, token);
}
