#pragma once
// The simulator's results: one CSV row per duel, and the table of win rates of every item and
// every effect with a 95 % interval, naming those that win more than 55 % at equal power.
#include <map>
#include <string>
#include <vector>

#include "balance/duel_sim.h"

namespace nockout {

class ItemCatalogue;

[[nodiscard]] std::string CsvHeader();
[[nodiscard]] std::string CsvRow(const DuelOutcome& d);

// Wins of one item or effect over the duels where one side had it and the other did not.
struct WinCount {
    double wins = 0;  // a draw counts half
    int games = 0;
    [[nodiscard]] double Rate() const noexcept { return games > 0 ? wins / games : 0.5; }
};

// The 95 % Wilson interval of a rate over n games.
struct Interval {
    double low = 0, high = 1;
};
[[nodiscard]] Interval Wilson95(double wins, int games) noexcept;

class BalanceTable {
public:
    static constexpr double kTooStrong = 0.55;

    explicit BalanceTable(const ItemCatalogue& catalogue) : catalogue_(&catalogue) {}
    void Add(const DuelOutcome& d);

    [[nodiscard]] int Duels() const noexcept { return duels_; }
    [[nodiscard]] const std::map<std::string, WinCount>& Items() const noexcept { return items_; }
    [[nodiscard]] const std::map<std::string, WinCount>& Effects() const noexcept { return effects_; }
    // The names whose rate is above 55 %.
    [[nodiscard]] std::vector<std::string> TooStrong() const;
    // The printed table (plain text that also reads as Markdown).
    [[nodiscard]] std::string Text() const;

private:
    const ItemCatalogue* catalogue_;
    int duels_ = 0, draws_ = 0, leftWins_ = 0;
    double kills_ = 0, headshots_ = 0;
    double damage_[kDamageSources] = {};
    std::map<std::string, WinCount> items_, effects_;
};

}  // namespace nockout
