#pragma once
// The item templates the game builds fighters, bows and jewels from (content/items.json).
// Plain data: combat copies `equipment` into its objects and reads the extra fields.
#include <cstdint>
#include <string>
#include <vector>

#include "data/equipment.h"

namespace nockout {

struct OutfitTemplate {
    Equipment equipment;
    // Mana prices of the four skills, before Mana_Cost_Reduce.
    int32_t healthManaCost = 30;
    int32_t shieldManaCost = 20;
    int32_t arrowRainManaCost = 50;
    int32_t flashManaCost = 25;
    float pullForce = 200.0f;      // knock-back on death
    float streakTimeMax = 3.0f;    // seconds of a kill-streak window
};

struct BowTemplateData {
    Equipment equipment;
    int32_t numArrow = 1;      // arrows per volley
    int32_t repeatArrow = 1;   // volleys per shot
    int32_t aimRange = 5;      // dots of the guide line (at most 20)
    float bowMaxVelocity = 30.0f;
};

struct JewelTemplateData {
    Equipment equipment;
};

class ItemCatalogue {
public:
    ItemCatalogue() = default;

    // Parses the catalogue text. `file` only names the source in errors. Throws nk::ContentError
    // with the file and the field of the first problem.
    [[nodiscard]] static ItemCatalogue Parse(const std::string& json, const std::string& file);
    [[nodiscard]] static ItemCatalogue Load(const std::string& file);

    // The first template with that id, or nullptr.
    [[nodiscard]] const OutfitTemplate* Outfit(int32_t id) const noexcept;
    [[nodiscard]] const BowTemplateData* BowTemplate(int32_t id) const noexcept;
    [[nodiscard]] const JewelTemplateData* JewelTemplate(int32_t id) const noexcept;

    [[nodiscard]] const std::vector<OutfitTemplate>& Outfits() const noexcept { return outfits_; }
    [[nodiscard]] const std::vector<BowTemplateData>& Bows() const noexcept { return bows_; }
    [[nodiscard]] const std::vector<JewelTemplateData>& Jewels() const noexcept { return jewels_; }

    // For tests and tools that build a catalogue in code.
    std::vector<OutfitTemplate>& MutableOutfits() noexcept { return outfits_; }
    std::vector<BowTemplateData>& MutableBows() noexcept { return bows_; }
    std::vector<JewelTemplateData>& MutableJewels() noexcept { return jewels_; }

private:
    std::vector<OutfitTemplate> outfits_;
    std::vector<BowTemplateData> bows_;
    std::vector<JewelTemplateData> jewels_;
};

// "Life_Steal" <-> Equipment_Effect_Type, as the content files write them.
[[nodiscard]] const char* EffectTypeName(Equipment_Effect_Type type) noexcept;
[[nodiscard]] bool ParseEffectTypeName(const std::string& name, Equipment_Effect_Type& out) noexcept;

}  // namespace nockout
