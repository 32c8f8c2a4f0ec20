#pragma once
// The notice a player sees when the game could not save: a write to the settings store failed
// during play (a full disk, a store made read-only). What was being saved is stopped and undone;
// everything saved before it is kept. Kept across scenes, drawn above every screen with flat
// colour and text only.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/ui/widget.h"

namespace nk {
class World;
}

namespace nockout {

class SaveFailureNotice : public nk::Behaviour {
public:
    static inline thread_local SaveFailureNotice* instance = nullptr;
    static inline const char* kTitle = "Progress could not be saved";

    nk::Handle<nk::Object> panel;
    nk::Handle<nk::Label> lbWhy;

    void Awake() override;
    void OnDestroy() override;

    // Shows the notice with the reason; a second failure while it is open replaces the reason.
    void Show(const std::string& why);
    void Close();
    [[nodiscard]] bool Showing() const;

    // The text under the title for a store error's message.
    [[nodiscard]] static std::string ReasonText(const std::string& storeMessage);

private:
    bool duplicate_ = false;
};

// The notice (hidden) as a new object of `world`; the first one made takes the store's failures.
SaveFailureNotice* MakeSaveFailureNotice(nk::World& world);

}  // namespace nockout
