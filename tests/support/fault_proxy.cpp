/*
 * Accepts HTTP connections on a loopback port, reads one request from each on its own thread, and
 * either forwards it to the upstream port or applies the fault registered for its path. The
 * acceptor thread starts the workers; a worker records its request and picks a fault under the
 * shared mutex, then waits, answers, closes or forwards. Held requests sleep on one condition
 * variable until the release generation moves on or the proxy stops. Destruction ends the acceptor
 * first, then shuts down the sockets still in use, so that blocked workers return and can be
 * joined.
 */
#include "support/fault_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace pt::testing {
namespace {

// send may take only part of the data, so this loops over the rest. MSG_NOSIGNAL turns a peer that
// has gone into a false return, where SIGPIPE would end the test process.
bool SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Reads one request: its head (with the Connection header replaced by "close") and its body.
bool ReadRequest(int fd, std::string& method, std::string& path, std::string& head, std::string& body) {
    std::string data;
    char buffer[8192];
    std::size_t end = std::string::npos;
    // The head can arrive split over several reads, so everything gathered is searched again until
    // the blank line shows up. Without one, reading gives up once more than 1 MiB is held.
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0 || data.size() > (1 << 20)) return false;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string rawHead = data.substr(0, end);
    // Bytes read past the blank line already belong to the body; the last loop fetches only what
    // Content-Length still lacks.
    body = data.substr(end + 4);
    std::size_t contentLength = 0;
    head.clear();
    std::size_t lineStart = 0;
    bool first = true;
    while (lineStart <= rawHead.size()) {
        std::size_t lineEnd = rawHead.find("\r\n", lineStart);
        // The head was cut before the blank line, so its last line has no CRLF and ends with the
        // head. lineStart then lands past the end and stops the loop.
        if (lineEnd == std::string::npos) lineEnd = rawHead.size();
        const std::string line = rawHead.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first) {
            first = false;
            // "GET /v1/config?x=1 HTTP/1.1" gives method GET and path /v1/config; the forwarded
            // head keeps the whole target, query included.
            const auto sp1 = line.find(' ');
            const auto sp2 = line.find(' ', sp1 + 1);
            if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
            method = line.substr(0, sp1);
            const std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
            path = target.substr(0, target.find('?'));
            head += line + "\r\n";
            continue;
        }
        const std::string name = Lower(line.substr(0, line.find(':')));
        if (name == "connection") continue;
        if (name == "content-length") contentLength = std::stoul(line.substr(line.find(':') + 1));
        head += line + "\r\n";
    }
    // Forward relays until the server closes, so a kept-alive upstream connection would leave it
    // waiting after the reply.
    head += "Connection: close\r\n\r\n";
    while (body.size() < contentLength) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        body.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

FaultProxy::FaultProxy(int upstreamPort) : _upstreamPort(upstreamPort) {
    _listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back, so several proxies
    // can run at once.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (_listen < 0 || ::bind(_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_listen, 64) != 0 || ::getsockname(_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("FaultProxy: cannot listen on a loopback port");
    }
    _port = ntohs(address.sin_port);
    _acceptor = std::thread([this] { Accept(); });
}

FaultProxy::~FaultProxy() {
    // Set before the listening socket goes, so that Accept sees it when accept4 fails and returns
    // instead of trying again.
    _stopping = true;
    ::shutdown(_listen, SHUT_RDWR);
    ::close(_listen);
    // Once the acceptor has ended no worker can be added, so the list taken below is complete.
    _acceptor.join();
    std::vector<std::thread> workers;
    {
        const std::scoped_lock lock(_mutex);
        // Only shut down, not closed: that wakes a worker blocked in recv, and the worker still
        // closes its own descriptor.
        for (const int fd : _open) ::shutdown(fd, SHUT_RDWR);
        for (const int fd : _upstreams) ::shutdown(fd, SHUT_RDWR);  // a long poll upstream must not hold us
        ++_releaseGeneration;
        workers = std::move(_workers);
    }
    _released.notify_all();
    // Joined without the lock, since a worker needs _mutex to take its socket out of _open before
    // it ends.
    for (std::thread& t : workers) t.join();
}

void FaultProxy::Set(const std::string& pathPrefix, Fault fault) {
    const std::scoped_lock lock(_mutex);
    _faults[pathPrefix] = std::move(fault);
}

void FaultProxy::Clear() {
    {
        const std::scoped_lock lock(_mutex);
        _faults.clear();
    }
    ReleaseHangs();
}

void FaultProxy::ReleaseHangs() {
    {
        const std::scoped_lock lock(_mutex);
        // A counter rather than a flag: it frees the requests waiting now, while one that arrives
        // later notes the new value and waits in its turn.
        ++_releaseGeneration;
    }
    _released.notify_all();
}

int FaultProxy::Hits(std::string_view pathPrefix, std::string_view method) const {
    const std::scoped_lock lock(_mutex);
    return static_cast<int>(std::count_if(_seen.begin(), _seen.end(), [&](const Request& r) {
        return r.path.rfind(pathPrefix, 0) == 0 && (method.empty() || r.method == method);
    }));
}

void FaultProxy::Accept() {
    while (!_stopping) {
        const int client = ::accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (_stopping) return;
            continue;
        }
        const std::scoped_lock lock(_mutex);
        // Registered before the worker starts, so the erase in Serve cannot come first.
        _open.insert(client);
        _workers.emplace_back([this, client] { Serve(client); });
    }
}

bool FaultProxy::TakeFault(const Request& request, Fault& fault) {
    const std::scoped_lock lock(_mutex);
    // Recorded before any fault applies, so Hits counts a request that is still being held.
    _seen.push_back(request);
    std::map<std::string, Fault>::iterator best = _faults.end();
    for (auto it = _faults.begin(); it != _faults.end(); ++it) {
        // With "/v1" and "/v1/config" both set, /v1/config takes the second; once that one's times
        // reach 0 it no longer matches and "/v1" applies.
        const bool matches = request.path.rfind(it->first, 0) == 0 && it->second.times != 0 &&
                             (it->second.method.empty() || it->second.method == request.method);
        if (matches && (best == _faults.end() || it->first.size() > best->first.size())) best = it;
    }
    if (best == _faults.end()) return false;
    if (best->second.times > 0) --best->second.times;
    fault = best->second;
    return true;
}

void FaultProxy::Serve(int client) {
    std::string method, path, head, body;
    if (ReadRequest(client, method, path, head, body)) {
        Fault fault;
        bool forward = true;
        if (TakeFault({method, path}, fault)) {
            switch (fault.kind) {
                case Kind::Delay: {
                    std::unique_lock lock(_mutex);
                    const std::uint64_t generation = _releaseGeneration;
                    _released.wait_for(lock, std::chrono::milliseconds(fault.delayMs),
                                       [&] { return _releaseGeneration != generation || _stopping; });
                    // A delay that runs out or is released early still forwards; only a stopping
                    // proxy drops the request.
                    forward = !_stopping;
                    break;
                }
                case Kind::Hang: {
                    std::unique_lock lock(_mutex);
                    const std::uint64_t generation = _releaseGeneration;
                    _released.wait(lock, [&] { return _releaseGeneration != generation || _stopping; });
                    forward = false;
                    break;
                }
                case Kind::Drop:
                    forward = false;
                    break;
                case Kind::Status: {
                    const std::string json = R"({"error":{"code":"internal","message":"injected by the test proxy"}})";
                    SendAll(client, "HTTP/1.1 " + std::to_string(fault.status) +
                                        " Injected\r\nContent-Type: application/json\r\nContent-Length: " +
                                        std::to_string(json.size()) + "\r\nConnection: close\r\n\r\n" + json);
                    forward = false;
                    break;
                }
            }
        }
        if (forward) Forward(client, head, body);
    }
    {
        // Erased before the close, because the kernel may give the same number to the next
        // connection.
        const std::scoped_lock lock(_mutex);
        _open.erase(client);
    }
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
}

bool FaultProxy::Forward(int client, const std::string& head, const std::string& body) {
    const int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (upstream >= 0) {
        const std::scoped_lock lock(_mutex);
        // Checked under the lock the destructor takes to shut the upstreams down: either this
        // socket is registered in time for that, or the stop is seen here.
        if (_stopping) {
            ::close(upstream);
            return false;
        }
        _upstreams.insert(upstream);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(_upstreamPort));
    const int one = 1;
    ::setsockopt(upstream, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    bool ok = upstream >= 0 && ::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              SendAll(upstream, head) && SendAll(upstream, body);
    char buffer[16384];
    while (ok) {
        const ssize_t n = ::recv(upstream, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        ok = SendAll(client, std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    if (upstream >= 0) {
        const std::scoped_lock lock(_mutex);
        // Erased and closed under one lock, so the destructor cannot shut down a number that has
        // been reused.
        _upstreams.erase(upstream);
        ::close(upstream);
    }
    return ok;
}

}  // namespace pt::testing
