/*
 * Joins libwebsockets to RelayCore: socket events become core calls (Opened, Received, WentAway,
 * Closed), and the core answers through the Transport methods Send, Close and Queued. Those only
 * queue work per peer, and the writeable callback later puts it on the wire. A timer that re-arms
 * itself drives the core's Tick and copies its counters into atomics. The core, the peers and the
 * timer are worked on by the thread inside Run; other threads reach in through the stop flag and
 * those atomics.
 */
#include "relay/lws_relay.h"

#include <libwebsockets.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <unordered_map>

#include "relay/redis_directory.h"

namespace relay {

namespace {
// Seconds on a clock that never steps back, so the core's timeouts hold when the system time is
// changed. Only differences between two values mean something.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// Per-connection memory that libwebsockets allocates, zeroes and passes back as `user`. Id 0
// therefore means not established yet, or already closed.
struct Session {
    ConnId id = 0;
};

struct LwsRelay::Impl final : Transport {
    struct Peer {
        lws* wsi = nullptr;
        std::deque<std::string> out;
        // Bytes waiting in `out`, kept in step with every push and pop; the core reads it through
        // Queued to spot a slow reader.
        size_t queued = 0;
        std::string rx;
        bool closing = false;
        bool tooBig = false;
        int closeCode = 0;
        std::string closeReason;
    };
    struct Timer {
        lws_sorted_usec_list_t sul;  // first, so the callback's pointer is the timer's
        Impl* impl;
    };

    ServerOptions options;
    lws_context* context = nullptr;
    std::unique_ptr<RoomDirectory> directory;
    // Declared after `directory` so that it is destroyed first: the core refers to the directory.
    std::unique_ptr<RelayCore> core;
    std::unordered_map<ConnId, Peer> peers;
    // Starts at 1 because 0 stands for "no connection", here in Session and in the core's seats.
    // Ids are not reused, so a late message cannot reach a newer connection.
    ConnId nextId = 1;
    std::atomic<bool> stop{false};
    Timer timer{};
    // libwebsockets keeps a pointer to this array, so it lives as long as the context. The second
    // entry stays zeroed and ends the list.
    lws_protocols protocols[2]{};
    std::random_device entropy;
    // What Stats() reads from other threads, taken on the service thread at every tick.
    std::atomic<size_t> rooms{0}, connections{0}, forwarded{0}, refused{0};

    // Nothing is written here: the text is queued and a writeable callback requested. Unknown ids
    // and peers already closing are skipped, so nothing is queued behind the last words before a
    // close.
    void Send(ConnId id, const std::string& text) override {
        auto it = peers.find(id);
        if (it == peers.end() || it->second.closing) return;
        it->second.queued += text.size();
        it->second.out.push_back(text);
        lws_callback_on_writable(it->second.wsi);
    }
    // Closing is deferred: messages queued before this call still go out, then the writeable
    // callback sends the code and reason. The first call wins; later ones change nothing.
    void Close(ConnId id, int code, const std::string& reason) override {
        auto it = peers.find(id);
        if (it == peers.end() || it->second.closing) return;
        it->second.closing = true;
        it->second.closeCode = code;
        it->second.closeReason = reason;
        // A peer that does not read its last messages is not waited for long.
        lws_set_timeout(it->second.wsi, PENDING_TIMEOUT_CLOSE_SEND, 3);
        lws_callback_on_writable(it->second.wsi);
    }
    [[nodiscard]] size_t Queued(ConnId id) const override {
        auto it = peers.find(id);
        return it == peers.end() ? 0 : it->second.queued;
    }

    int callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
        auto* session = static_cast<Session*>(user);
        switch (reason) {
        case LWS_CALLBACK_ESTABLISHED: {
            // The peer entry must exist before Opened runs, since the core may refuse the
            // connection at once and Close looks it up.
            session->id = nextId++;
            peers[session->id].wsi = wsi;
            char address[64] = "";
            lws_get_peer_simple(wsi, address, sizeof address);
            core->Opened(session->id, address, Now());
            return 0;
        }
        case LWS_CALLBACK_RECEIVE: {
            auto it = peers.find(session->id);
            if (it == peers.end()) return -1;
            Peer& peer = it->second;
            // Fragments are gathered up to the frame limit; one byte more and the rest is not kept.
            if (!peer.tooBig) {
                if (peer.rx.size() + len > options.config.maxFrameBytes) {
                    peer.tooBig = true;
                    // One byte over the limit is enough for the core's own size check to refuse
                    // the message, so that decision stays there. With a limit of 100, 80 bytes
                    // held and 30 arriving, `rx` becomes 101 spaces and the later pieces are
                    // ignored.
                    peer.rx.assign(options.config.maxFrameBytes + 1, ' ');
                } else {
                    peer.rx.append(static_cast<const char*>(in), len);
                }
            }
            // A message can come as several frames, and a frame in several pieces, so it is
            // complete only when this is the last frame and none of its payload is left to read.
            if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) {
                std::string text;
                // The swap empties `rx` for the next message before the core runs.
                text.swap(peer.rx);
                peer.tooBig = false;
                core->Received(session->id, text, lws_frame_is_binary(wsi) != 0, Now());
            }
            return 0;
        }
        case LWS_CALLBACK_SERVER_WRITEABLE: {
            auto it = peers.find(session->id);
            if (it == peers.end()) return -1;
            Peer& peer = it->second;
            if (!peer.out.empty()) {
                std::string& text = peer.out.front();
                // lws_write puts the frame header in the LWS_PRE bytes ahead of the payload, so
                // the text is copied behind that much room.
                std::vector<unsigned char> buffer(LWS_PRE + text.size());
                std::memcpy(buffer.data() + LWS_PRE, text.data(), text.size());
                const int wrote = lws_write(wsi, buffer.data() + LWS_PRE, text.size(), LWS_WRITE_TEXT);
                // Returning -1 tells libwebsockets to drop the connection; the CLOSED callback
                // then cleans up.
                if (wrote < static_cast<int>(text.size())) return -1;
                // `text` refers to the front of the queue, so its size is taken off before the pop
                // destroys it.
                peer.queued -= text.size();
                peer.out.pop_front();
                // One message is written per callback, so another callback is asked for while
                // messages remain, or to perform a pending close once the queue is empty.
                if (!peer.out.empty() || peer.closing) lws_callback_on_writable(wsi);
                return 0;
            }
            if (peer.closing) {
                lws_close_reason(wsi, static_cast<lws_close_status>(peer.closeCode),
                                 reinterpret_cast<unsigned char*>(peer.closeReason.data()), peer.closeReason.size());
                return -1;
            }
            return 0;
        }
        case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE: {
            // 1001 "going away": a browser tab closing or a game quitting. A socket cut without
            // a close frame is only away and keeps its seat for a while.
            const auto* bytes = static_cast<const unsigned char*>(in);
            // The close code is the first two payload bytes, high byte first: 3 and 233 give 3 *
            // 256 + 233 = 1001. A close frame may have no code, hence the length check.
            if (session->id != 0 && len >= 2 && ((bytes[0] << 8) | bytes[1]) == LWS_CLOSE_STATUS_GOINGAWAY)
                core->WentAway(session->id, Now());
            return 0;
        }
        case LWS_CALLBACK_CLOSED: {
            if (session->id == 0) return 0;
            // The core goes first, while the peer entry still exists. Clearing the id makes a
            // repeated event harmless.
            core->Closed(session->id, Now());
            peers.erase(session->id);
            session->id = 0;
            return 0;
        }
        default:
            return 0;
        }
    }

    static int Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
        auto* impl = static_cast<Impl*>(lws_context_user(lws_get_context(wsi)));
        // libwebsockets already calls back while the context is being created, before the
        // constructor has made the core; such events are ignored.
        if (impl == nullptr || impl->core == nullptr) return 0;
        return impl->callback(wsi, reason, user, in, len);
    }

    // A scheduled entry fires once, so each run books the next. Due messages go out first, then
    // the counters are copied for Stats().
    static void Tick(lws_sorted_usec_list_t* sul) {
        auto* timer = reinterpret_cast<Timer*>(sul);
        Impl* impl = timer->impl;
        impl->core->Tick(Now());
        const RelayStats stats = impl->core->Stats();
        impl->rooms.store(stats.rooms);
        impl->connections.store(stats.connections);
        impl->forwarded.store(stats.forwarded);
        impl->refused.store(stats.refused);
        // Often enough for the test delay's spread; idle sweeps inside run four times a second.
        lws_sul_schedule(impl->context, 0, &impl->timer.sul, Tick, 2 * LWS_US_PER_MS);
    }
};

LwsRelay::LwsRelay(ServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    Impl& impl = *impl_;
    lws_set_log_level(impl.options.verbose ? (LLL_ERR | LLL_WARN | LLL_NOTICE) : LLL_ERR, nullptr);
    impl.protocols[0].name = "nockout";
    impl.protocols[0].callback = Impl::Callback;
    impl.protocols[0].per_session_data_size = sizeof(Session);
    impl.protocols[0].rx_buffer_size = 4096;

    lws_context_creation_info info{};
    info.port = impl.options.port;
    info.iface = impl.options.bind.empty() ? nullptr : impl.options.bind.c_str();
    info.protocols = impl.protocols;
    info.user = &impl;
    info.gid = -1;
    info.uid = -1;
    info.timeout_secs = 10;
    info.options = LWS_SERVER_OPTION_VALIDATE_UTF8;
    // With port 0 the system picks the port here, which is why port_ is read back from the vhost
    // below.
    impl.context = lws_create_context(&info);
    if (impl.context == nullptr) {
        error_ = "cannot listen on " + impl.options.bind + ":" + std::to_string(impl.options.port);
        return;
    }
    lws_vhost* vhost = lws_get_vhost_by_name(impl.context, "default");
    port_ = vhost != nullptr ? lws_get_vhost_listen_port(vhost) : impl.options.port;
    // Has to follow port_, which Url() uses, and precede the directory and the core, which both
    // take the public address.
    if (impl.options.config.publicUrl.empty()) impl.options.config.publicUrl = Url();
    if (impl.options.redisUrl.empty()) {
        impl.directory = std::make_unique<LocalDirectory>();
    } else {
        std::string error;
        impl.directory = ConnectRedisDirectory(impl.options.redisUrl, impl.options.config.publicUrl, error);
        if (!impl.directory) {
            error_ = error;
            // `core` stays null: Run returns at once because Ok() is false, and the destructor
            // still frees the context.
            return;
        }
    }
    impl.core = std::make_unique<RelayCore>(impl.options.config, impl, *impl.directory, [&impl] {
        // random_device yields 32 bits a call, so two draws fill the 64 the core expects.
        return (static_cast<uint64_t>(impl.entropy()) << 32) ^ impl.entropy();
    });
    impl.timer.impl = &impl;
    lws_sul_schedule(impl.context, 0, &impl.timer.sul, Impl::Tick, 2 * LWS_US_PER_MS);
}

LwsRelay::~LwsRelay() {
    // The rooms are released first. Destroying the context closes the remaining sockets, which
    // calls back into the core, so the core must still be alive then; impl_ goes only after this
    // body.
    if (impl_->core) impl_->core->Shutdown();
    if (impl_->context != nullptr) {
        lws_sul_cancel(&impl_->timer.sul);
        lws_context_destroy(impl_->context);
    }
}

std::string LwsRelay::Url() const {
    const std::string host = impl_->options.bind.empty() ? "127.0.0.1" : impl_->options.bind;
    return "ws://" + host + ":" + std::to_string(port_);
}

void LwsRelay::Run() {
    if (!Ok()) return;
    while (!impl_->stop.load()) {
        // Blocks until there is socket or timer work, or until Stop cancels the wait. A negative
        // result ends the loop as well.
        if (lws_service(impl_->context, 0) < 0) break;
    }
}

void LwsRelay::Stop() {
    // The flag is set before the wake-up, so the loop sees it when lws_service returns.
    impl_->stop.store(true);
    if (impl_->context != nullptr) lws_cancel_service(impl_->context);
}

RelayStats LwsRelay::Stats() const {
    return RelayStats{impl_->rooms.load(), impl_->connections.load(), impl_->forwarded.load(), impl_->refused.load()};
}

}  // namespace relay
