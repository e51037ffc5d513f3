#pragma once
// The analytics service on this machine: each event gets an id and the client's time, is kept in a
// JSON-lines file in the data folder, and goes to the server in batches whenever there is a
// session. Nothing is lost offline or when a send fails: the events stay in the file and go later,
// oldest first, after a growing pause. A batch whose answer never arrived (a crash, a lost reply)
// is sent again with the same ids, and the server stores each id once.
//
// Events are taken on the main thread and never wait there (only the constructor reads the file, once
// at start-up); a thread of the sink's own writes the
// file and talks to the server, one batch at a time, so no send ever overtakes another. Destroying
// the sink lets an exchange in progress end (within the sender's time-outs) and keeps the rest in
// the file for the next start.

#include "platform/analytics/analytics_service.h"
#include "platform/analytics/event_log.h"
#include "platform/analytics/event_sender.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::analytics {

class AnalyticsSink final : public IAnalyticsService {
public:
    struct Options {
        std::filesystem::path file;           // the JSON-lines file of unsent events
        SessionSource session;                // null reads as never a session
        std::unique_ptr<IEventSender> sender; // null: HTTP to the server
        std::size_t batchSize = 500;          // the server's limit per request
        // How long new events wait for company before they go, so a burst travels as one batch.
        std::chrono::milliseconds batchDelay{5000};
        // The pause after a failed send or without a session; it doubles up to retryMax.
        std::chrono::milliseconds retryDelay{15000};
        std::chrono::milliseconds retryMax{300000};
    };

    explicit AnalyticsSink(Options options);
    ~AnalyticsSink() override;
    AnalyticsSink(const AnalyticsSink&) = delete;
    AnalyticsSink& operator=(const AnalyticsSink&) = delete;

    // The file in the data folder this game uses: <data>/Analytics/events.jsonl. Main thread.
    static std::filesystem::path DefaultFile();

    void ItemSpent(const std::string& currencyType, const std::string& transactionContext, std::int64_t amount,
                   const std::string& itemId) override;
    void ItemAcquired(const std::string& currencyType, const std::string& transactionContext, std::int64_t amount,
                      const std::string& itemId) override;
    void LevelStart(const std::string& name) override;
    void LevelComplete(const std::string& name, const AnalyticsValues& values) override;
    void AdStart(bool rewarded, const std::string& adNetwork) override;
    void AdSkip(bool rewarded, const std::string& adNetwork) override;
    void AdComplete(bool rewarded, const std::string& adNetwork) override;
    void CustomEvent(const std::string& name, const AnalyticsValues& values) override;

    // Sends what is waiting now rather than after the batch delay or the retry pause (the
    // application going to the background, a session that just began). Any thread.
    void Flush();

    // Events taken but not yet acknowledged by the server, and finished send attempts. Any thread.
    std::size_t PendingCount() const;
    std::uint64_t Attempts() const;

private:
    using Clock = std::chrono::steady_clock;

    void Track(nlohmann::json event);
    void Run(const std::stop_token& stop);
    void Persist(std::vector<nlohmann::json> incoming);
    void SendOne();
    SendResult::Kind Deliver(const AnalyticsSession& session, std::size_t count);
    void Acknowledge(std::size_t count);
    void Backoff();

    Options _options;
    EventLog _log;

    mutable std::mutex _mutex;
    std::condition_variable_any _wake;
    std::vector<nlohmann::json> _incoming;  // guarded; filled by Track, emptied by the thread
    bool _flushRequested = false;           // guarded
    std::size_t _pendingCount = 0;          // guarded; mirrors _pending.size() + _incoming.size()
    std::uint64_t _attempts = 0;            // guarded

    // The thread's own state.
    std::vector<nlohmann::json> _pending;    // in the file, not yet acknowledged, oldest first
    bool _fileNeedsRewrite = false;          // an append failed part-way: the file may end torn
    Clock::time_point _sendAt = Clock::time_point::max();
    Clock::time_point _retryAt = Clock::time_point::min();
    std::chrono::milliseconds _backoff{0};

    std::jthread _thread;  // last: started once everything above exists, joined first
};

}  // namespace platform::analytics
