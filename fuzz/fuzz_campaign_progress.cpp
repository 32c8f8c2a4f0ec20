// The campaign progress list ("0:2-1:0") as the profile stores it.
#include "data/format_error.h"
#include "data/player_data.h"
#include "fuzz_support.h"

using namespace nockout;
using namespace nockout::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = Text(data, size);

    // Remembers the parser's own verdict on the text; the store half below must come to the same
    // one.
    bool reads = false;
    try {
        const auto list = PlayerData::ParseCampaignProgress(text);
        reads = true;
        const std::string saved = PlayerData::FormatCampaignProgress(list);
        // The lists are compared, not the texts, since a text that parses may be spelled
        // differently from its saved form.
        Check(PlayerData::ParseCampaignProgress(saved) == list, "a progress list reads differently once saved");
    } catch (const FormatError&) {
    }

    StoreFixture f;
    f.Put("UnlockedCampaign", text);
    try {
        // An update has to read the stored list before changing it, so it may succeed only where
        // the parser alone did, and a refusal must leave the store untouched.
        PlayerData::UpdateCampaignProgress(0, 1, 2);
        Check(reads, "a progress list the parser refuses was updated");
        Check(PlayerData::IsCampaignUnlocked(0, 1), "the updated level is not unlocked");
        Check(PlayerData::GetCampaignStar(0, 1) >= 0, "the updated level has no stars");
    } catch (const StoredDataError&) {
        Check(!reads, "a progress list the parser reads was refused");
        Check(f.store.writes == 0, "a progress list that does not read was written over");
    }
    return 0;
}
