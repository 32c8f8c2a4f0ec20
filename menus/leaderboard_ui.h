#pragma once
// The leaderboard screen: the player's lifetime records, kept on this device.
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/ui/widget.h"

namespace nockout {

struct LeaderboardRow {
    std::string title;
    std::string value;
};
// The records in the order shown: kills, headshots, wins, matches, survival, campaign.
[[nodiscard]] std::vector<LeaderboardRow> LocalRecords();

class LeaderboardUI : public nk::Behaviour {
public:
    std::vector<nk::Handle<nk::Label>> values;
    void Refresh();
    void Close();
    void OnEnable() override { Refresh(); }
};

// Builds the screen (hidden) under `parent`; its root is the behaviour's object.
LeaderboardUI* BuildLeaderboard(nk::World& w, nk::Object* parent);

}  // namespace nockout
