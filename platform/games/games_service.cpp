/*
 * Client for the games service: signs in with an account name and a secret kept on this device,
 * then sends the resulting player token with every later request. Authenticate must succeed first,
 * since Send takes the token from PlayerToken, which throws without one. Replies that carry data
 * pass through Body, which turns failed statuses and malformed JSON into CloudError. The mutex
 * guards the sign-in results and is not held during a request, so calls block on the network
 * without blocking the getters.
 */
#include "platform/games/games_service.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace platform::games {
namespace {

// The status is checked before parsing, so an error reply keeps its own code. What comes back is
// always an object, which the find calls in the callers rely on.
nlohmann::json Body(const cloud::HttpReply& reply, std::string_view what) {
    cloud::ThrowIfFailed(reply, what);
    nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
    if (!body.is_object()) throw cloud::CloudError(reply.status, "bad_reply", std::string(what) + ": the reply is not a JSON object");
    return body;
}

std::string Str(const nlohmann::json& o, const char* key) {
    const auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// 32 random bytes become 64 hex digits, high half first: 0xA7 gives "a7". Throws when no random
// bytes can be had, so a weaker secret is never used.
std::string NewSecret() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for the games account secret");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

}  // namespace

GamesService::GamesService(GamesServiceOptions options)
    : _endpoint(cloud::HttpEndpoint::Parse(options.serverUrl)), _options(std::move(options)) {}

// Reuses the kept secret if its first word has at least 16 characters; a missing file or a shorter
// word leads to a new one being written. A new secret is returned only after write and fsync
// succeed, so sign-in does not send one that was not kept.
std::string GamesService::DeviceSecret() const {
    {
        std::ifstream in(_options.secretFile);
        std::string secret;
        if (in >> secret && secret.size() >= 16) return secret;
    }
    const std::string secret = NewSecret();
    std::error_code ignored;
    std::filesystem::create_directories(_options.secretFile.parent_path(), ignored);
    const int fd = ::open(_options.secretFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot keep the games account secret in " + _options.secretFile.string());
    const std::string line = secret + "\n";
    const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) throw std::runtime_error("cannot keep the games account secret in " + _options.secretFile.string());
    return secret;
}

// Failures come back as false with the reason in `message`, including a secret that could not be
// read or made. A request that fails leaves the results of an earlier sign-in in place, whereas a
// good reply without a player token overwrites them and leaves the service signed out.
bool GamesService::Authenticate(std::string& message, std::stop_token token) {
    if (_options.accountName.empty()) {
        message = "no platform account on this device (setting gamesAccountName)";
        return false;
    }
    try {
        const nlohmann::json request = {{"name", _options.accountName}, {"secret", DeviceSecret()}};
        const nlohmann::json body =
            Body(cloud::SendRequest(_endpoint, "POST", "/v1/games/signin", request.dump(), {}, token, _options.limits),
                 "games sign-in");
        // Locked after the reply is in; all four values change together for readers on other
        // threads.
        const std::scoped_lock lock(_mutex);
        _playerToken = Str(body, "playerToken");
        _playerId = Str(body, "playerId");
        _userName = Str(body, "displayName");
        _pendingCode = Str(body, "serverAuthCode");
        if (_playerToken.empty()) {
            message = "games sign-in: the reply has no player token";
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        message = e.what();
        return false;
    }
}

bool GamesService::IsAuthenticated() const {
    const std::scoped_lock lock(_mutex);
    return !_playerToken.empty();
}

std::string GamesService::LocalUserName() const {
    const std::scoped_lock lock(_mutex);
    return _userName;
}

std::string GamesService::LocalPlayerId() const {
    const std::scoped_lock lock(_mutex);
    return _playerId;
}

// Uses the same error type as a refusal by the server, so callers handle both alike, but no
// request is sent.
std::string GamesService::PlayerToken() const {
    const std::scoped_lock lock(_mutex);
    if (_playerToken.empty()) throw cloud::CloudError(401, "unauthorized", "the games service is not signed in");
    return _playerToken;
}

cloud::HttpReply GamesService::Send(std::string_view method, const std::string& target, const std::string& body,
                                    std::stop_token token) {
    return cloud::SendRequest(_endpoint, method, target, body, PlayerToken(), token, _options.limits);
}

// The code that came with the sign-in is handed out once; later calls ask the server for a fresh
// one.
std::string GamesService::GetServerAuthCode(std::stop_token token) {
    {
        // The lock must end with this block: Send reaches PlayerToken, which takes the same mutex.
        const std::scoped_lock lock(_mutex);
        if (_pendingCode && !_pendingCode->empty()) {
            return std::exchange(_pendingCode, std::nullopt).value();
        }
    }
    const std::string code = Str(Body(Send("POST", "/v1/games/authcode", {}, token), "auth code"), "serverAuthCode");
    if (code.empty()) throw cloud::CloudError(200, "bad_reply", "auth code: the reply has no code");
    return code;
}

// Entries without a player id are dropped, and a missing or non-integer score or rank becomes 0. A
// reply with no entries array gives an empty list, not an error.
std::vector<LeaderboardScore> GamesService::LoadScores(const std::string& leaderboardId, int limit, std::stop_token token) {
    const nlohmann::json body = Body(Send("GET", "/v1/games/leaderboards/" + cloud::EncodePath(leaderboardId) +
                                                     "/top?limit=" + std::to_string(limit), {}, token),
                                     "leaderboard load");
    std::vector<LeaderboardScore> out;
    const auto entries = body.find("entries");
    if (entries == body.end() || !entries->is_array()) return out;
    for (const nlohmann::json& e : *entries) {
        if (!e.is_object() || Str(e, "playerId").empty()) continue;
        const auto score = e.find("score");
        const auto rank = e.find("rank");
        out.push_back({Str(e, "playerId"), score != e.end() && score->is_number_integer() ? score->get<long long>() : 0,
                       rank != e.end() && rank->is_number_integer() ? rank->get<int>() : 0, Str(e, "displayName")});
    }
    return out;
}

std::vector<PlayerProfile> GamesService::LoadUsers(const std::vector<std::string>& userIds, std::stop_token token) {
    std::vector<PlayerProfile> out;
    // 250 ids make three requests, for 0-99, 100-199 and 200-249; an empty list makes none. A
    // batch without a players array is skipped, but a failed request throws and the profiles
    // gathered so far are lost.
    for (std::size_t start = 0; start < userIds.size(); start += 100) {  // the service answers 100 at a time
        std::string ids;
        for (std::size_t i = start; i < std::min(userIds.size(), start + 100); ++i) {
            // Ids are encoded one by one, so a comma inside an id is escaped and cannot be taken
            // for the separator.
            ids += (ids.empty() ? "" : ",") + cloud::EncodePath(userIds[i]);
        }
        const nlohmann::json body = Body(Send("GET", "/v1/games/players?ids=" + ids, {}, token), "profiles load");
        const auto players = body.find("players");
        if (players == body.end() || !players->is_array()) continue;
        for (const nlohmann::json& p : *players) {
            if (p.is_object() && !Str(p, "playerId").empty()) out.push_back({Str(p, "playerId"), Str(p, "displayName")});
        }
    }
    return out;
}

// None means the reply held no integer score; an error status throws instead. The display name is
// left unset.
std::optional<LeaderboardScore> GamesService::LoadPlayerScore(const std::string& leaderboardId, std::stop_token token) {
    const nlohmann::json body =
        Body(Send("GET", "/v1/games/leaderboards/" + cloud::EncodePath(leaderboardId) + "/me", {}, token), "own score");
    const auto score = body.find("score");
    if (score == body.end() || !score->is_number_integer()) return std::nullopt;
    const auto rank = body.find("rank");
    return LeaderboardScore{Str(body, "playerId"), score->get<long long>(),
                            rank != body.end() && rank->is_number_integer() ? rank->get<int>() : 0};
}

// Skips Body, so a refusal by the server is a plain false. Having no reply, or not being signed
// in, still throws CloudError.
bool GamesService::ReportScore(const std::string& leaderboardId, long long score, std::stop_token token) {
    const nlohmann::json request = {{"score", score}};
    const cloud::HttpReply reply =
        Send("POST", "/v1/games/leaderboards/" + cloud::EncodePath(leaderboardId) + "/scores", request.dump(), token);
    return reply.status >= 200 && reply.status < 300;
}

}  // namespace platform::games
