#pragma once
// Whether the network is reachable: a check that also tells subscribers, and an asynchronous check
// with retries that start-up runs before signing in. Both ask the operating system
// (platform/device/reachability.h) and send no traffic.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

#include <cstdint>
#include <functional>
#include <stop_token>

class ReachabilityCheck final : public engine::Component {
public:
    void Awake() override;
    // A positive answer more than 10 s after the last confirmed one is checked again at the end of
    // the frame before it is believed.
    engine::Routine CheckConnection(std::function<void()> onCanConnect, std::function<void()> onCannotConnect);
    // Up to `attempts` checks 100 ms apart; true at the first positive one. TaskCanceled when
    // `token` stops.
    engine::Task<bool> CheckConnectionAsync(std::uint8_t attempts, std::stop_token token);

private:
    // Engine time of the last confirmed check (the current App's); set on load.
    static double& LastPingSend();
};

class ConnectionWorker final : public engine::Component {
public:
    static ConnectionWorker* Instance();
    // Raised after every Ping with its result.
    static engine::Event<bool>& InternetStatusChange();

    bool IsInternetReachable() const;
    // Stops a check still running, then checks and calls back.
    void Ping(std::function<void()> onCanConnect = {}, std::function<void()> onCannotConnect = {});
    engine::Task<bool> PingAsync(std::stop_token token);

    void Awake() override;
    void OnDisable() override;

private:
    engine::Ref<ReachabilityCheck> _utility;
    engine::RoutineId _worker;
};
