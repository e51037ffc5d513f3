/*
 * Speaks to the server's sign-in, tree and configuration endpoints with blocking requests and
 * keeps the signed-in session in memory under one mutex. Both sign-ins and the token refresh end
 * in Adopt, which checks the reply and stores the session. Tree, profile and configuration calls
 * go through Authorized, which adds the access token, so they throw a 401 CloudError until a
 * sign-in has succeeded. Background writes run on detached threads that report to a shared counter
 * block, and DatabaseReference offers the reads as awaitable tasks.
 */
#include "platform/cloud/cloud_client.h"

#include "common/wire.h"
#include "engine/core/log.h"
#include "platform/cloud/owner_only_file.h"

#include <condition_variable>
#include <fstream>
#include <system_error>
#include <thread>

namespace platform::cloud {

// Held by the client and by each batch thread through its own shared_ptr. A batch changes both
// counters under the one mutex, so whoever sees pending at 0 also sees the final failed count.
struct CloudClient::Writes {
    std::mutex mutex;
    std::condition_variable done;
    int pending = 0;  // batches not finished, guarded by mutex
    int failed = 0;   // guarded by mutex
};

namespace {

// Parses with exceptions off, so malformed text comes back as a discarded value and leaves here as
// a CloudError. An empty body counts as malformed; the body `null` is valid JSON and is returned.
nlohmann::json ParseBody(const HttpReply& reply, std::string_view what) {
    nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
    if (body.is_discarded()) {
        throw CloudError(reply.status, "bad_reply", std::string(what) + ": the reply is not JSON");
    }
    return body;
}

// A missing key and a value of another type both read as an empty string, so callers test for
// empty alone. On something that is not an object, find gives end() and the result is empty too.
std::string StringField(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// Only userId is required. Other text fields fall back to empty, and photoUrl stays unset unless
// it is a string. Callers have already passed ThrowIfFailed, hence the fixed 200 in the error.
CloudUser ParseUser(const nlohmann::json& user, std::string_view what) {
    if (!user.is_object() || StringField(user, "userId").empty()) {
        throw CloudError(200, "bad_reply", std::string(what) + ": the reply has no user");
    }
    CloudUser u{StringField(user, "userId"), StringField(user, "displayName"), StringField(user, "email"), std::nullopt,
                StringField(user, "providerId")};
    if (const auto it = user.find("photoUrl"); it != user.end() && it->is_string()) u.photoUrl = it->get<std::string>();
    return u;
}

// The status alone does not decide: a 401 with another error code is no reason to refresh and goes
// back to the caller as it is.
bool IsExpiredToken(const HttpReply& reply) {
    if (reply.status != 401) return false;
    const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
    return body.is_object() && body.contains("error") && body["error"].is_object() &&
           body["error"].value("code", "") == "token_expired";
}

}  // namespace

// _endpoint is declared before _options and so is initialised first, reading serverUrl before
// options is moved from. Swapping the two members would parse an emptied string. A malformed
// address throws std::invalid_argument from Parse.
CloudClient::CloudClient(CloudClientOptions options)
    : _endpoint(HttpEndpoint::Parse(options.serverUrl)), _options(std::move(options)), _writes(std::make_shared<Writes>()) {}

// Checks the whole reply before it changes anything, so a throw leaves the previous session in
// place. `what` opens the text of each error.
CloudUser CloudClient::Adopt(const HttpReply& reply, std::string_view what, bool guest) {
    ThrowIfFailed(reply, what);
    const nlohmann::json body = ParseBody(reply, what);
    Session session{StringField(body, "idToken"), StringField(body, "refreshToken"),
                    ParseUser(body.value("user", nlohmann::json{}), what)};
    // Both tokens are needed: Authorized sends the first, and Refresh cannot renew the session
    // without the second.
    if (session.idToken.empty() || session.refreshToken.empty()) {
        throw CloudError(reply.status, "bad_reply", std::string(what) + ": the reply has no tokens");
    }
    // Done before the lock is taken, so file access never holds up threads that read the session.
    if (guest) {
        SaveGuestToken(session.refreshToken);
    }
    const std::scoped_lock lock(_mutex);
    _session = session;
    _sessionIsGuest = guest;
    return session.user;
}

CloudUser CloudClient::SignInAnonymously(std::stop_token token) {
    if (const std::optional<std::string> saved = LoadGuestToken()) {
        const nlohmann::json body = {{"refreshToken", *saved}};
        const HttpReply reply = SendRequest(_endpoint, "POST", "/v1/auth/refresh", body.dump(), {}, token, _options.limits);
        // Only a 401 gives up the saved guest. A 503, say, goes to Adopt, which throws and leaves
        // the file alone, so a later attempt can still return the same guest; a network failure
        // has already thrown above.
        if (reply.status != 401) {
            return Adopt(reply, "guest sign-in", true);
        }
        ForgetGuestToken();  // the server no longer knows this guest: start a new one
    }
    return Adopt(SendRequest(_endpoint, "POST", "/v1/auth/guest", {}, {}, token, _options.limits), "guest sign-in", true);
}

// Passing false for guest keeps this user's refresh token out of the guest file, and a guest
// remembered there stays remembered.
CloudUser CloudClient::SignInWithServerAuthCode(const std::string& code, std::stop_token token) {
    const nlohmann::json body = {{"serverAuthCode", code}};
    return Adopt(SendRequest(_endpoint, "POST", "/v1/auth/games", body.dump(), {}, token, _options.limits),
                 "games sign-in", false);
}

std::optional<CloudUser> CloudClient::CurrentUser() const {
    const std::scoped_lock lock(_mutex);
    if (!_session) return std::nullopt;
    return _session->user;
}

// Returns false without a session or when the server rejects the refresh token with 401; other
// failures throw from SendRequest or Adopt.
bool CloudClient::Refresh(std::stop_token token) {
    std::string refreshToken;
    bool guest = false;
    {
        // The token is copied out and the lock released before the request, because Adopt takes
        // the same non-recursive mutex and other threads need the session meanwhile.
        const std::scoped_lock lock(_mutex);
        if (!_session) return false;
        refreshToken = _session->refreshToken;
        guest = _sessionIsGuest;
    }
    const nlohmann::json body = {{"refreshToken", refreshToken}};
    const HttpReply reply = SendRequest(_endpoint, "POST", "/v1/auth/refresh", body.dump(), {}, token, _options.limits);
    if (reply.status == 401) return false;
    // Passing the guest flag on makes a renewed guest token replace the one in the file.
    Adopt(reply, "token refresh", guest);
    return true;
}

HttpReply CloudClient::Authorized(std::string_view method, const std::string& target, const std::string& body,
                                  std::stop_token token) {
    // Reads the session anew on each call, so the second send below carries the token that Refresh
    // has just stored.
    const auto idToken = [this] {
        const std::scoped_lock lock(_mutex);
        if (!_session) throw CloudError(401, "unauthorized", "not signed in to the cloud");
        return _session->idToken;
    };
    HttpReply reply = SendRequest(_endpoint, method, target, body, idToken(), token, _options.limits);
    // One retry at most. If Refresh returns false, the original 401 reply goes back and the
    // caller's ThrowIfFailed reports it; a second expired reply is returned the same way.
    if (IsExpiredToken(reply) && Refresh(token)) {
        reply = SendRequest(_endpoint, method, target, body, idToken(), token, _options.limits);
    }
    return reply;
}

CloudUser CloudClient::ReloadUser(std::stop_token token) {
    const HttpReply reply = Authorized("GET", "/v1/auth/user", {}, token);
    ThrowIfFailed(reply, "user read");
    CloudUser user = ParseUser(ParseBody(reply, "user read"), "user read");
    const std::scoped_lock lock(_mutex);
    // The lock was not held during the request, so the session is tested again here. Only its user
    // changes; the tokens stay.
    if (_session) _session->user = user;
    return user;
}

CloudUser CloudClient::UpdateDisplayName(const std::string& displayName, std::stop_token token) {
    const nlohmann::json body = {{"displayName", displayName}};
    const HttpReply reply = Authorized("PATCH", "/v1/auth/user", body.dump(), token);
    ThrowIfFailed(reply, "profile update");
    return ParseUser(ParseBody(reply, "profile update"), "profile update");
}

nlohmann::json CloudClient::ReadOnce(const std::string& path, std::stop_token token) {
    const HttpReply reply = Authorized("GET", "/v1/tree/" + EncodePath(path), {}, token);
    ThrowIfFailed(reply, "read of " + path);
    return ParseBody(reply, "read of " + path);
}

// The text is not parsed here, and the body of a successful reply is ignored.
void CloudClient::SetRawJson(const std::string& path, const std::string& json, std::stop_token token) {
    ThrowIfFailed(Authorized("PUT", "/v1/tree/" + EncodePath(path), json, token), "write of " + path);
}

void CloudClient::SetServerTimestamp(const std::string& path, std::stop_token token) {
    SetRawJson(path, pt::common::wire::ServerTimePlaceholder().dump(), token);
}

std::vector<TreeChild> CloudClient::QueryLast(const std::string& path, const std::string& orderBy, int limit,
                                              std::stop_token token) {
    // For path "scores", orderBy "points" and limit 10 this gives
    // /v1/tree/scores?orderBy=points&limitToLast=10.
    const std::string target = "/v1/tree/" + EncodePath(path) + "?orderBy=" + EncodePath(orderBy) +
                               "&limitToLast=" + std::to_string(limit);
    const HttpReply reply = Authorized("GET", target, {}, token);
    ThrowIfFailed(reply, "query of " + path);
    const nlohmann::json body = ParseBody(reply, "query of " + path);
    // This may come before the is_object test because find returns end() for anything but an
    // object.
    const auto children = body.find("children");
    if (!body.is_object() || children == body.end() || !children->is_array()) {
        throw CloudError(reply.status, "bad_reply", "query of " + path + ": the reply has no children");
    }
    std::vector<TreeChild> out;
    for (const nlohmann::json& child : *children) {
        // A child without a string key is skipped rather than failing the query, so the result can
        // be shorter than the reply. A missing value becomes null. The reply's order is kept.
        if (!child.is_object() || !child.contains("key") || !child["key"].is_string()) continue;
        out.push_back({child["key"].get<std::string>(), child.value("value", nlohmann::json{})});
    }
    return out;
}

std::map<std::string, std::string> CloudClient::FetchConfig(std::stop_token token) {
    const HttpReply reply = Authorized("GET", "/v1/config", {}, token);
    ThrowIfFailed(reply, "configuration fetch");
    const nlohmann::json body = ParseBody(reply, "configuration fetch");
    const auto values = body.find("values");
    if (!body.is_object() || values == body.end() || !values->is_object()) {
        throw CloudError(reply.status, "bad_reply", "configuration fetch: the reply has no values");
    }
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : values->items()) {
        // Values that are not strings are dropped: {"a":"1","b":2} yields only a.
        if (value.is_string()) out.emplace(key, value.get<std::string>());
    }
    return out;
}

void CloudClient::StartWrites(std::vector<std::pair<std::string, std::string>> pathsAndJson) {
    {
        // Counted before the thread starts, so a WaitForWrites right after this call cannot find 0
        // and return too early.
        const std::scoped_lock lock(_writes->mutex);
        ++_writes->pending;
    }
    // The closure owns all it uses: self keeps the client alive, and busy keeps the batch in the
    // InFlight count from here until the closure is destroyed, including the gaps between its
    // writes.
    std::thread([self = shared_from_this(), writes = _writes, batch = std::move(pathsAndJson), busy = InFlight::Scope()] {
        bool ok = true;
        try {
            for (const auto& [path, json] : batch) {
                // The empty stop token can never be triggered, so a write ends by its answer or by
                // the HTTP limits. A throw leaves the loop, and the rest of the batch is not sent.
                self->SetRawJson(path, json, {});
            }
        } catch (const std::exception&) {
            ok = false;  // not reported: the next write of the same record replaces it whole
        }
        {
            const std::scoped_lock lock(writes->mutex);
            --writes->pending;
            if (!ok) ++writes->failed;
        }
        // Notified after the lock is released, so a woken waiter can take the mutex at once.
        writes->done.notify_all();
    }).detach();
}

// Returns at once when nothing is pending. Batches started during the wait count as well, and
// running out of time does not stop them.
bool CloudClient::WaitForWrites(std::chrono::milliseconds limit) {
    std::unique_lock lock(_writes->mutex);
    return _writes->done.wait_for(lock, limit, [this] { return _writes->pending == 0; });
}

int CloudClient::PendingWrites() const {
    const std::scoped_lock lock(_writes->mutex);
    return _writes->pending;
}

int CloudClient::FailedWrites() const {
    const std::scoped_lock lock(_writes->mutex);
    return _writes->failed;
}

// Reading with >> stops at the newline that SaveGuestToken adds. A missing, unreadable or blank
// file gives nothing, and SignInAnonymously then makes a new guest.
std::optional<std::string> CloudClient::LoadGuestToken() const {
    if (_options.guestSessionFile.empty()) return std::nullopt;
    std::ifstream in(_options.guestSessionFile);
    std::string token;
    if (!(in >> token) || token.empty()) return std::nullopt;
    return token;
}

void CloudClient::SaveGuestToken(const std::string& refreshToken) const {
    if (_options.guestSessionFile.empty()) return;
    // Failure is only logged, because the sign-in itself has succeeded and the session works from
    // memory.
    if (!WriteOwnerOnlyFile(_options.guestSessionFile, refreshToken + "\n")) {
        engine::log::Warning("[Cloud] The guest could not be remembered in {}; the next start signs in a new guest",
                             _options.guestSessionFile.string());
    }
}

void CloudClient::ForgetGuestToken() const {
    if (_options.guestSessionFile.empty()) return;
    // With an error_code, remove does not throw on failure, so SignInAnonymously goes on to create
    // the new guest.
    std::error_code ignored;
    std::filesystem::remove(_options.guestSessionFile, ignored);
}

// An empty path is the root, so no leading slash appears: "" with "users" gives "users", and
// "users" with "42" gives "users/42".
DatabaseReference DatabaseReference::Child(std::string_view key) const {
    return DatabaseReference(_client, _path.empty() ? std::string(key) : _path + "/" + std::string(key));
}

engine::Task<nlohmann::json> DatabaseReference::ReadOnceAsync(std::stop_token token) const {
    // Captures copies of the client pointer and path, not `this`, so the reference may be a
    // temporary that is gone before the request runs.
    return RunRequest([client = _client, path = _path, token] { return client->ReadOnce(path, token); });
}

engine::Task<std::vector<TreeChild>> DatabaseReference::QueryLastAsync(std::string orderBy, int limit,
                                                                       std::stop_token token) const {
    return RunRequest([client = _client, path = _path, orderBy = std::move(orderBy), limit, token] {
        return client->QueryLast(path, orderBy, limit, token);
    });
}

// Needs no lock, since _options is not changed after construction.
std::string CloudClient::ServerUrl() const { return _options.serverUrl; }

// Hands out the token as stored and does not renew it; renewal happens only when an Authorized
// call meets an expired-token reply.
std::optional<std::string> CloudClient::AccessToken() const {
    const std::lock_guard lock(_mutex);
    if (!_session) return std::nullopt;
    return _session->idToken;
}

}  // namespace platform::cloud
