#pragma once
// The HTTP listener: a pool of threads that read requests (GET bodies included), hand them to
// handleRequest and write the answers. The HTTP library stays inside HttpServer.cpp.
#include "core/ServerApp.h"

#include <memory>

namespace orv::server {

class HttpServer
{
public:
    explicit HttpServer(ServerContext& ctx);
    ~HttpServer();

    // Binds the address and port and starts the threads. Error with a clear text when the port is
    // taken or the address cannot be used; nothing else is disturbed then.
    void start();
    // Serves until SIGINT or SIGTERM (or stop()), then closes the listener and joins the threads.
    void waitUntilStopped();
    void stop();
    // Open connections allowed at once (MaxConexoes, or what the open-file limit leaves).
    std::size_t maxConnections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace orv::server
