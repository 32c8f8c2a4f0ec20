#pragma once
// The relay on libwebsockets: one WebSocket port, one service thread, the rules in RelayCore.
#include <atomic>
#include <memory>
#include <string>

#include "relay/relay_core.h"

namespace relay {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    int port = 7878;  // 0 takes a free port; Port() tells which
    RelayConfig config;
    std::string redisUrl;  // empty: rooms live in this relay's memory only
    bool verbose = false;
};

class LwsRelay {
public:
    // Opens the port (and the directory); Error() says why when it could not.
    explicit LwsRelay(ServerOptions options);
    ~LwsRelay();
    LwsRelay(const LwsRelay&) = delete;
    LwsRelay& operator=(const LwsRelay&) = delete;

    [[nodiscard]] bool Ok() const noexcept { return error_.empty(); }
    [[nodiscard]] const std::string& Error() const noexcept { return error_; }
    [[nodiscard]] int Port() const noexcept { return port_; }
    [[nodiscard]] std::string Url() const;
    // Serves until Stop is called (from any thread or a signal handler).
    void Run();
    void Stop();
    // Safe from any thread; at most a few milliseconds old.
    [[nodiscard]] RelayStats Stats() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::string error_;
    int port_ = 0;
};

}  // namespace relay
