/*
 * Stores push messages as numbered rows and hands them to devices by long polling. Send inserts a
 * row in a write transaction, and once that is durable it raises a counter that sleeping polls
 * compare against. Poll first records what the device acknowledges, then alternates between
 * reading the table and sleeping until the counter moves, its deadline passes or shutdown begins.
 * The mutex guards only the counter, the waiting count and the shutdown flag, while messages and
 * cursors live in the database. Other processes' sends arrive through the subscribed channel and
 * end in the same wake-up.
 */
#include "server/push/push_service.h"

#include <algorithm>

#include "common/time.h"
#include "common/wire.h"
#include "server/api/error.h"
#include "server/auth/secret.h"
#include "server/tree/tree_store.h"

namespace pt::server::push {
namespace {

using nlohmann::json;
using store::Connection;

constexpr std::int64_t kMaxMessagesPerPoll = 100;
constexpr std::size_t kMaxDataEntries = 64;
constexpr std::size_t kMaxTextBytes = 4096;

std::string TextField(const json& request, const char* name, const std::string& fallback) {
    const auto it = request.find(name);
    if (it == request.end() || it->is_null()) return fallback;
    if (!it->is_string()) throw BadRequest(std::string(name) + ": must be a string");
    // The limit counts bytes, not characters, so a two-byte UTF-8 character uses two of the 4096.
    if (it->get_ref<const std::string&>().size() > kMaxTextBytes) {
        throw BadRequest(std::string(name) + ": must be at most " + std::to_string(kMaxTextBytes) + " bytes");
    }
    return it->get<std::string>();
}

}  // namespace

constexpr const char* kPushChannel = "pt_push";

PushService::PushService(store::Database& db) : _db(db) {
    // A message sent through another process wakes the polls waiting here.
    _db.Subscribe(kPushChannel, [this](const std::string&) { Wake(); });
}

void PushService::Wake() {
    {
        // The count changes under the mutex so that a poll cannot check it, miss the change and
        // then fall asleep past the notification.
        const std::scoped_lock lock(_mutex);
        ++_sends;
    }
    _arrived.notify_all();
}

json PushService::Register(const std::string& userId) {
    // Both are made outside the write job, which may run more than once: a rerun then stores the
    // same pair that is returned.
    const std::string token = auth::RandomHex(16);
    const std::string secret = auth::RandomHex(32);
    _db.Write([&](Connection& c) {
        // A new device sees only messages sent after it registered.
        c.LockUntilCommit(store::kPushOrderLock);
        auto& last = c.Prepare("SELECT COALESCE(MAX(seq), 0) FROM push_messages");
        last.Step();
        const std::int64_t seq = last.Int(0);
        auto& insert = c.Prepare(
            "INSERT INTO push_devices (token, secret_hash, first_seq, cursor, created_ms, user_id) VALUES (?, ?, ?, ?, ?, ?)");
        // Only the hash is stored, so the secret returned below cannot be read back later.
        insert.Bind(1, token).Bind(2, auth::Sha256Hex(secret)).Bind(3, seq).Bind(4, seq).Bind(5, common::UnixMillisNow());
        if (userId.empty()) {
            insert.BindNull(6);
        } else {
            insert.Bind(6, userId);
        }
        insert.Run();
    });
    return {{"token", token}, {"secret", secret}};
}

std::string PushService::Authenticate(const std::string& secret) {
    if (secret.empty()) throw Unauthorized("register the device first: no device secret");
    const auto device = _db.Read([&](Connection& c) -> std::optional<std::string> {
        auto& stmt = c.Prepare("SELECT token FROM push_devices WHERE secret_hash = ?");
        stmt.Bind(1, auth::Sha256Hex(secret));
        if (!stmt.Step()) return std::nullopt;
        // Copied, because the view that Text gives ends with the statement's next step or reset.
        return std::string(stmt.Text(0));
    });
    if (!device) throw Unauthorized("the device secret is unknown");
    return *device;
}

json PushService::Fetch(const std::string& device, std::int64_t after) {
    return _db.Read([&](Connection& c) {
        auto& first = c.Prepare("SELECT first_seq FROM push_devices WHERE token = ?");
        first.Bind(1, device);
        // Messages to all devices are shared rows, so the floor hides those older than the
        // registration. With first_seq 40, an after of 0 reads from 41 on, while an after of 55
        // reads from 56 on.
        const std::int64_t from = first.Step() ? std::max(after, first.Int(0)) : after;
        auto& stmt = c.Prepare(
            "SELECT seq, message_id, sender, type, data, error FROM push_messages "
            "WHERE seq > ? AND (device = ? OR device IS NULL) ORDER BY seq LIMIT ?");
        stmt.Bind(1, from).Bind(2, device).Bind(3, kMaxMessagesPerPoll);
        json messages = json::array();
        // With no rows, next stays at the starting point. With 250 messages pending, it is the
        // number of the 100th, and a poll passing it as after gets the following ones.
        std::int64_t next = from;
        while (stmt.Step()) {
            next = stmt.Int(0);
            messages.push_back({{"seq", next},
                                {"messageId", std::string(stmt.Text(1))},
                                {"from", std::string(stmt.Text(2))},
                                {"type", std::string(stmt.Text(3))},
                                {"data", json::parse(stmt.Text(4))},
                                {"error", std::string(stmt.Text(5))}});
        }
        return json{{"messages", std::move(messages)}, {"next", next}};
    });
}

json PushService::Poll(const std::string& device, std::optional<std::int64_t> after, std::chrono::milliseconds wait) {
    std::int64_t from = 0;
    if (after) {
        _db.Write([&](Connection& c) {
            // The cursor only moves forward: if it is 50 and a late poll brings 30, it stays 50,
            // though that poll still reads from 30.
            c.Prepare("UPDATE push_devices SET cursor = ? WHERE token = ? AND cursor < ?")
                .Bind(1, *after)
                .Bind(2, device)
                .Bind(3, *after)
                .Run();
        });
        from = *after;
    } else {
        // Reading does not move the cursor, so repeated polls without after return the same
        // messages until one is acknowledged.
        from = _db.Read([&](Connection& c) {
            auto& stmt = c.Prepare("SELECT cursor FROM push_devices WHERE token = ?");
            stmt.Bind(1, device);
            return stmt.Step() ? stmt.Int(0) : std::int64_t{0};
        });
    }
    // Fixed once for all rounds, so wake-ups for other devices' messages do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        std::uint64_t sends = 0;
        {
            const std::scoped_lock lock(_mutex);
            // Taken before the fetch. If it is 7 and a send commits just after the fetch, the
            // count becomes 8 and the wait below ends at once instead of sleeping through that
            // message.
            sends = _sends;
        }
        json result = Fetch(device, from);
        if (!result["messages"].empty()) return result;
        std::unique_lock lock(_mutex);
        ++_waiting;
        const bool woke = _arrived.wait_until(lock, deadline, [&] { return _shutdown || _sends != sends; });
        --_waiting;
        // False means the deadline passed with no send. The empty result still carries next; a
        // wait of zero thus amounts to a single fetch.
        if (!woke || _shutdown) return result;
    }
}

json PushService::Send(const json& request, const std::function<void(Connection&, const json& result)>& alongside) {
    if (!request.is_object()) throw BadRequest("the body must be a JSON object");
    const std::string to = TextField(request, "to", "");
    if (to.empty()) throw BadRequest("to: give a device token or \"all\"");
    const std::string type = TextField(request, "type", "");
    const auto& types = common::wire::kPushMessageTypes;
    if (std::find(types.begin(), types.end(), type) == types.end()) {
        throw BadRequest("type: must be \"send_event\", \"deleted_messages\" or \"send_error\"");
    }
    json data = json::object();
    if (const auto it = request.find("data"); it != request.end() && !it->is_null()) {
        if (!it->is_object()) throw BadRequest("data: must be an object of string values");
        if (it->size() > kMaxDataEntries) throw BadRequest("data: at most " + std::to_string(kMaxDataEntries) + " entries");
        for (auto entry = it->begin(); entry != it->end(); ++entry) {
            if (!entry->is_string()) throw BadRequest("data." + entry.key() + ": must be a string");
        }
        data = *it;
    }
    const std::string error = TextField(request, "error", "");
    const std::string from = TextField(request, "from", "operator");
    const std::string messageId = auth::RandomHex(8);
    // Set inside the job on each run, since a retry may count a different number of devices.
    std::int64_t sent = 0;
    _db.Write([&](Connection& c) {
        // Numbers are handed out in commit order even across processes, so a poll that has
        // seen message n never misses a lower one committed later.
        c.LockUntilCommit(store::kPushOrderLock);
        if (to == "all") {
            auto& count = c.Prepare("SELECT COUNT(*) FROM push_devices");
            count.Step();
            sent = count.Int(0);
        } else {
            auto& exists = c.Prepare("SELECT 1 FROM push_devices WHERE token = ?");
            exists.Bind(1, to);
            // Throwing here undoes the job and reaches the caller through Write. The token is cut
            // because it may be up to 4096 bytes long.
            if (!exists.Step()) throw NotFound("to: no device has the token \"" + to.substr(0, 64) + "\"");
            sent = 1;
        }
        auto& insert = c.Prepare(
            "INSERT INTO push_messages (device, message_id, sender, type, data, error, created_ms) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)");
        if (to == "all") {
            // One row with a null device serves every device; Fetch matches it for each of them.
            insert.BindNull(1);
        } else {
            insert.Bind(1, to);
        }
        insert.Bind(2, messageId).Bind(3, from).Bind(4, type).Bind(5, tree::Dump(data)).Bind(6, error);
        insert.Bind(7, common::UnixMillisNow()).Run();
        c.Notify(kPushChannel, "");
        // Runs in the same job, so if it throws, the message and its notification are dropped too.
        // It may run again on a retry.
        if (alongside) alongside(c, json{{"sent", sent}, {"messageId", messageId}});
    });
    // The channel brings only other processes' notes, so local polls are woken here, after the
    // commit, when their fetch can see the row.
    Wake();
    return {{"sent", sent}, {"messageId", messageId}};
}

void PushService::Shutdown() {
    {
        const std::scoped_lock lock(_mutex);
        _shutdown = true;
    }
    _arrived.notify_all();
}

std::size_t PushService::WaitingPolls() {
    // Polls release the mutex while asleep, so this does not wait for them; a poll busy fetching
    // is not counted.
    const std::scoped_lock lock(_mutex);
    return _waiting;
}

}  // namespace pt::server::push
