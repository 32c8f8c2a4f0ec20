// The loading panel's tips (content/tips.json).
#include <nlohmann/json.hpp>

#include "data/game_data.h"
#include "fuzz_support.h"
#include "platform/content_files.h"

using namespace nockout;
using namespace nockout::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        // No byte is set aside to pick a case, so an empty input reaches the parser as an empty
        // text. A list it accepts must hold at least two tips, none of them empty.
        const auto tips = GameData::ParseTips(Text(data, size), "tips.json");
        Check(tips.size() >= 2, "fewer than two tips were taken");
        for (const auto& t : tips) Check(!t.empty(), "an empty tip was taken");
        Check(GameData::ParseTips(nlohmann::json(tips).dump(), "tips.json") == tips, "the tips read differently once saved");
    } catch (const nk::ContentError&) {
    }
    return 0;
}
