#pragma once
// A message channel to a server: text messages in order, over a WebSocket. The desktop build
// runs libwebsockets on a thread of its own; the browser build uses the page's WebSocket. The
// game polls it once a frame and never waits on it.
#include <memory>
#include <optional>
#include <string>

namespace nk {

class MessageChannel {
public:
    enum class State { Connecting, Open, Closed };
    virtual ~MessageChannel() = default;
    // Queued while connecting; dropped once closed.
    virtual void Send(std::string text) = 0;
    // The next message received, in order.
    [[nodiscard]] virtual std::optional<std::string> Receive() = 0;
    [[nodiscard]] virtual State GetState() const = 0;
    // Why it closed: the server's reason, or what failed ("connection refused", ...).
    [[nodiscard]] virtual std::string CloseReason() const = 0;
    // The server's close code, 0 when the connection failed or was cut without one.
    [[nodiscard]] virtual int CloseCode() const = 0;
    // Closes politely; Receive still returns what arrived before.
    virtual void Close() = 0;
};

// "ws://host:port/path" (or "wss://"); a channel that is Closed at once with a reason when the
// address cannot be used.
[[nodiscard]] std::unique_ptr<MessageChannel> OpenWebSocket(const std::string& url);
// A channel that never opened, closed with this reason.
[[nodiscard]] std::unique_ptr<MessageChannel> ClosedChannel(std::string reason);

// The parts of a WebSocket address; false when it is not one.
struct SocketAddress {
    bool secure = false;
    std::string host;
    int port = 0;
    std::string path = "/";
};
[[nodiscard]] bool ParseSocketAddress(const std::string& url, SocketAddress& out);

}  // namespace nk
