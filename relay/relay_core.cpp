/*
 * Holds the rooms, seats and connections of the relay and decides what each client message does.
 * Received checks a message and hands it to `handle`, which picks the operation; whatever is meant
 * for the other player passes through sayToSeat, which delivers it, holds it or drops it. Losing a
 * connection only marks the seat away, so `resume` can take it back with its token until Tick ends
 * the grace period. The transport reports each connection by Opened and later Closed, and calls
 * Tick regularly for delayed messages and timeouts. There is no locking, so calls must not
 * overlap.
 */
#include "relay/relay_core.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace relay {

using nlohmann::json;

// Whitespace is dropped and letters are upper-cased, so a code may be typed in groups or in lower
// case. The result is either a full-length code or empty; a foreign character or a wrong length
// gives empty.
std::string NormalCode(std::string_view typed) {
    std::string code;
    for (char c : typed) {
        if (std::isspace(static_cast<unsigned char>(c)) != 0) continue;
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (kCodeAlphabet.find(c) == std::string_view::npos) return {};
        code += c;
        if (code.size() > kCodeLength) return {};
    }
    return code.size() == kCodeLength ? code : std::string{};
}

RelayCore::RelayCore(RelayConfig config, Transport& transport, RoomDirectory& directory,
                     std::function<uint64_t()> random)
    : config_(std::move(config)), transport_(transport), directory_(directory), random_(std::move(random)) {}

RelayCore::~RelayCore() = default;

void RelayCore::Opened(ConnId id, std::string address, double now) {
    if (conns_.size() >= config_.maxConnections) {
        ++stats_.refused;
        // A refused connection is not stored, so later events with its id find nothing and are
        // ignored.
        transport_.Close(id, close_code::kFull, "relay full");
        return;
    }
    Conn conn;
    conn.address = std::move(address);
    conn.lastHeard = now;
    // A new connection starts with a full bucket and may send a burst straight away.
    conn.tokens = config_.messageBurst;
    conn.refilled = now;
    conns_[id] = std::move(conn);
}

// Sends the reason, then closes; `closing` makes a second refusal do nothing and has further
// messages ignored. The seat is not touched: callers unseat first, or leave it to Closed.
void RelayCore::refuse(ConnId id, int code, const std::string& reason) {
    auto it = conns_.find(id);
    if (it == conns_.end() || it->second.closing) return;
    ++stats_.refused;
    it->second.closing = true;
    transport_.Send(id, json{{"op", "error"}, {"reason", reason}}.dump());
    transport_.Close(id, code, reason);
}

void RelayCore::Received(ConnId id, std::string_view text, bool binary, double now) {
    auto it = conns_.find(id);
    if (it == conns_.end() || it->second.closing) return;
    Conn& conn = it->second;
    conn.lastHeard = now;
    // A token bucket: a steady game sends 60 inputs a second and a few pings; a flood is cut off
    // before it can slow the relay for the other rooms.
    conn.tokens = std::min(config_.messageBurst, conn.tokens + (now - conn.refilled) * config_.messagesPerSecond);
    conn.refilled = now;
    // Each message costs one token. If messagesPerSecond were 100, 0.5 tokens left and 0.004 s
    // gone by would give 0.9 and a refusal; after 0.01 s it is 1.5, so the message passes and
    // leaves 0.5.
    if (conn.tokens < 1) {
        // Not for good: the player may reconnect and resume the seat within the grace period.
        unseat(conn, now, false);
        refuse(id, close_code::kRateLimit, "rate limit");
        return;
    }
    conn.tokens -= 1;
    if (text.size() > config_.maxFrameBytes) {
        unseat(conn, now, false);
        refuse(id, close_code::kTooBig, "message too big");
        return;
    }
    // Parsing without exceptions gives a discarded value for bad text, and a binary frame becomes
    // null. Neither is an object, so both end as malformed.
    json message = binary ? json() : json::parse(text, nullptr, false);
    if (!message.is_object() || !message.contains("op") || !message["op"].is_string()) {
        unseat(conn, now, false);
        refuse(id, close_code::kMalformed, "malformed message");
        return;
    }
    handle(id, conn, message, now);
}

// Relies on Received having checked that `op` is a string. An unknown `op` is treated like
// malformed text.
void RelayCore::handle(ConnId id, Conn& conn, const json& message, double now) {
    const std::string op = message["op"].get<std::string>();
    if (op == "send") return forward(id, conn, message, now);
    if (op == "ping") {
        json pong{{"op", "pong"}};
        if (message.contains("t") && message["t"].is_number()) pong["t"] = message["t"];
        transport_.Send(id, pong.dump());
        return;
    }
    if (op == "create") return create(id, conn, message, now);
    if (op == "join") return join(id, conn, message, now);
    if (op == "resume") return resume(id, conn, message, now);
    if (op == "leave") return leave(id, conn, now);
    unseat(conn, now, false);
    refuse(id, close_code::kMalformed, "malformed message");
}

// A hello is optional, but must be an object if present; create and join store an empty object
// when it is missing.
static bool HelloOk(const json& message) {
    return !message.contains("hello") || message["hello"].is_object();
}

void RelayCore::create(ConnId id, Conn& conn, const json& message, double now) {
    if (!conn.room.empty() || !HelloOk(message)) {
        unseat(conn, now, false);
        return refuse(id, close_code::kMalformed, "malformed message");
    }
    if (rooms_.size() >= config_.maxRooms) return refuse(id, close_code::kFull, "relay full");
    std::string code;
    // The local lookup comes first, so the directory is asked only about codes unused here. Claim
    // also fails when the directory cannot be reached, so the tries are bounded and the player is
    // then refused.
    for (int tries = 0; tries < 16 && code.empty(); ++tries) {
        std::string candidate = newCode();
        if (rooms_.count(candidate) == 0 && directory_.Claim(candidate)) code = candidate;
    }
    if (code.empty()) return refuse(id, close_code::kFull, "no room code free");
    Room& room = rooms_[code];
    room.code = code;
    room.created = now;
    // Set before `seat`, which passes the hello on to the other player. The creator has seat 0,
    // the one who joins seat 1.
    room.seats[0].hello = message.value("hello", json::object());
    seat(id, conn, room, 0, now);
}

// The window starts at an address's first failure and does not slide. With joinFailuresAllowed at
// 5, the sixth attempt after five misses is refused until the window is over, and then counting
// starts afresh.
bool RelayCore::joinsBlocked(const std::string& address, double now) {
    auto it = failures_.find(address);
    if (it == failures_.end()) return false;
    if (now - it->second.windowStart >= config_.joinFailureWindow) {
        failures_.erase(it);
        return false;
    }
    return it->second.count >= config_.joinFailuresAllowed;
}

void RelayCore::failedJoin(ConnId id, const std::string& address, const std::string& code, double now) {
    Failures& f = failures_[address];
    if (f.count == 0 || now - f.windowStart >= config_.joinFailureWindow) f = Failures{now, 0};
    ++f.count;
    // Another relay may hold the code: send the player there instead of refusing.
    if (!code.empty()) {
        // An entry naming this relay is left over from a room no longer here; skipping it avoids
        // sending the player back to the same place.
        if (auto holder = directory_.Holder(code); holder && *holder != config_.publicUrl) {
            // A redirect is no wrong guess, so the failure counted above is taken back.
            --f.count;
            auto it = conns_.find(id);
            // Marked closing directly rather than through `refuse`, so the client gets the
            // redirect instead of an error and the refusal count stays as it is.
            if (it != conns_.end()) it->second.closing = true;
            transport_.Send(id, json{{"op", "redirect"}, {"url", *holder}}.dump());
            transport_.Close(id, close_code::kRedirect, "redirect");
            return;
        }
    }
    refuse(id, close_code::kUnknownRoom, "unknown room");
}

void RelayCore::join(ConnId id, Conn& conn, const json& message, double now) {
    if (!conn.room.empty() || !HelloOk(message) || !message.contains("code") || !message["code"].is_string()) {
        unseat(conn, now, false);
        return refuse(id, close_code::kMalformed, "malformed message");
    }
    if (joinsBlocked(conn.address, now)) return refuse(id, close_code::kRateLimit, "too many join attempts");
    const std::string code = NormalCode(message["code"].get<std::string>());
    auto it = code.empty() ? rooms_.end() : rooms_.find(code);
    if (it == rooms_.end()) return failedJoin(id, conn.address, code, now);
    Room& room = it->second;
    // `taken` stays set when a player is away or gone, so the second seat is given out once in a
    // room's life; coming back goes through `resume`.
    if (room.seats[1].taken) return refuse(id, close_code::kRoomTaken, "room is full");
    room.seats[1].hello = message.value("hello", json::object());
    seat(id, conn, room, 1, now);
}

void RelayCore::resume(ConnId id, Conn& conn, const json& message, double now) {
    if (!conn.room.empty() || !message.contains("code") || !message["code"].is_string() ||
        !message.contains("token") || !message["token"].is_string()) {
        unseat(conn, now, false);
        return refuse(id, close_code::kMalformed, "malformed message");
    }
    if (joinsBlocked(conn.address, now)) return refuse(id, close_code::kRateLimit, "too many join attempts");
    const std::string code = NormalCode(message["code"].get<std::string>());
    const std::string token = message["token"].get<std::string>();
    auto it = code.empty() ? rooms_.end() : rooms_.find(code);
    if (it == rooms_.end()) return failedJoin(id, conn.address, code, now);
    Room& room = it->second;
    for (int side = 0; side < 2; ++side) {
        Seat& s = room.seats[side];
        // A seat left for good cannot be resumed, even with the right token.
        if (!s.taken || s.gone || s.token.empty() || s.token != token) continue;
        if (s.conn != 0 && s.conn != id) {
            // The old socket has not noticed it is dead yet; the player is back on a new one.
            if (auto old = conns_.find(s.conn); old != conns_.end()) {
                // With its room cleared, the old connection's later Closed leaves the seat alone;
                // otherwise it would mark the returned player away.
                old->second.room.clear();
                old->second.side = -1;
                old->second.closing = true;
                transport_.Close(s.conn, close_code::kNormal, "replaced");
            }
            s.conn = 0;
        }
        seat(id, conn, room, side, now);
        return;
    }
    // A wrong token counts as a failed join and gets the same answer as an unknown code. The empty
    // code skips the directory, as the room is held here.
    failedJoin(id, conn.address, std::string{}, now);
}

// Serves first arrivals and returns alike. The player hears about the room, then the other player
// and their state, then the held messages; after that the other side is told.
void RelayCore::seat(ConnId id, Conn& conn, Room& room, int side, double now) {
    Seat& s = room.seats[side];
    // Read before `taken` is set below. A returning player keeps the old token, so the same one
    // works for the next resume.
    const bool returning = s.taken;
    if (!returning) s.token = newToken();
    s.taken = true;
    s.conn = id;
    // -1 means not away; Tick measures the grace period only from values of 0 or more.
    s.awaySince = -1;
    conn.room = room.code;
    conn.side = side;
    transport_.Send(id, json{{"op", "room"}, {"code", room.code}, {"side", side}, {"token", s.token}}.dump());
    Seat& other = room.seats[1 - side];
    if (other.taken) {
        transport_.Send(id, json{{"op", "peer"}, {"side", 1 - side}, {"hello", other.hello}}.dump());
        if (other.gone) transport_.Send(id, json{{"op", "gone"}, {"side", 1 - side}}.dump());
        else if (other.conn == 0) transport_.Send(id, json{{"op", "away"}, {"side", 1 - side}}.dump());
    }
    // What the other side said while this one was away, in order.
    while (!s.held.empty()) {
        deliver(id, std::move(s.held.front()), now);
        s.held.pop_front();
    }
    s.heldBytes = 0;
    if (other.taken && !other.gone) {
        if (returning) sayToSeat(room, 1 - side, json{{"op", "back"}, {"side", side}}.dump(), now);
        else sayToSeat(room, 1 - side, json{{"op", "peer"}, {"side", side}, {"hello", s.hello}}.dump(), now);
    }
}

// Separates a connection from its seat. Away keeps the seat and lets messages collect for a
// return; for good drops them and ends the seat. A second call finds no room and does nothing, so
// Closed can follow any earlier unseat.
void RelayCore::unseat(Conn& conn, double now, bool forGood) {
    if (conn.room.empty()) return;
    auto it = rooms_.find(conn.room);
    const int side = conn.side;
    conn.room.clear();
    conn.side = -1;
    if (it == rooms_.end() || side < 0) return;
    Room& room = it->second;
    Seat& s = room.seats[side];
    s.conn = 0;
    if (forGood) {
        s.gone = true;
        s.held.clear();
        s.heldBytes = 0;
        sayToSeat(room, 1 - side, json{{"op", "gone"}, {"side", side}}.dump(), now);
    } else {
        s.awaySince = now;
        sayToSeat(room, 1 - side, json{{"op", "away"}, {"side", side}}.dump(), now);
    }
    // This may erase the room, so `room` and `s` must not be used after it.
    closeRoomIfEmpty(room.code);
}

void RelayCore::closeRoomIfEmpty(const std::string& code) {
    auto it = rooms_.find(code);
    if (it == rooms_.end()) return;
    const Room& room = it->second;
    for (const Seat& s : room.seats) {
        // An away player still counts as present, so the room outlasts a short disconnect.
        if (s.taken && !s.gone) return;
    }
    // A room whose creator left before anyone joined, or whose both players have gone.
    if (room.seats[0].gone || !room.seats[0].taken) {
        // `code` may refer to the string inside this very room, so it is used before the erase
        // destroys it.
        directory_.Release(code);
        rooms_.erase(it);
    }
}

// A connected seat gets the message now, an away seat has it held, and an empty or abandoned seat
// has it dropped.
void RelayCore::sayToSeat(Room& room, int side, std::string text, double now) {
    Seat& s = room.seats[side];
    if (!s.taken || s.gone) return;
    if (s.conn != 0) return deliver(s.conn, std::move(text), now);
    // Kept for the player's return, within a bound: past it the oldest is dropped and the games
    // notice the gap themselves.
    s.heldBytes += text.size();
    s.held.push_back(std::move(text));
    // If the bound were 100 with messages of 40 and 40 held, adding 30 makes 110, so the first is
    // dropped and 70 remain. A message larger than the bound does not stay either.
    while (s.heldBytes > config_.maxHeldBytes && !s.held.empty()) {
        s.heldBytes -= s.held.front().size();
        s.held.pop_front();
    }
}

void RelayCore::deliver(ConnId to, std::string text, double now) {
    if (transport_.Queued(to) + text.size() > config_.maxHeldBytes) {
        // A reader this far behind is not playing; it would only grow the relay's memory. Its
        // seat is given up when the transport reports the close.
        refuse(to, close_code::kSlow, "too slow");
        return;
    }
    if (config_.delayMs <= 0 && config_.jitterMs <= 0) {
        transport_.Send(to, text);
        return;
    }
    // The test delay keeps each connection's order: a message is never due before the one sent
    // to the same connection ahead of it, as on a real link.
    jitterState_ = jitterState_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift leaves the top 53 bits, which a double holds exactly, so the quotient stays below
    // 1.
    const double unit = static_cast<double>(jitterState_ >> 11) / 9007199254740992.0;  // [0, 1)
    // With delayMs 50 and jitterMs 20, a `unit` of 0.25 gives 50 - 0.5 * 20 = 40 ms. The floor of
    // 0 matters when the jitter is larger than the delay.
    const double ms = std::max(0.0, config_.delayMs + (unit * 2 - 1) * config_.jitterMs);
    double due = now + ms / 1000;
    double& last = lastDue_[to];
    // If the previous message is due at 10.050 and this one came out at 10.040, it is moved to
    // 10.050.
    due = std::max(due, last);
    last = due;
    delayed_.push(Delayed{due, delayOrder_++, to, std::move(text)});
}

void RelayCore::forward(ConnId id, Conn& conn, const json& message, double now) {
    if (conn.room.empty() || !message.contains("data")) {
        unseat(conn, now, false);
        return refuse(id, close_code::kMalformed, "malformed message");
    }
    auto it = rooms_.find(conn.room);
    if (it == rooms_.end()) return;
    // Counts messages accepted for forwarding, including those then held for an away player or
    // dropped.
    ++stats_.forwarded;
    // The side comes from the relay's own record, never from what the client wrote.
    sayToSeat(it->second, 1 - conn.side, json{{"op", "from"}, {"side", conn.side}, {"data", message["data"]}}.dump(), now);
}

// A wanted exit: the seat is given up for good, no error is sent and no refusal counted. The
// connection stays listed until the transport reports Closed.
void RelayCore::leave(ConnId id, Conn& conn, double now) {
    unseat(conn, now, true);
    if (auto it = conns_.find(id); it != conns_.end()) it->second.closing = true;
    transport_.Close(id, close_code::kNormal, "left");
}

// Like `leave`, but without a Close, as the client has already begun closing.
void RelayCore::WentAway(ConnId id, double now) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    unseat(it->second, now, true);
    it->second.closing = true;
}

void RelayCore::Closed(ConnId id, double now) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    // Unseated before the erase, which destroys the connection being passed. After a `leave` the
    // room is already cleared and only the records go.
    unseat(it->second, now, false);
    conns_.erase(it);
    lastDue_.erase(id);
}

void RelayCore::Tick(double now) {
    while (!delayed_.empty() && delayed_.top().due <= now) {
        Delayed d = delayed_.top();
        delayed_.pop();
        // The receiver may have closed while the message waited; it is then dropped.
        if (conns_.count(d.to) != 0) transport_.Send(d.to, d.text);
    }
    if (now - lastSweep_ < 0.25) return;
    lastSweep_ = now;
    // Neither call in this loop erases from conns_, so the iteration stays valid; entries are
    // removed in Closed.
    for (auto& [id, conn] : conns_) {
        if (!conn.closing && now - conn.lastHeard > config_.idleSeconds) {
            unseat(conn, now, false);
            refuse(id, close_code::kIdle, "idle");
        }
    }
    // Expired rooms are collected and erased afterwards, since erasing inside the loop would
    // invalidate its iterator.
    std::vector<std::string> expired;
    for (auto& [code, room] : rooms_) {
        for (int side = 0; side < 2; ++side) {
            Seat& s = room.seats[side];
            if (s.taken && !s.gone && s.conn == 0 && s.awaySince >= 0 &&
                now - s.awaySince > config_.seatGraceSeconds) {
                s.gone = true;
                s.held.clear();
                s.heldBytes = 0;
                sayToSeat(room, 1 - side, json{{"op", "gone"}, {"side", side}}.dump(), now);
            }
        }
        // The time runs from the room's creation, whether or not the creator is connected. Marking
        // seat 0 gone makes the check below expire the room.
        if (!room.seats[1].taken && now - room.created > config_.lonelyRoomSeconds) {
            if (room.seats[0].conn != 0) refuse(room.seats[0].conn, close_code::kIdle, "nobody joined");
            room.seats[0].gone = true;
        }
        bool anyone = false;
        for (const Seat& s : room.seats) anyone = anyone || (s.taken && !s.gone);
        if (!anyone) expired.push_back(code);
    }
    for (const std::string& code : expired) {
        for (Seat& s : rooms_[code].seats) {
            if (s.conn == 0) continue;
            if (auto c = conns_.find(s.conn); c != conns_.end()) {
                // Clears the link to the erased room. Otherwise this connection's later Closed
                // could vacate a seat in a new room that happened to draw the same code.
                c->second.room.clear();
                c->second.side = -1;
            }
        }
        directory_.Release(code);
        rooms_.erase(code);
    }
    for (auto it = failures_.begin(); it != failures_.end();) {
        // erase returns the following entry, which keeps the loop valid while it removes failure
        // windows that have run out.
        it = now - it->second.windowStart >= config_.joinFailureWindow ? failures_.erase(it) : std::next(it);
    }
    if (now - lastRefresh_ >= 60) {
        lastRefresh_ = now;
        std::vector<std::string> codes;
        codes.reserve(rooms_.size());
        for (const auto& [code, room] : rooms_) codes.push_back(code);
        // Renews this relay's claims, so codes in a directory with expiry outlive a long game.
        if (!codes.empty()) directory_.Refresh(codes);
    }
}

// Frees the codes for other relays. With rooms_ empty, Closed calls that follow find no room and
// send nothing.
void RelayCore::Shutdown() {
    for (const auto& [code, room] : rooms_) directory_.Release(code);
    rooms_.clear();
}

// Refused and forwarded add up over the relay's life; rooms and connections are the sizes at this
// moment.
RelayStats RelayCore::Stats() const {
    RelayStats s = stats_;
    s.rooms = rooms_.size();
    s.connections = conns_.size();
    return s;
}

std::string RelayCore::newCode() {
    std::string code;
    uint64_t bits = random_();
    for (size_t i = 0; i < kCodeLength; ++i) {
        // Reads the random number as digits in the alphabet's base, lowest first. With 32
        // characters, 70 gives index 70 % 32 = 6, then 70 / 32 = 2 gives index 2.
        code += kCodeAlphabet[bits % kCodeAlphabet.size()];
        bits /= kCodeAlphabet.size();
    }
    return code;
}

// Two 64-bit draws give 32 hex digits, the lowest four bits of each first: a draw ending in 0x1f
// starts its half with "f1". Holding this token is what lets a player resume a seat.
std::string RelayCore::newToken() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (int part = 0; part < 2; ++part) {
        uint64_t bits = random_();
        for (int i = 0; i < 16; ++i, bits >>= 4) token += kHex[bits & 15];
    }
    return token;
}

}  // namespace relay
