#include <csignal>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <thread>

#include <spdlog/spdlog.h>

#include "common/build_info.h"
#include "server/api/http_server.h"
#include "server/api/server.h"

// Entry point: options, then the server; SIGINT or SIGTERM stops it gracefully.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--version") {
            std::fputs(pt::common::VersionLine("pockettrio-server").c_str(), stdout);
            return 0;
        }
    }
    std::string error;
    bool help = false;
    const auto options = pt::server::ParseOptions(argc, argv, error, help);
    if (!options) {
        if (help) {
            std::fputs(pt::server::UsageText(), stdout);
            return 0;
        }
        std::fprintf(stderr, "pockettrio-server: %s\n%s", error.c_str(), pt::server::UsageText());
        return 2;
    }
    spdlog::set_pattern("%Y-%m-%dT%H:%M:%S.%eZ level=%l %v", spdlog::pattern_time_type::utc);

    // Block the stop signals in every thread; one thread waits for them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // Before the database opens its connections: each takes a descriptor too.
    const auto descriptors = pt::server::http::RaiseDescriptorLimit();
    spdlog::info("event=descriptor_limit soft={} hard={} started_with={}", descriptors.soft, descriptors.hard,
                 descriptors.before);
    try {
        pt::server::Server server(*options);
        const int port = server.Bind();
        if (!options->portFile.empty()) {
            std::ofstream(options->portFile) << port << "\n";
        }
        spdlog::info("event=listening host={} port={} db=\"{}\" admin={}", options->host, port, options->dbPath,
                     options->adminKey.empty() ? "disabled" : "enabled");
        std::thread waiter([&] {
            int received = 0;
            sigwait(&signals, &received);
            spdlog::info("event=stopping signal={}", received);
            server.Stop();
        });
        server.Run();
        // Run returned on its own only if the listener failed; wake the waiter so it can end.
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
        spdlog::info("event=stopped");
    } catch (const std::exception& e) {
        spdlog::error("event=fatal error=\"{}\"", e.what());
        return 1;
    }
    return 0;
}
