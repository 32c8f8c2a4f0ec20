/*
 * Turns the campaign JSON into worlds, levels and goals, and answers questions about a loaded goal
 * or level. ParseCampaignTable walks the worlds in array order and hands each level to read_level,
 * which hands each goal to read_goal; the fields that pack several numbers into one text go
 * through read_dashed. The `where` text grows on the way down, so an error names the exact spot. A
 * bad value stops the whole parse, so callers get a full table or an exception.
 */
#include "data/campaign.h"

#include "data/format_error.h"
#include "data/json_reader.h"
#include "data/text_format.h"
#include "platform/core/random.h"

namespace nockout {
namespace {

using json_reader::Json;

constexpr int kMaxLevelsPerWorld = 100;  // a campaign id keeps the level in its last two digits

// Returns exactly `count` integers, so callers index the result without checking its size: "2-15"
// with a count of 2 gives {2, 15}. The field is fetched outside the try, so its own errors pass
// through unchanged.
std::vector<int32_t> read_dashed(const Json& obj, const char* key, size_t count, const char* count_word,
                                 const std::string& file, const std::string& where) {
    const std::string text = json_reader::String(obj, key, file, where);
    try {
        const auto values = text::ParseInts(text, '-', count);
        for (int32_t v : values) {
            // Caught just below, so a negative number is reported with the same message as a wrong
            // count, quoting the whole text.
            if (v < 0) throw FormatError("negative");
        }
        return values;
    } catch (const FormatError&) {
        json_reader::Fail(file, where, std::string("\"") + key + "\" is not " + count_word +
                                           " integers joined by \"-\" (\"" + text + "\")");
    }
}

CampaignMission read_goal(const Json& goal, const std::string& file, const std::string& where) {
    CampaignMission m;
    const auto content = read_dashed(goal, "noi_dung", 2, "two", file, where);
    const auto reward = read_dashed(goal, "phan_thuong", 2, "two", file, where);
    // Must come before the cast to the enum. Only the upper bound needs a test, because
    // read_dashed has already refused negatives.
    if (content[0] >= kCampaignMissionTypeCount) {
        json_reader::Fail(file, where, "\"noi_dung\" names goal kind " + std::to_string(content[0]) +
                                           ", which does not exist");
    }
    m.cType = static_cast<Campaign_Mission_Type>(content[0]);
    m.mAmount = content[1];
    m.rType = reward[0];
    m.rAmount = reward[1];
    return m;
}

Level read_level(const Json& obj, const std::string& file, const std::string& where) {
    Level l;
    const auto difficulty = read_dashed(obj, "do_kho", 2, "two", file, where);
    l.minDifficulty = difficulty[0];
    l.maxDifficulty = difficulty[1];
    // Equal bounds pass: "3-3" fixes the bot difficulty at 3.
    if (l.maxDifficulty < l.minDifficulty) json_reader::Fail(file, where, "\"do_kho\" has its bounds reversed");
    l.startEnemies = json_reader::Int(obj, "bat_dau", file, where);
    if (l.startEnemies < 1) json_reader::Fail(file, where, "\"bat_dau\" is below 1");
    // The text holds flag, bow, outfit and jewel in that order, which is not the order of the
    // fields in Level.
    const auto boss = read_dashed(obj, "boss", 4, "four", file, where);
    // Only 1 means a boss. The three ids are read either way, and GameData::CheckCampaignItems
    // looks them up even for a level without a boss.
    l.hasBoss = boss[0] == 1;
    l.bossBow = boss[1];
    l.bossOutfit = boss[2];
    l.bossJewel = boss[3];
    const Json& goals = json_reader::Array(obj, "nhiem_vu", file, where);
    // The first goal sets the enemy quota of the level.
    if (goals.empty()) json_reader::Fail(file, where, "\"nhiem_vu\" is empty");
    for (size_t i = 0; i < goals.size(); ++i) {
        l.missionList.push_back(read_goal(goals[i], file, where + ", goal " + std::to_string(i)));
    }
    return l;
}

}  // namespace

std::string CampaignMission::Description() const {
    const std::string n = std::to_string(mAmount);
    switch (cType) {
        case Campaign_Mission_Type::Kill: return "Kill " + n + " enemies";
        case Campaign_Mission_Type::Headshot: return "Headshot " + n + " enemies";
        case Campaign_Mission_Type::Arrow: return "Shoot less than " + n + " arrows";
        case Campaign_Mission_Type::Time: return "Completed level in " + n + " seconds";
        case Campaign_Mission_Type::KillStreak: return "Make " + n + "-emeies killstreak";
        case Campaign_Mission_Type::Skill_Use: return "Use skills " + n + " times";
        case Campaign_Mission_Type::Skill_Kill: return "Use skills to kill " + n + " enemies";
    }
    return {};
}

// Both limits are inclusive. With an amount of 20, an arrow goal holds at 20 and fails at 21,
// while a kill goal fails at 19 and holds at 20.
bool CampaignMission::IsMissionCompleted(int32_t played) const noexcept {
    switch (cType) {
        case Campaign_Mission_Type::Arrow:
        case Campaign_Mission_Type::Time: return played <= mAmount;
        default: return played >= mAmount;
    }
}

// Bounds of 3 and 6 give 3, 4 or 5; the upper bound itself comes up only when both are equal.
int32_t Level::botDifficulty() const noexcept { return nk::rng().Range(minDifficulty, maxDifficulty); }

std::vector<World> ParseCampaignTable(const std::string& text, const std::string& file) {
    const Json doc = json_reader::ParseDocument(text, file);
    if (!doc.is_array()) json_reader::Fail(file, "", "the top level is not an array of worlds");
    if (doc.empty()) json_reader::Fail(file, "", "holds no world");
    std::vector<World> worlds;
    for (size_t w = 0; w < doc.size(); ++w) {
        const std::string where = "world " + std::to_string(w);
        World world;
        // Stored as read. GameData::GetWorld finds a world by its position in the array, not by
        // this id.
        world.id = json_reader::Int(doc[w], "id", file, where);
        world.name = json_reader::String(doc[w], "ten", file, where);
        world.price = json_reader::Int(doc[w], "gia", file, where);
        const Json& levels = json_reader::Array(doc[w], "levels", file, where);
        if (levels.empty()) json_reader::Fail(file, where, "\"levels\" is empty");
        // 100 levels take the indexes 0 to 99, the largest that fit in two digits.
        if (levels.size() > kMaxLevelsPerWorld) json_reader::Fail(file, where, "\"levels\" holds more than 100 levels");
        for (size_t l = 0; l < levels.size(); ++l) {
            world.levelList.push_back(read_level(levels[l], file, where + ", level " + std::to_string(l)));
        }
        worlds.push_back(std::move(world));
    }
    return worlds;
}

}  // namespace nockout
