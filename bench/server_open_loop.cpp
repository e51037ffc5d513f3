// links:
// An open-loop load generator for the server benchmarks: requests leave at a fixed rate whether
// or not earlier ones have been answered, and each latency is counted from the moment its
// request was due, not from when a connection was free to send it. A closed-loop client (wrk)
// waits for a reply before it sends again, so a server that stalls also slows the client and its
// slow replies are counted once instead of for every request that queued behind them.
//
//   bench_server_open_loop --port P --rate R --duration SECONDS --requests FILE
//                          [--host 127.0.0.1] [--connections 64] [--threads 4] [--warmup SECONDS]
//                          [--groups N]
//
// FILE holds one or more raw HTTP/1.1 requests back to back (each with Content-Length when it
// has a body); they are sent in turn, over and over. With --groups N the requests are N equal
// runs (say one user's reads and write each) and connection i sends only run i mod N, so that
// two requests of one run are never in flight at once. Prints one line:
//   rate=R sent=N answered=N failed=N achieved_per_s=X p50_ms= p99_ms= p99.9_ms= max_ms=
// where failed counts non-2xx replies, closed connections and requests still unanswered 5 s
// after the run. Loopback only: the host must be a 127.x address.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string host = "127.0.0.1";
    int port = 0;
    double rate = 0;
    double duration = 10;
    double warmup = 1;
    int connections = 64;
    int threads = 4;
    int groups = 0;
    std::vector<std::string> requests;
};

// Splits a file of back-to-back requests at their ends (headers, then Content-Length bytes).
std::vector<std::string> SplitRequests(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n\r\n", at);
        if (end == std::string::npos) throw std::runtime_error("a request without the blank line after its headers");
        std::size_t length = 0;
        const std::string head = text.substr(at, end - at);
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        const std::size_t cl = lower.find("\r\ncontent-length:");
        if (cl != std::string::npos) length = std::stoul(head.substr(cl + 17));
        out.push_back(text.substr(at, end + 4 + length - at));
        at = end + 4 + length;
        while (at < text.size() && (text[at] == '\r' || text[at] == '\n')) ++at;
    }
    if (out.empty()) throw std::runtime_error("no request in the file");
    return out;
}

struct Connection {
    int fd = -1;
    std::string in;
    std::size_t sent = 0;   // bytes of `out` written
    std::string_view out;   // the request being sent
    std::size_t next = 0;   // with groups: this connection's next request of its run
    Clock::time_point due;  // when the request in flight was due
    bool busy = false;
};

struct Result {
    std::vector<float> latencies_us;  // measured part only
    long sent = 0;
    long answered = 0;
    long failed = 0;
};

int Connect(const Options& o) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(o.port));
    ::inet_pton(AF_INET, o.host.c_str(), &addr.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        throw std::runtime_error("connect failed");
    }
    return fd;
}

// Length of one whole reply at the front of `in` and its status; 0 while incomplete.
std::size_t WholeReply(const std::string& in, int& status) {
    const std::size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    status = in.size() > 12 ? std::atoi(in.c_str() + 9) : 0;
    std::size_t length = 0;
    for (std::size_t line = in.find("\r\n"); line < end; line = in.find("\r\n", line + 2)) {
        if (line + 17 <= end && strncasecmp(in.c_str() + line + 2, "content-length:", 15) == 0) {
            length = std::strtoul(in.c_str() + line + 17, nullptr, 10);
        }
    }
    return in.size() >= end + 4 + length ? end + 4 + length : 0;
}

void RunThread(const Options& o, double rate, int connections, std::size_t firstRequest, std::size_t firstConnection,
               Clock::time_point start, Result& result) {
    const int epoll = ::epoll_create1(0);
    std::vector<Connection> conns(static_cast<std::size_t>(connections));
    std::vector<std::size_t> idle;
    const std::size_t groupSize = o.groups > 0 ? o.requests.size() / static_cast<std::size_t>(o.groups) : 0;
    const auto group = [&](std::size_t i) { return (firstConnection + i) % static_cast<std::size_t>(std::max(o.groups, 1)); };
    for (std::size_t i = 0; i < conns.size(); ++i) {
        conns[i].fd = Connect(o);
        epoll_event ev{.events = EPOLLIN | EPOLLOUT | EPOLLET, .data = {.u64 = i}};
        ::epoll_ctl(epoll, EPOLL_CTL_ADD, conns[i].fd, &ev);
        idle.push_back(i);
    }
    const auto measureFrom = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.warmup));
    const auto stopAt = measureFrom + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.duration));
    const auto interval = std::chrono::duration<double>(1.0 / rate);
    long issued = 0;
    std::size_t next = firstRequest;
    std::deque<Clock::time_point> waiting;  // due requests no connection was free for
    long inFlight = 0;
    result.latencies_us.reserve(static_cast<std::size_t>(rate * (o.duration + 1)));

    const auto reconnect = [&](std::size_t i) {
        ::close(conns[i].fd);
        const std::size_t keep = conns[i].next;
        conns[i] = Connection{};
        conns[i].next = keep;
        conns[i].fd = Connect(o);
        epoll_event ev{.events = EPOLLIN | EPOLLOUT | EPOLLET, .data = {.u64 = i}};
        ::epoll_ctl(epoll, EPOLL_CTL_ADD, conns[i].fd, &ev);
    };
    const auto flush = [&](std::size_t i) {
        Connection& c = conns[i];
        while (c.sent < c.out.size()) {
            const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN) return true;
                return false;
            }
            c.sent += static_cast<std::size_t>(n);
        }
        return true;
    };
    const auto finish = [&](std::size_t i, bool ok) {
        Connection& c = conns[i];
        const auto now = Clock::now();
        if (c.due >= measureFrom && c.due < stopAt) {
            if (ok) {
                ++result.answered;
                result.latencies_us.push_back(std::chrono::duration<float, std::micro>(now - c.due).count());
            } else {
                ++result.failed;
            }
        }
        c.busy = false;
        --inFlight;
    };
    const auto send = [&](std::size_t i, Clock::time_point due) {
        Connection& c = conns[i];
        c.busy = true;
        c.due = due;
        if (groupSize > 0) {
            c.out = o.requests[group(i) * groupSize + c.next];
            c.next = (c.next + 1) % groupSize;
        } else {
            c.out = o.requests[next];
            next = (next + 1) % o.requests.size();
        }
        c.sent = 0;
        ++inFlight;
        if (due >= measureFrom && due < stopAt) ++result.sent;
        if (!flush(i)) {
            finish(i, false);
            reconnect(i);
            idle.push_back(i);
        }
    };

    std::vector<epoll_event> events(256);
    for (;;) {
        const auto now = Clock::now();
        // Every request due by now is sent, or waits for a free connection.
        for (;;) {
            const auto due = start + std::chrono::duration_cast<Clock::duration>(interval * static_cast<double>(issued));
            if (due > now || due >= stopAt) break;
            waiting.push_back(due);
            ++issued;
        }
        while (!waiting.empty() && !idle.empty()) {
            const std::size_t i = idle.back();
            idle.pop_back();
            send(i, waiting.front());
            waiting.pop_front();
        }
        const bool scheduling = now < stopAt;
        if (!scheduling && inFlight == 0 && waiting.empty()) break;
        if (!scheduling && now > stopAt + std::chrono::seconds(5)) {
            for (std::size_t i = 0; i < conns.size(); ++i) {
                if (conns[i].busy) finish(i, false);
            }
            for (const auto due : waiting) {
                if (due >= measureFrom) ++result.failed;
            }
            break;
        }
        const auto nextDue = start + std::chrono::duration_cast<Clock::duration>(interval * static_cast<double>(issued));
        int timeoutMs = 1;
        if (nextDue > now) {
            timeoutMs = static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(nextDue - now).count() / 1000);
        }
        if (!waiting.empty() || !scheduling) timeoutMs = std::min(timeoutMs, 10);
        const int n = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), std::max(timeoutMs, 0));
        for (int e = 0; e < n; ++e) {
            const std::size_t i = events[static_cast<std::size_t>(e)].data.u64;
            Connection& c = conns[i];
            if (c.busy && c.sent < c.out.size() && !flush(i)) {
                finish(i, false);
                reconnect(i);
                idle.push_back(i);
                continue;
            }
            char buffer[65536];
            bool closed = false;
            for (;;) {
                const ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
                if (got > 0) {
                    c.in.append(buffer, static_cast<std::size_t>(got));
                    continue;
                }
                if (got == 0 || errno != EAGAIN) closed = true;
                break;
            }
            int status = 0;
            const std::size_t whole = c.busy ? WholeReply(c.in, status) : 0;
            if (whole > 0) {
                c.in.erase(0, whole);
                finish(i, status >= 200 && status < 300);
                if (!closed) idle.push_back(i);
            }
            if (closed) {
                if (c.busy) finish(i, false);
                reconnect(i);
                idle.push_back(i);
            }
        }
    }
    for (Connection& c : conns) ::close(c.fd);
    ::close(epoll);
}

double At(const std::vector<float>& sorted, double q) {
    if (sorted.empty()) return 0;
    const auto i = std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())));
    return sorted[i] / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        for (int i = 1; i + 1 < argc; i += 2) {
            const std::string arg = argv[i];
            const std::string value = argv[i + 1];
            if (arg == "--host")
                o.host = value;
            else if (arg == "--port")
                o.port = std::stoi(value);
            else if (arg == "--rate")
                o.rate = std::stod(value);
            else if (arg == "--duration")
                o.duration = std::stod(value);
            else if (arg == "--warmup")
                o.warmup = std::stod(value);
            else if (arg == "--connections")
                o.connections = std::stoi(value);
            else if (arg == "--threads")
                o.threads = std::stoi(value);
            else if (arg == "--groups")
                o.groups = std::stoi(value);
            else if (arg == "--requests") {
                std::ifstream in(value, std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                o.requests = SplitRequests(text.str());
            } else {
                throw std::runtime_error("unknown option " + arg);
            }
        }
        if (o.port <= 0 || o.rate <= 0 || o.requests.empty())
            throw std::runtime_error("--port, --rate and --requests are needed");
        if (o.host.rfind("127.", 0) != 0) throw std::runtime_error("loopback only: --host must be a 127.x address");
        if (o.duration <= 0 || o.duration > 600) throw std::runtime_error("--duration: 0 to 600 seconds");
        o.threads = std::clamp(o.threads, 1, 64);
        o.connections = std::clamp(o.connections, o.threads, 4096);
        if (o.groups < 0 || (o.groups > 0 && o.requests.size() % static_cast<std::size_t>(o.groups) != 0)) {
            throw std::runtime_error("--groups must divide the number of requests");
        }
        if (o.groups > o.connections) throw std::runtime_error("--groups: at most one group per connection");
    } catch (const std::exception& e) {
        std::cerr << "bench_server_open_loop: " << e.what() << "\n";
        return 2;
    }

    const auto start = Clock::now() + std::chrono::milliseconds(200);  // every thread connected first
    std::vector<Result> results(static_cast<std::size_t>(o.threads));
    std::vector<std::thread> threads;
    std::atomic<bool> failed = false;
    std::size_t firstConnection = 0;
    for (int t = 0; t < o.threads; ++t) {
        const int connections = o.connections / o.threads + (t < o.connections % o.threads ? 1 : 0);
        threads.emplace_back([&, t, connections, firstConnection] {
            try {
                RunThread(o, o.rate / o.threads, connections, static_cast<std::size_t>(t) % o.requests.size(), firstConnection,
                          start, results[static_cast<std::size_t>(t)]);
            } catch (const std::exception& e) {
                std::cerr << "bench_server_open_loop: " << e.what() << "\n";
                failed = true;
            }
        });
        firstConnection += static_cast<std::size_t>(connections);
    }
    for (std::thread& t : threads) t.join();
    if (failed) return 1;

    Result all;
    for (Result& r : results) {
        all.sent += r.sent;
        all.answered += r.answered;
        all.failed += r.failed;
        all.latencies_us.insert(all.latencies_us.end(), r.latencies_us.begin(), r.latencies_us.end());
    }
    std::sort(all.latencies_us.begin(), all.latencies_us.end());
    std::printf(
        "rate=%.0f sent=%ld answered=%ld failed=%ld achieved_per_s=%.0f p50_ms=%.3f p99_ms=%.3f p99.9_ms=%.3f max_ms=%.3f\n",
        o.rate, all.sent, all.answered, all.failed, static_cast<double>(all.answered) / o.duration, At(all.latencies_us, 0.5),
        At(all.latencies_us, 0.99), At(all.latencies_us, 0.999),
        all.latencies_us.empty() ? 0.0 : all.latencies_us.back() / 1000.0);
    return 0;
}
