// The relay under load on loopback: rooms of two clients, each sending 60 input messages a second,
// timed from the sender's send to the peer's receipt. The floor is a bare libwebsockets echo server
// carrying the same traffic (each message back to its sender), run the same way in a process of its
// own. Prints the latency percentiles of both, the relay's CPU and memory per room, and the ratio.
//
//   relay_bench [--rooms 500] [--seconds 6] [--ramp 250,500,1000,1500] [--redis redis://127.0.0.1:6379]
#include <libwebsockets.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The steady clock never steps back, so differences between two calls are true durations. Send and
// receive times are both taken in the load process, so a latency needs no clock shared with the
// server.
int64_t NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// --- the floor: every message straight back to its sender ---

struct EchoSession {
    // The library hands over session memory as raw zeroed bytes and runs no constructors, so the
    // queue is a heap object: made when the connection is established, deleted when it closes.
    std::vector<std::string>* out;
};

int EchoCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
    auto* s = static_cast<EchoSession*>(user);
    switch (reason) {
        case LWS_CALLBACK_ESTABLISHED: s->out = new std::vector<std::string>(); return 0;
        case LWS_CALLBACK_RECEIVE:
            s->out->emplace_back(static_cast<const char*>(in), len);
            lws_callback_on_writable(wsi);
            return 0;
        // The library expects at most one write per writable callback, so this sends the oldest
        // text and asks for another callback while more are queued.
        case LWS_CALLBACK_SERVER_WRITEABLE: {
            if (s->out->empty()) return 0;
            std::string text = std::move(s->out->front());
            s->out->erase(s->out->begin());
            // lws_write puts the frame header in front of the payload, so LWS_PRE bytes must be
            // free before the pointer it is given.
            std::vector<unsigned char> buf(LWS_PRE + text.size());
            std::memcpy(buf.data() + LWS_PRE, text.data(), text.size());
            if (lws_write(wsi, buf.data() + LWS_PRE, text.size(), LWS_WRITE_TEXT) < 0) return -1;
            if (!s->out->empty()) lws_callback_on_writable(wsi);
            return 0;
        }
        case LWS_CALLBACK_CLOSED: delete s->out; s->out = nullptr; return 0;
        default: return 0;
    }
}

// A signal handler may only do very little; setting this flag is enough, and the service loop
// reads it between calls.
volatile sig_atomic_t g_stop = 0;

int RunEchoServer(int port) {
    signal(SIGTERM, [](int) { g_stop = 1; });
    lws_set_log_level(LLL_ERR, nullptr);
    // The name must match the protocol the clients ask for in Load::Connect, and the empty entry
    // ends the list.
    static lws_protocols protocols[] = {{"nockout", EchoCallback, sizeof(EchoSession), 4096, 0, nullptr, 0},
                                        {nullptr, nullptr, 0, 0, 0, nullptr, 0}};
    lws_context_creation_info info{};
    info.port = port;
    info.iface = "127.0.0.1";
    info.protocols = protocols;
    info.gid = -1;
    info.uid = -1;
    lws_context* ctx = lws_create_context(&info);
    if (!ctx) return 1;
    std::printf("echo: listening\n");
    // Stdout is a pipe here and therefore fully buffered. Without the flush the parent would stay
    // blocked in ReadLine, which takes this line as the sign that the port is open.
    std::fflush(stdout);
    while (!g_stop) lws_service(ctx, 0);
    lws_context_destroy(ctx);
    return 0;
}

// --- the load: many connections from one thread ---

struct Load;

// One client connection. Even indexes create a room and the odd index after each joins it. The
// library holds a pointer to this object as its user data, so it must not move once connected.
struct Conn {
    Load* load = nullptr;
    lws* wsi = nullptr;
    int index = 0;
    bool open = false;
    std::string code;
    // -1 until the relay's "room" message gives the side.
    int side = -1;
    // Texts waiting for the writable callback, oldest first.
    std::vector<std::string> out;
    // Fragments of the message being received, joined until the final one arrives.
    std::string rx;
    // Address of the relay to go to instead; the set-up loop in Shard::Drive follows it once this
    // connection has closed.
    std::string redirect;
};

struct Load {
    std::string host;
    int port = 0;
    bool echo = false;  // the floor: no rooms, messages come back to their sender
    std::vector<Conn> conns;
    lws_context* ctx = nullptr;
    // Microseconds from queueing a message to its receipt, one entry per message that arrives
    // while `measuring` is set.
    std::vector<int64_t> latencies;
    std::atomic<bool> measuring{false};
    long sent = 0, received = 0;
    int opened = 0, paired = 0;

    static int Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len);
    void Connect(Conn& c, const std::string& host, int port) {
        lws_client_connect_info ci{};
        ci.context = ctx;
        ci.address = host.c_str();
        ci.port = port;
        ci.path = "/";
        ci.host = host.c_str();
        ci.origin = host.c_str();
        ci.protocol = "nockout";
        ci.userdata = &c;
        // The library stores the new handle here itself, and Say checks it before asking for a
        // writable callback.
        ci.pwsi = &c.wsi;
        lws_client_connect_via_info(&ci);
    }
    // Only queues the text; the write happens in the writable callback. Time spent in this queue
    // is part of the measured latency, because the timestamp is already in the text.
    void Say(Conn& c, std::string text) {
        c.out.push_back(std::move(text));
        if (c.wsi) lws_callback_on_writable(c.wsi);
    }
    void OnText(Conn& c, const std::string& text) {
        if (echo) {
            // The prefix is five characters long, so for {"t":123456} the rest is "123456}", and
            // stoll stops at the brace. This avoids a JSON parse for each echoed message.
            if (text.rfind("{\"t\":", 0) == 0 && measuring) latencies.push_back(NowUs() - std::stoll(text.substr(5)));
            ++received;
            return;
        }
        // With exceptions turned off, bad JSON gives a discarded value, which is not an object and
        // is dropped on the next line.
        json m = json::parse(text, nullptr, false);
        if (!m.is_object()) return;
        const std::string op = m.value("op", "");
        if (op == "room") {
            c.code = m["code"];
            c.side = m["side"];
            // Only side 0 passes the code on. If connection 1 did so on a reply of its own, it
            // would write into connection 2, the host of the next room, and the last guest would
            // index past the end.
            if (c.side == 0) {
                Conn& guest = conns[static_cast<size_t>(c.index + 1)];
                guest.code = c.code;
                // The join needs both the code and an open guest, and either can come first. If
                // the guest is not open yet, the code stored above makes its established callback
                // send the join.
                if (guest.open) Say(guest, json{{"op", "join"}, {"code", c.code}}.dump());
            }
        } else if (op == "peer") {
            ++paired;
        } else if (op == "from") {
            ++received;
            if (measuring) latencies.push_back(NowUs() - m["data"]["t"].get<int64_t>());
        } else if (op == "redirect") {
            c.redirect = m["url"];
        }
    }
};

int Load::Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
    auto* c = static_cast<Conn*>(user);
    // Some callbacks concern the context and not a connection, and these carry no user pointer.
    if (!c) return 0;
    Load& load = *c->load;
    switch (reason) {
        case LWS_CALLBACK_CLIENT_ESTABLISHED:
            c->open = true;
            ++load.opened;
            if (!load.echo) {
                // A guest that reconnects after a redirect already has its code, so it joins
                // straight away here.
                if (c->index % 2 == 0) load.Say(*c, R"({"op":"create"})");
                else if (!c->code.empty()) load.Say(*c, json{{"op", "join"}, {"code", c->code}}.dump());
            }
            if (!c->out.empty()) lws_callback_on_writable(wsi);
            return 0;
        case LWS_CALLBACK_CLIENT_RECEIVE:
            c->rx.append(static_cast<const char*>(in), len);
            // A message can arrive in several pieces, and OnText needs the whole text.
            if (lws_is_final_fragment(wsi)) {
                load.OnText(*c, c->rx);
                c->rx.clear();
            }
            return 0;
        case LWS_CALLBACK_CLIENT_WRITEABLE: {
            if (c->out.empty()) return 0;
            std::string text = std::move(c->out.front());
            c->out.erase(c->out.begin());
            std::vector<unsigned char> buf(LWS_PRE + text.size());
            std::memcpy(buf.data() + LWS_PRE, text.data(), text.size());
            if (lws_write(wsi, buf.data() + LWS_PRE, text.size(), LWS_WRITE_TEXT) < 0) return -1;
            if (!c->out.empty()) lws_callback_on_writable(wsi);
            return 0;
        }
        case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
        case LWS_CALLBACK_CLIENT_CLOSED:
            // Clearing `open` lets the set-up loop follow a pending redirect and keeps the send
            // loop off this connection; clearing `wsi` keeps Say from using a handle that is gone.
            c->open = false;
            c->wsi = nullptr;
            return 0;
        default: return 0;
    }
}

struct ProcStat {
    double cpuSeconds = 0;
    long rssKb = 0;
};

// Reads the CPU time used so far and the resident memory of a process from /proc. If the process
// is gone the files do not open and both values stay zero.
ProcStat Sample(pid_t pid) {
    ProcStat s;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), {});
    // The second field is the program name in brackets, which may itself contain spaces or
    // brackets, so counting starts after the last ')'.
    const size_t close = all.rfind(')');
    if (close != std::string::npos) {
        std::istringstream rest(all.substr(close + 2));
        std::string field;
        long utime = 0, stime = 0;
        // The text after ") " begins at field 3, the state; user time is field 14 and system time
        // field 15, both in clock ticks. At 100 ticks a second, 250 + 50 ticks make 3 seconds.
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) stime = std::stol(field);
        }
        s.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) s.rssKb = std::stol(line.substr(6));
    return s;
}

struct Result {
    double p50 = 0, p99 = 0, rate = 0, offered = 0, cpuPerRoom = 0, kbPerRoom = 0, cpuShare = 0;
    int rooms = 0;
    bool ok = false;
};

// Starts a program with its stdout tied to a pipe and gives the caller the read end in outFd. The
// first argument is the path to run, with no search through PATH.
pid_t Spawn(const std::vector<std::string>& args, int& outFd) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output copied
        // from the parent, which would otherwise run or print twice.
        _exit(127);
    }
    // While the parent held a write end, ReadLine would never see the end of the pipe if the child
    // died before printing.
    close(fds[1]);
    outFd = fds[0];
    return pid;
}

// Blocks until a newline, the end of the pipe or an error. Reading byte by byte takes nothing
// beyond the newline.
std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// One shard of the load: its own connections and its own lws context, on a thread of its own.
struct Shard {
    Load load;
    long sent = 0;
    double elapsed = 0;
    // Connects, pairs the rooms, waits for the other shards, then sends for `seconds` and drains.
    // `offset` is the number of rooms given to earlier shards, and `setupUntil` is a NowUs time
    // shared by all of them.
    void Drive(const std::vector<std::pair<pid_t, int>>& servers, bool echo, int rooms, int offset, int64_t setupUntil,
               std::atomic<int>& ready, int shards, double seconds) {
        load.echo = echo;
        // Sized once before connecting, since the library keeps pointers to the elements and a
        // later resize would leave them dangling.
        load.conns.resize(static_cast<size_t>(rooms) * 2);
        static lws_protocols protocols[] = {{"nockout", Load::Callback, 0, 4096, 0, nullptr, 0},
                                            {nullptr, nullptr, 0, 0, 0, nullptr, 0}};
        lws_context_creation_info info{};
        info.port = CONTEXT_PORT_NO_LISTEN;
        info.protocols = protocols;
        info.gid = -1;
        info.uid = -1;
        // Two connections per room plus spare descriptors for the context's own use: 125 rooms
        // give 314.
        info.fd_limit_per_thread = static_cast<unsigned>(rooms * 2 + 64);
        load.ctx = lws_create_context(&info);
        // lws_service waits for the next event of its own; a short timer keeps the send pace.
        struct Tick {
            // Must stay the first member, because Fire casts the timer's address back to the Tick.
            lws_sorted_usec_list_t sul;
            lws_context* ctx;
            static void Fire(lws_sorted_usec_list_t* s) {
                auto* t = reinterpret_cast<Tick*>(s);
                // A timer fires once, so it schedules itself again, 500 microseconds ahead; a send
                // tick is thus noticed soon after it is due.
                lws_sul_schedule(t->ctx, 0, &t->sul, Fire, 500);
            }
        } tick{};
        tick.ctx = load.ctx;
        lws_sul_schedule(load.ctx, 0, &tick.sul, Tick::Fire, 500);
        for (size_t i = 0; i < load.conns.size(); ++i) {
            Conn& c = load.conns[i];
            c.load = &load;
            c.index = static_cast<int>(i);
            // Rooms alternate between the relays; a guest asks the other relay and is sent back.
            const size_t room = i / 2 + static_cast<size_t>(offset);
            // With two relays, room 0 is hosted on the first and its guest calls the second, and
            // room 1 the reverse. With one server both ports are the same.
            const int port = servers[room % servers.size()].second;
            const int guestPort = servers[(room + 1) % servers.size()].second;
            load.Connect(c, "127.0.0.1", i % 2 == 0 ? port : guestPort);
        }
        while (NowUs() < setupUntil) {
            lws_service(load.ctx, 0);
            for (Conn& c : load.conns) {
                // The same Conn is used again, so the old connection must have closed before the
                // new one starts.
                if (!c.redirect.empty() && !c.open) {
                    // Takes the number after the last colon, so an address ending in ":47104"
                    // gives 47104. Clearing the text next stops the following pass from connecting
                    // again.
                    const int p = std::stoi(c.redirect.substr(c.redirect.rfind(':') + 1));
                    c.redirect.clear();
                    load.Connect(c, "127.0.0.1", p);
                }
            }
            // Each room counts two "peer" messages, one per client. The echo run has no pairing
            // and needs only open connections. If neither is reached, the deadline ends the wait
            // and the run goes on with what it has.
            if (echo ? load.opened >= rooms * 2 : load.paired >= rooms * 2) break;
        }
        // Every shard starts sending together.
        ready.fetch_add(1);
        while (ready.load() < shards && NowUs() < setupUntil + 5'000'000) lws_service(load.ctx, 0);
        const int64_t start = NowUs();
        const int64_t end = start + static_cast<int64_t>(seconds * 1e6);
        const int64_t period = 1'000'000 / 60;
        int64_t nextTick = start;
        load.measuring = true;
        while (NowUs() < end) {
            if (NowUs() >= nextTick) {
                // Advances from the planned time, not from now, so a late tick does not lower the
                // rate: after a stall the missed ticks follow one per pass of the loop.
                nextTick += period;
                // One timestamp serves every connection of this tick, so a message queued late in
                // the loop also counts the time spent queueing those before it.
                const std::string t = std::to_string(NowUs());
                for (Conn& c : load.conns) {
                    if (!c.open) continue;
                    load.Say(c, echo ? "{\"t\":" + t + "}" : R"({"op":"send","data":{"t":)" + t + "}}");
                    ++sent;
                }
            }
            lws_service(load.ctx, 0);
        }
        load.measuring = false;
        // Taken before the drain, so the rates refer to the sending time alone.
        elapsed = static_cast<double>(NowUs() - start) / 1e6;
        // Half a second for messages still on their way. They are received but add no latency, as
        // `measuring` is already off.
        const int64_t drain = NowUs() + 500'000;
        while (NowUs() < drain) lws_service(load.ctx, 0);
        // The timer lives on this stack frame and is linked into the context, so it is taken out
        // before either goes away.
        lws_sul_cancel(&tick.sul);
        lws_context_destroy(load.ctx);
    }
};

// One run: `rooms` rooms (or as many echo pairs of connections) for `seconds`, at 60 messages a
// second each, from `threads` load threads.
Result Run(const std::vector<std::pair<pid_t, int>>& servers, bool echo, int rooms, double seconds, int threads = 4) {
    Result r;
    r.rooms = rooms;
    std::vector<ProcStat> before;
    for (auto [pid, port] : servers) before.push_back(Sample(pid));
    std::vector<std::unique_ptr<Shard>> shards;
    std::vector<std::thread> workers;
    std::atomic<int> ready{0};
    const int64_t setupUntil = NowUs() + 30'000'000;
    std::vector<ProcStat> idle;
    int given = 0;
    for (int t = 0; t < threads; ++t) {
        // The remainder goes to the first threads: 250 rooms over 4 threads make 63, 63, 62 and
        // 62, with offsets 0, 63, 126 and 188.
        const int n = rooms / threads + (t < rooms % threads ? 1 : 0);
        shards.push_back(std::make_unique<Shard>());
        Shard* shard = shards.back().get();
        // `shard`, `n` and `given` are copied because the loop changes them while threads run. The
        // rest is captured by reference and outlives the threads, which are joined below.
        workers.emplace_back([&, shard, n, given] { shard->Drive(servers, echo, n, given, setupUntil, ready, threads, seconds); });
        given += n;
    }
    while (ready.load() < threads && NowUs() < setupUntil) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto [pid, port] : servers) idle.push_back(Sample(pid));
    const int64_t t0 = NowUs();
    for (std::thread& w : workers) w.join();
    const double wall = static_cast<double>(NowUs() - t0) / 1e6;
    double cpu = 0;
    long rss = 0, rssBefore = 0;
    for (size_t i = 0; i < servers.size(); ++i) {
        const ProcStat after = Sample(servers[i].first);
        cpu += after.cpuSeconds - idle[i].cpuSeconds;
        rss += after.rssKb;
        rssBefore += before[i].rssKb;  // before any connection
    }
    std::vector<int64_t> all;
    long sent = 0;
    double elapsed = 0;
    for (auto& s : shards) {
        all.insert(all.end(), s->load.latencies.begin(), s->load.latencies.end());
        sent += s->sent;
        // Shards run side by side, so the longest time is taken, not the sum.
        elapsed = std::max(elapsed, s->elapsed);
    }
    std::sort(all.begin(), all.end());
    if (!all.empty()) {
        r.p50 = static_cast<double>(all[all.size() / 2]) / 1000.0;
        // The index is always below the size: with 1000 samples it is 990. Dividing by 1000 turns
        // microseconds into milliseconds.
        r.p99 = static_cast<double>(all[all.size() * 99 / 100]) / 1000.0;
    }
    r.offered = static_cast<double>(sent) / elapsed;
    r.rate = static_cast<double>(all.size()) / elapsed;
    // Share of one core, so a server with several busy threads can exceed 1. With 3 CPU seconds
    // over 6 seconds it is 0.5, which for 500 rooms is 1000 microseconds a second per room.
    r.cpuShare = cpu / wall;
    r.cpuPerRoom = cpu / wall / rooms * 1e6;  // microseconds of CPU per second per room
    r.kbPerRoom = static_cast<double>(rss - rssBefore) / rooms;
    r.ok = !all.empty();
    return r;
}

void Print(const char* what, const Result& r) {
    std::printf("%-22s rooms %5d  offered %7.0f/s  delivered %7.0f/s  p50 %7.2f ms  p99 %7.2f ms  cpu %5.1f %%  "
                "%6.1f us cpu/s/room  %6.1f KB rss/room\n",
                what, r.rooms, r.offered, r.rate, r.p50, r.p99, r.cpuShare * 100, r.cpuPerRoom, r.kbPerRoom);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int rooms = 500;
    double seconds = 6;
    std::string redis;
    std::vector<int> ramp;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The benchmark starts itself again with this option, so the echo server has a process of
        // its own whose CPU and memory can be sampled.
        if (a == "--echo-server" && i + 1 < argc) return RunEchoServer(std::stoi(argv[++i]));
        if (a == "--rooms" && i + 1 < argc) rooms = std::stoi(argv[++i]);
        else if (a == "--seconds" && i + 1 < argc) seconds = std::stod(argv[++i]);
        else if (a == "--redis" && i + 1 < argc) redis = argv[++i];
        else if (a == "--ramp" && i + 1 < argc) {
            std::stringstream list(argv[++i]);
            for (std::string n; std::getline(list, n, ',');) ramp.push_back(std::stoi(n));
        }
    }
    // A write to a connection the server has closed then returns an error instead of ending the
    // benchmark.
    signal(SIGPIPE, SIG_IGN);
    lws_set_log_level(LLL_ERR, nullptr);
    const std::string self = "/proc/self/exe";
    char path[4096] = {};
    // readlink adds no terminating zero, so one byte of the zeroed buffer is kept back for it.
    if (readlink(self.c_str(), path, sizeof path - 1) <= 0) return 1;
    // The relay program is expected in the same directory as this one.
    const std::string relayPath = std::string(path).substr(0, std::string(path).rfind('/')) + "/nockout-relay";
    auto startRelay = [&](int port, const std::string& redisUrl) {
        std::vector<std::string> args{relayPath, "--port", std::to_string(port), "--max-rooms", "100000"};
        if (!redisUrl.empty()) args.insert(args.end(), {"--redis", redisUrl});
        int fd = -1;
        const pid_t pid = Spawn(args, fd);
        // Waits for the relay's first line of output before any client connects.
        ReadLine(fd);
        return std::make_pair(pid, port);
    };
    auto stop = [](pid_t pid) {
        kill(pid, SIGTERM);
        // Waiting for the exit reaps the child and frees its port, which the next round uses
        // again.
        waitpid(pid, nullptr, 0);
    };
    // Interleaved: floor, relay, floor, relay, so a busy moment of the machine hits both alike.
    std::vector<double> p50Ratio, p99Ratio;
    for (int round = 0; round < 2; ++round) {
        int fd = -1;
        const pid_t echo = Spawn({path, "--echo-server", "47101"}, fd);
        ReadLine(fd);
        const Result floor = Run({{echo, 47101}}, true, rooms, seconds);
        stop(echo);
        Print("echo floor", floor);
        const auto relay = startRelay(47102, "");
        const Result one = Run({relay}, false, rooms, seconds);
        stop(relay.first);
        Print("one relay", one);
        // The latencies are sorted, so p99 is never below p50: when this test passes the next one
        // does too, and the two lists keep matching indexes.
        if (floor.p50 > 0) p50Ratio.push_back(one.p50 / floor.p50);
        if (floor.p99 > 0) p99Ratio.push_back(one.p99 / floor.p99);
    }
    for (size_t i = 0; i < p50Ratio.size(); ++i)
        std::printf("ratio to the floor, round %zu: p50 %.2fx  p99 %.2fx\n", i + 1, p50Ratio[i], p99Ratio[i]);
    if (!redis.empty()) {
        const auto a = startRelay(47103, redis), b = startRelay(47104, redis);
        Print("two relays + redis", Run({a, b}, false, rooms, seconds));
        stop(a.first);
        stop(b.first);
    }
    for (int n : ramp) {
        const auto relay = startRelay(47105, "");
        const Result r = Run({relay}, false, n, seconds);
        stop(relay.first);
        Print("ramp, one relay", r);
        // At 1000 rooms the offer is about 120000 messages a second, so fewer than about 116400
        // delivered counts as falling behind, as does using over 95 % of one core. Larger ramp
        // steps still run.
        if (r.rate < 0.97 * r.offered || r.cpuShare > 0.95)
            std::printf("one relay falls behind at %d rooms (delivered %.0f of %.0f a second, cpu %.0f %%)\n", n, r.rate,
                        r.offered, r.cpuShare * 100);
    }
    return 0;
}
