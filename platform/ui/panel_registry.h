#pragma once
// Named screens that can be opened on their own: the menu opens them by name, and so does the
// command line (`--scene menu --panel NAME`), so a person can reach any panel or overlay directly.
// Each layer that owns screens adds its own; the menu scene holds the registry.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nk {

class World;

struct PanelEntry {
    std::string name;                   // what --panel takes, e.g. "armory"
    std::string help;                   // one line for --help
    std::function<void(World&)> open;   // opens the panel in the world's current scene
    // Optional, for screens the menu shows as one of its own panels: whether it is still open
    // (the menu goes back to its main panel once it closed itself) and how to close it when the
    // menu switches to another panel.
    std::function<bool(World&)> isOpen = {};
    std::function<void(World&)> close = {};
};

class PanelRegistry {
public:
    // A second entry with a name already taken replaces the first (a later layer may refine one).
    void Add(PanelEntry entry);
    [[nodiscard]] const PanelEntry* Find(std::string_view name) const;
    [[nodiscard]] const std::vector<PanelEntry>& Entries() const noexcept { return entries_; }
    // "  name   help" lines, in the order the entries were added.
    [[nodiscard]] std::string HelpText() const;

private:
    std::vector<PanelEntry> entries_;
};

}  // namespace nk
