/*
 * Holds one seat in a relay's room over a message channel and queues what the other player sends.
 * The owner calls Pump again and again: it asks for the seat on each new channel, passes replies
 * to handle(), pings, and reconnects with the token the relay gave. Incoming data waits in the
 * inbox until Receive takes it, and PutBack returns what a reader left for the next one. Once the
 * phase is Ended, Pump and Send do nothing.
 */
#include "online/online_link.h"

#include "platform/core/log.h"

namespace nockout {

using nlohmann::json;

const char* PhaseName(OnlineLink::Phase p) noexcept {
    switch (p) {
        case OnlineLink::Phase::Connecting: return "connecting";
        case OnlineLink::Phase::Waiting: return "waiting";
        case OnlineLink::Phase::Paired: return "paired";
        case OnlineLink::Phase::Ended: return "ended";
    }
    return "?";
}

// A missing key, a value of another type or a message that is no object all give the fallback, so
// callers can read a peer's message unchecked.
std::string TextField(const json& m, const char* key, const std::string& fallback) {
    if (!m.is_object()) return fallback;
    auto it = m.find(key);
    return it != m.end() && it->is_string() ? it->get<std::string>() : fallback;
}

long NumberField(const json& m, const char* key, long fallback) {
    if (!m.is_object()) return fallback;
    auto it = m.find(key);
    return it != m.end() && it->is_number_integer() ? it->get<long>() : fallback;
}

bool FlagField(const json& m, const char* key, bool fallback) {
    if (!m.is_object()) return fallback;
    auto it = m.find(key);
    return it != m.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

OnlineLink::OnlineLink(std::string relayUrl, std::string code, json hello, ChannelMaker maker)
    : url_(std::move(relayUrl)), code_(std::move(code)), hello_(std::move(hello)), maker_(std::move(maker)) {
    if (!maker_) maker_ = [](const std::string& url) { return nk::OpenWebSocket(url); };
    connect(url_);
}

// Clearing greeted_ makes the next Pump ask for the seat again once this channel opens, and holds
// back Send until then.
void OnlineLink::connect(const std::string& url) {
    channel_ = maker_(url);
    greeted_ = false;
}

void OnlineLink::end(const std::string& why) {
    if (phase_ == Phase::Ended) return;
    phase_ = Phase::Ended;
    problem_ = why;
    reconnecting_ = false;
    nk::log_warning("online: " + why);
}

// The order matters: messages already received are handled before the channel's state is looked
// at, so a reason or a redirect sent just before a close still counts.
void OnlineLink::Pump(double now) {
    if (phase_ == Phase::Ended || !channel_) return;
    using State = nk::MessageChannel::State;
    if (channel_->GetState() == State::Open && !greeted_) {
        greeted_ = true;
        // A token means the seat was already given, so it is resumed; without one, an empty code
        // creates a room and any other code joins it.
        if (!token_.empty()) channel_->Send(json{{"op", "resume"}, {"code", code_}, {"token", token_}}.dump());
        else if (code_.empty()) channel_->Send(json{{"op", "create"}, {"hello", hello_}}.dump());
        else channel_->Send(json{{"op", "join"}, {"code", code_}, {"hello", hello_}}.dump());
    }
    while (auto text = channel_->Receive()) {
        // With exceptions off, bad JSON gives a discarded value, which is no object and so is
        // skipped below.
        json m = json::parse(*text, nullptr, false);
        if (!m.is_object() || !m.contains("op") || !m["op"].is_string()) continue;
        handle(m, now);
        if (phase_ == Phase::Ended) return;
    }
    if (channel_->GetState() == State::Open) {
        if (lastPing_ < 0 || now - lastPing_ >= 1.0) {
            lastPing_ = now;
            channel_->Send(json{{"op", "ping"}, {"t", now * 1000}}.dump());
        }
        return;
    }
    if (channel_->GetState() != State::Closed) return;
    const int code = channel_->CloseCode();
    const std::string reason = channel_->CloseReason();
    // A refusal is final; a cut connection is tried again with the seat's token.
    if (code >= 4000 || code == 1009) return end(reason.empty() ? "the relay refused the game" : reason);
    // With no token there is no seat to resume, so a failed first connection ends the link at
    // once.
    if (token_.empty()) return end("cannot reach the relay at " + url_ + (reason.empty() ? "" : ": " + reason));
    reconnecting_ = true;
    // Set at the first failure and cleared only by a "room" reply, so the grace period spans all
    // the retries together.
    if (reconnectSince_ < 0) reconnectSince_ = now;
    if (now - reconnectSince_ > kGraceSeconds) return end("lost the connection to the relay");
    if (now >= nextTry_) {
        nextTry_ = now + 0.5;
        connect(url_);
    }
}

void OnlineLink::handle(const json& m, double now) {
    const std::string op = m["op"];
    if (op == "from") {
        if (m.contains("data")) inbox_.push_back(m["data"]);
    } else if (op == "room") {
        code_ = m.value("code", code_);
        side_ = m.value("side", -1);
        token_ = m.value("token", token_);
        // Only the first reply moves the phase: a "room" that answers a resume must not turn
        // Paired back into Waiting.
        if (phase_ == Phase::Connecting) phase_ = Phase::Waiting;
        reconnecting_ = false;
        reconnectSince_ = -1;
    } else if (op == "peer") {
        peerHello_ = m.value("hello", json::object());
        phase_ = Phase::Paired;
        peerAway_ = false;
    } else if (op == "away") {
        peerAway_ = true;
        awaySince_ = now;
    } else if (op == "back") {
        peerAway_ = false;
    } else if (op == "gone") {
        peerGone_ = true;
    } else if (op == "pong") {
        if (m.contains("t") && m["t"].is_number()) {
            const double rtt = now * 1000 - m["t"].get<double>();
            // The first sample is taken whole, later ones are smoothed: 50 ms followed by a round
            // trip of 100 gives 60.
            if (rtt >= 0) pingMs_ = pingMs_ <= 0 ? rtt : pingMs_ * 0.8 + rtt * 0.2;
        }
    } else if (op == "redirect") {
        // The room lives on another relay; the game goes there (a few hops at most).
        if (++redirects_ > 3 || !m.contains("url") || !m["url"].is_string()) return end("the relays sent the game in circles");
        url_ = m["url"].get<std::string>();
        nk::log_info("online: the room is on " + url_);
        connect(url_);
    } else if (op == "error") {
        problem_ = m.value("reason", std::string{});
    }
}

void OnlineLink::Send(const json& data) {
    // Until the seat is asked for on this connection nothing may go ahead of that request; what
    // is dropped here is sent again once the other side says it is missing.
    if (phase_ == Phase::Ended || !channel_ || !greeted_) return;
    channel_->Send(json{{"op", "send"}, {"data", data}}.dump());
}

void OnlineLink::Leave() {
    if (channel_ && phase_ != Phase::Ended) {
        channel_->Send(json{{"op", "leave"}}.dump());
        channel_->Close();
    }
    phase_ = Phase::Ended;
    if (problem_.empty()) problem_ = "left";
}

std::optional<json> OnlineLink::Receive() {
    // Messages are taken by index and the vector is emptied only when all are read, so taking one
    // never shifts the rest.
    if (inboxRead_ >= inbox_.size()) {
        inbox_.clear();
        inboxRead_ = 0;
        return std::nullopt;
    }
    return std::move(inbox_[inboxRead_++]);
}

void OnlineLink::PutBack(std::vector<json> messages) {
    // The messages already taken go first, being moved-from; the returned ones then stand ahead of
    // any unread. Call this after the reading loop, or Receive would hand the same ones out again.
    inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<long>(inboxRead_));
    inboxRead_ = 0;
    inbox_.insert(inbox_.begin(), std::make_move_iterator(messages.begin()), std::make_move_iterator(messages.end()));
}

// Our own outage comes before the other side's; 0 means neither is cut off.
double OnlineLink::OutageSeconds(double now) const {
    if (reconnecting_ && reconnectSince_ >= 0) return now - reconnectSince_;
    if (peerAway_ && awaySince_ >= 0) return now - awaySince_;
    return 0;
}

}  // namespace nockout
