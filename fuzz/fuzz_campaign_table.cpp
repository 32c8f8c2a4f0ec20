// The campaign table (content/campaign.json), and under it the JSON reader every content file
// goes through.
#include <nlohmann/json.hpp>

#include "data/campaign.h"
#include "data/json_reader.h"
#include "fuzz_support.h"
#include "platform/content_files.h"

using namespace nockout;
using namespace nockout::fuzz;
using Json = nlohmann::json;

namespace {

// Joins numbers the way the table's compact fields hold them: {1, 50} becomes "1-50". The dash
// goes in front of every number but the first, so a negative one keeps its own sign, as in "1--5".
std::string dashed(std::initializer_list<int32_t> values) {
    std::string out;
    for (int32_t v : values) out += (out.empty() ? "" : "-") + std::to_string(v);
    return out;
}

// The table written back in its own format.
std::string save(const std::vector<World>& worlds) {
    // The nesting and the key names must match what ParseCampaignTable reads, because the result
    // is handed straight back to it.
    Json doc = Json::array();
    for (const World& w : worlds) {
        Json levels = Json::array();
        for (const Level& l : w.levelList) {
            Json goals = Json::array();
            for (const CampaignMission& m : l.missionList) {
                goals.push_back({{"noi_dung", dashed({static_cast<int32_t>(m.cType), m.mAmount})},
                                 {"phan_thuong", dashed({m.rType, m.rAmount})}});
            }
            // The boss flag is written as 1 or 0 ahead of the three ids: a boss with bow 3, outfit
            // 2 and jewel 1 gives "1-3-2-1".
            levels.push_back({{"do_kho", dashed({l.minDifficulty, l.maxDifficulty})},
                              {"bat_dau", l.startEnemies},
                              {"boss", dashed({l.hasBoss ? 1 : 0, l.bossBow, l.bossOutfit, l.bossJewel})},
                              {"nhiem_vu", goals}});
        }
        doc.push_back({{"id", w.id}, {"ten", w.name}, {"gia", w.price}, {"levels", levels}});
    }
    return doc.dump();
}

// Sizes are compared before each loop because the loops index both tables by the first one's
// length. A field added to the table has to be added here and in save, or its loss on the way
// through would go unnoticed.
bool same(const std::vector<World>& a, const std::vector<World>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const World &x = a[i], &y = b[i];
        if (x.id != y.id || x.name != y.name || x.price != y.price || x.levelList.size() != y.levelList.size()) return false;
        for (size_t j = 0; j < x.levelList.size(); ++j) {
            const Level &l = x.levelList[j], &m = y.levelList[j];
            if (l.minDifficulty != m.minDifficulty || l.maxDifficulty != m.maxDifficulty ||
                l.startEnemies != m.startEnemies || l.hasBoss != m.hasBoss || l.bossBow != m.bossBow ||
                l.bossOutfit != m.bossOutfit || l.bossJewel != m.bossJewel || l.missionList.size() != m.missionList.size())
                return false;
            for (size_t k = 0; k < l.missionList.size(); ++k) {
                const CampaignMission &g = l.missionList[k], &h = m.missionList[k];
                if (g.cType != h.cType || g.mAmount != h.mAmount || g.rType != h.rType || g.rAmount != h.rAmount) return false;
            }
        }
    }
    return true;
}

}  // namespace

// Puts the same text through two readers: first the bare JSON reader, held against the library,
// then the campaign table on top of it, held against its own saved form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = Text(data, size);

    // The game's JSON reader takes what the library takes, as the same document; what the library
    // refuses, it refuses as a content error.
    bool libraryReads = false;
    // Stays a JSON null when the library throws, which is also what the valid text "null" parses
    // to; libraryReads is therefore what tells the two cases apart.
    Json library;
    try {
        library = Json::parse(text);
        libraryReads = true;
    } catch (const Json::exception&) {
    }
    try {
        const Json ours = json_reader::ParseDocument(text, "campaign.json");
        Check(libraryReads, "the JSON reader took a text the library refuses");
        Check(ours == library, "the JSON reader built another document than the library");
    } catch (const nk::ContentError&) {
        Check(!libraryReads, "the JSON reader refused a text the library takes");
    }

    // Valid JSON need not be a valid campaign table, so a ContentError is an acceptable answer
    // here even when the document above was read.
    try {
        const auto worlds = ParseCampaignTable(text, "campaign.json");
        Check(!worlds.empty(), "a campaign table without worlds was taken");
        const auto again = ParseCampaignTable(save(worlds), "campaign.json");
        Check(same(worlds, again), "a campaign table reads differently once saved");
    } catch (const nk::ContentError&) {
    }
    return 0;
}
