// The desktop's WebSocket: libwebsockets serviced on a thread of the channel's own; the game's
// thread only touches the queues behind a lock and wakes the service thread to write.
#ifndef __EMSCRIPTEN__
#include <libwebsockets.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/net/web_socket.h"

namespace nk {
namespace {

// One connection with its own lws context and service thread. Send and Close leave work behind and
// wake that thread, which does the reading and writing in callback; Receive takes finished
// messages from in_. The mutex guards the two queues, the state, the reason and the code. rx_ is
// touched by the service thread alone and needs no lock.
class LwsChannel final : public MessageChannel {
public:
    explicit LwsChannel(const SocketAddress& address) : address_(address) {
        // The second entry of protocols_ stays zeroed and marks the end of the list for lws.
        protocols_[0].name = "nockout";
        protocols_[0].callback = &LwsChannel::Callback;
        protocols_[0].rx_buffer_size = 4096;
        lws_set_log_level(LLL_ERR, nullptr);
        lws_context_creation_info info{};
        info.port = CONTEXT_PORT_NO_LISTEN;
        info.protocols = protocols_;
        // Callback is a static function and gets the channel back from this pointer.
        info.user = this;
        info.gid = -1;
        info.uid = -1;
        if (address_.secure) info.options |= LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
        context_ = lws_create_context(&info);
        if (context_ == nullptr) {
            // No thread is started in this case, and the null context_ is why the other methods
            // test it before waking the service.
            fail("cannot start the network");
            return;
        }
        thread_ = std::thread([this] { service(); });
    }

    ~LwsChannel() override {
        // A channel closed just before it goes (the game quitting after saying it leaves) gets a
        // moment to write what it still holds and its close.
        if (closeAsked_.load() && context_ != nullptr && thread_.joinable()) {
            // At most 40 rounds of 5 ms, about 200 ms, and less once the state turns Closed.
            for (int i = 0; i < 40 && GetState() != State::Closed; ++i) {
                lws_cancel_service(context_);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        // The order matters: set the flag, wake the service so that it sees it, join, and only
        // then destroy the context the thread was using.
        stop_.store(true);
        if (context_ != nullptr) lws_cancel_service(context_);
        if (thread_.joinable()) thread_.join();
        if (context_ != nullptr) lws_context_destroy(context_);
    }

    void Send(std::string text) override {
        {
            std::lock_guard lock(mutex_);
            // Text sent while still connecting is queued and goes out once the connection opens;
            // after the close it is dropped.
            if (state_ == State::Closed) return;
            out_.push_back(std::move(text));
        }
        // lws_cancel_service may be called from another thread. It raises
        // LWS_CALLBACK_EVENT_WAIT_CANCELLED on the service thread, which then asks for a writable
        // callback.
        if (context_ != nullptr) lws_cancel_service(context_);
    }

    std::optional<std::string> Receive() override {
        std::lock_guard lock(mutex_);
        if (in_.empty()) return std::nullopt;
        std::string text = std::move(in_.front());
        in_.pop_front();
        return text;
    }

    State GetState() const override {
        std::lock_guard lock(mutex_);
        return state_;
    }
    std::string CloseReason() const override {
        std::lock_guard lock(mutex_);
        return reason_;
    }
    int CloseCode() const override {
        std::lock_guard lock(mutex_);
        return code_;
    }

    void Close() override {
        // Only a request: the state becomes Closed later, on the service thread, after the queued
        // messages have been written.
        closeAsked_.store(true);
        if (context_ != nullptr) lws_cancel_service(context_);
    }

private:
    void service() {
        lws_client_connect_info ci{};
        ci.context = context_;
        ci.address = address_.host.c_str();
        ci.port = address_.port;
        ci.path = address_.path.c_str();
        ci.host = address_.host.c_str();
        ci.origin = address_.host.c_str();
        ci.protocol = "nockout";
        ci.ssl_connection = address_.secure ? LCCSCF_USE_SSL : 0;
        // lws fills this in early, so wsi_ is known to callbacks that run before the connect call
        // returns.
        ci.pwsi = &wsi_;
        if (lws_client_connect_via_info(&ci) == nullptr) {
            // If the connection error callback has already run, its more exact reason stands and
            // this call changes nothing.
            fail("cannot connect to " + address_.host);
            return;
        }
        while (!stop_.load()) {
            if (lws_service(context_, 0) < 0) break;
            // Closed alone is not enough: after our own close wsi_ stays set until lws reports the
            // end, and the loop has to go on serving it until then.
            if (GetState() == State::Closed && wsi_ == nullptr) break;
        }
    }

    // Moves the channel to Closed once; later calls do nothing. It takes the mutex itself, so the
    // caller must not hold it. A reason already stored by the peer's close is kept, unsent
    // messages are dropped, and received ones can still be read.
    void fail(const std::string& why) {
        std::lock_guard lock(mutex_);
        if (state_ == State::Closed) return;
        state_ = State::Closed;
        if (reason_.empty()) reason_ = why;
        out_.clear();
    }

    int callback(lws* wsi, lws_callback_reasons reason, void* in, size_t len) {
        switch (reason) {
        case LWS_CALLBACK_CLIENT_ESTABLISHED: {
            std::lock_guard lock(mutex_);
            state_ = State::Open;
            // Messages queued during connecting need this request to start the writing.
            if (!out_.empty()) lws_callback_on_writable(wsi);
            return 0;
        }
        case LWS_CALLBACK_CLIENT_RECEIVE:
            rx_.append(static_cast<const char*>(in), len);
            // A message may come in pieces, for example 10000 bytes as 4096, 4096 and 1808; it is
            // queued only when the last fragment has no payload left.
            if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) {
                std::lock_guard lock(mutex_);
                in_.push_back(std::move(rx_));
                rx_.clear();
            }
            return 0;
        case LWS_CALLBACK_CLIENT_WRITEABLE: {
            std::string text;
            bool more = false;
            bool closeNow = false;
            {
                std::lock_guard lock(mutex_);
                // What was sent before the close goes out first.
                closeNow = out_.empty() && closeAsked_.load();
                // A wake-up can find nothing to write, since every cancelled wait asks for this
                // callback.
                if (out_.empty() && !closeNow) return 0;
            }
            if (closeNow) {
                lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
                // Called with the lock released, because fail takes it again. Returning -1 then
                // tells lws to close the connection with the reason set above.
                fail("closed");
                return -1;
            }
            {
                std::lock_guard lock(mutex_);
                // The queue cannot have emptied since the check: only this thread removes
                // messages, and Send only adds them.
                text = std::move(out_.front());
                out_.pop_front();
                more = !out_.empty();
            }
            // lws_write puts the frame header in the LWS_PRE bytes in front of the text, so that
            // room must belong to the buffer.
            std::vector<unsigned char> buffer(LWS_PRE + text.size());
            std::memcpy(buffer.data() + LWS_PRE, text.data(), text.size());
            if (lws_write(wsi, buffer.data() + LWS_PRE, text.size(), LWS_WRITE_TEXT) < static_cast<int>(text.size()))
                return -1;
            // Each callback writes one message, so the next one, or the pending close, needs
            // another request.
            if (more || closeAsked_.load()) lws_callback_on_writable(wsi);
            return 0;
        }
        case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
            if (wsi_ != nullptr) lws_callback_on_writable(wsi_);
            return 0;
        case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
            if (len >= 2) {
                const auto* bytes = static_cast<const unsigned char*>(in);
                std::lock_guard lock(mutex_);
                // The payload starts with the close code, high byte first: 0x03 0xE8 gives 3 * 256
                // + 232 = 1000. The remaining bytes are the reason text.
                code_ = (bytes[0] << 8) | bytes[1];
                reason_.assign(reinterpret_cast<const char*>(bytes) + 2, len - 2);
            }
            return 0;
        case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
            fail(in != nullptr ? std::string(static_cast<const char*>(in)) : std::string("connection failed"));
            wsi_ = nullptr;
            return 0;
        case LWS_CALLBACK_CLIENT_CLOSED:
            fail("connection closed");
            // The connection is gone, so no further writable callback may be asked for on it; this
            // also lets the service loop end.
            wsi_ = nullptr;
            return 0;
        default:
            return 0;
        }
    }

    static int Callback(lws* wsi, lws_callback_reasons reason, void*, void* in, size_t len) {
        auto* self = static_cast<LwsChannel*>(lws_context_user(lws_get_context(wsi)));
        return self == nullptr ? 0 : self->callback(wsi, reason, in, len);
    }

    SocketAddress address_;
    lws_protocols protocols_[2]{};
    lws_context* context_ = nullptr;
    lws* wsi_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> closeAsked_{false};
    mutable std::mutex mutex_;
    std::deque<std::string> out_, in_;
    std::string rx_;
    State state_ = State::Connecting;
    std::string reason_;
    int code_ = 0;
};

}  // namespace

// Returns before the connection is made. A refused address or a later failure shows up as
// State::Closed with a CloseReason, not as a null pointer.
std::unique_ptr<MessageChannel> OpenWebSocket(const std::string& url) {
    SocketAddress address;
    if (!ParseSocketAddress(url, address)) return ClosedChannel("not a WebSocket address: " + url);
    return std::make_unique<LwsChannel>(address);
}

}  // namespace nk
#endif
