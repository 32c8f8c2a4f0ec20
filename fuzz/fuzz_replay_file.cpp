// Recorded duels (--record / --replay): a file the game writes and reads back.
#include "fuzz_support.h"
#include "replay/replay_file.h"

using namespace nockout;
using namespace nockout::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto file = DecodeReplay(Text(data, size), error);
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
