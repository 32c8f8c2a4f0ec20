// nockout-relay: the rooms of the online duel. It forwards what one player's game says to the
// other's and runs no simulation.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "relay/lws_relay.h"

namespace {

// A signal handler gets no argument of its own, so the running server is reached through this
// pointer. It is null outside Run's time.
relay::LwsRelay* g_running = nullptr;

void OnSignal(int) {
    if (g_running != nullptr) g_running->Stop();
}

void Usage() {
    std::puts(
        "usage: nockout-relay [options]\n"
        "  --bind ADDRESS      listen on this address (default 127.0.0.1)\n"
        "  --port N            WebSocket port (default 7878; 0 picks a free one)\n"
        "  --max-rooms N       rooms held at once (default 10000)\n"
        "  --redis URL         share the room directory with other relays (redis://host:port)\n"
        "  --public-url URL    where other relays send players for this relay's rooms\n"
        "                      (default ws://BIND:PORT)\n"
        "  --delay-ms N        hold every forwarded message N ms (tests and benchmarks)\n"
        "  --jitter-ms N       and spread that by up to N ms either way\n"
        "  --verbose           log connections\n"
        "  --help              this text");
}

// Takes the text only if all of it is a number within [low, high]; `out` is left alone otherwise.
// strtod also reads exponents, so 1e3 gives 1000.
bool Number(const char* text, double low, double high, double& out) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Written as a negated range test because NaN fails every comparison and so is turned down
    // too. `end == text` catches an empty argument, and the check on `*end` catches trailing
    // characters, as in 80x.
    if (end == text || *end != '\0' || !(value >= low && value <= high)) return false;
    out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    relay::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        double number = 0;
        // Prints the complaint and gives the exit status, so callers can write `return bad(...)`.
        // `arg` still names the option after `i` has moved on to its value.
        auto bad = [&](const char* what) {
            std::fprintf(stderr, "nockout-relay: %s needs %s\n", arg.c_str(), what);
            return 2;
        };
        // Acts as soon as it is reached: options after it are not looked at, while a bad one
        // before it has already ended the program.
        if (arg == "--help") {
            Usage();
            return 0;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--bind") {
            if (!hasValue) return bad("an address");
            options.bind = argv[++i];
        } else if (arg == "--port") {
            // The order of the tests matters: `++i` runs only when a value is there, so argv is
            // not read past its end. The same form serves the other numeric options.
            if (!hasValue || !Number(argv[++i], 0, 65535, number)) return bad("a port from 0 to 65535");
            options.port = static_cast<int>(number);
        } else if (arg == "--max-rooms") {
            if (!hasValue || !Number(argv[++i], 1, 10000000, number)) return bad("a count from 1");
            options.config.maxRooms = static_cast<size_t>(number);
        } else if (arg == "--redis") {
            if (!hasValue) return bad("an address");
            options.redisUrl = argv[++i];
        } else if (arg == "--public-url") {
            if (!hasValue) return bad("an address");
            options.config.publicUrl = argv[++i];
        } else if (arg == "--delay-ms") {
            if (!hasValue || !Number(argv[++i], 0, 10000, number)) return bad("milliseconds from 0 to 10000");
            options.config.delayMs = number;
        } else if (arg == "--jitter-ms") {
            if (!hasValue || !Number(argv[++i], 0, 10000, number)) return bad("milliseconds from 0 to 10000");
            options.config.jitterMs = number;
        } else {
            std::fprintf(stderr, "nockout-relay: unknown option %s (see --help)\n", arg.c_str());
            return 2;
        }
    }
    relay::LwsRelay server(options);
    // Exit status 1 means the relay could not start; 2 is kept for a bad command line.
    if (!server.Ok()) {
        std::fprintf(stderr, "nockout-relay: %s\n", server.Error().c_str());
        return 1;
    }
    // Set before the handlers are installed, so a signal arriving right after finds the server.
    g_running = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("relay: listening on %s\n", server.Url().c_str());
    // Output to a pipe is buffered, so without the flush a program that started the relay with
    // port 0 would not see the chosen port while it runs.
    std::fflush(stdout);
    // Returns after a signal has called Stop, or when the service loop fails.
    server.Run();
    // Cleared before `server` is destroyed at the end of main, so a late signal does nothing.
    g_running = nullptr;
    std::printf("relay: stopped\n");
    return 0;
}
