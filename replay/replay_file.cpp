/*
 * Turns a ReplayFile into the bytes of a recording and back. EncodeReplay fills one Writer with
 * set-up, frame runs, events, hashes and result, deflates that body and puts a plain header in
 * front; DecodeReplay checks the header, inflates the rest and reads the fields in the same order.
 * Nothing in the body names its fields, so a change to one function needs the same change in the
 * other and a new kReplayFormat. A failed read clears the Reader's ok flag, which is not set
 * again, so damage found midway still ends in nullopt.
 */
#include "replay/replay_file.h"

#include <array>
#include <map>

#include "platform/core/compress.h"

#ifndef NOCKOUT_VERSION
#define NOCKOUT_VERSION "dev"
#endif

namespace nockout {

namespace {

// Four characters without a closing zero, so they are copied and compared by length, not as a C
// string.
constexpr char kMagic[4] = {'N', 'K', 'R', 'P'};

struct Writer {
    std::string out;
    // Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes AC
    // 02, and values below 128 take one byte.
    void u(uint64_t v) {
        while (v >= 0x80) {
            out.push_back(static_cast<char>((v & 0x7f) | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<char>(v));
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3. Plain u() would spend ten bytes on -1.
    void s(int64_t v) { u((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void text(const std::string& t) {
        u(t.size());
        out += t;
    }
    // Lowest byte first, on any machine. Hashes use this because their values spread over all 32
    // bits, where a varint would often need five bytes.
    void fixed32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
};

struct Reader {
    // A reference, not a copy: the string must outlive the Reader.
    const std::string& in;
    size_t at = 0;
    bool ok = true;
    uint64_t u() {
        uint64_t v = 0;
        // Ten bytes at most, at shifts 0 to 63. A number that still continues after the tenth byte
        // is damage, and the limit keeps the shift below 64.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= in.size()) {
                ok = false;
                return 0;
            }
            const auto b = static_cast<uint8_t>(in[at++]);
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        ok = false;
        return 0;
    }
    int64_t s() {
        const uint64_t z = u();
        // Undoes Writer::s: 3 gives 1 ^ -1, which is -2.
        return static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
    }
    int i() { return static_cast<int>(s()); }
    // A count that must fit in what is left of the input (each item takes at least a byte).
    size_t count() {
        const uint64_t n = u();
        if (n > in.size() - std::min(at, in.size())) ok = false;
        // A bad count becomes 0, so a loop or an allocation sized by it does nothing.
        return ok ? static_cast<size_t>(n) : 0;
    }
    std::string text() {
        const size_t n = count();
        if (!ok) return {};
        std::string t = in.substr(at, n);
        at += n;
        return t;
    }
    uint32_t fixed32() {
        if (in.size() - std::min(at, in.size()) < 4) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(in[at++])) << (8 * k);
        return v;
    }
};

void put_loadout(Writer& w, const Loadout& l) {
    // The order of the six numbers is the format; get_loadout reads them back in the same order.
    for (int v : {l.outfit, l.outfitLevel, l.bow, l.bowLevel, l.jewel, l.jewelLevel}) w.s(v);
}

Loadout get_loadout(Reader& r) {
    Loadout l;
    for (int* v : {&l.outfit, &l.outfitLevel, &l.bow, &l.bowLevel, &l.jewel, &l.jewelLevel}) *v = r.i();
    return l;
}

}  // namespace

const char* GameVersion() noexcept { return NOCKOUT_VERSION; }

std::string EncodeReplay(const ReplayFile& f) {
    Writer body;
    body.u(f.seed);
    body.u(static_cast<uint64_t>(f.screenWidth));
    body.u(static_cast<uint64_t>(f.screenHeight));
    // One bit to a flag: a quick pilot run with the computer on both sides gives 1 + 2 + 4 = 7.
    body.u((f.computerLeft ? 1u : 0u) | (f.computerRight ? 2u : 0u) | (f.quickPilot ? 4u : 0u) | (f.startsInPlay ? 8u : 0u));
    body.s(f.computerLevel);
    put_loadout(body, f.left);
    put_loadout(body, f.right);

    // Frame lengths as runs: (length, count).
    std::vector<std::pair<uint32_t, uint64_t>> runs;
    // Lengths 1, 1, 1, 2, 1 become the runs (1, 3), (2, 1), (1, 1).
    for (uint32_t units : f.frameUnits) {
        if (!runs.empty() && runs.back().first == units) ++runs.back().second;
        else runs.push_back({units, 1});
    }
    body.u(runs.size());
    for (auto& [units, n] : runs) {
        body.u(units);
        body.u(n);
    }

    // Events: the frame as a step from the last event's frame; pointers as steps from where the
    // same pointer was last seen.
    body.u(f.events.size());
    uint32_t lastFrame = 0;
    std::map<int, std::array<int, 2>> lastAt;
    for (const ReplayEvent& e : f.events) {
        // Events at frames 10, 10 and 13 are written as 10, 0 and 3, which is why they are kept in
        // frame order.
        body.u(e.frame - lastFrame);
        lastFrame = e.frame;
        if (e.kind == ReplayEvent::Kind::Key) {
            body.u(static_cast<uint64_t>(ReplayEvent::Kind::Key));
            body.u(static_cast<uint64_t>(e.key));
            continue;
        }
        // The kind takes the low two bits and the pointer the rest: a Move (1) of pointer 1 is 1 +
        // 4 = 5. A key event has the bare tag 3.
        body.u(static_cast<uint64_t>(e.kind) | (static_cast<uint64_t>(e.pointer) << 2));
        auto it = lastAt.find(e.pointer);
        // A press is written as a full position, and so is the first event of a pointer not seen
        // before. After a press at (100, 200), a move to (103, 198) is written as 3, -2.
        if (e.kind == ReplayEvent::Kind::Press || it == lastAt.end()) {
            body.s(e.x);
            body.s(e.y);
        } else {
            body.s(e.x - it->second[0]);
            body.s(e.y - it->second[1]);
        }
        lastAt[e.pointer] = {e.x, e.y};
    }

    body.u(f.hashes.size());
    for (uint32_t h : f.hashes) body.fixed32(h);
    const ReplayResult& r = f.result;
    body.u(r.finished ? 1 : 0);
    for (int v : {r.winSide, r.leftKill, r.leftHeadshot, r.rightKill, r.rightHeadshot}) body.s(v);
    body.fixed32(r.finalHash);

    // The header stays outside the deflated part so that a reader can tell the version and format
    // before it unpacks anything.
    Writer head;
    head.out.assign(kMagic, sizeof kMagic);
    head.out.push_back(static_cast<char>(kReplayFormat));
    head.text(f.version);
    return head.out + nk::deflate_bytes(body.out);
}

std::optional<ReplayFile> DecodeReplay(const std::string& bytes, std::string& error) {
    // Five bytes are the four of the magic and the one format number; the version text starts
    // right after them.
    if (bytes.size() < 5 || bytes.compare(0, 4, kMagic, 4) != 0) {
        error = "not a nockout match recording";
        return std::nullopt;
    }
    Reader head{bytes, 5};
    ReplayFile f;
    f.version = head.text();
    if (!head.ok) {
        error = "the recording is cut short";
        return std::nullopt;
    }
    // Checked before the format, so the format message is reached only when the version texts are
    // equal.
    if (f.version != GameVersion()) {
        error = "the recording was made by version " + f.version + " of the game; this is version " +
                GameVersion() + ", which cannot replay it";
        return std::nullopt;
    }
    if (static_cast<uint8_t>(bytes[4]) != kReplayFormat) {
        error = "the recording was written in format " + std::to_string(static_cast<uint8_t>(bytes[4])) +
                " by a build of version " + f.version + "; this build reads format " + std::to_string(kReplayFormat);
        return std::nullopt;
    }
    // Reading the version text left head.at on the first deflated byte.
    const auto body = nk::inflate_bytes(bytes.substr(head.at));
    if (!body) {
        error = "the recording is damaged or cut short";
        return std::nullopt;
    }
    Reader r{*body};
    f.seed = r.u();
    f.screenWidth = static_cast<int>(r.u());
    f.screenHeight = static_cast<int>(r.u());
    const uint64_t who = r.u();
    f.computerLeft = (who & 1) != 0;
    f.computerRight = (who & 2) != 0;
    f.quickPilot = (who & 4) != 0;
    f.startsInPlay = (who & 8) != 0;
    f.computerLevel = r.i();
    f.left = get_loadout(r);
    f.right = get_loadout(r);

    const size_t runs = r.count();
    for (size_t i = 0; i < runs && r.ok; ++i) {
        const auto units = static_cast<uint32_t>(r.u());
        // The limit is 20,736,000 frames. Testing n alone first keeps the sum from wrapping, and
        // testing before the insert keeps a few damaged bytes from claiming a huge block of
        // memory.
        const uint64_t n = r.u();
        // More frames than a day's worth at 240 a second is damage, not a recording.
        if (n > 24ull * 3600 * 240 || f.frameUnits.size() + n > 24ull * 3600 * 240) {
            r.ok = false;
            break;
        }
        f.frameUnits.insert(f.frameUnits.end(), n, units);
    }

    const size_t events = r.count();
    uint32_t frame = 0;
    std::map<int, std::array<int, 2>> lastAt;
    for (size_t i = 0; i < events && r.ok; ++i) {
        ReplayEvent e;
        frame += static_cast<uint32_t>(r.u());
        e.frame = frame;
        const uint64_t tag = r.u();
        if ((tag & 3) == static_cast<uint64_t>(ReplayEvent::Kind::Key)) {
            e.kind = ReplayEvent::Kind::Key;
            e.key = static_cast<int>(r.u());
        } else {
            e.kind = static_cast<ReplayEvent::Kind>(tag & 3);
            e.pointer = static_cast<int>(tag >> 2);
            const int dx = r.i(), dy = r.i();
            auto it = lastAt.find(e.pointer);
            // The same choice as in EncodeReplay; lastAt must be kept alike on both sides or the
            // steps would be added to the wrong position.
            if (e.kind == ReplayEvent::Kind::Press || it == lastAt.end()) {
                e.x = dx;
                e.y = dy;
            } else {
                // Steps that leave the range of a position are damage, not a pointer's path.
                const int64_t x = int64_t{it->second[0]} + dx, y = int64_t{it->second[1]} + dy;
                // The sums are made in 64 bits because a last x of 2147483647 and a step of 1
                // would overflow an int.
                if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) {
                    r.ok = false;
                    break;
                }
                e.x = static_cast<int>(x);
                e.y = static_cast<int>(y);
            }
            lastAt[e.pointer] = {e.x, e.y};
        }
        f.events.push_back(e);
    }

    const size_t hashes = r.count();
    // count() vouches for one byte per hash while each takes four, so fixed32 checks again and
    // r.ok ends the loop.
    for (size_t i = 0; i < hashes && r.ok; ++i) f.hashes.push_back(r.fixed32());
    f.result.finished = r.u() != 0;
    for (int* v : {&f.result.winSide, &f.result.leftKill, &f.result.leftHeadshot, &f.result.rightKill,
                   &f.result.rightHeadshot})
        *v = r.i();
    f.result.finalHash = r.fixed32();
    // One test covers the reads from the body, half-filled events included. Bytes left over after
    // the last field also count as damage.
    if (!r.ok || r.at != body->size()) {
        error = "the recording is damaged or cut short";
        return std::nullopt;
    }
    if (f.screenWidth < 64 || f.screenHeight < 64 || f.screenWidth > 16384 || f.screenHeight > 16384) {
        error = "the recording names an impossible screen size";
        return std::nullopt;
    }
    // Frames count from 0: with 600 frames, a last event at frame 599 passes and one at 600 is
    // refused.
    if (!f.events.empty() && f.events.back().frame >= f.frameUnits.size()) {
        error = "the recording has events after its last frame";
        return std::nullopt;
    }
    return f;
}

}  // namespace nockout
