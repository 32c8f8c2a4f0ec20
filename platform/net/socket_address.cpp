#include "platform/net/web_socket.h"

#include <charconv>

namespace nk {

namespace {
class NeverOpened final : public MessageChannel {
public:
    explicit NeverOpened(std::string reason) : reason_(std::move(reason)) {}
    void Send(std::string) override {}
    std::optional<std::string> Receive() override { return std::nullopt; }
    State GetState() const override { return State::Closed; }
    std::string CloseReason() const override { return reason_; }
    int CloseCode() const override { return 0; }
    void Close() override {}

private:
    std::string reason_;
};
}  // namespace

std::unique_ptr<MessageChannel> ClosedChannel(std::string reason) {
    return std::make_unique<NeverOpened>(std::move(reason));
}

bool ParseSocketAddress(const std::string& url, SocketAddress& out) {
    SocketAddress a;
    std::string rest;
    if (url.rfind("ws://", 0) == 0) {
        rest = url.substr(5);
    } else if (url.rfind("wss://", 0) == 0) {
        a.secure = true;
        rest = url.substr(6);
    } else {
        return false;
    }
    const size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos) a.path = rest.substr(slash);
    a.port = a.secure ? 443 : 80;
    if (!authority.empty() && authority.front() == '[') {  // [::1]:port
        const size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        a.host = authority.substr(1, close - 1);
        authority = authority.substr(close + 1);
        if (!authority.empty() && authority.front() != ':') return false;
    } else {
        const size_t colon = authority.rfind(':');
        a.host = authority.substr(0, colon);
        // Keeps the colon, as the bracketed branch does, so both leave either nothing or ":port"
        // for the check below.
        authority = colon == std::string::npos ? std::string{} : authority.substr(colon);
    }
    if (!authority.empty()) {
        const std::string digits = authority.substr(1);
        int port = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // The whole text must be a number: "80x" stops before the x and is refused, as is a colon
        // with nothing after it.
        if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || port <= 0 || port > 65535)
            return false;
        a.port = port;
    }
    if (a.host.empty()) return false;
    for (char c : a.host + a.path) {
        // The cast keeps bytes above 0x7f from comparing as negative where char is signed; they
        // are accepted.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    }
    // Written only on success, so a refused address leaves the caller's value untouched.
    out = a;
    return true;
}

}  // namespace nk
