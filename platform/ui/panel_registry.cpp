/*
 * Keeps entries in a plain list with unique names; lookups scan it, and help follows its order.
 */
#include "platform/ui/panel_registry.h"

#include <algorithm>

namespace nk {

void PanelRegistry::Add(PanelEntry entry) {
    auto same = std::find_if(entries_.begin(), entries_.end(), [&](const PanelEntry& e) { return e.name == entry.name; });
    if (same != entries_.end()) {
        *same = std::move(entry);
        return;
    }
    entries_.push_back(std::move(entry));
}

const PanelEntry* PanelRegistry::Find(std::string_view name) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const PanelEntry& e) { return e.name == name; });
    // Points into the vector, so a later Add can invalidate it.
    return it == entries_.end() ? nullptr : &*it;
}

std::string PanelRegistry::HelpText() const {
    size_t width = 0;
    for (const auto& e : entries_) width = std::max(width, e.name.size());
    std::string out;
    for (const auto& e : entries_) {
        // If the longest name has 6 letters, a 4-letter one gets 5 spaces.
        out += "  " + e.name + std::string(width - e.name.size() + 3, ' ') + e.help + "\n";
    }
    return out;
}

}  // namespace nk
