/*
 * Serves HTTP/1.1 over Boost.Asio and Beast. Impl accepts sockets and makes a Session for each,
 * which loops through Read, OnFirstBytes, ReadSome, OnRead, Write and OnWrite until it closes. The
 * router picks a lane for each request: inline on an event-loop thread, or one of two WorkerPools,
 * whose replies go through Send back to the connection's executor to be written. Bind comes before
 * Run, which blocks until Stop and then drains. Impl::mutex guards the session table that the
 * drain, the connection cap and Stop rely on.
 */
#include "server/api/http_server.h"

#include <sched.h>
#include <sys/resource.h>

#include <utility>  // before Boost.Asio, which uses std::exchange without it

#include <spdlog/spdlog.h>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace pt::server::http {
namespace {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
constexpr std::size_t kFirstRead = 4096;
// Covers a whole reply, not each piece of it, as it is set once before the write starts.
constexpr auto kWriteTimeout = std::chrono::seconds(30);
// The longest that Run waits for open connections after Stop.
constexpr auto kDrainLimit = std::chrono::seconds(60);

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A '+' becomes a space in a query but stays as it is in a path. "%2F" gives 2 * 16 + 15 = 47,
// which is '/'. When the result is false, out holds whatever was decoded up to the bad escape.
bool Decode(std::string_view in, bool plusIsSpace, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '%') {
            // Two digits must follow: in "a%4" i is 1, and 1 + 2 reaches the size 3, so it is
            // refused.
            if (i + 2 >= in.size()) return false;
            const int hi = HexValue(in[i + 1]);
            const int lo = HexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return true;
}

// Splits before it decodes, so an encoded "%26" inside a value isn't taken for a separator.
// "a=1&&b" gives a = "1" and b = "".
bool ParseQuery(std::string_view query, std::multimap<std::string, std::string>& out) {
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        std::string key;
        std::string value;
        if (!Decode(pair.substr(0, eq), true, key)) return false;
        if (eq != std::string_view::npos && !Decode(pair.substr(eq + 1), true, value)) return false;
        out.emplace(std::move(key), std::move(value));
    }
    return true;
}

std::string ErrorBody(std::string_view code, std::string_view message) {
    // Both are fixed texts of this file: nothing to escape.
    return std::string(R"({"error":{"code":")") + std::string(code) + R"(","message":")" + std::string(message) + "\"}}";
}

// Counts the CPUs this process may run on, not those of the machine: pinned to 2 of 16 it gives 2.
// If the mask can't be read it gives 1.
std::size_t AllowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

// Threads are started as tasks find none idle, up to the pool's size: a pool sized for many
// waiting long polls costs nothing until they come.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t threads) : _max(std::max<std::size_t>(threads, 1)) {}
    ~WorkerPool() { Stop(); }

    void Post(std::function<void()> task) {
        {
            const std::scoped_lock lock(_mutex);
            _tasks.push_back(std::move(task));
            // _idle counts waiting threads, and a thread just woken stays counted until it has the
            // lock again. With one idle and two tasks queued, 1 < 2 starts another thread.
            if (_idle < _tasks.size() && _threads.size() < _max) _threads.emplace_back([this] { Loop(); });
        }
        _wake.notify_one();
    }

    // Runs what is queued, then ends the threads.
    void Stop() {
        // Threads are moved here and joined outside the lock, since Loop needs the lock to finish.
        std::vector<std::thread> threads;
        {
            const std::scoped_lock lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        // No thread is started once stopping and the queue is empty; those running may still post.
        for (;;) {
            {
                const std::scoped_lock lock(_mutex);
                // A task may have posted, and so started a thread, during the joins; the loop ends
                // when a pass finds none.
                if (_threads.empty()) break;
                threads.swap(_threads);
            }
            for (std::thread& t : threads) {
                if (t.joinable()) t.join();
            }
            threads.clear();
        }
    }

private:
    void Loop() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(_mutex);
                ++_idle;
                _wake.wait(lock, [&] { return _stopping || !_tasks.empty(); });
                --_idle;
                // An empty queue here means the wait ended through _stopping. Tasks still queued
                // are run even when stopping.
                if (_tasks.empty()) return;
                task = std::move(_tasks.front());
                _tasks.pop_front();
            }
            task();
        }
    }

    const std::size_t _max;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _tasks;
    std::size_t _idle = 0;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace

// The path is split from the query at the first raw '?', before decoding, so a "%3F" in a path
// stays part of it.
bool ParseTarget(std::string_view target, Request& out) {
    const std::size_t question = target.find('?');
    out.params.clear();
    return Decode(target.substr(0, question), false, out.path) &&
           (question == std::string_view::npos || ParseQuery(target.substr(question + 1), out.params));
}

// OnRead stores headers under lower-case names, so the name is lowered to match; an absent header
// gives an empty string.
std::string Request::get_header_value(const std::string& name) const {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto it = headers.find(lower);
    return it == headers.end() ? std::string() : it->second;
}

std::string Request::get_param_value(const std::string& name) const {
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

class Session;

struct HttpServer::Impl {
    Impl(Options o, Handler h, Router r)
        : options(o), handler(std::move(h)), router(std::move(r)), acceptor(io), work(net::make_work_guard(io)) {
        // Zero asks for one thread per allowed CPU. Resolved here because both Accept and Run
        // depend on the number.
        if (options.ioThreads == 0) options.ioThreads = AllowedCpus();
    }

    void Accept();
    void OnAccepted(beast::error_code ec, tcp::socket socket);
    // Out of descriptors, or at the connection cap: closes the oldest idle keep-alive
    // connections; returns how many it asked to close.
    std::size_t CloseOldestIdle(std::size_t count);
    // Accepting waits a little, so that a full table of descriptors is not a busy loop.
    void PauseAccepting(const char* reason);
    // An exception becomes a 500 with a fixed text, so its details don't reach the client and it
    // doesn't unwind into the event loop or a pool thread.
    void Handle(const Request& request, Response& response) {
        try {
            handler(request, response);
        } catch (...) {
            response.status = 500;
            response.set_content(ErrorBody("internal", "the server failed to handle the request"), "application/json");
        }
    }

    Options options;
    Handler handler;
    Router router;
    std::atomic<bool> stopping = false;
    // Declared before the event loop: connections still queued in it end when it is destroyed.
    std::mutex mutex;
    std::condition_variable drained;  // notified whenever a connection ends, and at Stop
    // Holds weak pointers because the table must not keep a connection alive; its own pending
    // handlers do that.
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
    std::size_t maxConnections = SIZE_MAX;  // the soft descriptor limit less the reserve

    net::io_context io;
    tcp::acceptor acceptor;
    std::optional<net::steady_timer> acceptPause;
    // One episode of refused accepts, logged when it starts and when it ends.
    bool exhausted = false;
    // Accept, OnAccepted and PauseAccepting follow one another with at most one accept or pause
    // timer pending, so the fields of an episode need no lock.
    std::size_t refused = 0;
    std::chrono::steady_clock::time_point exhaustedSince;
    std::chrono::steady_clock::time_point lastRefused;
    // Keeps io.run from returning while no operation is pending; Run resets it at the end.
    net::executor_work_guard<net::io_context::executor_type> work;
    std::optional<WorkerPool> pool;
    std::optional<WorkerPool> longWaits;
};

// A Session lives as long as a pending handler or task holds its shared pointer; when none does,
// the destructor takes it out of the table.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, HttpServer::Impl& server) : _stream(std::move(socket)), _server(server) {
        beast::error_code ec;
        const auto peer = _stream.socket().remote_endpoint(ec);
        if (!ec) {
            _remoteAddress = peer.address().to_string();
            // An IPv4 peer on an IPv6 socket appears as a v4-mapped address, so that form is
            // unwrapped and tested too. If the peer has already gone, both fields keep their
            // defaults.
            _loopback = peer.address().is_loopback() ||
                        (peer.address().is_v6() && peer.address().to_v6().is_v4_mapped() &&
                         net::ip::make_address_v4(net::ip::v4_mapped, peer.address().to_v6()).is_loopback());
        }
    }

    ~Session() {
        const std::scoped_lock lock(_server.mutex);
        _server.sessions.erase(this);
        _server.drained.notify_all();
    }

    void Start() {
        {
            const std::scoped_lock lock(_server.mutex);
            // Done here and not in the constructor, because weak_from_this needs a shared pointer
            // that already owns the object.
            _server.sessions.emplace(this, weak_from_this());
        }
        net::dispatch(_stream.get_executor(), beast::bind_front_handler(&Session::Read, shared_from_this()));
    }

    // At shutdown: a connection waiting for its next request is closed; one whose request is
    // being handled finishes it first. Out of descriptors, only one that has received no byte
    // of a next request (`idleOnly`) is closed.
    void CloseIfIdle(bool idleOnly = false) {
        // Posted because _reading and the socket belong to the connection's executor, while the
        // callers may be on other threads. The cancelled read completes with an error, and OnRead
        // then closes the connection.
        net::post(_stream.get_executor(), [self = shared_from_this(), idleOnly] {
            if (self->_reading && (!idleOnly || self->_idle)) {
                beast::error_code ignored;
                self->_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
                self->_stream.cancel();
            }
        });
    }

    // Since when the connection has waited for a request with nothing of it received; 0 while
    // a request is arriving or being answered. Any thread.
    std::int64_t IdleSince() const { return _idle ? _idleSince.load() : 0; }

private:
    using Clock = std::chrono::steady_clock;

    void Read() {
        // A connection accepted, or a reply finished, after Stop listed the open sessions closes
        // itself here.
        if (_server.stopping) return Close();
        _reading = true;
        // A Beast parser takes one message, so each request gets a new one. _buffer is kept, as it
        // may already hold the start of the next request.
        _parser.emplace();
        _parser->body_limit(_server.options.maxBodyBytes);
        _parser->header_limit(kMaxHeaderBytes);
        _waitStart = Clock::now();
        _bodyBytes = 0;
        // At least 1, as 0 means "not idle" to IdleSince. It is set before _idle, so a thread that
        // sees the flag also sees the time of this wait.
        _idleSince = std::max<std::int64_t>(1, _waitStart.time_since_epoch().count());
        if (_buffer.size() > 0) return OnFirstBytes({}, 0);  // the next request is here already
        // Idle until its first bytes come: those alone may be closed to make room.
        _idle = true;
        _stream.expires_at(_waitStart + std::chrono::seconds(_server.options.idleSeconds));
        _stream.async_read_some(_buffer.prepare(kFirstRead),
                                beast::bind_front_handler(&Session::OnFirstBytes, shared_from_this()));
    }

    void OnFirstBytes(beast::error_code ec, std::size_t bytes) {
        _idle = false;
        if (ec) return OnRead(ec);
        _buffer.commit(bytes);
        _requestStart = Clock::now();
        _lastProgress = _requestStart;
        ReadSome();
    }

    // Time limits by progress: the wait for a next request (keep-alive), then the line and
    // headers from its first byte, then a body that may arrive slowly so long as it keeps
    // coming (no stall) at no less than the minimum rate.
    void ReadSome() {
        const auto& o = _server.options;
        Clock::time_point deadline;
        if (!_parser->is_header_done()) {
            // Measured from the first byte, so a trickle of header bytes doesn't move the limit.
            deadline = _requestStart + std::chrono::seconds(o.headerSeconds);
        } else {
            // With 10 s of grace and a minimum of 1000 bytes a second, 50000 bytes received put
            // this limit at 10 + 50 = 60 s after the body began; the stall limit may come sooner.
            const auto rateDeadline =
                _bodyStart + std::chrono::seconds(o.bodyGraceSeconds) +
                std::chrono::milliseconds(_bodyBytes * 1000 / std::max<std::size_t>(o.minBodyBytesPerSecond, 1));
            deadline = std::min(_lastProgress + std::chrono::seconds(o.bodyStallSeconds), rateDeadline);
        }
        _stream.expires_at(deadline);
        bhttp::async_read_some(_stream, _buffer, *_parser, beast::bind_front_handler(&Session::OnReadSome, shared_from_this()));
    }

    void OnReadSome(beast::error_code ec, std::size_t bytes) {
        if (!ec) {
            const auto now = Clock::now();
            if (_parser->is_header_done()) {
                // The read that completes the headers starts the body's clock; bytes are counted
                // from the following read on.
                if (_bodyStart == Clock::time_point{}) {
                    _bodyStart = now;
                } else {
                    _bodyBytes += bytes;
                }
            }
            if (bytes > 0) _lastProgress = now;
            if (!_parser->is_done()) return ReadSome();
        }
        // The default value marks "no body yet" for the next request on this connection.
        _bodyStart = {};
        OnRead(ec);
    }

    void OnRead(beast::error_code ec) {
        // From here until the next Read, CloseIfIdle leaves the connection alone, so a request in
        // hand gets its reply.
        _reading = false;
        _idle = false;
        if (ec) {
            if (ec == bhttp::error::body_limit) {
                return Fail(413, "body_too_large", "the request body is larger than the server accepts");
            }
            if (ec == bhttp::error::header_limit) return Fail(431, "headers_too_large", "the request headers are too large");
            // bad_target serves to name the category of HTTP parse errors. end_of_stream is in it
            // too, but means that the peer closed between messages.
            if (ec != bhttp::error::end_of_stream && ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category()) {
                return Fail(400, "bad_request", "the request is not valid HTTP/1.1");
            }
            return Close();  // the peer left, timed out, or we are stopping
        }
        auto& message = _parser->get();
        _version = message.version();
        _keepAlive = message.keep_alive();

        Request request;
        request.method = std::string(message.method_string());
        if (!ParseTarget(std::string_view(message.target().data(), message.target().size()), request)) {
            return Fail(400, "bad_request", "the request target has a bad percent escape");
        }
        for (const auto& field : message) {
            std::string name(field.name_string());
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // A repeated header keeps its last value.
            request.headers[std::move(name)] = std::string(field.value());
        }
        request.body = std::move(message.body());
        request.remoteAddress = _remoteAddress;
        request.loopback = _loopback;

        // An Inline handler holds up the event-loop thread it runs on, so slow work belongs in the
        // other lanes. No read is pending while a request is handled, so a connection has one
        // request in hand at a time and its replies keep their order.
        const Lane lane = _server.router(request);
        if (lane != Lane::Inline) {
            (lane == Lane::Worker ? _server.pool : _server.longWaits)->Post([self = shared_from_this(), request = std::move(request)] {
                Response response;
                self->_server.Handle(request, response);
                Send(self, std::move(response));
            });
            return;
        }
        Response response;
        _server.Handle(request, response);
        if (response.later) return Send(shared_from_this(), std::move(response));
        Write(std::move(response));
    }

    // Writes the reply on the connection's own executor, or hands the sending to a handler
    // that answers later.
    static void Send(const std::shared_ptr<Session>& self, Response response) {
        // The callback may be called from another thread, and its reply may carry a "later" of its
        // own, hence Send again.
        if (auto later = std::move(response.later)) {
            response.later = nullptr;
            later([self](Response reply) { Send(self, std::move(reply)); });
            return;
        }
        net::post(self->_stream.get_executor(), [self, response = std::move(response)]() mutable {
            self->Write(std::move(response));
        });
    }

    void Fail(int status, std::string_view code, std::string_view message) {
        // A request cut off by an error leaves no known start for the next one, so the connection
        // closes after this reply.
        _keepAlive = false;
        Response response;
        response.status = status;
        response.body = ErrorBody(code, message);
        Write(std::move(response));
    }

    void Write(Response response) {
        const bool keepAlive = _keepAlive && !_server.stopping;
        if (response.ready && response.status == 200) {
            // A held reply: its bytes are those of a keep-alive HTTP/1.1 reply, sent as they are.
            if (_version == 11 && keepAlive && response.headers.empty()) {
                // Shares ownership of the bytes until OnWrite, since the write reads from them
                // directly.
                _ready = std::move(response.ready);
                _closeAfterWrite = false;
                _stream.expires_after(kWriteTimeout);
                net::async_write(_stream, net::buffer(_ready->bytes),
                                 beast::bind_front_handler(&Session::OnWrite, shared_from_this()));
                return;
            }
            // A closing or HTTP/1.0 connection, or extra headers, need a different head, so just
            // the body of the held reply is used.
            response.body = std::string(response.ready->Body());
            response.contentType = "application/json";
        }
        // A member, not a local, because async_write refers to it after this method has returned.
        _response = {};
        _response.version(_version);
        _response.result(static_cast<unsigned>(response.status));
        _response.set(bhttp::field::content_type, response.contentType);
        for (const auto& [name, value] : response.headers) _response.set(name, value);
        _response.body() = std::move(response.body);
        _response.keep_alive(keepAlive);
        // Sets Content-Length from the body, so it has to come after the body is assigned.
        _response.prepare_payload();
        _closeAfterWrite = !keepAlive;
        _stream.expires_after(kWriteTimeout);
        bhttp::async_write(_stream, _response, beast::bind_front_handler(&Session::OnWrite, shared_from_this()));
    }

    void OnWrite(beast::error_code ec, std::size_t) {
        _ready.reset();
        if (ec || _closeAfterWrite) return Close();
        Read();
    }

    void Close() {
        beast::error_code ignored;
        _stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        _stream.close();
    }

    beast::tcp_stream _stream;
    HttpServer::Impl& _server;
    beast::flat_buffer _buffer;
    std::optional<bhttp::request_parser<bhttp::string_body>> _parser;
    bhttp::response<bhttp::string_body> _response;
    std::shared_ptr<const ReadyReply> _ready;  // the held reply being written
    bool _closeAfterWrite = false;
    unsigned _version = 11;
    bool _keepAlive = true;
    bool _reading = false;
    std::string _remoteAddress;
    bool _loopback = false;
    std::atomic<bool> _idle = false;
    std::atomic<std::int64_t> _idleSince = 0;  // steady clock ticks
    Clock::time_point _waitStart;
    Clock::time_point _requestStart;
    Clock::time_point _bodyStart;
    Clock::time_point _lastProgress;
    std::size_t _bodyBytes = 0;
};

void HttpServer::Impl::Accept() {
    // With one event-loop thread the connection's handlers run in turn already: a strand
    // would add a lock and a hop to every completion.
    const net::any_io_executor executor =
        options.ioThreads == 1 ? net::any_io_executor(io.get_executor()) : net::any_io_executor(net::make_strand(io));
    acceptor.async_accept(executor,
                          [this](beast::error_code ec, tcp::socket socket) { OnAccepted(ec, std::move(socket)); });
}

void HttpServer::Impl::OnAccepted(beast::error_code ec, tcp::socket socket) {
    if (stopping || !acceptor.is_open()) return;
    if (ec == net::error::no_descriptors || ec == boost::system::errc::too_many_files_open_in_system) {
        // The connection stays queued in the kernel; room is made and the accept tried again.
        CloseOldestIdle(std::max<std::size_t>(1, maxConnections / 64));
        return PauseAccepting("descriptors");
    }
    if (!ec) {
        std::size_t open = 0;
        {
            const std::scoped_lock lock(mutex);
            open = sessions.size();
        }
        // With a cap of 896, a full table asks up to 896 / 64 = 14 idle connections to close. This
        // one is then let in at once, so the count may stand above the cap until they have gone.
        if (open >= maxConnections) {
            // At the cap the reserve is kept: idle connections make room, else this one waits.
            if (CloseOldestIdle(std::max<std::size_t>(1, maxConnections / 64)) == 0) {
                beast::error_code ignored;
                socket.close(ignored);
                return PauseAccepting("connections");
            }
        }
        // The episode ends once accepts have gone through for a second with none refused, so
        // that a server hovering at its limit logs one line, not one per pause.
        if (exhausted && std::chrono::steady_clock::now() - lastRefused >= std::chrono::seconds(1)) {
            // Spans the first refusal to the last, without the quiet second that ended the
            // episode.
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(lastRefused - exhaustedSince);
            spdlog::info("event=accept_resumed refused={} ms={}", refused, ms.count());
            exhausted = false;
        }
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<Session>(std::move(socket), *this)->Start();
    }
    // Accept errors other than a lack of descriptors come straight here, and accepting goes on.
    Accept();
}

std::size_t HttpServer::Impl::CloseOldestIdle(std::size_t count) {
    // Declared outside the lock: letting go of a last reference runs ~Session, which takes the
    // same mutex.
    std::vector<std::pair<std::int64_t, std::shared_ptr<Session>>> idle;
    {
        const std::scoped_lock lock(mutex);
        for (auto& [raw, weak] : sessions) {
            // The raw pointer can be read even if the last reference is gone, because ~Session has
            // to take this mutex before the members are destroyed.
            const std::int64_t since = raw->IdleSince();
            if (since == 0) continue;
            if (auto session = weak.lock()) idle.emplace_back(since, std::move(session));
        }
    }
    count = std::min(count, idle.size());
    std::partial_sort(idle.begin(), idle.begin() + static_cast<std::ptrdiff_t>(count), idle.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
    // A request may have begun to arrive since; CloseIfIdle checks again on the connection's
    // executor, so fewer may close than the count returned.
    for (std::size_t i = 0; i < count; ++i) idle[i].second->CloseIfIdle(true);
    return count;
}

void HttpServer::Impl::PauseAccepting(const char* reason) {
    ++refused;
    lastRefused = std::chrono::steady_clock::now();
    // The first refusal of an episode sets the count to 1 and logs; later ones just add to it.
    if (!exhausted) {
        exhausted = true;
        exhaustedSince = std::chrono::steady_clock::now();
        refused = 1;
        std::size_t open = 0;
        {
            const std::scoped_lock lock(mutex);
            open = sessions.size();
        }
        spdlog::warn("event=accept_paused reason={} connections={} max_connections={}", reason, open, maxConnections);
    }
    acceptPause->expires_after(std::chrono::milliseconds(50));
    // Cancelling the timer, as Stop does, completes the wait with an error, so no new accept is
    // started.
    acceptPause->async_wait([this](beast::error_code ec) {
        if (!ec && !stopping) Accept();
    });
}

// Raises the soft limit to the hard one, which needs no privilege; if that fails, the soft value
// returned is the old one. Run reads the limit for its connection cap, so a raise counts there
// when it is made before Run.
DescriptorLimits RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return {};
    DescriptorLimits out{.before = limit.rlim_cur, .soft = limit.rlim_cur, .hard = limit.rlim_max};
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &limit) == 0) out.soft = limit.rlim_max;
    }
    return out;
}

HttpServer::HttpServer(Options options, Handler handler, Router router)
    : _impl(std::make_unique<Impl>(options, std::move(handler), std::move(router))) {}

HttpServer::~HttpServer() {
    Stop();
}

// Uses the first address the host resolves to. Port 0 lets the kernel choose, and the return value
// is the port really in use.
int HttpServer::Bind(const std::string& host, int port) {
    Impl& impl = *_impl;
    beast::error_code ec;
    tcp::resolver resolver(impl.io);
    const auto endpoints = resolver.resolve(host, std::to_string(port), tcp::resolver::passive, ec);
    if (ec || endpoints.empty()) throw std::runtime_error("cannot resolve " + host + ": " + ec.message());
    const tcp::endpoint endpoint = endpoints.begin()->endpoint();
    impl.acceptor.open(endpoint.protocol(), ec);
    // Lets a restarted server bind while connections of the one before are still in TIME_WAIT.
    if (!ec) impl.acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) impl.acceptor.bind(endpoint, ec);
    if (!ec) impl.acceptor.listen(1024, ec);
    if (ec) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message());
    return impl.acceptor.local_endpoint().port();
}

void HttpServer::Run() {
    Impl& impl = *_impl;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const auto soft = static_cast<std::size_t>(limit.rlim_cur);
        // A soft limit of 1024 reserves 1024 / 8 = 128 and leaves 896 connections. For 65536 the
        // eighth, 8192, is clamped to 1024, which leaves 64512. A limit of 70 reserves 64, and as
        // too little remains the cap is 16.
        const std::size_t reserve =
            impl.options.descriptorReserve > 0 ? impl.options.descriptorReserve : std::clamp<std::size_t>(soft / 8, 64, 1024);
        impl.maxConnections = soft > reserve + 16 ? soft - reserve : 16;
    }
    impl.acceptPause.emplace(impl.io);
    // Both pools must exist before the first accept, because OnRead posts to them.
    impl.pool.emplace(impl.options.workerThreads);
    impl.longWaits.emplace(impl.options.longWaitThreads);
    impl.Accept();
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < impl.options.ioThreads; ++i) {
        threads.emplace_back([&impl] {
            for (;;) {
                try {
                    impl.io.run();
                    return;
                } catch (const std::exception&) {
                    // A handler escaped with an error; the loop carries on with the others.
                }
            }
        });
    }
    {
        std::unique_lock lock(impl.mutex);
        // The calling thread serves no connections itself: it sleeps until Stop, then gives the
        // open ones up to kDrainLimit to finish.
        impl.drained.wait(lock, [&] { return impl.stopping.load(); });
        impl.drained.wait_for(lock, kDrainLimit, [&] { return impl.sessions.empty(); });
    }
    impl.work.reset();
    // Connections still open after the limit are given up. The pools stop after the event-loop
    // threads have ended, so no request is posted to a pool that has finished.
    impl.io.stop();
    for (std::thread& t : threads) t.join();
    impl.pool->Stop();
    impl.longWaits->Stop();
}

void HttpServer::Stop() {
    Impl& impl = *_impl;
    std::vector<std::shared_ptr<Session>> open;
    {
        const std::scoped_lock lock(impl.mutex);
        // Set under the mutex that Run waits with, so the wake-up can't fall between Run's test
        // and its sleep. A second call returns here.
        if (impl.stopping.exchange(true)) return;
        for (auto& [raw, weak] : impl.sessions) {
            if (auto session = weak.lock()) open.push_back(std::move(session));
        }
        impl.drained.notify_all();
    }
    // Closed from the event loop rather than on the caller's thread, as the loop is what uses the
    // acceptor. acceptPause is empty when Run was never called.
    net::post(impl.io, [&impl] {
        beast::error_code ignored;
        impl.acceptor.close(ignored);
        if (impl.acceptPause) impl.acceptPause->cancel();
    });
    for (auto& session : open) session->CloseIfIdle();
}

}  // namespace pt::server::http
