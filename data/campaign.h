#pragma once
// The campaign table: worlds of levels, each level with its enemies, boss and goals.
#include <cstdint>
#include <string>
#include <vector>

#include "data/types.h"

namespace nockout {

struct CampaignMission {
    Campaign_Mission_Type cType = Campaign_Mission_Type::Kill;
    int32_t mAmount = 0;
    int32_t rType = 0;  // reward kind, numbered as ItemType: 0 coins, 1 diamonds
    int32_t rAmount = 0;

    // The goal as the player reads it; empty for an unknown type.
    [[nodiscard]] std::string Description() const;
    // Counts must reach the amount; arrows and seconds must stay at or under it.
    [[nodiscard]] bool IsMissionCompleted(int32_t played) const noexcept;
};

struct Level {
    int32_t minDifficulty = 0;
    int32_t maxDifficulty = 0;
    int32_t startEnemies = 0;
    bool hasBoss = false;
    int32_t bossOutfit = 0;
    int32_t bossBow = 0;
    int32_t bossJewel = 0;
    std::vector<CampaignMission> missionList;

    // Drawn afresh on every call from [minDifficulty, maxDifficulty); equal bounds give that value.
    [[nodiscard]] int32_t botDifficulty() const noexcept;
};

struct World {
    int32_t id = 0;      // also picks the battle backdrop
    std::string name;
    int32_t price = 0;   // kept; nothing charges it
    std::vector<Level> levelList;

    [[nodiscard]] int32_t LevelCount() const noexcept { return static_cast<int32_t>(levelList.size()); }
};

// Parses the campaign JSON (fields "ten", "gia", "levels", "do_kho", "bat_dau", "boss", "nhiem_vu",
// "noi_dung", "phan_thuong"). Throws nk::ContentError naming `file`, the world, the level and the
// field of the first problem.
[[nodiscard]] std::vector<World> ParseCampaignTable(const std::string& json, const std::string& file);

}  // namespace nockout
