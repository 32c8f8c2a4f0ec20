// The browser's WebSocket behind the same message channel: the page's socket calls back on the
// main thread between frames, so the queues need no lock.
#ifdef __EMSCRIPTEN__
#include <emscripten/websocket.h>

#include <deque>

#include "platform/net/web_socket.h"

namespace nk {
namespace {

// Wraps one browser socket handle and turns its events into state that the game polls. The
// constructor creates the socket and registers the static callbacks, which get the object back
// through their user pointer and update the state, reason, code and incoming queue. Text sent
// before the open event waits in out_ and is flushed by OnOpen; later text goes straight to the
// socket. Receive drains in_ whatever the state, so messages that came before a close can still be
// read.
class BrowserChannel final : public MessageChannel {
public:
    explicit BrowserChannel(const std::string& url) {
        EmscriptenWebSocketCreateAttributes attributes;
        emscripten_websocket_init_create_attributes(&attributes);
        attributes.url = url.c_str();
        attributes.protocols = "nockout";
        attributes.createOnMainThread = EM_TRUE;
        socket_ = emscripten_websocket_new(&attributes);
        // Zero or a negative result means no socket was made. Resetting socket_ to 0 makes Close
        // and the destructor skip the browser calls.
        if (socket_ <= 0) {
            state_ = State::Closed;
            reason_ = "this browser cannot open a WebSocket";
            socket_ = 0;
            return;
        }
        // Registering after creation misses nothing: the browser delivers events once this code
        // has returned to its event loop.
        emscripten_websocket_set_onopen_callback(socket_, this, &BrowserChannel::OnOpen);
        emscripten_websocket_set_onmessage_callback(socket_, this, &BrowserChannel::OnMessage);
        emscripten_websocket_set_onclose_callback(socket_, this, &BrowserChannel::OnClose);
        emscripten_websocket_set_onerror_callback(socket_, this, &BrowserChannel::OnError);
    }
    ~BrowserChannel() override {
        // The callbacks hold a raw pointer to this object, so the handle must not outlive it.
        if (socket_ != 0) {
            emscripten_websocket_close(socket_, 1000, "");
            emscripten_websocket_delete(socket_);
        }
    }

    void Send(std::string text) override {
        if (state_ == State::Closed) return;
        if (state_ == State::Connecting) {
            out_.push_back(std::move(text));
            return;
        }
        emscripten_websocket_send_utf8_text(socket_, text.c_str());
    }
    std::optional<std::string> Receive() override {
        if (in_.empty()) return std::nullopt;
        std::string text = std::move(in_.front());
        in_.pop_front();
        return text;
    }
    State GetState() const override { return state_; }
    std::string CloseReason() const override { return reason_; }
    int CloseCode() const override { return code_; }
    void Close() override {
        if (socket_ != 0 && state_ != State::Closed) emscripten_websocket_close(socket_, 1000, "");
        // Set at once, without waiting for OnClose, so a Send right after this is dropped.
        state_ = State::Closed;
        if (reason_.empty()) reason_ = "closed";
    }

private:
    static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* user) {
        auto* self = static_cast<BrowserChannel*>(user);
        self->state_ = State::Open;
        // Oldest first, which keeps the order of the Send calls.
        for (const std::string& text : self->out_) emscripten_websocket_send_utf8_text(self->socket_, text.c_str());
        self->out_.clear();
        return EM_TRUE;
    }
    static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
        auto* self = static_cast<BrowserChannel*>(user);
        if (!e->isText) return EM_TRUE;  // the relay speaks text only
        size_t n = e->numBytes;
        if (n > 0 && e->data[n - 1] == 0) --n;  // a text frame arrives with its terminating zero
        self->in_.emplace_back(reinterpret_cast<const char*>(e->data), n);
        return EM_TRUE;
    }
    static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* e, void* user) {
        auto* self = static_cast<BrowserChannel*>(user);
        self->state_ = State::Closed;
        // 1005 (no code given) and 1006 (cut off) are made up by the browser, not sent by the
        // server, so both become 0; a code such as 1000 passes through.
        self->code_ = e->code == 1005 || e->code == 1006 ? 0 : e->code;
        // An earlier reason from OnError or Close wins over the event's.
        if (self->reason_.empty()) self->reason_ = e->reason[0] != 0 ? e->reason : "connection closed";
        return EM_TRUE;
    }
    static EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void* user) {
        auto* self = static_cast<BrowserChannel*>(user);
        // The state stays as it is here; the close event that follows an error changes it.
        if (self->state_ == State::Connecting) self->reason_ = "cannot reach the relay";
        return EM_TRUE;
    }

    EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
    State state_ = State::Connecting;
    std::deque<std::string> out_, in_;
    std::string reason_;
    int code_ = 0;
};

}  // namespace

std::unique_ptr<MessageChannel> OpenWebSocket(const std::string& url) {
    SocketAddress address;
    // The parsed parts are discarded, as the browser takes the whole address.
    if (!ParseSocketAddress(url, address)) return ClosedChannel("not a WebSocket address: " + url);
    return std::make_unique<BrowserChannel>(url);
}

}  // namespace nk
#endif
