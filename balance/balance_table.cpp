/*
 * Turns duel outcomes into CSV rows and into running win counts per item and per effect, and
 * prints those counts as tables with a confidence interval. Add looks up what each side carried,
 * drops what both sides share and scores the rest for its side. Text then sorts and formats the
 * two maps, and TooStrong picks names by the same threshold that the tables mark. CsvHeader and
 * CsvRow are separate loops over the same columns, so a change to one needs the same change in the
 * other.
 */
#include "balance/balance_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "data/game_utils.h"
#include "data/item_catalogue.h"

namespace nockout {

namespace {

// The id is part of the text, so two items of one kind that share a name still get separate rows.
// The text is cut at 159 bytes.
std::string item_name(const char* kind, int id, const std::string& name) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %d %s", kind, id, name.c_str());
    return buf;
}

struct SideItems {
    std::vector<std::string> items;
    std::set<std::string> effects;
};

// An id the catalogue does not find leaves its part null: it adds no item name and counts as
// having no effects. The comma operator keeps both assignments of a line under its if.
SideItems side_items(const ItemCatalogue& c, const Loadout& l) {
    SideItems s;
    const Equipment* parts[3] = {nullptr, nullptr, nullptr};
    if (auto* o = c.Outfit(l.outfit)) parts[0] = &o->equipment, s.items.push_back(item_name("outfit", l.outfit, o->equipment.EquipmentName));
    if (auto* b = c.BowTemplate(l.bow)) parts[1] = &b->equipment, s.items.push_back(item_name("bow", l.bow, b->equipment.EquipmentName));
    if (auto* j = c.JewelTemplate(l.jewel)) parts[2] = &j->equipment, s.items.push_back(item_name("jewel", l.jewel, j->equipment.EquipmentName));
    static const std::vector<Equipment_Effect> none;
    const auto summary = GameUtils::SumarizeEquipmentEffect(parts[0] ? parts[0]->eEffects : none,
                                                            parts[1] ? parts[1]->eEffects : none,
                                                            parts[2] ? parts[2]->eEffects : none);
    // A set holds each name once, so an effect scores at most one game per side and duel.
    for (const auto& e : summary) s.effects.insert(EffectTypeName(e.eType));
    return s;
}

void count(std::map<std::string, WinCount>& table, const std::string& key, double score) {
    WinCount& w = table[key];
    w.wins += score;
    w.games += 1;
}

std::string rows(const std::map<std::string, WinCount>& table, const char* title) {
    std::vector<std::pair<std::string, WinCount>> sorted(table.begin(), table.end());
    // The map hands over its entries in name order and the sort is stable, so names with equal
    // rates stay alphabetical.
    std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.second.Rate() > b.second.Rate(); });
    std::string out;
    char buf[256];
    std::snprintf(buf, sizeof buf, "| %-36s | %6s | %6s | %15s | %s |\n", title, "duels", "win %", "95 % interval", "note");
    out += buf;
    out += "|--------------------------------------|--------|--------|-----------------|------|\n";
    for (auto& [name, w] : sorted) {
        const Interval iv = Wilson95(w.wins, w.games);
        // The rate decides whether a row is marked, the interval how firmly: its low end is held
        // against 0.5, not 0.55. With 6 wins in 10 the low end is about 0.31, so the row reads
        // "not sure"; with 60 in 100 it is about 0.502 and the doubt goes.
        const char* mark = w.Rate() > BalanceTable::kTooStrong ? (iv.low > 0.5 ? "above 55 %" : "above 55 % (not sure)") : "";
        std::snprintf(buf, sizeof buf, "| %-36s | %6d | %6.1f | %6.1f - %6.1f | %s |\n", name.c_str(), w.games,
                      100 * w.Rate(), 100 * iv.low, 100 * iv.high, mark);
        out += buf;
    }
    return out;
}

}  // namespace

std::string CsvHeader() {
    std::string h = "seed,rank,level";
    // Names come out as left_outfit, left_outfit_level, left_bow and so on, with the whole left
    // side before the right.
    for (const char* side : {"left", "right"})
        for (const char* f : {"outfit", "outfit_level", "bow", "bow_level", "jewel", "jewel_level"})
            h += std::string(",") + side + "_" + f;
    h += ",winner,left_kills,right_kills,left_headshots,right_headshots";
    for (const char* side : {"left", "right"})
        for (int s = 0; s < kDamageSources; ++s) h += std::string(",") + side + "_damage_" + DamageSourceName(s);
    h += ",duration_s";
    return h;
}

std::string CsvRow(const DuelOutcome& d) {
    std::string r = std::to_string(d.seed) + "," + std::to_string(d.rank) + "," + std::to_string(d.level);
    for (const Loadout* l : {&d.left, &d.right})
        for (int v : {l->outfit, l->outfitLevel, l->bow, l->bowLevel, l->jewel, l->jewelLevel}) r += "," + std::to_string(v);
    r += d.winSide == 1 ? ",left" : d.winSide == 2 ? ",right" : ",draw";
    for (int v : {d.kills[0], d.kills[1], d.headshots[0], d.headshots[1]}) r += "," + std::to_string(v);
    char buf[32];
    for (int side = 0; side < 2; ++side)
        for (int s = 0; s < kDamageSources; ++s) {
            std::snprintf(buf, sizeof buf, ",%.1f", static_cast<double>(d.damage[side][s]));
            r += buf;
        }
    std::snprintf(buf, sizeof buf, ",%.2f", static_cast<double>(d.seconds));
    r += buf;
    return r;
}

// No games gives the widest interval, 0 to 1. Unlike a plain plus-or-minus around the rate, this
// keeps a width at the extremes: 0 wins in 10 gives 0 to about 0.28. The clamps hold back rounding
// just past either end.
Interval Wilson95(double wins, int games) noexcept {
    if (games <= 0) return {0, 1};
    const double z = 1.959964, n = games, p = wins / n;
    const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

void BalanceTable::Add(const DuelOutcome& d) {
    ++duels_;
    if (d.winSide == 0) ++draws_;
    if (d.winSide == 1) ++leftWins_;
    kills_ += d.kills[0] + d.kills[1];
    headshots_ += d.headshots[0] + d.headshots[1];
    for (int side = 0; side < 2; ++side)
        for (int s = 0; s < kDamageSources; ++s) damage_[s] += d.damage[side][s];
    // Names are read through the catalogue pointer on each call, so the catalogue must outlive the
    // table.
    const SideItems sides[2] = {side_items(*catalogue_, d.left), side_items(*catalogue_, d.right)};
    for (int side = 0; side < 2; ++side) {
        // side counts from 0 and winSide from 1, hence the + 1. If the left wins with bow A
        // against bow B, A gets 1 of 1 and B 0 of 1; a draw gives each 0.5 of 1.
        const double score = d.winSide == 0 ? 0.5 : d.winSide == side + 1 ? 1.0 : 0.0;
        const SideItems& mine = sides[side];
        const SideItems& theirs = sides[1 - side];
        // A thing both sides carry says nothing about it: only one-sided duels count.
        for (const auto& item : mine.items)
            if (std::find(theirs.items.begin(), theirs.items.end(), item) == theirs.items.end()) count(items_, item, score);
        for (const auto& e : mine.effects)
            if (!theirs.effects.count(e)) count(effects_, e, score);
    }
}

// Effects come first, then items, each in name order. There is no minimum of games: a single won
// duel is a rate of 1 and gets listed. Exactly 0.55 does not.
std::vector<std::string> BalanceTable::TooStrong() const {
    std::vector<std::string> out;
    for (const auto* t : {&effects_, &items_})
        for (auto& [name, w] : *t)
            if (w.Rate() > kTooStrong) out.push_back(name);
    return out;
}

std::string BalanceTable::Text() const {
    std::string out;
    char buf[512];
    // At least 1, so that a table without duels prints zeros instead of dividing by zero.
    const double n = std::max(1, duels_);
    std::snprintf(buf, sizeof buf, "%d duels: left wins %.1f %%, draws %.1f %%, %.2f kills and %.2f headshots a duel\n",
                  duels_, 100.0 * leftWins_ / n, 100.0 * draws_ / n, kills_ / n, headshots_ / n);
    out += buf;
    double total = 0;
    for (double v : damage_) total += v;
    out += "damage by source:";
    for (int s = 0; s < kDamageSources; ++s) {
        std::snprintf(buf, sizeof buf, " %s %.1f %%", DamageSourceName(s), total > 0 ? 100 * damage_[s] / total : 0.0);
        out += buf;
    }
    out += "\n\nwin rate of a side whose loadout has it and whose foe's does not (draws count half)\n\n";
    out += rows(effects_, "effect");
    out += "\n";
    out += rows(items_, "item");
    const auto strong = TooStrong();
    out += "\n";
    if (strong.empty()) {
        out += "nothing wins more than 55 % at equal power\n";
    } else {
        out += "above 55 % at equal power:";
        for (size_t i = 0; i < strong.size(); ++i) out += (i ? ", " : " ") + strong[i];
        out += "\n";
    }
    return out;
}

}  // namespace nockout
