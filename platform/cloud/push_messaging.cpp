/*
 * A worker thread gets a device identity, from the kept file or by registering, then long-polls
 * with its secret until stopped. Each reply's messages are posted to the main thread, and its
 * `next` goes into the following request. A 401 on a poll, or a sign-in the device is not linked
 * to, sends the loop back through registration. Failures surface as CloudError and end in Backoff,
 * whose pause is shared by registering and polling and returns to its first value after a good
 * poll. The mutex covers just the token, which Start reads from the caller's thread; the retry and
 * link state stays on the worker.
 */
#include "platform/cloud/push_messaging.h"

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "platform/cloud/owner_only_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <optional>
#include <system_error>

namespace platform::cloud {
namespace {

// A missing key and a value of another type both give an empty string, so callers need one empty()
// test for either.
std::string Text(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// Data values that are not strings are kept as their JSON text, so {"coins": 5} arrives as "5".
// Missing fields stay empty and do not reject the message.
PushMessage ParseMessage(const nlohmann::json& m) {
    PushMessage message{Text(m, "from"), Text(m, "messageId"), Text(m, "type"), {}, Text(m, "error")};
    if (const auto data = m.find("data"); data != m.end() && data->is_object()) {
        for (const auto& [key, value] : data->items()) {
            message.data.emplace(key, value.is_string() ? value.get<std::string>() : value.dump());
        }
    }
    return message;
}

}  // namespace

// The address is parsed before the options are moved from; this relies on _endpoint being declared
// ahead of _options.
PushMessaging::PushMessaging(PushMessagingOptions options)
    : _endpoint(HttpEndpoint::Parse(options.serverUrl)), _options(std::move(options)), _events(std::make_shared<Events>()) {}

PushMessaging::~PushMessaging() { Stop(); }

void PushMessaging::Start() {
    if (Running()) {
        std::string token;
        {
            // Copied out under the lock and delivered after it is released, because Deliver locks
            // the same mutex. An empty token means registration has not finished, and the worker
            // will deliver it then.
            const std::scoped_lock lock(_mutex);
            token = _token;
        }
        if (!token.empty()) Deliver(token);
        return;
    }
    _worker = std::jthread([this](std::stop_token stop) { Run(stop); });
}

// Joins the worker, so it must not be called on the worker thread, for example from
// options.signedInUser.
void PushMessaging::Stop() {
    if (!_worker.joinable()) return;
    _worker.request_stop();
    _worker.join();
    _worker = {};
}

bool PushMessaging::Running() const { return _worker.joinable(); }

void PushMessaging::Deliver(const std::string& token) {
    {
        const std::scoped_lock lock(_mutex);
        _token = token;
    }
    engine::MainThread::Post([weak = std::weak_ptr<Events>(_events), token] {
        if (const auto events = weak.lock()) events->tokenReceived.Raise(token);
    });
}

void PushMessaging::Deliver(PushMessage message) {
    engine::MainThread::Post([weak = std::weak_ptr<Events>(_events), message = std::move(message)] {
        if (const auto events = weak.lock()) events->messageReceived.Raise(message);
    });
}

std::optional<PushMessaging::Device> PushMessaging::LoadDevice() const {
    if (_options.deviceFile.empty()) return std::nullopt;
    std::ifstream in(_options.deviceFile);
    if (!in) return std::nullopt;
    // Parsing without exceptions turns a damaged file into a value that is no object, so it ends
    // like a missing file: the device registers anew.
    const nlohmann::json saved = nlohmann::json::parse(in, nullptr, false);
    if (!saved.is_object()) return std::nullopt;
    Device device{Text(saved, "token"), Text(saved, "secret"), Text(saved, "user")};
    if (device.token.empty() || device.secret.empty()) return std::nullopt;
    return device;
}

// A user lacking either the id or the idToken counts as nobody signed in.
std::optional<PushUser> PushMessaging::SignedInUser() const {
    if (!_options.signedInUser) return std::nullopt;
    std::optional<PushUser> user = _options.signedInUser();
    if (user && (user->userId.empty() || user->idToken.empty())) return std::nullopt;
    return user;
}

// Asks for the user every 20 ms until one appears, signInWait passes or a stop comes. The mutex is
// local and guards nothing; the stop-aware wait just needs a lock.
void PushMessaging::WaitForSignIn(std::stop_token stop) const {
    if (!_options.signedInUser) return;
    const auto until = std::chrono::steady_clock::now() + _options.signInWait;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    while (!SignedInUser() && std::chrono::steady_clock::now() < until) {
        if (wake.wait_for(lock, stop, std::chrono::milliseconds(20), [] { return false; }) || stop.stop_requested()) return;
    }
}

// _linkTried prevents a registration loop. If "u1" signs in and the server refuses the idToken,
// the device is kept with an empty user, yet "u1" is not tried again; a later "u2" is.
bool PushMessaging::NeedsLink(const Device& device) const {
    const std::optional<PushUser> user = SignedInUser();
    return user && user->userId != device.user && user->userId != _linkTried;
}

// With the default options the pauses run 500, 1000, 2000, 4000, 8000, 16000 and then 30000 ms.
// False means stopped, and callers must then leave.
bool PushMessaging::Backoff(std::stop_token stop, std::chrono::milliseconds& pause, const std::string& why) {
    if (!_failing) {
        _failing = true;
        engine::log::Warning("[Push] {}; trying again with pauses of up to {} s", why,
                             std::chrono::duration_cast<std::chrono::seconds>(_options.maxRetry).count());
    }
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, pause, [] { return false; });
    pause = std::min(pause * 2, _options.maxRetry);
    return !stop.stop_requested();
}

// The user is read once, so retries send the same idToken. A 401 with a user drops the user and
// retries at once; a second 401 has none left to drop and falls through to the error path with its
// pause. `pause` is not reset on success here, since only an answered poll shows that the device
// works.
bool PushMessaging::Register(std::stop_token stop, Device& device, std::chrono::milliseconds& pause) {
    const HttpLimits limits{.connect = _options.connect, .read = std::chrono::milliseconds(10000)};
    std::optional<PushUser> user = SignedInUser();
    if (user) _linkTried = user->userId;
    while (!stop.stop_requested()) {
        try {
            HttpReply reply = SendRequest(_endpoint, "POST", "/v1/push/devices", "{}", user ? user->idToken : "", stop, limits);
            if (reply.status == 401 && user) {
                // The sign-in went stale meanwhile: a device for nobody still gets messages sent to all.
                engine::log::Warning("[Push] The push service refused the player's sign-in; registering this device without it");
                user.reset();
                continue;
            }
            ThrowIfFailed(reply, "push device registration");
            const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
            device = Device{Text(body, "token"), Text(body, "secret"), user ? user->userId : ""};
            if (device.token.empty() || device.secret.empty()) {
                throw CloudError(reply.status, "bad_reply", "push device registration: the reply has no token");
            }
            // Failing to save is not fatal: the device in memory serves this run.
            if (!_options.deviceFile.empty() &&
                !WriteOwnerOnlyFile(
                    _options.deviceFile,
                    nlohmann::json{{"token", device.token}, {"secret", device.secret}, {"user", device.user}}.dump())) {
                engine::log::Warning("[Push] This device could not be kept in {}; the next start registers a new one",
                                     _options.deviceFile.string());
            }
            engine::log::Info("[Push] Registered this device with the push service{}", user ? " for the signed-in player" : "");
            return true;
        } catch (const CloudError& e) {
            if (!Backoff(stop, pause, e.what())) return false;
        }
    }
    return false;
}

void PushMessaging::Run(std::stop_token stop) {
    std::chrono::milliseconds pause = _options.firstRetry;
    std::optional<Device> device = LoadDevice();
    const auto registerDevice = [&] {
        // Filled separately so that a stopped registration leaves the current device untouched.
        Device fresh;
        if (!Register(stop, fresh, pause)) return false;
        device = std::move(fresh);
        return true;
    };
    // A kept device that already has a user skips the wait and can poll at once.
    if (!device || device->user.empty()) WaitForSignIn(stop);
    bool justRegistered = !device || NeedsLink(*device);  // registered in this run and not yet heard from
    if (justRegistered && !registerDevice()) return;
    Deliver(device->token);

    // A poll waits on the server for `wait`; the read limit leaves it room to answer.
    const HttpLimits limits{.connect = _options.connect, .read = _options.wait + std::chrono::seconds(10)};
    std::optional<std::int64_t> after;  // none: the server starts after what this device acknowledged
    while (!stop.stop_requested()) {
        if (NeedsLink(*device)) {
            // Signed in since (or as someone else): a new device, linked; the old one is left to lapse.
            engine::log::Info("[Push] Registering this device again for the player now signed in");
            // The position belongs to the old device's messages and must not be sent for the new
            // one.
            after.reset();
            if (!registerDevice()) return;
            justRegistered = true;
            Deliver(device->token);
        }
        std::string target = "/v1/push/messages?wait=" + std::to_string(_options.wait.count());
        if (after) target += "&after=" + std::to_string(*after);
        try {
            const HttpReply reply = SendLongPoll(_endpoint, target, device->secret, stop, limits);
            if (reply.status == 401) {
                // The server no longer knows this device (its database was reset): start over.
                // A device refused right after its registration would otherwise register again
                // and again without a pause.
                if (justRegistered && !Backoff(stop, pause, "the push service refuses the device it just registered")) return;
                if (!justRegistered)
                    engine::log::Warning("[Push] The push service no longer knows this device; registering again");
                // Removed before registering, so that a quit in between does not make the next
                // start load the refused device.
                if (!_options.deviceFile.empty()) {
                    std::error_code ignored;
                    std::filesystem::remove(_options.deviceFile, ignored);
                }
                after.reset();
                if (!registerDevice()) return;
                justRegistered = true;
                Deliver(device->token);
                continue;
            }
            ThrowIfFailed(reply, "push poll");
            const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
            // For a body that is no object both iterators become end(), so the one test below
            // covers bad JSON, missing fields and wrong types.
            const auto next = body.is_object() ? body.find("next") : body.end();
            const auto messages = body.is_object() ? body.find("messages") : body.end();
            if (next == body.end() || !next->is_number_integer() || messages == body.end() || !messages->is_array()) {
                throw CloudError(reply.status, "bad_reply", "push poll: the reply has no messages");
            }
            for (const auto& m : *messages) {
                if (m.is_object()) Deliver(ParseMessage(m));
            }
            // Advanced after the whole batch is posted, because sending it acknowledges those
            // messages.
            after = next->get<std::int64_t>();
            justRegistered = false;
            if (_failing) {
                _failing = false;
                engine::log::Info("[Push] Connected to the push service again");
            }
            pause = _options.firstRetry;
        } catch (const CloudError& e) {
            // Stopping cuts the poll off with an error as well; leaving here keeps an ordinary
            // quit from being logged as a failure.
            if (stop.stop_requested()) return;
            if (!Backoff(stop, pause, e.what())) return;
        }
    }
}

}  // namespace platform::cloud
