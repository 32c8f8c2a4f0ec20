#pragma once
// A game's seat in a room of the relay: creating or joining it, learning who the other player is,
// and the messages of the match, carried over a message channel from the platform. A dropped
// connection is taken up again with the seat's token; a relay that does not hold the room sends
// the game to the one that does.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/web_socket.h"

namespace nockout {

class OnlineLink {
public:
    enum class Phase {
        Connecting,  // to the relay, before the room is ours
        Waiting,     // in the room, the other seat empty
        Paired,      // both seats taken
        Ended        // refused, left, or could not reconnect: Problem() says why
    };
    using ChannelMaker = std::function<std::unique_ptr<nk::MessageChannel>(const std::string& url)>;

    // `code` empty creates a room; else joins it. `hello` is what the other player learns of us.
    OnlineLink(std::string relayUrl, std::string code, nlohmann::json hello, ChannelMaker maker = {});

    // Reads what arrived; `now` in real seconds. Call once a frame.
    void Pump(double now);
    void Send(const nlohmann::json& data);
    void Leave();

    [[nodiscard]] Phase GetPhase() const noexcept { return phase_; }
    [[nodiscard]] const std::string& Code() const noexcept { return code_; }
    [[nodiscard]] int Side() const noexcept { return side_; }
    [[nodiscard]] const nlohmann::json& PeerHello() const noexcept { return peerHello_; }
    [[nodiscard]] const std::string& Problem() const noexcept { return problem_; }
    // The round trip to the relay and back in milliseconds (the smoothed figure), 0 before any.
    [[nodiscard]] double PingMs() const noexcept { return pingMs_; }
    // We are between connections, trying to take the seat up again.
    [[nodiscard]] bool Reconnecting() const noexcept { return reconnecting_; }
    // The other player's connection is away (the relay keeps the seat a while).
    [[nodiscard]] bool PeerAway() const noexcept { return peerAway_; }
    // The other player left for good or did not come back in time.
    [[nodiscard]] bool PeerGone() const noexcept { return peerGone_; }
    // The next message of the other player, in order.
    [[nodiscard]] std::optional<nlohmann::json> Receive();
    // Gives messages back, to be received again first (a lobby that only wanted some of them).
    void PutBack(std::vector<nlohmann::json> messages);
    // The seconds we have been reconnecting, or the other player away (0 when neither).
    [[nodiscard]] double OutageSeconds(double now) const;

    // How long a lost connection is tried again before the match is given up.
    static constexpr double kGraceSeconds = 10;

private:
    void connect(const std::string& url);
    void handle(const nlohmann::json& m, double now);
    void end(const std::string& why);

    std::string url_, code_;
    nlohmann::json hello_, peerHello_;
    ChannelMaker maker_;
    std::unique_ptr<nk::MessageChannel> channel_;
    Phase phase_ = Phase::Connecting;
    int side_ = -1;
    std::string token_, problem_;
    double pingMs_ = 0, lastPing_ = -1, reconnectSince_ = -1, nextTry_ = 0, awaySince_ = -1;
    bool reconnecting_ = false, peerAway_ = false, peerGone_ = false, greeted_ = false;
    int redirects_ = 0;
    std::vector<nlohmann::json> inbox_;
    size_t inboxRead_ = 0;
};

[[nodiscard]] const char* PhaseName(OnlineLink::Phase p) noexcept;

// A field of what the other player sent, read without trusting it: the fallback when the message
// is no object, or the field is missing or of another kind.
[[nodiscard]] std::string TextField(const nlohmann::json& m, const char* key, const std::string& fallback = {});
[[nodiscard]] long NumberField(const nlohmann::json& m, const char* key, long fallback);
[[nodiscard]] bool FlagField(const nlohmann::json& m, const char* key, bool fallback);

}  // namespace nockout
