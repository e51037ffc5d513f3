#pragma once

#include <memory>

#include "server/api/options.h"

namespace pt::server {

// The whole backend in one object: storage, services, the weekly job and the HTTP listener.
// Lifecycle: construct (opens the database, seeds the configuration) → Bind → Run (blocks) →
// Stop from another thread (finishes in-flight requests, then the queued writes).
class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the listening socket; returns the bound port (the chosen one when asked for 0).
    int Bind();
    void Run();
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace pt::server
