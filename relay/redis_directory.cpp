/*
 * Keeps room codes in Redis, each key holding the public address of the relay that claimed it.
 * ConnectRedisDirectory parses the address, connects and hands the connection to a RedisDirectory,
 * which owns it from then on. Its operations go through `command`, which blocks for the reply and
 * tries once more after a lost connection.
 */
#include "relay/redis_directory.h"

#include <hiredis.h>

#include <cstdio>

namespace relay {
namespace {

constexpr int kRoomLifeSeconds = 3600;  // refreshed every minute while the room is held

std::string Key(const std::string& code) { return "nockout:room:" + code; }

class RedisDirectory final : public RoomDirectory {
public:
    RedisDirectory(redisContext* context, std::string publicUrl)
        : context_(context), publicUrl_(std::move(publicUrl)) {}
    ~RedisDirectory() override { redisFree(context_); }

    bool Claim(const std::string& code) override {
        // NX sets the key only if it is absent, so of two relays claiming one code just one gets
        // the status reply. A taken code gives nil, and a failed command gives null or an error;
        // all of these count as not claimed.
        auto* reply = command("SET %s %s NX EX %d", Key(code).c_str(), publicUrl_.c_str(), kRoomLifeSeconds);
        const bool ok = reply != nullptr && reply->type == REDIS_REPLY_STATUS;
        free(reply);
        return ok;
    }

    std::optional<std::string> Holder(const std::string& code) override {
        auto* reply = command("GET %s", Key(code).c_str());
        std::optional<std::string> holder;
        // A missing key answers with nil, so an unknown code and an unreachable Redis both come
        // back empty.
        if (reply != nullptr && reply->type == REDIS_REPLY_STRING) holder.emplace(reply->str, reply->len);
        free(reply);
        return holder;
    }

    void Release(const std::string& code) override {
        // Only this relay's own claim is removed; a code taken since by another stays.
        free(command("EVAL %s 1 %s %s",
                     "if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end return 0",
                     Key(code).c_str(), publicUrl_.c_str()));
    }

    void Refresh(const std::vector<std::string>& codes) override {
        for (const std::string& code : codes) free(command("EXPIRE %s %d", Key(code).c_str(), kRoomLifeSeconds));
    }

private:
    // Accepts null, so a failed command's result can be passed straight in.
    static void free(redisReply* reply) {
        if (reply != nullptr) freeReplyObject(reply);
    }
    // The reply belongs to the caller, who must free it; null means that the retry failed as well.
    // Arguments go on to a C variadic function, so pass C strings and integers, not std::string.
    template <typename... Args>
    redisReply* command(const char* format, Args... args) {
        // hiredis does not reuse a context once it has an error, so it has to reconnect before the
        // next command.
        if (context_->err != 0 && !reconnect()) return nullptr;
        auto* reply = static_cast<redisReply*>(redisCommand(context_, format, args...));
        if (reply == nullptr) {
            std::fprintf(stderr, "relay: room directory: %s\n", context_->errstr);
            if (reconnect()) reply = static_cast<redisReply*>(redisCommand(context_, format, args...));
        }
        return reply;
    }
    bool reconnect() { return redisReconnect(context_) == REDIS_OK; }

    redisContext* context_;
    std::string publicUrl_;
};

}  // namespace

std::unique_ptr<RoomDirectory> ConnectRedisDirectory(const std::string& url, const std::string& publicUrl,
                                                     std::string& error) {
    std::string rest = url;
    if (rest.rfind("redis://", 0) == 0) rest = rest.substr(8);
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    std::string host = rest;
    int port = 6379;
    if (auto colon = rest.rfind(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        try {
            port = std::stoi(rest.substr(colon + 1));
        } catch (...) {
            // An unreadable port becomes -1, which the range check below reports like any other
            // bad address.
            port = -1;
        }
    }
    if (host.empty() || port <= 0 || port > 65535) {
        error = "not a Redis address: " + url;
        return nullptr;
    }
    const timeval timeout{1, 0};
    redisContext* context = redisConnectWithTimeout(host.c_str(), port, timeout);
    if (context == nullptr || context->err != 0) {
        error = "cannot reach Redis at " + url + (context != nullptr ? std::string(": ") + context->errstr : "");
        // A failed connect can still return a context, which carries the error text and has to be
        // freed after that text is copied.
        if (context != nullptr) redisFree(context);
        return nullptr;
    }
    // The one-second limit now covers each command too, which bounds how long a silent Redis can
    // hold up the calling thread.
    redisSetTimeout(context, timeout);
    return std::make_unique<RedisDirectory>(context, publicUrl);
}

}  // namespace relay
