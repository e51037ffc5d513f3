/*
 * Carries events from the calling thread to the server through a queue, a file and a worker
 * thread. The public event methods build a JSON object and pass it to Track, which queues it under
 * the mutex and wakes the worker. Run takes the queue over, has Persist write it to the log and
 * add it to _pending, and calls SendOne when _sendAt has come. Deliver then either removes events
 * through Acknowledge or postpones the next try through Backoff. The mutex covers the queue, the
 * flush flag and the two counters; once the thread runs, _pending and the send times belong to it
 * alone and need no lock.
 */
#include "platform/analytics/analytics_sink.h"

#include "engine/core/log.h"
#include "engine/storage/paths.h"
#include "platform/analytics/http_event_sender.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace platform::analytics {

namespace {

using nlohmann::json;

// 128 random bits: unique enough that the server can tell a resent event from a new one.
std::string NewEventId() {
    std::array<unsigned char, 16> bytes{};
    // A failure throws out of Track to the caller before anything is queued, so no event goes out
    // with an all-zero id.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) throw std::runtime_error("RAND_bytes failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (const unsigned char b : bytes) {
        // High half first, so the byte 0xaf becomes "af" and an id is always 32 characters long.
        id += kHex[b >> 4];
        id += kHex[b & 15];
    }
    return id;
}

// Wall-clock time, for the event's timestamp only. Send times use the steady clock, so setting the
// system clock does not stretch or cut a pause.
std::int64_t UnixMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

json ValuesJson(const AnalyticsValues& values) {
    // Starting from an explicit object makes an empty map come out as {} rather than null.
    json out = json::object();
    for (const auto& [key, value] : values) {
        // The visit keeps each value's own type: an integer stays a JSON number and a bool stays
        // true or false.
        std::visit([&out, &key](const auto& v) { out[key] = v; }, value);
    }
    return out;
}

json Currency(const char* kind, const std::string& currencyType, const std::string& transactionContext,
              std::int64_t amount, const std::string& itemId) {
    // Each inner pair starts with a string, so the JSON library reads the list as an object and
    // not as an array. Track relies on that when it adds its own keys; the other event methods
    // build their objects the same way.
    return {{"event", kind},
            {"currencyType", currencyType},
            {"transactionContext", transactionContext},
            {"amount", amount},
            {"itemId", itemId}};
}

json Ad(const char* kind, bool rewarded, const std::string& adNetwork) {
    return {{"event", kind}, {"rewarded", rewarded}, {"adNetwork", adNetwork}};
}

}  // namespace

AnalyticsSink::AnalyticsSink(Options options) : _options(std::move(options)), _log(_options.file) {
    if (!_options.sender) _options.sender = std::make_unique<HttpEventSender>();
    // With a batch size of 0 Deliver would send empty batches and remove nothing, and the worker
    // would never get through its events.
    _options.batchSize = std::max<std::size_t>(_options.batchSize, 1);
    // Read before the thread starts, so that PendingCount counts the events of an earlier run at once.
    try {
        _pending = _log.Load();
    } catch (const std::exception& e) {
        engine::log::Error("[Analytics] {}", e.what());
    }
    _pendingCount = _pending.size();
    // Events left from an earlier run have waited long enough, so they skip the batch delay.
    if (!_pending.empty()) _sendAt = Clock::now();
    _thread = std::jthread([this](const std::stop_token& stop) { Run(stop); });
}

// The body only asks the worker to stop. The join happens when _thread is destroyed, ahead of the
// members the worker still uses.
AnalyticsSink::~AnalyticsSink() {
    _thread.request_stop();
    _wake.notify_all();
}

std::filesystem::path AnalyticsSink::DefaultFile() { return engine::Paths::DataDir() / "Analytics" / "events.jsonl"; }

void AnalyticsSink::ItemSpent(const std::string& currencyType, const std::string& transactionContext,
                              std::int64_t amount, const std::string& itemId) {
    Track(Currency("ItemSpent", currencyType, transactionContext, amount, itemId));
}

void AnalyticsSink::ItemAcquired(const std::string& currencyType, const std::string& transactionContext,
                                 std::int64_t amount, const std::string& itemId) {
    Track(Currency("ItemAcquired", currencyType, transactionContext, amount, itemId));
}

void AnalyticsSink::LevelStart(const std::string& name) { Track({{"event", "LevelStart"}, {"name", name}}); }

void AnalyticsSink::LevelComplete(const std::string& name, const AnalyticsValues& values) {
    Track({{"event", "LevelComplete"}, {"name", name}, {"values", ValuesJson(values)}});
}

void AnalyticsSink::AdStart(bool rewarded, const std::string& adNetwork) { Track(Ad("AdStart", rewarded, adNetwork)); }
void AnalyticsSink::AdSkip(bool rewarded, const std::string& adNetwork) { Track(Ad("AdSkip", rewarded, adNetwork)); }
void AnalyticsSink::AdComplete(bool rewarded, const std::string& adNetwork) {
    Track(Ad("AdComplete", rewarded, adNetwork));
}

void AnalyticsSink::CustomEvent(const std::string& name, const AnalyticsValues& values) {
    Track({{"event", "Custom"}, {"name", name}, {"values", ValuesJson(values)}});
}

void AnalyticsSink::Track(json event) {
    event["id"] = NewEventId();
    event["time"] = UnixMillis();
    {
        // The id and time are made before the lock is taken, so it is held just for the push and
        // the count.
        const std::scoped_lock lock(_mutex);
        _incoming.push_back(std::move(event));
        ++_pendingCount;
    }
    _wake.notify_all();
}

void AnalyticsSink::Flush() {
    {
        const std::scoped_lock lock(_mutex);
        _flushRequested = true;
    }
    _wake.notify_all();
}

std::size_t AnalyticsSink::PendingCount() const {
    const std::scoped_lock lock(_mutex);
    return _pendingCount;
}

std::uint64_t AnalyticsSink::Attempts() const {
    const std::scoped_lock lock(_mutex);
    return _attempts;
}

// Each pass takes over what came in, saves it, sends at most one batch and then sleeps. The lock
// is released during file and network work, so Track and Flush do not wait for either. The stop
// check comes after Persist, so events queued before the stop are saved first.
void AnalyticsSink::Run(const std::stop_token& stop) {
    std::unique_lock lock(_mutex);
    for (;;) {
        std::vector<json> incoming = std::exchange(_incoming, {});
        const bool flush = std::exchange(_flushRequested, false);
        lock.unlock();
        if (!incoming.empty()) Persist(std::move(incoming));
        if (stop.stop_requested()) return;  // what came in is on disk; the rest waits for the next start
        // A flush overrides both the batch delay and a running retry pause. With nothing pending
        // the request is simply used up.
        if (flush && !_pending.empty()) _sendAt = Clock::now();
        if (!_pending.empty() && Clock::now() >= _sendAt) SendOne();
        lock.lock();
        const auto woken = [this] { return !_incoming.empty() || _flushRequested; };
        if (woken()) continue;
        // The maximum time means that no send is planned, so only new events, a flush or a stop
        // end the wait.
        if (_sendAt == Clock::time_point::max()) {
            _wake.wait(lock, stop, woken);
        } else {
            _wake.wait_until(lock, stop, _sendAt, woken);
        }
    }
}

void AnalyticsSink::Persist(std::vector<json> incoming) {
    const std::size_t before = _pending.size();
    _pending.insert(_pending.end(), std::make_move_iterator(incoming.begin()), std::make_move_iterator(incoming.end()));
    try {
        if (_fileNeedsRewrite) {
            _log.Rewrite(_pending);
        } else {
            // Only the new tail is appended: with 3 events pending and 2 incoming, those at index
            // 3 and 4.
            _log.Append({_pending.begin() + static_cast<std::ptrdiff_t>(before), _pending.end()});
        }
        _fileNeedsRewrite = false;
    } catch (const std::exception& e) {
        // Still sent from memory; only a crash before then would lose them.
        engine::log::Error("[Analytics] {}; {} event(s) kept in memory only", e.what(), _pending.size() - before);
        _fileNeedsRewrite = true;
    }
    const Clock::time_point now = Clock::now();
    // The delay runs from the first event of a batch, and later ones do not push it back. Taking
    // the later of the two times keeps new events, even a full batch, from cutting a retry pause
    // short.
    if (_sendAt == Clock::time_point::max()) _sendAt = std::max(now + _options.batchDelay, _retryAt);
    if (_pending.size() >= _options.batchSize) _sendAt = std::max(now, _retryAt);
}

void AnalyticsSink::SendOne() {
    std::optional<AnalyticsSession> session;
    try {
        if (_options.session) session = _options.session();
    } catch (const std::exception& e) {
        engine::log::Error("[Analytics] The session could not be read: {}", e.what());
    }
    // A missing session counts as a failed try and lengthens the pause, though Attempts() does not
    // rise.
    if (!session) {
        Backoff();
        return;
    }
    Deliver(*session, std::min(_options.batchSize, _pending.size()));
}

// Sends the oldest `count` events. A refused batch is sent again one event at a time, so that
// one bad event costs only itself.
SendResult::Kind AnalyticsSink::Deliver(const AnalyticsSession& session, std::size_t count) {
    const json events = std::vector<json>(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(count));
    const SendResult result = _options.sender->Send(session, events);
    {
        const std::scoped_lock lock(_mutex);
        ++_attempts;
    }
    switch (result.kind) {
        case SendResult::Kind::Accepted:
            Acknowledge(count);
            _backoff = std::chrono::milliseconds{0};
            _retryAt = Clock::time_point::min();
            // Whatever is left is due at once, but goes out in the next pass of Run, so new events
            // are saved between batches.
            _sendAt = _pending.empty() ? Clock::time_point::max() : Clock::now();
            break;
        case SendResult::Kind::Failed:
            engine::log::Warning("[Analytics] Sending {} event(s) failed ({}); they stay for later", count, result.detail);
            Backoff();
            break;
        case SendResult::Kind::Refused:
            if (count == 1) {
                engine::log::Error("[Analytics] The server refused event {} ({}); dropped", _pending.front().dump(),
                                   result.detail);
                Acknowledge(1);
                _sendAt = _pending.empty() ? Clock::time_point::max() : Clock::now();
                break;
            }
            // Each single delivery that is accepted or refused removes the front event, so the
            // next call meets the following one. If the second of 3 events is bad, that makes 1 +
            // 3 = 4 attempts and one dropped event. A failure ends the loop, because the remaining
            // events must wait for the pause that Backoff has just set.
            for (std::size_t i = 0; i < count; ++i) {
                if (Deliver(session, 1) == SendResult::Kind::Failed) break;
            }
            break;
    }
    return result.kind;
}

void AnalyticsSink::Acknowledge(std::size_t count) {
    _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(count));
    {
        const std::scoped_lock lock(_mutex);
        // Subtracted rather than set to _pending.size(), because Track may have queued more events
        // in the meantime and they are counted too.
        _pendingCount -= count;
    }
    try {
        _log.Rewrite(_pending);
        _fileNeedsRewrite = false;
    } catch (const std::exception& e) {
        // The acknowledged events stay in the file; sent again, the server knows their ids.
        engine::log::Error("[Analytics] {}", e.what());
        _fileNeedsRewrite = true;
    }
}

void AnalyticsSink::Backoff() {
    // With the default options the pauses are 15, 30, 60, 120, 240 and then 300 seconds. An
    // accepted batch sets _backoff to 0, which starts the series again.
    _backoff = _backoff.count() == 0 ? _options.retryDelay : std::min(_backoff * 2, _options.retryMax);
    _retryAt = Clock::now() + _backoff;
    _sendAt = _retryAt;
}

}  // namespace platform::analytics
