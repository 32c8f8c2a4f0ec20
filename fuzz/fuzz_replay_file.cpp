// Recorded duels (--record / --replay): a file the game writes and reads back.
#include "fuzz_support.h"
#include "platform/core/compress.h"
#include "replay/replay_file.h"

using namespace nockout;
using namespace nockout::fuzz;

namespace {

// A recording's head for this version ("NKRP", the format, the version text), so that the fuzzer
// can reach what comes after the packing.
std::string head() {
    const std::string version = GameVersion();  // short: its length is one varint byte
    std::string h = "NKRP";
    h.push_back(static_cast<char>(kReplayFormat));
    h.push_back(static_cast<char>(version.size()));
    return h + version;
}

}  // namespace

// An input starting with 0x01 is the unpacked body of a recording of this version; any other
// input is a whole file as it would be read from disk.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes = Text(data, size);
    if (size > 0 && data[0] == 1) bytes = head() + nk::deflate_bytes(bytes.substr(1));
    std::string error;
    const auto file = DecodeReplay(bytes, error);
    if (!file) {
        Check(!error.empty(), "a recording was refused without a reason");
        return 0;
    }
    std::string again_error;
    const auto again = DecodeReplay(EncodeReplay(*file), again_error);
    Check(again.has_value(), "a recording does not read once saved again");
    Check(*again == *file, "a recording reads differently once saved again");
    return 0;
}
