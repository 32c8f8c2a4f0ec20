#pragma once
// The relay's rules, apart from its sockets: rooms of two seats, who may speak in them, and the
// limits that keep one client from hurting another. The relay runs no simulation; it only knows
// rooms and forwards what one seat says to the other, stamped with the sender's seat from its
// own record of the connection, so a client can never speak as the other side.
//
// Messages are JSON objects in text frames, each with an "op":
//   client -> relay   create {hello}          a new room; the creator takes side 0
//                     join {code, hello}      the free seat of a room; side 1
//                     resume {code, token}    the seat this token was given, after a drop
//                     send {data}             forwarded to the other seat
//                     ping {t}                answered with pong {t}
//                     leave                   gives the seat up for good
//   relay -> client   room {code, side, token}, peer {side, hello}, from {side, data},
//                     away {side}, back {side}, gone {side}, pong {t}, redirect {url},
//                     error {reason} (followed by a close with the same reason)
//
// In: opened/received/closed calls from the transport and a clock in seconds.
// State: connections (address, seat, rate bucket, last message), rooms (two seats, each with its
// token, hello and what was said to it while it was away), failed joins per address, and the
// messages held back by the test delay.
// Out: sends and closes through the transport, claims and releases in the room directory.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace relay {

using ConnId = uint64_t;

struct RelayConfig {
    size_t maxFrameBytes = 4096;        // a larger frame closes its connection
    size_t maxRooms = 10000;            // a create past this is refused
    size_t maxConnections = 20000;      // an open past this is closed at once
    double messagesPerSecond = 150;     // sustained rate a connection may send
    double messageBurst = 300;          // and the burst above it
    int joinFailuresAllowed = 10;       // failed joins per address within the window ...
    double joinFailureWindow = 60;      // ... of this many seconds, then joins are refused
    double idleSeconds = 30;            // a connection silent this long is dropped
    double seatGraceSeconds = 10;       // a dropped seat is kept this long for its player
    double lonelyRoomSeconds = 600;     // a room nobody joined is closed after this
    size_t maxHeldBytes = 256 * 1024;   // what is kept for an away seat, or queued to a slow one
    double delayMs = 0, jitterMs = 0;   // test delay of every forwarded message
    std::string publicUrl;              // where other relays send players for this relay's rooms
};

// Where rooms live when several relays share the players. The memory directory of a lone relay
// knows no one else; the Redis one is shared.
class RoomDirectory {
public:
    virtual ~RoomDirectory() = default;
    // Takes the code for this relay; false when any relay holds it already (or the directory
    // cannot be reached: then the room is not made).
    virtual bool Claim(const std::string& code) = 0;
    // The public address of the relay holding the code, if any relay does.
    virtual std::optional<std::string> Holder(const std::string& code) = 0;
    virtual void Release(const std::string& code) = 0;
    // Keeps this relay's codes alive; called now and then.
    virtual void Refresh(const std::vector<std::string>& codes) { (void)codes; }
};

class LocalDirectory final : public RoomDirectory {
public:
    bool Claim(const std::string&) override { return true; }
    std::optional<std::string> Holder(const std::string&) override { return std::nullopt; }
    void Release(const std::string&) override {}
};

class Transport {
public:
    virtual ~Transport() = default;
    virtual void Send(ConnId conn, const std::string& text) = 0;
    // Sends what is queued, then closes with this code and reason.
    virtual void Close(ConnId conn, int code, const std::string& reason) = 0;
    // Bytes queued to the connection and not yet written.
    [[nodiscard]] virtual size_t Queued(ConnId conn) const { (void)conn; return 0; }
};

// Close codes, sent with a reason text.
namespace close_code {
inline constexpr int kNormal = 1000;
inline constexpr int kTooBig = 1009;
inline constexpr int kMalformed = 4000;
inline constexpr int kFull = 4003;
inline constexpr int kUnknownRoom = 4004;
inline constexpr int kIdle = 4008;
inline constexpr int kRoomTaken = 4009;
inline constexpr int kRedirect = 4010;
inline constexpr int kRateLimit = 4029;
inline constexpr int kSlow = 4030;
}  // namespace close_code

// The six-letter room codes: easy to read aloud, so no 0/O and no 1/I.
inline constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr size_t kCodeLength = 6;
// The code as typed (any case, spaces around) in its stored form, or empty when it cannot be one.
[[nodiscard]] std::string NormalCode(std::string_view typed);

struct RelayStats {
    size_t rooms = 0, connections = 0, forwarded = 0, refused = 0;
};

class RelayCore {
public:
    // `random` gives unpredictable 64-bit values (codes and seat tokens come from it).
    RelayCore(RelayConfig config, Transport& transport, RoomDirectory& directory,
              std::function<uint64_t()> random);
    ~RelayCore();

    void Opened(ConnId conn, std::string address, double now);
    void Received(ConnId conn, std::string_view text, bool binary, double now);
    void Closed(ConnId conn, double now);
    // The client closed saying it is going away (a closed tab, a quitting game): its seat is
    // given up at once, as if it had said "leave", instead of being kept for a return.
    void WentAway(ConnId conn, double now);
    // Idle connections, expired seats and rooms, due delayed messages, directory refresh.
    void Tick(double now);
    // Gives every room back to the directory (the relay is stopping).
    void Shutdown();

    [[nodiscard]] RelayStats Stats() const;
    [[nodiscard]] const RelayConfig& Config() const noexcept { return config_; }

private:
    struct Seat {
        ConnId conn = 0;  // 0 while nobody sits or the player is away
        std::string token;
        nlohmann::json hello;
        bool taken = false;     // someone has sat here
        bool gone = false;      // left for good, or did not come back in time
        double awaySince = -1;  // >= 0 while the player is away
        std::deque<std::string> held;  // said to this seat while away
        size_t heldBytes = 0;
    };
    struct Room {
        std::string code;
        Seat seats[2];
        double created = 0;
    };
    struct Conn {
        std::string address;
        std::string room;  // empty until seated
        int side = -1;
        double lastHeard = 0;
        double tokens = 0;
        double refilled = 0;
        bool closing = false;
    };
    struct Delayed {
        double due;
        uint64_t order;
        ConnId to;
        std::string text;
        bool operator>(const Delayed& o) const { return due != o.due ? due > o.due : order > o.order; }
    };
    struct Failures {
        double windowStart = 0;
        int count = 0;
    };

    void handle(ConnId id, Conn& conn, const nlohmann::json& message, double now);
    void create(ConnId id, Conn& conn, const nlohmann::json& message, double now);
    void join(ConnId id, Conn& conn, const nlohmann::json& message, double now);
    void resume(ConnId id, Conn& conn, const nlohmann::json& message, double now);
    void forward(ConnId id, Conn& conn, const nlohmann::json& message, double now);
    void leave(ConnId id, Conn& conn, double now);
    bool joinsBlocked(const std::string& address, double now);
    void failedJoin(ConnId id, const std::string& address, const std::string& code, double now);
    void seat(ConnId id, Conn& conn, Room& room, int side, double now);
    void unseat(Conn& conn, double now, bool forGood);
    void sayToSeat(Room& room, int side, std::string text, double now);
    void deliver(ConnId to, std::string text, double now);
    void refuse(ConnId id, int code, const std::string& reason);
    void closeRoomIfEmpty(const std::string& code);
    std::string newCode();
    std::string newToken();

    RelayConfig config_;
    Transport& transport_;
    RoomDirectory& directory_;
    std::function<uint64_t()> random_;
    std::unordered_map<ConnId, Conn> conns_;
    std::map<std::string, Room> rooms_;
    std::unordered_map<std::string, Failures> failures_;
    std::priority_queue<Delayed, std::vector<Delayed>, std::greater<>> delayed_;
    std::unordered_map<ConnId, double> lastDue_;
    uint64_t delayOrder_ = 0;
    double lastRefresh_ = 0;
    double lastSweep_ = 0;
    uint64_t jitterState_ = 0x9E3779B97F4A7C15ULL;
    RelayStats stats_;
};

}  // namespace relay
