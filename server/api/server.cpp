/*
 * Serves the HTTP API and the console's files over one database. A request is first given a lane
 * (event loop, worker or long wait), then Dispatch passes it to Handle, which picks a handler by
 * path. Handlers refuse by throwing, and Dispatch turns the exception into the error reply. A tree
 * PUT differs: its reply is sent by a callback after the handler has returned, with FailedWrite
 * sorting the errors. Bind has to come before Run, which blocks until Stop is called and then ends
 * the background jobs before the database they use.
 */
#include "server/api/server.h"

#include <spdlog/spdlog.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/time.h"
#include "server/admin/audit_log.h"
#include "server/admin/console_queries.h"
#include "server/admin/process_heartbeat.h"
#include "server/analytics/analytics_service.h"
#include "server/api/error.h"
#include "server/api/http_server.h"
#include "server/api/rate_limit.h"
#include "server/api/static_files.h"
#include "server/auth/auth_service.h"
#include "server/auth/secret.h"
#include "server/config/config_service.h"
#include "server/games/games_service.h"
#include "server/push/push_service.h"
#include "server/tree/rules.h"
#include "server/tree/tree_store.h"

namespace pt::server {
namespace {

using nlohmann::json;

constexpr const char* kJson = "application/json";
constexpr std::size_t kMaxJsonNesting = 64;
// Also the number used when an ordered tree query names no limitToLast, in HandleTree and in
// AnsweredFromMemory alike.
constexpr std::size_t kMaxQueryLimit = 1000;
// Bounds how long one poll may hold its thread.
constexpr std::int64_t kMaxPollWaitSeconds = 30;
constexpr std::size_t kMaxBoardIdBytes = 64;
constexpr std::size_t kMaxPlayerIds = 100;
constexpr std::int64_t kMaxAuditPage = 200;
constexpr std::int64_t kMaxPlayersPage = 100;
constexpr std::size_t kMaxNamePrefixBytes = 128;
constexpr const char* kAllTimeBoard = "alltime_sum";  // the game's default all-time board id
constexpr std::string_view kConsolePrefix = "/console";
// The console's pages run only the server's own files: no inline script or style, nothing from
// elsewhere, no framing; its requests go to this server alone.
constexpr const char* kConsolePolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "font-src 'self'; object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// A missing header, another scheme and "Bearer " with nothing after it all give an empty string.
// HandlePush relies on this to tell an anonymous device from one whose user is signed in.
std::string Bearer(const http::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view kPrefix = "Bearer ";
    if (header.size() <= kPrefix.size() || header.compare(0, kPrefix.size(), kPrefix) != 0) return {};
    return header.substr(kPrefix.size());
}

json Body(const http::Request& req) {
    std::string error;
    auto value = tree::ParseJsonBody(req.body, kMaxJsonNesting, error);
    if (!value) throw BadRequest(error);
    return std::move(*value);
}

// An array or a number as the body gets the same refusal as a missing field, so callers can pass
// on whatever Body returned without checking its type first.
std::string StringField(const json& body, const char* name) {
    const auto it = body.is_object() ? body.find(name) : body.end();
    if (!body.is_object() || it == body.end() || !it->is_string()) {
        throw BadRequest(std::string(name) + ": must be a string");
    }
    return it->get<std::string>();
}

// An absent parameter gives nullopt, which lets the caller choose the default; one that is present
// but bad throws instead of falling back to it. "limit=20x" stops at the 'x' and is refused, as
// are an empty value and a number too large for 64 bits.
std::optional<std::int64_t> IntParam(const http::Request& req, const char* name, std::int64_t min, std::int64_t max) {
    if (!req.has_param(name)) return std::nullopt;
    const std::string text = req.get_param_value(name);
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < min || n > max) {
        throw BadRequest(std::string(name) + ": must be a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max));
    }
    return n;
}

void CheckBoardId(const std::string& id) {
    if (id.empty() || id.size() > kMaxBoardIdBytes) throw BadRequest("leaderboard id: must be 1 to 64 bytes");
    for (const char c : id) {
        // The cast matters: isalnum is undefined for a negative char, which a byte above 127 is
        // where char is signed.
        const bool ok = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.';
        if (!ok) throw BadRequest("leaderboard id: may hold only letters, digits, '_', '-' and '.'");
    }
}

void Reply(http::Response& res, const json& body, int status = 200) {
    res.status = status;
    res.set_content(tree::Dump(body), kJson);
}

void ReplyError(http::Response& res, int status, const std::string& code, const std::string& message) {
    Reply(res, json{{"error", {{"code", code}, {"message", message}}}}, status);
}

// Splits "/v1/games/leaderboards/ID/top" after a prefix into its parts.
std::vector<std::string> Parts(std::string_view rest) {
    // With no slash left, find gives npos and substr takes the whole rest. "leaderboards/b1/top"
    // gives three parts; a trailing slash adds none, so "config/" is the same as "config", but a
    // doubled one leaves an empty part between its neighbours.
    std::vector<std::string> parts;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        parts.emplace_back(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return parts;
}

}  // namespace

// Holds the state shared by the request threads, the jobs and the pruner. Members are initialised
// in the order they are declared, whatever the order of the constructor's list, so moving a
// declaration can make one member read another before it is set.
struct Server::Impl {
    explicit Impl(ServerOptions o)
        : options(std::move(o)),
          dbHolder(store::OpenDatabase({.path = options.dbPath,
                                        .indexedChildren = options.indexedChildren,
                                        .passwordFile = options.dbPasswordFile,
                                        .writers = options.dbWriters,
                                        .connections = options.dbConnections,
                                        .readWaitMs = options.dbWaitMs})),
          db(*dbHolder),
          tree(db, options.cachedQueries),
          auth(db, {.accessTtlMs = options.tokenTtlSeconds * 1000}),
          config(db),
          games(db),
          push(db),
          analytics(db),
          period(db, tree, options.period),
          heartbeat(db, options.heartbeatMs),
          audit(db),
          queries(db, tree),
          console(options.consoleDir.empty() ? StaticFiles::DefaultRoot() : std::filesystem::path(options.consoleDir)),
          http(
              {.ioThreads = options.ioThreads,
               .workerThreads = options.threads,
               .maxBodyBytes = options.maxBodyBytes,
               .idleSeconds = 5},
              [this](const http::Request& req, http::Response& res) { Dispatch(req.method, req, res); },
              [this](const http::Request& req) {
                  // Reads answer at once; writes wait for their commit; polls for a message.
                  if (req.path == "/v1/push/messages") return http::Lane::LongWait;
                  // Tree writes are checked at once and answered when their commit is durable.
                  if (req.method == "PUT" && req.path.starts_with("/v1/tree")) return http::Lane::Inline;
                  // From here on the request is a GET, so the tests below need to weigh up reads
                  // alone.
                  if (req.method != "GET") return http::Lane::Worker;
                  // A read from a database server waits for its round trips: not on the event loop,
                  // unless it needs none (a held top-50 for a known token); the console's files are
                  // in memory.
                  if (!remoteStore || req.path == "/healthz" || IsConsolePath(req.path)) return http::Lane::Inline;
                  // This picks a lane and nothing more: HandleTree parses the path and checks the
                  // caller again. A reply dropped from memory between the two steps therefore
                  // changes where the work is done, not whether the caller is checked.
                  return AnsweredFromMemory(req) ? http::Lane::Inline : http::Lane::Worker;
              }) {}

    // Stays first: the database, the services, the listener and the rate limiters below are built
    // from it.
    ServerOptions options;
    // The owner is declared ahead of the services built on the database, so that it is destroyed
    // after them; `db` is the plain reference they are given.
    std::unique_ptr<store::Database> dbHolder;
    store::Database& db;
    // Decides whether a read may run on the event loop: with any store but SQLite, a query there
    // would hold up the other connections of that loop during its round trips.
    bool remoteStore = std::string_view(db.Kind()) != "sqlite";
    tree::TreeStore tree;
    auth::AuthService auth;
    config::ConfigService config;
    games::GamesService games;
    push::PushService push;
    analytics::AnalyticsService analytics;
    jobs::PeriodJob period;
    admin::ProcessHeartbeat heartbeat;
    admin::AuditLog audit;
    admin::ConsoleQueries queries;
    StaticFiles console;
    http::HttpServer http;
    tree::Limits limits;
    // Separate limiters keep separate buckets, so analytics batches from an address do not use up
    // its sign-ins. The account limiter for sign-ins also holds games names, under a prefix.
    RateLimiter signInByAddress{options.signInPerAddress};
    RateLimiter signInByAccount{options.signInPerAccount};
    RateLimiter analyticsByAddress{options.analyticsPerAddress};
    RateLimiter analyticsByAccount{options.analyticsPerAccount};
    // Guards pruneStopping, the one value StopPruner and the prune thread both touch.
    std::mutex pruneMutex;
    std::condition_variable pruneWake;
    bool pruneStopping = false;
    // Started by Bind when pruneGuestsDays is above 0; otherwise it holds no thread, which is why
    // StopPruner asks joinable first.
    std::thread pruner;

    // Refuses the request with 429 when `key` has used up its bucket.
    void Limit(RateLimiter& limiter, const http::Request& req, const std::string& key, const char* what) {
        if ((req.loopback && options.rateExemptLoopback) || IsAdmin(req)) return;  // the operator's own tools
        // A refusal takes no token, so trying too early does not push the next turn further away.
        // The wait is at least one second, and Refuse repeats it in the Retry-After header.
        if (const std::int64_t wait = limiter.Take(key, common::UnixMillisNow()); wait > 0) {
            throw ApiError(429, "rate_limited", std::string("too many ") + what + ": try again in " + std::to_string(wait) + " s")
                .WithRetryAfter(wait);
        }
    }
    void LimitSignIn(const http::Request& req) { Limit(signInByAddress, req, req.remoteAddress, "sign-ins from this address"); }
    // The account is not known from the request alone, so the check is handed to the auth service
    // as a function to call with the account's name. It holds `req` by reference and must not be
    // kept beyond the request.
    auth::AuthService::Admit SignInAccountLimit(const http::Request& req) {
        return [this, &req](const std::string& account) { Limit(signInByAccount, req, account, "sign-ins to this account"); };
    }

    // Once a day (the first a minute after start), by the process that runs the weekly job.
    void PruneLoop() {
        // Held while waiting and while the flag is read, and given up for the prune itself.
        std::unique_lock lock(pruneMutex);
        auto next = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        // The predicate is tested before sleeping, so a stop that comes during a prune is seen
        // here even though its notification found nobody waiting. A timeout returns false and runs
        // one turn; a stop returns true and ends the loop.
        while (!pruneWake.wait_until(lock, next, [&] { return pruneStopping; })) {
            // Counted from the last due time and not from now, so the length of a prune does not
            // shift the hour of the next one.
            next += std::chrono::hours(24);
            // The turn is skipped, not the thread ended: the weekly job may be running in this
            // process by the next day.
            if (!period.Running()) continue;
            // Without this, StopPruner would wait for the prune just to set its flag.
            lock.unlock();
            // An exception leaving the thread's function would end the whole process. A failed
            // prune is logged, and the next turn comes a day later.
            try {
                auth.PruneGuests(common::UnixMillisNow() - options.pruneGuestsDays * 24 * 3600 * 1000);
            } catch (const std::exception& e) {
                spdlog::error("event=guests_prune_failed error=\"{}\"", e.what());
            }
            lock.lock();
        }
    }
    // The flag is set under the mutex, so it cannot fall between the loop's test and its sleep,
    // where the notification would be lost. Both Run and the destructor come here; the later call
    // finds the thread already joined and does nothing more.
    void StopPruner() {
        {
            const std::scoped_lock lock(pruneMutex);
            pruneStopping = true;
        }
        pruneWake.notify_all();
        if (pruner.joinable()) pruner.join();
    }

    // The test for an unset key comes first because Bearer gives an empty string for a request
    // without a token, and that would equal an empty key.
    bool IsAdmin(const http::Request& req) const {
        return !options.adminKey.empty() && auth::ConstantTimeEquals(Bearer(req), options.adminKey);
    }

    // An ordered tree query whose reply is held, by a caller known without the database.
    bool AnsweredFromMemory(const http::Request& req) {
        if (!req.path.starts_with("/v1/tree") || !req.has_param("orderBy")) return false;
        try {
            // Drops "/v1/tree", which is 8 characters, leaving an empty rest or one that has to
            // begin with '/'.
            const std::string_view rest = std::string_view(req.path).substr(8);
            tree::Path path;
            if (!rest.empty() && rest.front() != '/') return false;
            // ParsePath returns its error, so a value here means the path is bad; the worker then
            // parses it again and sends the refusal.
            if (tree::ParsePath(rest, limits, path)) return false;
            const auto limit = IntParam(req, "limitToLast", 1, kMaxQueryLimit);
            // A token that is not cached would have to be looked up in the database, which is the
            // wait this test keeps off the event loop.
            if (!IsAdmin(req) && !auth.IsCached(Bearer(req))) return false;
            // The default limit has to match the one in HandleTree, or this would ask about a
            // different query from the one that is then answered.
            return tree.Holds(path, req.get_param_value("orderBy"), static_cast<std::size_t>(limit.value_or(kMaxQueryLimit)));
        } catch (const std::exception&) {
            return false;  // the worker answers the error
        }
    }

    // With no key set, no request could pass, hence Forbidden; with one set, the caller can come
    // back with the right key, hence Unauthorized.
    void RequireAdmin(const http::Request& req) const {
        if (options.adminKey.empty()) throw Forbidden("the admin endpoints are disabled: no admin key is set");
        if (!IsAdmin(req)) throw Unauthorized("the admin key is missing or wrong");
    }

    // The admin key is tried first, as it is no user's token and Authenticate would not know it.
    // An admin caller has an empty userId, so code that needs a user has to test `admin` before
    // using it.
    tree::Caller CallerOf(const http::Request& req) {
        if (IsAdmin(req)) return {.admin = true, .userId = {}};
        return {.admin = false, .userId = auth.Authenticate(Bearer(req))};
    }

    void Handle(const std::string& method, const http::Request& req, http::Response& res) {
        const std::string_view path = req.path;
        if (path == "/healthz") return Reply(res, json{{"status", "ok"}});
        // The prefix has no closing slash, so that "/v1/tree" itself, the root, matches. It lets
        // "/v1/treehouse" through as well, which HandleTree answers with NotFound. The numbers
        // given to substr here and below are the lengths of the prefixes and must change with
        // them.
        if (path.starts_with("/v1/tree")) return HandleTree(method, req, res, path.substr(8));
        if (path.starts_with("/v1/auth/")) return HandleAuth(method, req, res, path.substr(9));
        if (path == "/v1/config" && method == "GET") {
            // Called for its check alone: a bearer that Authenticate refuses ends the request here
            // by throwing, and who the caller is makes no difference to the config.
            CallerOf(req);
            res.set_content(config.FetchAll(), kJson);
            return;
        }
        if (path.starts_with("/v1/games/")) return HandleGames(method, req, res, Parts(path.substr(10)));
        if (path.starts_with("/v1/push/")) return HandlePush(method, req, res, path.substr(9));
        if (path == "/v1/analytics/events" && method == "POST") {
            // The address is known at once, so its limit is applied before the token is looked up.
            // The user's limit can follow only after that, and both come before the body is
            // parsed.
            Limit(analyticsByAddress, req, req.remoteAddress, "analytics batches from this address");
            const std::string user = auth.Authenticate(Bearer(req));
            Limit(analyticsByAccount, req, user, "analytics batches from this user");
            return Reply(res, analytics.Ingest(user, Body(req)));
        }
        if (path.starts_with("/v1/admin/")) return HandleAdmin(method, req, res, Parts(path.substr(10)));
        if (IsConsolePath(path)) return HandleConsole(method, res, path);
        throw NotFound("no such endpoint: " + method + " " + std::string(path.substr(0, 100)));
    }

    // The character after the prefix has to be a slash, so "/console" and "/console/a.js" match
    // and "/consoles" does not. The size is compared first, since "/console" has no character at
    // that index.
    static bool IsConsolePath(std::string_view path) {
        return path.starts_with(kConsolePrefix) && (path.size() == kConsolePrefix.size() || path[kConsolePrefix.size()] == '/');
    }

    // The console's files, from memory (see StaticFiles); the key is asked for by the page itself.
    void HandleConsole(const std::string& method, http::Response& res, std::string_view path) {
        // Added before anything below can throw: Refuse fills in this same response, so the 405
        // and 404 replies carry these headers too.
        res.headers.emplace_back("Content-Security-Policy", kConsolePolicy);
        res.headers.emplace_back("X-Content-Type-Options", "nosniff");
        res.headers.emplace_back("Referrer-Policy", "no-referrer");
        res.headers.emplace_back("Cache-Control", "no-cache");
        if (method != "GET") throw ApiError(405, "method_not_allowed", "the console's files take GET");
        // From "/console" a browser would look for "a.js" at "/a.js"; from "/console/" it looks at
        // "/console/a.js".
        if (path.size() == kConsolePrefix.size()) {
            // Relative addresses inside the page resolve against the folder.
            res.status = 308;
            res.headers.emplace_back("Location", "/console/");
            res.set_content("", "text/plain; charset=utf-8");
            return;
        }
        // The added 1 skips the slash, so "/console/" itself asks for the empty name.
        const StaticFiles::File* file = console.Find(path.substr(kConsolePrefix.size() + 1));
        if (file == nullptr) throw NotFound("no such console file");
        res.set_content(file->body, file->contentType);
    }

    void HandleTree(const std::string& method, const http::Request& req, http::Response& res, std::string_view rest) {
        if (!rest.empty() && rest.front() != '/') throw NotFound("no such endpoint");
        tree::Path path;
        if (auto error = tree::ParsePath(rest, limits, path)) throw ApiError(400, "bad_path", *error);
        // The path is parsed before this, so a malformed one is refused without looking up the
        // token. The read and write rules below need both the caller and the parsed path.
        const tree::Caller caller = CallerOf(req);
        if (method == "GET") {
            tree::CheckRead(caller, path);
            // Either parameter makes it an ordered query. limitToLast alone is then refused, and
            // not ignored, since the whole node would come back to a caller who asked for a part
            // of it.
            if (req.has_param("orderBy") || req.has_param("limitToLast")) {
                const std::string field = req.get_param_value("orderBy");
                if (field.empty()) throw BadRequest("limitToLast needs orderBy");
                if (!tree.IsIndexed(field)) {
                    throw BadRequest("orderBy: \"" + field.substr(0, 64) +
                                     "\" has no index (the operator adds one with --index-child)");
                }
                const auto limit = IntParam(req, "limitToLast", 1, kMaxQueryLimit);
                res.ready = tree.QueryLastReady(path, field, static_cast<std::size_t>(limit.value_or(kMaxQueryLimit)));
                // The held bytes carry a status line of their own; Dispatch reads this value for
                // the request log.
                res.status = 200;
                return;
            }
            return Reply(res, tree.Read(path));
        }
        if (method == "PUT") {
            json value = Body(req);
            // Comes before the write rules and before the answer is dumped, so that the value
            // checked, the value stored and the value sent back are the same. The path's depth
            // goes in with it.
            if (auto error = tree::PrepareValue(value, path.size(), common::UnixMillisNow(), limits)) {
                throw ApiError(400, "bad_value", *error);
            }
            tree::CheckWrite(caller, path, value);
            // Answered once durable, without holding a thread while the commit is waited for.
            std::string answer = tree::Dump(json{{"path", tree::Join(path)}, {"value", value}});
            // May run after the handler has returned, so it owns what it uses and captures neither
            // `req` nor `res`. The answer is dumped beforehand because the moves leave path and
            // value without their contents. `mutable` allows moving them on to WriteAsync, so this
            // can be called once only.
            res.later = [this, path = std::move(path), value = std::move(value),
                         answer = std::move(answer)](std::function<void(http::Response)> send) mutable {
                // The single way out for this write, taken with a null pointer on success and with
                // the exception on failure. It keeps its own copy of `send`.
                const auto finished = [this, send, answer = std::move(answer)](std::exception_ptr error) {
                    http::Response reply;
                    if (error) {
                        FailedWrite(reply, error);
                    } else {
                        reply.set_content(answer, kJson);
                    }
                    send(std::move(reply));
                };
                // Dispatch's try block no longer surrounds this code. Without the catch, an
                // exception thrown while the write is being handed over would leave the client
                // with no reply from here.
                try {
                    tree.WriteAsync(std::move(path), std::move(value), finished);
                } catch (...) {
                    finished(std::current_exception());
                }
            };
            return;
        }
        throw ApiError(405, "method_not_allowed", "the tree takes GET and PUT");
    }

    void HandleAuth(const std::string& method, const http::Request& req, http::Response& res, std::string_view rest) {
        // Taken before the body is read, so a sign-in with a bad body uses up a token too. The
        // /user routes are not sign-ins and are left out.
        if ((rest == "guest" || rest == "games" || rest == "refresh") && method == "POST") LimitSignIn(req);
        if (rest == "guest" && method == "POST") return Reply(res, auth.SignInGuest());
        if (rest == "games" && method == "POST") {
            return Reply(res, auth.SignInWithGamesCode(StringField(Body(req), "serverAuthCode"), SignInAccountLimit(req)));
        }
        if (rest == "refresh" && method == "POST") {
            return Reply(res, auth.Refresh(StringField(Body(req), "refreshToken"), SignInAccountLimit(req)));
        }
        if (rest == "user" && method == "GET") return Reply(res, auth.GetUser(auth.Authenticate(Bearer(req))));
        if (rest == "user" && method == "PATCH") {
            // A statement of its own, so that the caller is checked before the body is parsed; C++
            // does not fix the order in which the arguments of one call are evaluated.
            const std::string user = auth.Authenticate(Bearer(req));
            return Reply(res, auth.UpdateDisplayName(user, StringField(Body(req), "displayName")));
        }
        throw NotFound("no such endpoint: " + method + " /v1/auth/" + std::string(rest.substr(0, 64)));
    }

    void HandleGames(const std::string& method, const http::Request& req, http::Response& res,
                     const std::vector<std::string>& parts) {
        // Stands above games.Authenticate because a player who is signing in has no games token
        // yet.
        if (parts.size() == 1 && parts[0] == "signin" && method == "POST") {
            LimitSignIn(req);
            const json body = Body(req);
            const std::string name = StringField(body, "name");
            // The prefix keeps a games name apart from an account id spelled the same, as both use
            // this limiter. The token is taken before the secret is checked, so a wrong secret
            // counts as a try.
            Limit(signInByAccount, req, "games-name:" + name, "sign-ins to this account");
            return Reply(res, games.SignIn(name, StringField(body, "secret")));
        }
        // The routes below share this check, so an unknown path under /v1/games/ gets its NotFound
        // after the token has been accepted, not before.
        const std::string player = games.Authenticate(Bearer(req));
        if (parts.size() == 1 && parts[0] == "authcode" && method == "POST") return Reply(res, games.NewAuthCode(player));
        if (parts.size() == 1 && parts[0] == "players" && method == "GET") {
            std::vector<std::string> ids;
            const std::string list = req.get_param_value("ids");
            std::string_view rest = list;
            // Empty pieces are passed over: "a,,b," gives "a" and "b". Repeated ids are kept and
            // count towards the limit, and a missing parameter gives an empty list.
            while (!rest.empty()) {
                const std::size_t comma = rest.find(',');
                if (!rest.substr(0, comma).empty()) ids.emplace_back(rest.substr(0, comma));
                rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
            }
            if (ids.size() > kMaxPlayerIds) throw BadRequest("ids: at most " + std::to_string(kMaxPlayerIds) + " ids");
            return Reply(res, games.Players(ids));
        }
        if (parts.size() == 3 && parts[0] == "leaderboards") {
            CheckBoardId(parts[1]);
            if (parts[2] == "scores" && method == "POST") {
                const json body = Body(req);
                const auto score = body.is_object() ? body.find("score") : body.end();
                // The JSON library holds whole numbers above INT64_MAX as unsigned.
                // 9223372036854775808 would pass as an integer and then read back as a negative
                // score, so it is refused here. A fraction such as 5.0 is no integer and is
                // refused too.
                if (score == body.end() || !score->is_number_integer() ||
                    (score->is_number_unsigned() && score->get<std::uint64_t>() > INT64_MAX)) {
                    throw BadRequest("score: must be an integer");
                }
                return Reply(res, games.ReportScore(parts[1], player, score->get<std::int64_t>()));
            }
            if (parts[2] == "top" && method == "GET") {
                const auto limit = IntParam(req, "limit", 1, kMaxQueryLimit);
                return Reply(res, games.Top(parts[1], static_cast<std::size_t>(limit.value_or(30))));
            }
            if (parts[2] == "me" && method == "GET") return Reply(res, games.PlayerScore(parts[1], player));
        }
        throw NotFound("no such endpoint under /v1/games/");
    }

    void HandlePush(const std::string& method, const http::Request& req, http::Response& res, std::string_view rest) {
        if (rest == "devices" && method == "POST") {
            // Signed in: the device is linked to the user. A bearer given must be a valid one.
            const std::string bearer = Bearer(req);
            return Reply(res, push.Register(bearer.empty() ? std::string() : auth.Authenticate(bearer)));
        }
        if (rest == "messages" && method == "GET") {
            const std::string device = push.Authenticate(Bearer(req));
            const auto after = IntParam(req, "after", 0, INT64_MAX);
            const auto wait = IntParam(req, "wait", 0, kMaxPollWaitSeconds).value_or(20);
            // Can hold its thread for the whole wait, 20 seconds unless the request says
            // otherwise, which is why this path has the LongWait lane.
            return Reply(res, push.Poll(device, after, std::chrono::seconds(wait)));
        }
        throw NotFound("no such endpoint under /v1/push/");
    }

    void HandleAdmin(const std::string& method, const http::Request& req, http::Response& res,
                     const std::vector<std::string>& parts) {
        // Runs before any route is compared, so the branches below, the closing NotFound included,
        // are reached by the operator alone.
        RequireAdmin(req);
        if (parts.size() == 1 && parts[0] == "config" && method == "GET") {
            res.set_content(config.FetchAll(), kJson);
            return;
        }
        if (parts.size() == 2 && parts[0] == "config" && method == "PUT") {
            // A preview: refused as the upload would be, and nothing stored or logged.
            if (req.get_param_value("check") == "1") {
                config::ConfigService::Check(parts[1], Body(req));
                return Reply(res, json{{"key", parts[1]}, {"accepted", false}, {"valid", true}});
            }
            // The callback gets the connection of the upload's own transaction, and the audit
            // entry has to be written through that one. The entry holds the size of the body and
            // not its text, so it stays small whatever the config's size.
            config.Upload(parts[1], Body(req), [&](store::Connection& c) {
                Audit(c, req, "PUT /v1/admin/config", {{"key", parts[1]}, {"bytes", req.body.size()}});
            });
            spdlog::info("event=config_uploaded key={}", parts[1]);
            return Reply(res, json{{"key", parts[1]}, {"accepted", true}});
        }
        if (parts.size() == 1 && parts[0] == "push" && method == "POST") {
            const json message = Body(req);
            // Comes before Send, so a blank event is neither stored nor given to a waiting poll.
            RefuseBlankEvent(message);
            // What was sent where; the data's keys only, its values are the message's business.
            json keys = json::array();
            // `find` on JSON that is no object gives end(), so a malformed message passes through
            // here with no keys and is left for Send to judge.
            if (const auto data = message.find("data"); data != message.end() && data->is_object()) {
                for (auto it = data->begin(); it != data->end(); ++it) keys.push_back(it.key());
            }
            // Called once the message is valid and stored, in the same transaction.
            const json result = push.Send(message, [&](store::Connection& c, const json& sent) {
                // `message` is const, and operator[] on a const object is undefined for a missing
                // key. Reading "to" and "type" here depends on Send having checked them before it
                // makes this call.
                Audit(c, req, "POST /v1/admin/push",
                      {{"to", message["to"]},
                       {"type", message["type"]},
                       {"dataKeys", keys},
                       {"sent", sent["sent"]},
                       {"messageId", sent["messageId"]}});
            });
            spdlog::info("event=push_sent count={}", result["sent"].get<std::int64_t>());
            return Reply(res, result);
        }
        if (parts.size() == 1 && parts[0] == "period" && method == "PUT") {
            const json body = Body(req);
            const auto start = body.is_object() ? body.find("startMs") : body.end();
            // A whole number above INT64_MAX reads back as negative, so the test for less than 0
            // refuses it as well.
            if (start == body.end() || !start->is_number_integer() || start->get<std::int64_t>() < 0) {
                throw BadRequest("startMs: must be Unix milliseconds");
            }
            // A period that starts later takes scores made before it; moved back, they land in
            // an archive that closed before they were made.
            if (start->get<std::int64_t>() > common::UnixMillisNow()) {
                throw BadRequest("startMs: the new period cannot start later than now").WithField("startMs");
            }
            const std::size_t archived = period.MoveTo(start->get<std::int64_t>(), [&](store::Connection& c, std::size_t n) {
                Audit(c, req, "PUT /v1/admin/period", {{"startMs", start->get<std::int64_t>()}, {"archived", n}});
            });
            return Reply(res, json{{"ServerTime", start->get<std::int64_t>()}, {"archived", archived}});
        }
        if (parts.size() == 1 && parts[0] == "status" && method == "GET") {
            // periodJob tells whether the weekly job runs in this process; where several share the
            // store, another one may answer differently.
            return Reply(res, json{{"waitingPolls", push.WaitingPolls()},
                                   {"store", db.Kind()},
                                   {"processes", heartbeat.LiveCount()},
                                   {"periodJob", period.Running()}});
        }
        if (parts.size() == 2 && parts[0] == "guests" && parts[1] == "prune" && method == "POST") {
            const json body = Body(req);
            const auto days = body.is_object() ? body.find("olderThanDays") : body.end();
            if (days == body.end() || !days->is_number_integer() || days->get<std::int64_t>() < 0 ||
                days->get<std::int64_t>() > 36500) {
                throw BadRequest("olderThanDays: must be a whole number of days from 0 to 36500");
            }
            // 30 days put the limit 2,592,000,000 ms before now, and 0 days put it at now. The
            // highest value allowed, 36500, makes about 3.15e12 ms, far within 64 bits.
            const std::int64_t before = common::UnixMillisNow() - days->get<std::int64_t>() * 24 * 3600 * 1000;
            const std::int64_t removed = auth.PruneGuests(before, [&](store::Connection& c, std::int64_t n) {
                Audit(c, req, "POST /v1/admin/guests/prune", {{"olderThanDays", days->get<std::int64_t>()}, {"removed", n}});
            });
            return Reply(res, json{{"removed", removed}});
        }
        if (parts.size() == 2 && parts[0] == "analytics" && parts[1] == "counts" && method == "GET") {
            // The range is all of int64, so a value is refused here just when it is no whole
            // number or does not fit; an absent one goes on as nullopt.
            const auto since = IntParam(req, "sinceMs", INT64_MIN, INT64_MAX);
            const auto until = IntParam(req, "untilMs", INT64_MIN, INT64_MAX);
            const std::string by = req.get_param_value("by");
            if (by == "day") return Reply(res, analytics.CountsByDay(since, until));
            if (!by.empty()) throw BadRequest("by: only \"day\" is known");
            return Reply(res, analytics.Counts(since, until));
        }
        if (parts.size() == 1 && parts[0] == "audit" && method == "GET") {
            return Reply(res, audit.Page(IntParam(req, "before", INT64_MIN, INT64_MAX),
                                         IntParam(req, "limit", 1, kMaxAuditPage).value_or(50)));
        }
        if (parts.size() == 1 && parts[0] == "players" && method == "GET") {
            const std::string prefix = req.get_param_value("name");
            if (prefix.empty() || prefix.size() > kMaxNamePrefixBytes) {
                throw BadRequest("name: give the start of a display name, 1 to 128 bytes");
            }
            return Reply(res, queries.FindPlayers(prefix, req.get_param_value("after"),
                                                  IntParam(req, "limit", 1, kMaxPlayersPage).value_or(20)));
        }
        if (parts.size() == 2 && parts[0] == "players" && method == "GET") return Reply(res, queries.Player(parts[1]));
        if (parts.size() == 3 && parts[0] == "players" && parts[2] == "coins" && method == "PUT") {
            return Reply(res, CorrectCoins(req, parts[1]));
        }
        if (parts.size() >= 2 && parts[0] == "boards" && method == "GET") {
            // Read ahead of the branches, so a bad limit is refused even for the list of archived
            // periods, which does not use it.
            const auto limit = static_cast<std::size_t>(IntParam(req, "limit", 1, kMaxQueryLimit).value_or(100));
            // "alltime" is a reserved word in this place: "boards/alltime" shows the default board
            // and "boards/alltime/ID" the one named, while any other word is taken as a weekly
            // board.
            if (parts[1] == "alltime") {
                const std::string board = parts.size() == 3 ? parts[2] : kAllTimeBoard;
                if (parts.size() > 3) throw NotFound("no such endpoint under /v1/admin/boards/");
                CheckBoardId(board);
                return Reply(res, games.Top(board, limit));
            }
            if (parts.size() == 2) return Reply(res, queries.WeeklyBoard(parts[1], limit));
            if (parts.size() == 3 && parts[2] == "archive") return Reply(res, queries.ArchivedPeriods(parts[1]));
            if (parts.size() == 4 && parts[2] == "archive") {
                std::int64_t start = 0;
                // The whole part has to be digits: "1700000000000" is taken, "17x" and an empty
                // part are not, and a minus sign falls to the test for less than 0.
                const auto [end, ec] = std::from_chars(parts[3].data(), parts[3].data() + parts[3].size(), start);
                if (ec != std::errc() || end != parts[3].data() + parts[3].size() || start < 0) {
                    throw BadRequest("the period is its start in Unix milliseconds");
                }
                return Reply(res, queries.ArchivedBoard(parts[1], start, limit));
            }
        }
        throw NotFound("no such endpoint under /v1/admin/");
    }

    // An event with no text at all would reach every device as an empty notice.
    static void RefuseBlankEvent(const json& message) {
        // `value` throws on JSON that is no object, so that test comes first. Malformed messages
        // and other types return here and are left to Send.
        if (!message.is_object() || message.value("type", json()) != "send_event") return;
        const auto data = message.find("data");
        if (data != message.end() && data->is_object()) {
            for (const auto& value : *data) {
                // One value with visible text is enough: a title of " " with a message of "Hi"
                // passes. A value that is no string also returns, leaving its type for Send to
                // judge. Missing or empty data falls through to the refusal.
                if (!value.is_string() || value.get<std::string>().find_first_not_of(" \t\r\n") != std::string::npos) return;
            }
        }
        throw BadRequest("data: a send_event message needs some text (a title or a message)").WithField("data");
    }

    // Inside the action's own transaction: an action never lands without its entry.
    static void Audit(store::Connection& c, const http::Request& req, const std::string& action, const json& details) {
        admin::AuditLog::AppendIn(c, admin::AuditLog::ActorOf(Bearer(req)), action, details);
    }

    // The operator sets a player's coins: the record is checked as the player's own write would
    // be, and its Version moves past the stored one so that the game takes it as the newer.
    json CorrectCoins(const http::Request& req, const std::string& userId) {
        const json body = Body(req);
        const auto count = body.is_object() ? body.find("CurrencyCount") : body.end();
        if (count == body.end()) throw BadRequest("CurrencyCount: is missing");
        // The game's own record may hold any int32; an operator never sets a debt.
        if (count->is_number_integer() && !count->is_number_unsigned() && count->get<std::int64_t>() < 0) {
            throw ApiError(400, "bad_value", "CurrencyCount: must be 0 or more (got " + count->dump() + ")")
                .WithField("CurrencyCount");
        }
        queries.Player(userId);  // 404 for an unknown user
        // The id becomes part of a tree path without passing through ParsePath, so the rules for a
        // key are applied here. CheckKey returns its error, hence a value means a bad key.
        if (tree::CheckKey(userId, limits)) throw BadRequest("the user id cannot name a record");
        const tree::Path path = {"Users", userId};
        // The stored record is read in the write's transaction: a save by the game just before
        // cannot slip between, leaving a Version above the correction's (the game would keep its own).
        json before;
        const json record = tree.Update(
            path,
            [&](const json& old) {
                const auto version = old.is_object() ? old.find("Version") : old.end();
                // A first record, or one whose Version is missing or no integer, counts as version
                // 0.
                const std::int64_t oldVersion =
                    version != old.end() && version->is_number_integer() ? version->get<std::int64_t>() : 0;
                // With the clock at 1,700,000,000,000, a stored Version of 5 gives the clock's
                // time. A stored 1,800,000,000,000, ahead of this clock, gives 1,800,000,000,001,
                // still one higher.
                json next = {
                    {"Id", userId}, {"Version", std::max(common::UnixMillisNow(), oldVersion + 1)}, {"CurrencyCount", *count}};
                // The admin flag is off on purpose: as an admin's write, the record would not be
                // held to the rules for the player's own.
                tree::CheckWrite({.admin = false, .userId = userId}, path, next);
                // Filled in here, inside the update, because the old record is seen nowhere else;
                // the audit callback reads it as "from". Null means there was no count before.
                before = old.is_object() && old.contains("CurrencyCount") ? old["CurrencyCount"] : json(nullptr);
                return next;
            },
            [&](store::Connection& c) {
                Audit(c, req, "PUT /v1/admin/players/coins", {{"userId", userId}, {"from", before}, {"to", *count}});
            });
        return {{"userId", userId}, {"coins", record}};
    }

    // Overloaded for now: the client tries again shortly.
    static void Busy(http::Response& res, const std::string& message) {
        spdlog::warn("event=busy error=\"{}\"", message.substr(0, 300));
        ReplyError(res, 503, "busy", message);
        res.headers.emplace_back("Retry-After", "1");
    }

    // A key the request would take is taken: every path that can meet one checks first (or is
    // retried on a fresh snapshot), so this is the last line, logged, never a 500.
    static void Conflict(http::Response& res, const std::string& detail) {
        // The store's own text goes to the log, cut to 300 characters; the client gets the fixed
        // sentence below.
        spdlog::warn("event=constraint_conflict error=\"{}\"", detail.substr(0, 300));
        ReplyError(res, 409, "conflict", "the request conflicts with what is already stored");
    }

    // The body has "field" when the thrower named one, and the header is added when a wait was
    // given: a wait of 2 from Limit becomes a 429 with Retry-After 2.
    static void Refuse(http::Response& res, const ApiError& e) {
        json error = {{"code", e.Code()}, {"message", e.what()}};
        if (!e.Field().empty()) error["field"] = e.Field();
        Reply(res, json{{"error", std::move(error)}}, e.Status());
        if (e.RetryAfter() > 0) res.headers.emplace_back("Retry-After", std::to_string(e.RetryAfter()));
    }

    // Throws the stored exception again so that the catch clauses can sort it by type. They mirror
    // those in Dispatch, and a new kind of error has to be added to both. The pointer must not be
    // null, which `finished` sees to.
    static void FailedWrite(http::Response& res, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const ApiError& e) {
            Refuse(res, e);
        } catch (const store::StoreBusy& e) {
            Busy(res, e.what());
        } catch (const store::StoreConflict& e) {
            Conflict(res, e.what());
        } catch (const std::exception& e) {
            spdlog::error("event=write_failed error=\"{}\"", e.what());
            ReplyError(res, 500, "internal", "the server failed to handle the request");
        }
    }

    // Catch clauses are tried in order, so std::exception stays last, or it would take the types
    // derived from it. What such an exception says is logged, while the client gets a fixed
    // message.
    void Dispatch(const std::string& method, const http::Request& req, http::Response& res) {
        const auto started = std::chrono::steady_clock::now();
        try {
            Handle(method, req, res);
        } catch (const ApiError& e) {
            Refuse(res, e);
        } catch (const store::StoreBusy& e) {
            Busy(res, e.what());
        } catch (const store::StoreConflict& e) {
            Conflict(res, e.what());
        } catch (const std::exception& e) {
            spdlog::error("event=request_failed method={} path=\"{}\" error=\"{}\"", method, req.path.substr(0, 200), e.what());
            ReplyError(res, 500, "internal", "the server failed to handle the request");
        }
        // A tree PUT comes here once its callback is set, so its logged time covers the checks and
        // not the commit.
        if (options.logRequests) {
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
            spdlog::info("event=request method={} path=\"{}\" status={} us={}", method, req.path.substr(0, 200), res.status,
                         us.count());
        }
    }
};

Server::Server(ServerOptions options) : _impl(std::make_unique<Impl>(std::move(options))) {}

// Repeats the shutdown at the end of Run, for a server that was bound but never run. After a
// normal Run these are second calls, so each of these methods has to accept being called again.
Server::~Server() {
    Stop();
    _impl->StopPruner();
    _impl->period.Stop();
    _impl->heartbeat.Stop();
    _impl->db.Stop();
}

// The port comes first: if binding throws, neither the jobs nor the prune thread has been started.
// The result is the port the listener reports, for a caller that needs the real one.
int Server::Bind() {
    Impl& impl = *_impl;
    const int port = impl.http.Bind(impl.options.host, impl.options.port);
    impl.period.Start();
    impl.heartbeat.Start();
    // The thread keeps a reference to Impl, whose address does not change while the unique_ptr
    // holds it, and StopPruner joins the thread before Impl is destroyed.
    if (impl.options.pruneGuestsDays > 0) impl.pruner = std::thread([&impl] { impl.PruneLoop(); });
    return port;
}

void Server::Run() {
    Impl& impl = *_impl;
    // Returns once stopped and every request thread has finished its request.
    impl.http.Run();
    // Then the jobs, then the writer, which commits whatever is still queued.
    impl.StopPruner();
    // The jobs work on the store, so they end before db.Stop.
    impl.period.Stop();
    impl.heartbeat.Stop();
    impl.db.Stop();
}

// Ends the polls and the listener, which lets Run return from http.Run and do the rest. Since Run
// blocks its own thread, this has to be called from another one while the server is running.
void Server::Stop() {
    Impl& impl = *_impl;
    // Long polls first, so that their threads are free when the listener waits for them.
    impl.push.Shutdown();
    impl.http.Stop();
}

}  // namespace pt::server
